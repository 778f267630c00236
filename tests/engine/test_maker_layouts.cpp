// Each atlas family in the layout its makers publish, the files written by ncgen from the CDL
// texts of tests/engine/maker-layouts/ (the OTIS binaries by a Python script there), not by the
// project's own builder, read at a few points whose constants were worked out by hand from
// those texts: complex mean of the corners, units to metres, the sign of the TPXO lag, land and
// fill values, the seam of a global grid.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "netcdf_fixture.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int k2N2 = 0, kK1 = 1, kM2 = 3, kMf = 5, kS2 = 13;  // extraction columns

struct Expected {
  double lat, lon;
  int column;
  double amplitude_m, phase_deg;
};

struct MakerLayout {
  const char* folder;  // under tests/engine/maker-layouts
  std::vector<Expected> points;
  const char* line = nullptr;  // a line the run must print, besides missing-wave lines
  const char* argument = "";   // the file of the folder passed as the atlas ("": the folder)
};

void PrintTo(const MakerLayout& c, std::ostream* os) { *os << c.folder; }

class MakerLayouts : public ::testing::TestWithParam<MakerLayout> {};

TEST_P(MakerLayouts, ReadAsTheMakersWriteThem) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  ASSERT_EQ(std::system("python3 -c '' 2>/dev/null"), 0) << "python3 is not installed";
  const MakerLayout& c = GetParam();
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::write_maker_layout(c.folder, dir.path()));
  std::vector<std::pair<double, double>> points;
  for (const Expected& e : c.points) points.push_back({e.lat, e.lon});
  const std::string atlas = *c.argument ? dir.file(c.argument) : dir.path();
  const auto run = fixture::run_extraction(atlas, points);
  ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines[0]);
  for (std::size_t p = 0; p < c.points.size(); ++p) {
    const Expected& e = c.points[p];
    SCOPED_TRACE("lat " + std::to_string(e.lat) + " lon " + std::to_string(e.lon));
    EXPECT_NEAR(run.amplitude_m[p][e.column], e.amplitude_m, 0.0001);  // 0.1 mm
    EXPECT_NEAR(run.phase_deg[p][e.column], e.phase_deg, 0.01);
  }
  bool line_seen = c.line == nullptr;
  for (const std::string& line : run.lines) {
    if (c.line && line.find(c.line) != std::string::npos) {
      line_seen = true;
      continue;
    }
    EXPECT_NE(line.find(" has no "), std::string::npos) << line;
  }
  EXPECT_TRUE(line_seen) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Families, MakerLayouts,
    ::testing::Values(
        // hRe + i hIm in mm over (nx, ny), z nodes at 45..315 E and 60 S..60 N, land at
        // (225 E, 0) by the grid file; the transport file beside them is passed over.
        MakerLayout{"tpxo9",
                    {// node 45 E: 300 - 400i -> 0.5 m, lag atan2(400, 300)
                     {0, 45, kM2, 0.5, 53.130102},
                     // node 135 E: 0 + 500i -> 0.5 m, lag atan2(-500, 0) = -90
                     {0, 135, kM2, 0.5, 270.0},
                     // node 315 E asked as -45: -600 -> 0.6 m, lag 180
                     {0, -45, kM2, 0.6, 180.0},
                     // across the seam, halfway from 315 E to 45 E: (-600 + 300 - 400i) / 2
                     // = -150 - 200i -> 0.25 m, lag atan2(200, -150)
                     {0, 0, kM2, 0.25, 126.869898},
                     // 3/4 of the way from 135 E to the land node: land dropped, 135 E alone
                     {0, 202.5, kM2, 0.5, 270.0}}},
        // The 10 release: its grid file is named grid_tpxo10atlas_v2.nc, land at (102.5 E,
        // 5.5 S).
        MakerLayout{"tpxo10",
                    {// cell centre: (-250 + 0 - 120i - 250 + 60 + 80i) / 4 = -110 - 10i
                     // -> 0.1104536 m, lag atan2(10, -110)
                     {-5.0, 101.0, kM2, 0.1104536, 174.805571},
                     // halfway from (101.5 E, 5.5 S) to the land node: -250 alone
                     {-5.5, 102.0, kM2, 0.25, 180.0}}},
        // The 8 release: lon_z and lat_z over (nx, ny), each wave on the grid of its own grid
        // file: M2 at 1/2 degree beside grid_tpxo8atlas_30_v1.nc, Mf at 1 degree beside
        // grid_tpxo8_atlas6.nc, whose mask alone makes (1.5 E, 51.5 N) land.
        MakerLayout{"tpxo8",
                    {// the cell of four nodes around (50.5 N, 0.5 E): (200 + 100i + 400 - 100i
                     // + 0 + 300i + 200 + 100i) / 4 = 200 + 100i -> 0.2236068 m,
                     // lag atan2(-100, 200) = -26.565051
                     {50.5, 0.5, kM2, 0.2236068, 333.434949},
                     // Mf node (0.5 E, 50.5 N): 10 mm, lag 0
                     {50.5, 0.5, kMf, 0.01, 0.0},
                     // Mf cell centre, its NE corner land: (10 + 0 - 20i + 30 + 10i) / 3
                     // = (40 - 10i) / 3 mm -> 0.0137437 m, lag atan2(10, 40) = 14.036243
                     {51.0, 1.0, kMf, 0.0137437, 14.036243}}},
        // The compact binary release of TPXO8-atlas, its folder as distributed (no control
        // file): the OTIS global grid, nodes at cell centres of 40..43 N and 0..4 E, metres,
        // land at (3.5 E, 42.5 N); its local solution (values 9 + 9i) is not read, one line
        // says so.
        MakerLayout{"tpxo8compact",
                    {// node (1.5 E, 41.5 N), inside the local solution: 0.2 - 0.1i
                     // -> 0.2236068 m, lag atan2(0.1, 0.2)
                     {41.5, 1.5, kM2, 0.2236068, 26.565051},
                     // K1 there: 0.05i -> 0.05 m, lag atan2(-0.05, 0) = -90
                     {41.5, 1.5, kK1, 0.05, 270.0},
                     // cell centre: (3 (0.3 + 0.4i) + 0.2 - 0.1i) / 4 = 0.275 + 0.275i
                     // -> 0.3889087 m, lag -45
                     {41.0, 1.0, kM2, 0.3889087, 315.0},
                     // halfway from (2.5 E, 42.5 N) to the land node: 0.3 + 0.4i alone
                     {42.5, 3.0, kM2, 0.5, 306.869898}},
                    "at finer resolution after its global grid (tiny_patch), not read"},
        // latitude/longitude, float coordinates, cm, a _FillValue on land at (0, 180 E).
        MakerLayout{"got5",
                    {// node (0, 90 E): 60 cm, 200
                     {0, 90, kM2, 0.6, 200.0},
                     // across the seam at 30 S, halfway from 270 E (40 cm, 50) to 0 (10 cm,
                     // 350): (0.4 e^50i + 0.1 e^350i) / 2 -> 0.2291288 m, 39.106605
                     {-30, 315, kM2, 0.2291288, 39.106605},
                     // 2/3 of the way from 90 E to the filled node: 90 E alone
                     {0, 150, kM2, 0.6, 200.0}}},
        // OTIS binary named by its control file: big-endian records, nodes at cell centres
        // of limits 10..13 N and 0..4 E, elevations in metres, land at (3.5 E, 12.5 N).
        MakerLayout{"otis",
                    {// node (1.5 E, 11.5 N): 0 + 0.5i -> 0.5 m, lag atan2(-0.5, 0) = -90
                     {11.5, 1.5, kM2, 0.5, 270.0},
                     // cell centre: (3 (0.3 - 0.4i) + 0.5i) / 4 = 0.225 - 0.175i
                     // -> 0.2850439 m, lag atan2(0.175, 0.225)
                     {11.0, 1.0, kM2, 0.2850439, 37.874984},
                     // halfway from (2.5 E, 12.5 N) to the land node: 0.3 - 0.4i alone
                     {12.5, 3.0, kM2, 0.5, 53.130102},
                     {12.5, 3.0, kK1, 0.1, 0.0}},
                    nullptr,
                    "Model_tiny"},
        // GOT 4.x ASCII as the maker's grid routine writes it: two title lines, the header
        // repeated before the phases, 11 values a line and a line for each row's last value,
        // gzipped; nodes on the limits, 10 S..10 N and 0..330 E, land (999) at (0, 150 E).
        // The load tide beside it is not read. M2 is 20 + 5 j + i cm, 10 i + 100 j degrees.
        MakerLayout{"got4",
                    {// node (0, 90 E), j = 1, i = 3: 28 cm, 130
                     {0, 90, kM2, 0.28, 130.0},
                     // across the seam at 0, halfway from 330 E (36 cm, 210) to 0 (25 cm,
                     // 100): (0.36 e^210i + 0.25 e^100i) / 2 -> 0.1806491 m, 169.441840
                     {0, 345, kM2, 0.1806491, 169.441840},
                     // 2/3 of the way from 120 E to the land node: 120 E alone, 29 cm, 140
                     {0, 140, kM2, 0.29, 140.0},
                     // the plain k1.d: 3 cm, 45 everywhere
                     {10, 0, kK1, 0.03, 45.0}},
                    "reads the ocean set"},
        // Its load tide named alone: millimetres, 7 mm and 300 everywhere.
        MakerLayout{"got4", {{0, 90, kM2, 0.007, 300.0}}, "reads load tides", "m2load.d.gz"},
        // NetCDF-4 with 2 x 2 chunks, longitudes 0..360, NaN on land, a load file beside:
        // the ocean file is read and one line says so.
        MakerLayout{"eot20",
                    {// cell centre with its NW corner NaN: the mean of the three others,
                     // (1.02 e^62i + 1.04 e^64i + 1.14 e^60i) / 3 -> 1.0662246 m, 61.937487
                     {40.0625, 350.1875, kM2, 1.0662246, 61.937487},
                     // node (40.25 N, 350.375 E) asked as -9.625: 126 cm, 60
                     {40.25, -9.625, kM2, 1.26, 60.0}},
                    "reads the ocean set"},
        // LAT/LON, AMPL in cm, PHAS; 2n names 2N2.
        MakerLayout{"hamtide11a",
                    {{-19.875, 10.125, kM2, 0.333, 123.4}, {-19.875, 10.125, k2N2, 0.045, 10.0}}},
        // Ha in cm, Hg, longitudes 0..360 with the 0 column repeated at 360, the large fill.
        MakerLayout{"slev2012",
                    {// halfway from 0 (70 cm, 30) to 120 E (80 cm, 40):
                     // (0.7 e^30i + 0.8 e^40i) / 2 -> 0.7471587 m, 35.334178
                     {0, 60, kM2, 0.7471587, 35.334178},
                     // halfway from the filled node at 240 E to 360: the 360 column alone
                     {0, -60, kM2, 0.7, 30.0},
                     // the Mf file: 2 cm, 15 everywhere
                     {0, 60, kMf, 0.02, 15.0}}},
        // The makers' Tide Model Driver 3.0 file of CATS2008-v2023: NetCDF-4 chunked over
        // (constituents, y, x), hRe + i hIm packed in m whose lag is atan2(hIm, hRe), on the
        // polar stereographic grid its spatial_proj4 states. x and y of each point by Snyder's
        // formulas and cs2cs as in test_polar_models.cpp.
        MakerLayout{"tmd3",
                    {// (-75, -50) -> (560.496878, 1539.952516), four sea corners of a linear
                     // field: 0.30496878 + 0.19976258i -> 0.3645697 m, lag 33.225854
                     {-75.0, -50.0, kM2, 0.3645697, 33.225854},
                     {-75.0, -50.0, kK1, 0.3645697 / 2, 33.225854},
                     // s2 0.1 - 0.1i everywhere: lag -45
                     {-75.0, -50.0, kS2, 0.1414214, 315.0},
                     // (-74.98, -50.05) -> (559.906601, 1542.517737): fractions 0.9533005 and
                     // 0.2588685 of the cell from (558, 1542), whose corner (560, 1544) is out
                     // of the domain (mask 2): the other three weighted,
                     // (0.0346105 (0.28 + 0.21i) + 0.7065210 (0.30 + 0.21i)
                     //  + 0.0120890 (0.28 + 0.22i)) / 0.7532205 = 0.29876 + 0.2101605i
                     // -> 0.3652738 m, lag 35.124184
                     {-74.98, -50.05, kM2, 0.3652738, 35.124184}},
                    nullptr,
                    "CATS2008_v2023.nc"},
        // Its global TPXO9_atlas_v5.nc: lon and lat, a column repeated at each end of the
        // longitudes (-45 is 315 E, 405 is 45 E), latitudes from north to south.
        MakerLayout{"tmd3global",
                    {// node 45 E: 0.3 + 0.4i -> 0.5 m, lag atan2(0.4, 0.3)
                     {0, 45, kM2, 0.5, 53.130102},
                     // node 135 E: -0.5i -> lag atan2(-0.5, 0) = -90
                     {60, 135, kM2, 0.5, 270.0},
                     // across 0 E, halfway from 315 E to 45 E: (0.2i + 0.3 + 0.4i) / 2
                     // = 0.15 + 0.3i -> 0.3354102 m, lag 63.434949
                     {0, 0, kM2, 0.3354102, 63.434949},
                     // at 270 E, halfway from 225 E to 315 E: (-0.6 + 0.2i) / 2
                     // -> 0.3162278 m, lag atan2(0.1, -0.3) = 161.565051
                     {-60, -90, kM2, 0.3162278, 161.565051},
                     // 3/4 of the way from 135 E to the land node (999 + 999i): 135 E alone
                     {0, 202.5, kM2, 0.5, 270.0},
                     // k1 0.1 - 0.1i, 2n2 0.01 everywhere
                     {0, 202.5, kK1, 0.1414214, 315.0},
                     {-60, 10, k2N2, 0.01, 0.0}},
                    nullptr,
                    "TPXO9_atlas_v5.nc"}),
    [](const auto& info) {
      std::string name = info.param.folder;
      if (*info.param.argument) name += std::string("_") + info.param.argument;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
