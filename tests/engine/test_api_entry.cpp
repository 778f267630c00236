// What the library's two entry points do around the atlas: calls without points, unusable
// atlases, and prediction interpolating once per point.
#include <gtest/gtest.h>

#include <cmath>

#include "base/atlas_waves.hpp"
#include "fes2004.h"
#include "netcdf_fixture.hpp"

namespace {

// Grid lon 0..3, lat 0..3; every wave present with amplitude lon / 10 m (0.1 m at lon 1,
// 0.2 m at lon 2) and a phase of 40 degrees per wave column.
std::string write_scaled_atlas(const fixture::TempDir& dir) {
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(0, 1, 4);
  grid.lat_deg = fixture::axis(0, 1, 4);
  std::vector<fixture::Variable> variables;
  for (int c = 0; c < fes::kAtlasWaveCount; ++c) {
    auto pair =
        fixture::wave_pair(std::string(fes::kAtlasWaves[c]),
                           fixture::field(grid, [](double lon, double) { return lon / 10; }),
                           std::vector<double>(16, 40.0 * c));
    variables.insert(variables.end(), pair.begin(), pair.end());
  }
  const std::string path = dir.file("atlas.nc");
  fixture::write_netcdf(path, grid, variables);
  return path;
}

struct Prediction {
  int status;
  std::vector<double> elevation_m;
  std::vector<std::string> lines;
};

Prediction predict(const char* path, int code, const std::vector<double>& lat,
                   const std::vector<double>& lon, const std::vector<double>& hours) {
  Prediction result;
  result.elevation_m.assign(hours.size(), -99.0);
  ::testing::internal::CaptureStdout();
  result.status = fes2004_prediction(path, code, static_cast<int>(hours.size()), lat.data(),
                                     lon.data(), hours.data(), result.elevation_m.data(), 1);
  result.lines = fixture::split_lines(::testing::internal::GetCapturedStdout());
  return result;
}

TEST(EntryPoints, NoPointsMeansNothingToOpen) {
  for (int count : {0, -3}) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(
        fes2004_extraction("/nonexistent/atlas.nc", count, nullptr, nullptr, nullptr, nullptr, 1),
        0);
    EXPECT_EQ(fes2004_prediction("/nonexistent/atlas.nc", 2, count, nullptr, nullptr, nullptr,
                                 nullptr, 1),
              0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
}

TEST(EntryPoints, UnusableAtlasOrMissingArgumentsIsOneErrorLine) {
  const double lat = 1, lon = 1, hours = 0;
  auto missing = predict("/nonexistent/atlas.nc", 2, {lat}, {lon}, {hours});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.lines, (std::vector<std::string>{
                               "ERROR: tide atlas /nonexistent/atlas.nc: cannot be opened as "
                               "NetCDF (No such file or directory)"}));
  auto no_path = predict(nullptr, 2, {lat}, {lon}, {hours});
  EXPECT_EQ(no_path.status, 1);
  EXPECT_EQ(no_path.lines, (std::vector<std::string>{"ERROR: no tide atlas path given"}));
  auto run = fixture::run_extraction("/nonexistent/atlas.nc", {{lat, lon}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.lines, missing.lines);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(fes2004_extraction("atlas.nc", 1, &lat, &lon, nullptr, nullptr, 1), 1);
  EXPECT_EQ(fes2004_prediction("atlas.nc", 2, 1, &lat, &lon, nullptr, nullptr, 1), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "ERROR: tide atlas extraction called without its point or result arrays\n"
            "ERROR: tide prediction called without its sample arrays\n");
}

// Elevations are linear in the constants: a point with every amplitude doubled predicts
// twice the elevation at every time. A point off the grid predicts 0 after one WARNING,
// however its samples are spread.
TEST(EntryPoints, PredictsEachPointFromItsOwnConstants) {
  fixture::TempDir dir;
  const std::string path = write_scaled_atlas(dir);
  const std::vector<double> hours = {0.0, 1.5, 7.25, 100.0};
  std::vector<double> lat, lon, t;
  auto add_point = [&](double point_lat, double point_lon) {
    for (double h : hours) {
      lat.push_back(point_lat);
      lon.push_back(point_lon);
      t.push_back(h);
    }
  };
  add_point(1.0, 1.0);    // A: 0.1 m
  add_point(2.0, 2.0);    // B: 0.2 m
  add_point(50.0, 50.0);  // off the grid
  add_point(1.0, 1.0);    // A again
  add_point(50.0, 50.0);  // off the grid again
  auto run = predict(path.c_str(), 3, lat, lon, t);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "WARNING: no tide atlas value at lat 50 lon 50 (land or off the "
                           "grid); its constants are taken as 0"}));
  const std::size_t m = hours.size();
  double largest_m = 0.0;
  for (std::size_t k = 0; k < m; ++k) {
    const double a = run.elevation_m[k];
    largest_m = std::max(largest_m, std::fabs(a));
    EXPECT_NEAR(run.elevation_m[m + k], 2.0 * a, 1e-12) << "sample " << k;
    EXPECT_EQ(run.elevation_m[2 * m + k], 0.0);
    EXPECT_EQ(run.elevation_m[3 * m + k], a);
    EXPECT_EQ(run.elevation_m[4 * m + k], 0.0);
  }
  EXPECT_GT(largest_m, 0.05);  // 14 waves of 0.1 m do not cancel at all four times
}

// The date-reference code selects the epoch the times count from: the same instants
// counted from 1950, 1985 and 2000 give the same elevations.
TEST(EntryPoints, TimesCountFromTheEpochOfTheCode) {
  fixture::TempDir dir;
  const std::string path = write_scaled_atlas(dir);
  const std::vector<double> since_2000_h = {0.0, 6.0, 8760.5};
  // Days from 1 January 1950 and 1985 to 1 January 2000: 18262 and 5478.
  struct Epoch {
    int code;
    double offset_h;
  };
  const Epoch epochs[] = {{0, 18262 * 24.0}, {2, 5478 * 24.0}, {9, 5478 * 24.0}};
  const std::vector<double> lat(3, 1.5), lon(3, 1.5);
  auto reference = predict(path.c_str(), 3, lat, lon, since_2000_h);
  ASSERT_EQ(reference.status, 0);
  for (const Epoch& e : epochs) {
    std::vector<double> hours;
    for (double h : since_2000_h) hours.push_back(h + e.offset_h);
    auto run = predict(path.c_str(), e.code, lat, lon, hours);
    ASSERT_EQ(run.status, 0);
    for (std::size_t k = 0; k < hours.size(); ++k)
      EXPECT_NEAR(run.elevation_m[k], reference.elevation_m[k], 1e-6)
          << "code " << e.code << " sample " << k;
  }
}

}  // namespace
