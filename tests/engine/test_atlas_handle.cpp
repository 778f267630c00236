// The open atlas of the C interface: what opening it says and lists, the constants of chosen
// waves, prediction from chosen waves with and without inferred minors, and the calls on it
// against the functions that open the atlas for one call.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "fes2004.h"
#include "netcdf_fixture.hpp"

namespace {

const std::vector<std::string> kFourWaves = {"M2", "S2", "K1", "O1"};

// Grid lon 0..3, lat 0..3; wave k of `waves` with amplitude (k + 1) * lon / 10 m and a phase of
// 40 * k + 10 * lat degrees.
std::string write_atlas(const fixture::TempDir& dir, const std::string& name,
                        const std::vector<std::string>& waves, int format = 0) {
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(0, 1, 4);
  grid.lat_deg = fixture::axis(0, 1, 4);
  std::vector<fixture::Variable> variables;
  for (std::size_t k = 0; k < waves.size(); ++k) {
    const double scale = static_cast<double>(k + 1);
    auto pair = fixture::wave_pair(
        waves[k], fixture::field(grid, [&](double lon, double) { return scale * lon / 10; }),
        fixture::field(grid, [&](double, double lat) { return 40.0 * (scale - 1) + 10 * lat; }));
    variables.insert(variables.end(), pair.begin(), pair.end());
  }
  const std::string path = dir.file(name);
  fixture::write_netcdf(path, grid, variables, format);
  return path;
}

// The atlas at `path`, opened without showing its WARNING lines.
fes2004_atlas* open_quietly(const std::string& path) {
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
  testing::internal::GetCapturedStdout();
  return atlas;
}

std::vector<std::string> all_waves() {
  std::vector<std::string> names;
  for (int c = 0; c < FES2004_WAVE_COUNT; ++c) names.push_back(fes2004_wave_name(c));
  return names;
}

std::vector<int> indices(const std::vector<std::string>& names) {
  std::vector<int> found;
  for (const std::string& name : names) found.push_back(fes2004_constituent_index(name.c_str()));
  return found;
}

// 48 hourly samples at one point.
struct Series {
  std::vector<double> lat, lon, hours, elevation_m;
  explicit Series(double lat_deg, double lon_deg) {
    for (int h = 0; h < 48; ++h) {
      lat.push_back(lat_deg);
      lon.push_back(lon_deg);
      hours.push_back(1000.0 + h);
    }
    elevation_m.assign(hours.size(), -99.0);
  }
  int predict(fes2004_atlas* atlas, const std::vector<int>* waves, int flag) {
    return fes2004_atlas_prediction(atlas, 3, static_cast<int>(hours.size()), lat.data(),
                                    lon.data(), hours.data(),
                                    waves ? static_cast<int>(waves->size()) : 0,
                                    waves ? waves->data() : nullptr, elevation_m.data(), flag);
  }
};

// The 14 extraction columns an atlas lacks are said where they are used: by each extraction
// call, not by the opening, the constants or the prediction, which use the waves it holds.
TEST(AtlasHandle, OpeningListsTheWavesAndTheExtractionSaysTheColumnsItLacks) {
  fixture::TempDir dir;
  const std::string path = write_atlas(dir, "four.nc", kFourWaves);
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(atlas, nullptr);
  ASSERT_EQ(fes2004_atlas_wave_count(atlas), 4);
  EXPECT_EQ(std::vector<int>({fes2004_atlas_wave(atlas, 0), fes2004_atlas_wave(atlas, 1),
                              fes2004_atlas_wave(atlas, 2), fes2004_atlas_wave(atlas, 3)}),
            indices(kFourWaves));
  EXPECT_EQ(fes2004_atlas_wave(atlas, -1), -1);
  EXPECT_EQ(fes2004_atlas_wave(atlas, 4), -1);
  const double lat = 1.5, lon = 2.0, hours = 0.0;
  double amplitude[4], phase[4], elevation = 0.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(fes2004_atlas_constants(atlas, 1, &lat, &lon, 4, nullptr, amplitude, phase, 1), 0);
  EXPECT_EQ(fes2004_atlas_prediction(atlas, 2, 1, &lat, &lon, &hours, 0, nullptr, &elevation, 1),
            0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The ten columns it lacks, one WARNING each, at each extraction; the tools' call function
  // says the same lines.
  std::vector<std::string> lacking;
  for (const std::string& wave : all_waves())
    if (std::find(kFourWaves.begin(), kFourWaves.end(), wave) == kFourWaves.end())
      lacking.push_back("WARNING: tide atlas " + path + " has no " + wave +
                        "; its amplitude and phase are taken as 0");
  std::vector<double> amplitude_row(FES2004_WAVE_COUNT), phase_row(FES2004_WAVE_COUNT);
  double* amplitude_rows[] = {amplitude_row.data()};
  double* phase_rows[] = {phase_row.data()};
  for (int call = 0; call < 2; ++call) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(fes2004_atlas_extraction(atlas, 1, &lat, &lon, amplitude_rows, phase_rows, 1), 0);
    EXPECT_EQ(fixture::split_lines(testing::internal::GetCapturedStdout()), lacking) << call;
  }
  EXPECT_EQ(fixture::run_extraction(path, {{lat, lon}}).lines, lacking);
  fes2004_atlas_close(atlas);
  fes2004_atlas_close(nullptr);
  EXPECT_EQ(fes2004_atlas_wave_count(nullptr), 0);
}

TEST(AtlasHandle, AnAtlasThatCannotBeUsedIsNullAfterTheLineOfTheCallFunctions) {
  const auto call = fixture::run_extraction("/nonexistent/atlas.nc", {{1.0, 1.0}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(fes2004_atlas_open("/nonexistent/atlas.nc", 1), nullptr);
  EXPECT_EQ(fes2004_atlas_open(nullptr, 1), nullptr);
  EXPECT_EQ(fixture::split_lines(testing::internal::GetCapturedStdout()),
            (std::vector<std::string>{call.lines[0], "ERROR: no tide atlas path given"}));
  const double lat = 1, lon = 1, hours = 0;
  double value = 0;
  testing::internal::CaptureStdout();
  EXPECT_NE(fes2004_atlas_constants(nullptr, 1, &lat, &lon, 0, nullptr, &value, &value, 1), 0);
  EXPECT_NE(fes2004_atlas_prediction(nullptr, 2, 1, &lat, &lon, &hours, 0, nullptr, &value, 1), 0);
  EXPECT_EQ(fixture::split_lines(testing::internal::GetCapturedStdout()).size(), 2u);
}

TEST(AtlasHandle, ConstantsOfChosenWavesAtNodesAreTheStoredValues) {
  fixture::TempDir dir;
  fes2004_atlas* atlas = open_quietly(write_atlas(dir, "four.nc", kFourWaves));
  ASSERT_NE(atlas, nullptr);
  // K1 (third wave: amplitude 3 lon / 10, phase 80 + 10 lat) then M2, at two nodes.
  const std::vector<int> waves = indices({"K1", "M2"});
  const double lat[2] = {1, 3}, lon[2] = {2, 1};
  double amplitude[4], phase[4];
  ASSERT_EQ(fes2004_atlas_constants(atlas, 2, lat, lon, 2, waves.data(), amplitude, phase, 1), 0);
  const double expected_amplitude[4] = {0.6, 0.2, 0.3, 0.1};
  const double expected_phase[4] = {90, 10, 110, 30};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(amplitude[k], expected_amplitude[k], 1e-6) << k;
    EXPECT_NEAR(phase[k], expected_phase[k], 1e-4) << k;
  }
  // Off the grid: NaN with the flag, else as the caller set it.
  const double far_lat = 50, far_lon = 50;
  double kept[2] = {-7, -7}, nan[2] = {-7, -7};
  testing::internal::CaptureStdout();
  ASSERT_EQ(fes2004_atlas_constants(atlas, 1, &far_lat, &far_lon, 2, waves.data(), kept, kept, 1),
            0);
  ASSERT_EQ(fes2004_atlas_constants(atlas, 1, &far_lat, &far_lon, 2, waves.data(), nan, nan,
                                    1 | FES2004_UNKNOWN_AS_NAN),
            0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(kept[0], -7);
  EXPECT_EQ(kept[1], -7);
  EXPECT_TRUE(std::isnan(nan[0]) && std::isnan(nan[1]));
  fes2004_atlas_close(atlas);
}

TEST(AtlasHandle, AWaveTheAtlasDoesNotHoldIsOneErrorAndNothingWritten) {
  fixture::TempDir dir;
  fes2004_atlas* atlas = open_quietly(write_atlas(dir, "four.nc", kFourWaves));
  ASSERT_NE(atlas, nullptr);
  const double lat = 1, lon = 1, hours = 0;
  for (const std::vector<int>& waves :
       {indices({"M2", "N2"}), std::vector<int>{0, -1}, std::vector<int>{100000}}) {
    double amplitude[2] = {-7, -7}, phase[2] = {-7, -7}, elevation = -7;
    testing::internal::CaptureStdout();
    const int count = static_cast<int>(waves.size());
    EXPECT_NE(
        fes2004_atlas_constants(atlas, 1, &lat, &lon, count, waves.data(), amplitude, phase, 1), 0);
    EXPECT_NE(fes2004_atlas_prediction(atlas, 2, 1, &lat, &lon, &hours, count, waves.data(),
                                       &elevation, 1),
              0);
    const auto lines = fixture::split_lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("ERROR: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(amplitude[0], -7);
    EXPECT_EQ(phase[1], -7);
    EXPECT_EQ(elevation, -7);
  }
  fes2004_atlas_close(atlas);
}

TEST(AtlasHandle, ChosenWavesPredictAsAnAtlasHoldingExactlyThem) {
  fixture::TempDir dir;
  const std::vector<std::string> every = all_waves();
  fes2004_atlas* full = open_quietly(write_atlas(dir, "full.nc", every));
  // The first four waves of the full atlas, alone in their atlas.
  const std::vector<std::string> first_four(every.begin(), every.begin() + 4);
  fes2004_atlas* four = open_quietly(write_atlas(dir, "four.nc", first_four));
  ASSERT_NE(full, nullptr);
  ASSERT_NE(four, nullptr);
  const std::vector<int> chosen = indices(first_four);
  for (int flag : {1, 1 | FES2004_NO_MINORS}) {
    Series from_full(1.5, 2.5), from_four(1.5, 2.5);
    ASSERT_EQ(from_full.predict(full, &chosen, flag), 0);
    ASSERT_EQ(from_four.predict(four, nullptr, flag), 0);
    EXPECT_EQ(from_full.elevation_m, from_four.elevation_m) << "flag " << flag;
  }
  fes2004_atlas_close(full);
  fes2004_atlas_close(four);
}

TEST(AtlasHandle, WithoutMinorsThePredictionIsTheSumOfItsWaves) {
  fixture::TempDir dir;
  fes2004_atlas* atlas = open_quietly(write_atlas(dir, "full.nc", all_waves()));
  ASSERT_NE(atlas, nullptr);
  Series all(2.5, 1.5), with_minors(2.5, 1.5);
  ASSERT_EQ(all.predict(atlas, nullptr, 1 | FES2004_NO_MINORS), 0);
  ASSERT_EQ(with_minors.predict(atlas, nullptr, 1), 0);
  std::vector<double> sum(all.hours.size(), 0.0);
  for (int i = 0; i < fes2004_atlas_wave_count(atlas); ++i) {
    const std::vector<int> one = {fes2004_atlas_wave(atlas, i)};
    Series alone(2.5, 1.5);
    ASSERT_EQ(alone.predict(atlas, &one, 1 | FES2004_NO_MINORS), 0);
    for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += alone.elevation_m[k];
  }
  double minors_m = 0;
  for (std::size_t k = 0; k < sum.size(); ++k) {
    EXPECT_NEAR(all.elevation_m[k], sum[k], 1e-12) << k;
    minors_m = std::max(minors_m, std::abs(with_minors.elevation_m[k] - all.elevation_m[k]));
  }
  // The minors inferred from waves of decimetres to metres are not nothing.
  EXPECT_GT(minors_m, 1e-3);
  fes2004_atlas_close(atlas);
}

TEST(AtlasHandle, CallsOnAnOpenAtlasGiveWhatTheCallFunctionsGive) {
  fixture::TempDir dir;
  const std::string path = write_atlas(dir, "four.nc", kFourWaves);
  const std::vector<std::pair<double, double>> points = {{0.5, 0.5}, {2.2, 1.7}, {40, 40}};
  const fixture::Extraction call = fixture::run_extraction(path, points);
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
  const auto at_open = fixture::split_lines(testing::internal::GetCapturedStdout());
  ASSERT_NE(atlas, nullptr);
  std::vector<double> lat, lon;
  for (const auto& p : points) {
    lat.push_back(p.first);
    lon.push_back(p.second);
  }
  std::vector<std::vector<double>> amplitude(3, std::vector<double>(FES2004_WAVE_COUNT, 0.0));
  std::vector<std::vector<double>> phase = amplitude;
  std::vector<double*> amplitude_rows, phase_rows;
  for (int i = 0; i < 3; ++i) {
    amplitude_rows.push_back(amplitude[i].data());
    phase_rows.push_back(phase[i].data());
  }
  testing::internal::CaptureStdout();
  ASSERT_EQ(fes2004_atlas_extraction(atlas, 3, lat.data(), lon.data(), amplitude_rows.data(),
                                     phase_rows.data(), 1),
            0);
  auto lines = at_open;
  for (const std::string& line : fixture::split_lines(testing::internal::GetCapturedStdout()))
    lines.push_back(line);
  EXPECT_EQ(lines, call.lines);
  EXPECT_EQ(amplitude, call.amplitude_m);
  EXPECT_EQ(phase, call.phase_deg);
  fes2004_atlas_close(atlas);
}

// The processes this one started (from /proc: their parent is this process).
std::vector<pid_t> child_processes() {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');  // the name may hold spaces
    if (name_end == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + name_end + 1, " %c %ld", &state, &parent) == 2 &&
        parent == getpid())
      children.push_back(pid);
  }
  closedir(proc);
  return children;
}

// A NetCDF-4 atlas is read in the calling process from open to close: no process is started,
// its lines come out among the caller's own in order, and each call gives what the first gave.
TEST(AtlasHandle, ANetcdf4AtlasIsReadInTheCallingProcess) {
  fixture::TempDir dir;
  const std::string path = write_atlas(dir, "four.nc", kFourWaves, NC_NETCDF4);
  ASSERT_TRUE(child_processes().empty());
  fes2004_atlas* atlas = open_quietly(path);
  ASSERT_NE(atlas, nullptr);
  const double lat[] = {1.0, 40.0}, lon[] = {2.0, 40.0};
  auto constants = [&](std::vector<double>& amplitude_m) {
    amplitude_m.assign(8, -1.0);
    std::vector<double> phase_deg(8);
    testing::internal::CaptureStdout();
    std::fputs("before\n", stdout);
    const int status = fes2004_atlas_constants(atlas, 2, lat, lon, 4, nullptr, amplitude_m.data(),
                                               phase_deg.data(), 1);
    std::fputs("after\n", stdout);
    EXPECT_EQ(status, 0);
    return testing::internal::GetCapturedStdout();
  };
  const std::string printed =
      "before\nWARNING: no tide atlas value at lat 40 lon 40 (land or off the grid); its "
      "constants are taken as 0\nafter\n";
  std::vector<double> first, second;
  EXPECT_EQ(constants(first), printed);
  EXPECT_NEAR(first[0], 0.2, 1e-7);  // M2 at the node of lon 2: 2 / 10 m, stored as float
  EXPECT_EQ(constants(second), printed);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(child_processes().empty());
  fes2004_atlas_close(atlas);
}

}  // namespace
