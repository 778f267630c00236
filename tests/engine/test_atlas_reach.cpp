// A reach for coastal points on an open atlas (fes2004_atlas_set_reach), through every reading
// path: a point in King Sound (17.585 S, 123.594 E) whose 1/8-degree cell is all land, as a
// peer package's test suite models it on an atlas of that resolution, the nearest sea node
// 37.9 km away.
//
// The fixture: a grid of 1/8 degree from 122.5 E to 124.5 E and 19 S to 17 S (nodes (i, j) at
// 122.5 + i/8 E, -19 + j/8 N), land but for three nodes, with distances from the point worked by
// hand (haversine, sphere of 6371.0088 km):
//   A (11, 13), 17.375 S 123.875 E, 37.861 km: M2 1.123 m 123 deg
//   B (12, 11), 17.625 S 124.000 E, 43.260 km: M2 1.121 m 121 deg
//   C (11, 14), 17.250 S 123.875 E, 47.712 km: M2 1.124 m 124 deg
// and K1 of half M2's amplitude and its phase. The two-cell window around the point's cell
// (columns 6 to 10, rows 9 to 13) holds none of them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fes2004.h"
#include "netcdf_fixture.hpp"
#include "otis_fixture.hpp"

namespace {

constexpr double kLat = -17.585, kLon = 123.594;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
constexpr int kNodes = 17;  // along each axis

struct SeaNode {
  int i, j;
  double m2_m, phase_deg;
};
const SeaNode kA{11, 13, 1.123, 123.0}, kB{12, 11, 1.121, 121.0}, kC{11, 14, 1.124, 124.0};
const std::vector<SeaNode> kSea = {kA, kB, kC};

// M2 (k1 false) or K1 at node (i, j); nullptr on land.
const SeaNode* sea_at(int i, int j) {
  for (const SeaNode& node : kSea)
    if (node.i == i && node.j == j) return &node;
  return nullptr;
}
double amplitude_m(const SeaNode& node, bool k1) { return k1 ? node.m2_m / 2 : node.m2_m; }

// Our single NetCDF file (land by fill values), classic or NetCDF-4.
std::string write_single_file(const fixture::TempDir& dir, int format) {
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(122.5, 0.125, kNodes);
  grid.lat_deg = fixture::axis(-19.0, 0.125, kNodes);
  constexpr double kFill = 9.96921e36;
  std::vector<fixture::Variable> variables;
  for (bool k1 : {false, true}) {
    std::vector<double> amplitude, phase;
    for (int j = 0; j < kNodes; ++j) {
      for (int i = 0; i < kNodes; ++i) {
        const SeaNode* node = sea_at(i, j);
        amplitude.push_back(node ? amplitude_m(*node, k1) : kFill);
        phase.push_back(node ? node->phase_deg : kFill);
      }
    }
    auto pair = fixture::wave_pair(k1 ? "K1" : "M2", amplitude, phase);
    for (fixture::Variable& v : pair) v.fill_value = kFill;
    variables.insert(variables.end(), pair.begin(), pair.end());
  }
  const std::string path = dir.file(format == NC_NETCDF4 ? "king4.nc" : "king.nc");
  fixture::write_netcdf(path, grid, variables, format);
  return path;
}

// An OTIS model (OTPS README: nodes at cell centres, land where the grid file's depth is 0):
// limits half a cell beyond the nodes; complex elevations a exp(-i g).
std::string write_otis(const fixture::TempDir& dir) {
  const otis_fixture::Limits limits{-19.0625f, -16.9375f, 122.4375f, 124.5625f};
  std::vector<std::vector<std::complex<float>>> fields(2);
  std::vector<float> depth;
  std::vector<int> mask;
  for (int j = 0; j < kNodes; ++j) {
    for (int i = 0; i < kNodes; ++i) {
      const SeaNode* node = sea_at(i, j);
      for (int k1 = 0; k1 < 2; ++k1)
        fields[k1].push_back(
            node ? std::polar<float>(static_cast<float>(amplitude_m(*node, k1)),
                                     static_cast<float>(-node->phase_deg * kRadiansPerDegree))
                 : std::complex<float>());
      depth.push_back(node ? 40.0f : 0.0f);
      mask.push_back(node ? 1 : 0);
    }
  }
  const std::string folder = dir.file("otis");
  std::filesystem::create_directory(folder);
  otis_fixture::elevation_file(kNodes, kNodes, limits, {"m2  ", "k1  "}, fields)
      .save(folder + "/h_kingsound");
  otis_fixture::grid_file(kNodes, kNodes, limits, depth, mask).save(folder + "/grid_kingsound");
  return folder;
}

// GOT 4.x ASCII grids (the layout of the maker's grid routine, as pyTMD reads it: header, the
// amplitude block in cm, the phase block; nodes on the limits; 999 on land), one a wave, each on
// the grid of `step_deg` from 122.5 E and 19 S with the sea nodes `sea` of its own.
void write_got_wave(const std::string& path, const char* wave, double step_deg,
                    const std::function<const SeaNode*(int, int)>& sea, bool k1) {
  const int nodes = static_cast<int>(std::lround(2.0 / step_deg)) + 1;
  std::ofstream out(path);
  for (int block = 0; block < 2; ++block) {
    out << "GOT-like " << wave << (block == 0 ? " amplitude (cm)" : " phase (deg)") << "\n";
    out << nodes << " " << nodes << "\n  -19.00  -17.00\n  122.50  124.50\n  999.00  999.00\n"
        << "(11f7.2)\n";
    for (int j = 0; j < nodes; ++j) {
      for (int i = 0; i < nodes; ++i) {
        const SeaNode* node = sea(i, j);
        char field[16];
        std::snprintf(field, sizeof field, "%7.2f",
                      !node        ? 999.0
                      : block == 0 ? 100 * amplitude_m(*node, k1)
                                   : node->phase_deg);
        out << field << ((i % 11 == 10 || i == nodes - 1) ? "\n" : "");
      }
    }
  }
}

std::string write_got(const fixture::TempDir& dir) {
  const std::string folder = dir.file("got");
  std::filesystem::create_directory(folder);
  write_got_wave(folder + "/m2.d", "M2", 0.125, sea_at, false);
  write_got_wave(folder + "/k1.d", "K1", 0.125, sea_at, true);
  return folder;
}

struct Layout {
  const char* name;
  std::function<std::string(const fixture::TempDir&)> write;
  double phase_tolerance_deg;  // float storage
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

// What one call of the constants on an open atlas gave: M2 and K1, and the lines.
struct Constants {
  int status = 0;
  double amplitude_m[2], phase_deg[2];
  std::vector<std::string> lines;
};

Constants constants_at(fes2004_atlas* atlas, double lat, double lon) {
  Constants got;
  const int waves[2] = {fes2004_constituent_index("M2"), fes2004_constituent_index("K1")};
  testing::internal::CaptureStdout();
  got.status = fes2004_atlas_constants(atlas, 1, &lat, &lon, 2, waves, got.amplitude_m,
                                       got.phase_deg, 1 | FES2004_UNKNOWN_AS_NAN);
  got.lines = fixture::split_lines(testing::internal::GetCapturedStdout());
  return got;
}

fes2004_atlas* open_quietly(const std::string& path) {
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
  const std::string lines = testing::internal::GetCapturedStdout();
  EXPECT_EQ(lines, "") << path;
  return atlas;
}

const std::string kServedLine =
    "WARNING: no sea node of the tide atlas at the corners of the cell of lat -17.585 lon "
    "123.594; the nearest sea node within the reach of 50 km is taken, 37.9 km away";
const std::string kNoValueLine =
    "WARNING: no tide atlas value at lat -17.585 lon 123.594 (land or off the grid); its "
    "constants are taken as NaN";

class AtlasReach : public ::testing::TestWithParam<Layout> {};

// With a reach of 50 km the point takes node A's constants, as the file holds them, after a
// line saying how far it is; with 20 km, or the default two cells, it stays without value.
TEST_P(AtlasReach, TakesTheNearestSeaNodeWithinTheReach) {
  fixture::TempDir dir;
  fes2004_atlas* atlas = open_quietly(GetParam().write(dir));
  ASSERT_NE(atlas, nullptr);
  const double tolerance_deg = GetParam().phase_tolerance_deg;

  const Constants by_default = constants_at(atlas, kLat, kLon);
  ASSERT_EQ(by_default.status, 0);
  EXPECT_TRUE(std::isnan(by_default.amplitude_m[0]) && std::isnan(by_default.amplitude_m[1]));
  EXPECT_EQ(by_default.lines, std::vector<std::string>{kNoValueLine});

  ASSERT_EQ(fes2004_atlas_set_reach(atlas, 50.0), 0);
  const Constants reached = constants_at(atlas, kLat, kLon);
  ASSERT_EQ(reached.status, 0);
  EXPECT_NEAR(reached.amplitude_m[0], kA.m2_m, 1e-6);
  EXPECT_NEAR(reached.phase_deg[0], kA.phase_deg, tolerance_deg);
  EXPECT_NEAR(reached.amplitude_m[1], kA.m2_m / 2, 1e-6);
  EXPECT_NEAR(reached.phase_deg[1], kA.phase_deg, tolerance_deg);
  EXPECT_EQ(reached.lines, std::vector<std::string>{kServedLine});

  // The prediction there is the prediction at node A.
  const double node_lat = -17.375, node_lon = 123.875;
  double at_point[24], at_node[24];
  std::vector<double> lat(24, kLat), lon(24, kLon), hours(24);
  for (int h = 0; h < 24; ++h) hours[h] = 306816.0 + h;  // 2020-01-01, hours since 1985
  testing::internal::CaptureStdout();
  EXPECT_EQ(fes2004_atlas_prediction(atlas, 2, 24, lat.data(), lon.data(), hours.data(), 0, nullptr,
                                     at_point, 1),
            0);
  lat.assign(24, node_lat);
  lon.assign(24, node_lon);
  EXPECT_EQ(fes2004_atlas_prediction(atlas, 2, 24, lat.data(), lon.data(), hours.data(), 0, nullptr,
                                     at_node, 1),
            0);
  testing::internal::GetCapturedStdout();
  for (int h = 0; h < 24; ++h) EXPECT_NEAR(at_point[h], at_node[h], 1e-5) << h;

  ASSERT_EQ(fes2004_atlas_set_reach(atlas, 20.0), 0);
  const Constants short_reach = constants_at(atlas, kLat, kLon);
  EXPECT_TRUE(std::isnan(short_reach.amplitude_m[0]) && std::isnan(short_reach.amplitude_m[1]));
  EXPECT_EQ(short_reach.lines, std::vector<std::string>{kNoValueLine});

  // 0 restores the two cells; a reach that is no distance is refused and changes nothing.
  ASSERT_EQ(fes2004_atlas_set_reach(atlas, 50.0), 0);
  for (double refused : {-1.0, std::nan(""), HUGE_VAL}) {
    testing::internal::CaptureStdout();
    EXPECT_NE(fes2004_atlas_set_reach(atlas, refused), 0);
    const std::vector<std::string> lines =
        fixture::split_lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ERROR: tide atlas ", 0), 0u) << lines[0];
  }
  EXPECT_NEAR(constants_at(atlas, kLat, kLon).amplitude_m[0], kA.m2_m, 1e-6);
  ASSERT_EQ(fes2004_atlas_set_reach(atlas, 0.0), 0);
  EXPECT_EQ(constants_at(atlas, kLat, kLon).lines, std::vector<std::string>{kNoValueLine});
  fes2004_atlas_close(atlas);
}

INSTANTIATE_TEST_SUITE_P(
    ReadingPaths, AtlasReach,
    ::testing::Values(
        Layout{"classic", [](const auto& dir) { return write_single_file(dir, NC_64BIT_OFFSET); },
               1e-9},
        Layout{"netcdf4", [](const auto& dir) { return write_single_file(dir, NC_NETCDF4); }, 1e-9},
        Layout{"otis", write_otis, 1e-4}, Layout{"got_ascii", write_got, 1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

// Two waves on grids of their own (M2 at 1/8 degree, K1 at 1/16 degree whose one sea node, at
// 17.4375 S 123.9375 E, lies 39.948 km from the point): one line, both distances.
TEST(AtlasReach, OneLineGivesTheDistancesOfEveryGrid) {
  fixture::TempDir dir;
  const std::string folder = dir.file("got");
  std::filesystem::create_directory(folder);
  write_got_wave(folder + "/m2.d", "M2", 0.125, sea_at, false);
  const SeaNode k1_node{23, 25, 1.0, 200.0};
  write_got_wave(
      folder + "/k1.d", "K1", 0.0625,
      [&](int i, int j) { return i == k1_node.i && j == k1_node.j ? &k1_node : nullptr; }, true);
  fes2004_atlas* atlas = open_quietly(folder);
  ASSERT_NE(atlas, nullptr);
  ASSERT_EQ(fes2004_atlas_set_reach(atlas, 45.0), 0);
  const Constants got = constants_at(atlas, kLat, kLon);
  EXPECT_NEAR(got.amplitude_m[0], kA.m2_m, 1e-9);
  EXPECT_NEAR(got.amplitude_m[1], 0.5, 1e-9);
  EXPECT_NEAR(got.phase_deg[1], 200.0, 1e-9);
  EXPECT_EQ(got.lines,
            std::vector<std::string>{
                "WARNING: no sea node of the tide atlas at the corners of the cell of lat -17.585 "
                "lon 123.594; the nearest sea nodes within the reach of 45 km are taken, 37.9 to "
                "39.9 km away"});
  fes2004_atlas_close(atlas);
}

// A point at sea is interpolated as without a reach, and says nothing.
TEST(AtlasReach, LeavesPointsAtSeaAlone) {
  fixture::TempDir dir;
  fes2004_atlas* atlas = open_quietly(write_single_file(dir, NC_64BIT_OFFSET));
  ASSERT_NE(atlas, nullptr);
  const Constants before = constants_at(atlas, -17.4, 123.85);  // a cell with A at a corner
  ASSERT_EQ(fes2004_atlas_set_reach(atlas, 500.0), 0);
  const Constants after = constants_at(atlas, -17.4, 123.85);
  EXPECT_EQ(before.lines, std::vector<std::string>{});
  EXPECT_EQ(after.lines, std::vector<std::string>{});
  EXPECT_EQ(after.amplitude_m[0], before.amplitude_m[0]);
  EXPECT_EQ(after.phase_deg[0], before.phase_deg[0]);
  EXPECT_NEAR(after.amplitude_m[0], kA.m2_m, 1e-6);
  fes2004_atlas_close(atlas);
  testing::internal::CaptureStdout();
  EXPECT_NE(fes2004_atlas_set_reach(nullptr, 10.0), 0);
  testing::internal::GetCapturedStdout();
}

}  // namespace
