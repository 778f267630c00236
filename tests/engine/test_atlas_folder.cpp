// Atlases distributed as a folder of one NetCDF file per wave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "base/atlas_waves.hpp"
#include "netcdf_fixture.hpp"

namespace {

// A per-wave file: `amplitude` and `phase` constant over a small grid around the point
// (lat 43, lon -9), the amplitude in cm.
void write_wave_file(const std::string& path, double amplitude_cm, double phase_deg,
                     bool longitude_names, bool lon_major, double step_deg) {
  fixture::Grid grid;
  if (longitude_names) {
    grid.lon_name = "longitude";
    grid.lat_name = "latitude";
  }
  grid.lon_deg = fixture::axis(-10.0, step_deg, 9);
  grid.lat_deg = fixture::axis(42.0, step_deg, 9);
  const std::size_t nodes = grid.lon_deg.size() * grid.lat_deg.size();
  fixture::Variable amplitude, phase;
  amplitude.name = "amplitude";
  amplitude.values.assign(nodes, amplitude_cm);
  amplitude.units = "cm";
  amplitude.fill_value = 1.8446744e19;  // the large land value such atlases carry
  amplitude.lon_major = lon_major;
  phase.name = "phase";
  phase.values.assign(nodes, phase_deg);
  phase.lon_major = lon_major;
  fixture::write_netcdf(path, grid, {amplitude, phase}, NC_NETCDF4);
}

TEST(AtlasFolder, FindsWaveFilesWithoutRegardToCase) {
  fixture::TempDir dir;
  // Column c gets (c + 1) cm and 10 c degrees; names in every style such folders use.
  const std::pair<int, const char*> files[] = {
      {0, "2N2_atlas.nc"}, {1, "k1.nc"},   {3, "M2.nc"},      {4, "m4_v2.NC"},
      {6, "Mm.nc"},        {7, "msqm.nc"}, {8, "MTM_x_y.nc"}, {9, "n2.nc"},
      {10, "O1_2014.nc"},  {11, "q1.nc"},  {12, "P1.nc"},     {13, "s2_tide.nc"}};
  for (const auto& [column, name] : files) {
    const bool variant = column % 2 == 1;  // coordinate names, axis order and resolution vary
    write_wave_file(dir.file(name), column + 1.0, 10.0 * column, variant, variant,
                    variant ? 0.25 : 0.5);
  }
  // Files that hold no atlas wave, or a wave already found, are passed over.
  write_wave_file(dir.file("m2_old.nc"), 99.0, 99.0, false, false, 0.5);
  write_wave_file(dir.file("sa.nc"), 99.0, 99.0, false, false, 0.5);
  write_wave_file(dir.file("k2.nc.bak"), 99.0, 99.0, false, false, 0.5);
  std::ofstream(dir.file("README.txt")) << "not an atlas\n";

  auto run = fixture::run_extraction(dir.path(), {{43.1, -8.9}});
  ASSERT_EQ(run.status, 0);
  const std::string prefix = "WARNING: tide atlas " + dir.path();
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           prefix + ": file " + dir.file("m2_old.nc") +
                               " is not read, an earlier file holds the same wave",
                           prefix + " has no K2; its amplitude and phase are taken as 0",
                           prefix + " has no Mf; its amplitude and phase are taken as 0"}));
  for (const auto& [column, name] : files) {
    EXPECT_NEAR(run.amplitude_m[0][column], (column + 1) / 100.0, 1e-9) << name;
    EXPECT_NEAR(run.phase_deg[0][column], 10.0 * column, 1e-9) << name;
  }
  for (int missing : {2, 5}) {
    EXPECT_EQ(run.amplitude_m[0][missing], 0.0);
    EXPECT_EQ(run.phase_deg[0][missing], 0.0);
  }
}

// Each file has a grid of its own: a point one wave's grid does not reach gets that wave 0,
// named in one WARNING line, and the other waves' values.
TEST(AtlasFolder, PointOutsideOneWavesGridWarnsForThatWave) {
  fixture::TempDir dir;
  write_wave_file(dir.file("m2.nc"), 50.0, 30.0, false, false, 0.5);  // lat 42..46
  write_wave_file(dir.file("k1.nc"), 5.0, 200.0, true, false, 0.25);  // lat 42..44
  auto run = fixture::run_extraction(dir.path(), {{45.5, -9.0}}, -1.0);
  ASSERT_EQ(run.status, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "WARNING: no tide atlas value for K1 at lat 45.5 lon -9; taken as 0");
  EXPECT_NEAR(run.amplitude_m[0][3], 0.5, 1e-9);
  EXPECT_NEAR(run.phase_deg[0][3], 30.0, 1e-9);
  EXPECT_EQ(run.amplitude_m[0][1], -1.0);  // left as the caller set it
  EXPECT_EQ(run.phase_deg[0][1], -1.0);
}

}  // namespace

// Spellings other atlas families give their wave files name the same waves: a folder holding one
// file so named predicts exactly what a folder holding it under the canonical name does, and
// not nothing.
TEST(AtlasFolder, OtherFamiliesSpellingsNameTheSameWaves) {
  const std::pair<const char*, const char*> spellings[] = {
      {"e2.nc", "EPS2.nc"}, {"sig1.nc", "SIGMA1.nc"}, {"lam2.nc", "LAMBDA2.nc"},
      {"2n.nc", "2N2.nc"},  {"sk3.nc", "R3.nc"},      {"Nu2.nc", "NU2.nc"}};
  std::vector<double> hours, lat, lon;
  for (int k = 0; k < 48; ++k) {
    hours.push_back(340000.0 + 0.5 * k);
    lat.push_back(43.0);
    lon.push_back(-9.0);
  }
  const auto predict = [&](const char* file) {
    fixture::TempDir dir;
    write_wave_file(dir.file(file), 12.0, 40.0, false, false, 0.5);
    std::vector<double> elevation(hours.size(), -99.0);
    ::testing::internal::CaptureStdout();
    const int status =
        fes2004_prediction(dir.path().c_str(), 2, static_cast<int>(hours.size()), lat.data(),
                           lon.data(), hours.data(), elevation.data(), 1);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << file;
    return elevation;
  };
  for (const auto& [spelling, canonical] : spellings) {
    const std::vector<double> named = predict(spelling), expected = predict(canonical);
    double largest = 0.0;
    for (std::size_t k = 0; k < hours.size(); ++k) {
      EXPECT_EQ(named[k], expected[k]) << spelling << " at hour " << hours[k];
      largest = std::max(largest, std::fabs(expected[k]));
    }
    EXPECT_GT(largest, 0.1) << canonical;  // 12 cm of the wave, predicted
  }
}
