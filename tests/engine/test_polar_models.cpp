// Polar tide models on their own map projections, in the OTIS binary layout their makers
// document, written by tests/engine/maker-layouts/polar/write_polar.py. Each point's x and y
// (km) were worked by hand from Snyder's formulas (Map Projections: A Working Manual, 1987:
// polar stereographic 21-33, 21-34, 15-9; azimuthal equidistant 25-2, 22-4, 22-5) and agree to
// the millimetre with PROJ's cs2cs, e.g. for CATS2008 (one command line):
//   echo "-50 -75" | cs2cs -f %.6f +proj=longlat +ellps=WGS84 +to +proj=stere +lat_0=-90
//     +lat_ts=-71 +lon_0=-70 +ellps=WGS84 +units=km      ->  560.496878  1539.952516
// The fixture's m2 is (0.3 + 0.2i) + 0.01 (x - XC) + 0.005i (y - YC), linear in x and y, so a
// point's constant is the formula at its x and y: a point put 100 m off shows as 1 mm. The
// currents of these models and of the Tide Model Driver 3.0 files are checked against values
// worked by the hand-check scripts beside their fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fes2004.h"
#include "library_calls.hpp"
#include "netcdf_fixture.hpp"
#include "otis_fixture.hpp"
#include "reading/polar/map_projection.hpp"
#include "reading/polar/polar_models.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kK1 = 1, kM2 = 3;  // extraction columns

// Writes the polar fixtures into `dir`; fails the test when python3 is missing.
void write_polar_models(const fixture::TempDir& dir) {
  const std::string script =
      std::string(QUELM_SOURCE_DIR) + "/tests/engine/maker-layouts/polar/write_polar.py";
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + dir.path() + "'").c_str()), 0)
      << "python3 runs the fixture writer";
}

struct PolarPoint {
  const char* model;  // folder, or a file in it, under the fixture root
  double lat, lon;
  double amplitude_m, phase_deg;  // m2; k1 is half of it, same phase
};

void PrintTo(const PolarPoint& c, std::ostream* os) { *os << c.model << " " << c.lat; }

class PolarModels : public ::testing::TestWithParam<PolarPoint> {};

TEST_P(PolarModels, ReadToTheValuesWorkedByHand) {
  const PolarPoint& c = GetParam();
  fixture::TempDir dir;
  write_polar_models(dir);
  const auto run = fixture::run_extraction(dir.file(c.model), {{c.lat, c.lon}});
  ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines[0]);
  EXPECT_NEAR(run.amplitude_m[0][kM2], c.amplitude_m, 1e-4);  // 0.1 mm
  EXPECT_NEAR(run.phase_deg[0][kM2], c.phase_deg, 0.02);
  EXPECT_NEAR(run.amplitude_m[0][kK1], c.amplitude_m / 2, 1e-4);
  EXPECT_NEAR(run.phase_deg[0][kK1], c.phase_deg, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Projections, PolarModels,
    ::testing::Values(
        // CATS2008 named by its control file: stereographic south, true scale 71 S, 70 W.
        // (-50, -75) -> (560.496878, 1539.952516): 0.30496878 + 0.19976258i
        PolarPoint{"cats2008/Model_CATS2008", -75.0, -50.0, 0.3645697, 326.774146},
        // (-49.821375833, -74.876537989) is x 570, y 1551 (cs2cs -I): its cell's corners are
        // all land, the nearest wet node is (3, 5) at (562.5, 1552.5): 0.325 + 0.2625i.
        PolarPoint{"cats2008", -74.876537989, -49.821375833, 0.4177694, 321.072456},
        // Arc2kmTM by its file names: stereographic north, true scale 70 N, 45 W.
        // (30, 75) -> (1578.206404, -422.879131): 0.28206404 + 0.185604345i
        PolarPoint{"arc2km", 75.0, 30.0, 0.3376523, 326.654204},
        // Gr1kmTM, same projection: (-52, 70.5) -> (-259.848299, -2116.294563):
        // 0.30151701 + 0.198527185i
        PolarPoint{"gr1km/h_Gr1kmTM_v1", 70.5, -52.0, 0.3610063, 326.637981},
        // AOTIM-5 (files h_Arc5km2018): azimuthal equidistant on a sphere of radius
        // 6399.9385716 km about the North Pole, 270 E: rho = R (90 - 72) deg = 2010.60 km,
        // (-160, 72) -> (rho sin(-70), -rho cos(-70)) = (-1889.345983, -687.665700):
        // 0.30654017 + 0.2116715i
        PolarPoint{"aotim5/Model_AOTIM5", 72.0, -160.0, 0.3725207, 325.374223}),
    [](const auto& info) {
      std::string name = fs::path(info.param.model).begin()->string();
      return name + "_" + std::to_string(info.index);
    });

// Which way the northern grids' x and y run, on the pole-centred fixtures (cells of 700 km): a
// point south of the pole along the central meridian, one on the opposite meridian and one 90
// degrees east of the central meridian, all within the nodes' span (+-1750 km). An x or y of
// the wrong sign reads another value here.
// Arc2kmTM, Gr1kmTM: x = rho sin(lon + 45), y = -rho cos(lon + 45), as the makers' toolbox (TMD
// 3.0 tmd_ll2ps, hemisphere 'N') takes points to the grid of their NetCDF conversions, whose x
// and y are the OTIS grid's; rho = 1633.879497 km at 75 N (Snyder 21-33, 15-9, 14-15; cs2cs
// agrees). AOTIM-5: x = 111.7 (90 - lat) cos(lon), y = 111.7 (90 - lat) sin(lon), TMD 2.5
// xy_ll.m; 1675.5 km from the pole at 75 N. Constants from the fixture's m2 at those x, y.
INSTANTIATE_TEST_SUITE_P(NorthernOrientation, PolarModels,
                         ::testing::Values(
                             // (0, -1633.879497): 0.3 - 7.96939749i
                             PolarPoint{"arc2km_pole", 75.0, -45.0, 7.9750421, 87.844176},
                             // (0, 1633.879497): 0.3 + 8.36939749i
                             PolarPoint{"arc2km_pole", 75.0, 135.0, 8.3747725, 272.052881},
                             // (1633.879497, 0): 16.63879497 + 0.2i
                             PolarPoint{"arc2km_pole", 75.0, 45.0, 16.6399969, 359.311332},
                             // (1184.757412, -1184.757412): 12.14757412 - 5.72378706i
                             PolarPoint{"aotim5_pole", 75.0, -45.0, 13.4285254, 25.229235},
                             // (-1184.757412, 1184.757412): -11.54757412 + 6.12378706i
                             PolarPoint{"aotim5_pole", 75.0, 135.0, 13.0708544, 207.937428},
                             // (1184.757412, 1184.757412): 12.14757412 + 6.12378706i
                             PolarPoint{"aotim5_pole", 75.0, 45.0, 13.6038349, 333.246594}),
                         [](const auto& info) {
                           return std::string(info.param.model) + "_" + std::to_string(info.index);
                         });

// Points off the model's domain (the far side of its pole, beyond its edge) keep what the
// caller set and get the WARNING of a point off the grid, as on latitude-longitude grids.
TEST(PolarModels, PointsOffTheDomainAreWarnedOf) {
  fixture::TempDir dir;
  write_polar_models(dir);
  for (const char* model : {"cats2008", "arc2km"}) {
    SCOPED_TRACE(model);
    const auto run =
        fixture::run_extraction(dir.file(model), {{80.0, 0.0}, {-60.0, -70.0}, {0.0, 0.0}}, -9.0);
    ASSERT_EQ(run.status, 0);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(run.amplitude_m[p][kM2], -9.0);
    int warnings = 0;
    for (const std::string& line : run.lines)
      if (line.find("WARNING") != std::string::npos &&
          line.find("off the grid") != std::string::npos)
        ++warnings;
    EXPECT_EQ(warnings, 3);
  }
}

// A reach on a polar grid measures distances on the sphere, the nodes taken back to latitude and
// longitude: on the CATS2008 fixture the point at x 576, y 1555 km (74.823779827 S,
// 49.674463096 W, cs2cs -I) lies in a cell of land nodes off the grid's corner; its nearest sea
// node is (5, 3) at (572.5, 1542.5) km, 74.940868822 S 49.637555290 W, 13.064 km away
// (haversine, 6371.0088 km), then (3, 5) at 13.812 km; none lies within the two cells the
// default searches. m2 there is 0.425 + 0.2125i: 0.4751644 m, lag 333.434949 degrees.
TEST(PolarModels, AReachTakesTheNearestSeaNodeOnTheSphere) {
  fixture::TempDir dir;
  write_polar_models(dir);
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(dir.file("cats2008").c_str(), 1);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(atlas, nullptr);
  const double lat = -74.823779827, lon = -49.674463096;
  const int m2 = fes2004_constituent_index("M2");
  const struct {
    double reach_km;
    bool served;
  } cases[] = {{0.0, false}, {13.0, false}, {15.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reach_km);
    ASSERT_EQ(fes2004_atlas_set_reach(atlas, c.reach_km), 0);
    double amplitude = -1.0, phase = -1.0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(fes2004_atlas_constants(atlas, 1, &lat, &lon, 1, &m2, &amplitude, &phase, 1), 0);
    const std::string lines = testing::internal::GetCapturedStdout();
    if (!c.served) {
      EXPECT_EQ(amplitude, -1.0);
      EXPECT_NE(lines.find("no tide atlas value"), std::string::npos) << lines;
      continue;
    }
    EXPECT_NEAR(amplitude, 0.4751644, 1e-6);
    EXPECT_NEAR(phase, 333.434949, 1e-4);
    EXPECT_NE(lines.find("within the reach of 15 km is taken, 13.1 km away"), std::string::npos)
        << lines;
  }
  fes2004_atlas_close(atlas);
}

// The control file's fourth line names the conversion routine, and with it the model, when
// the file names do not.
TEST(PolarModels, TheConversionRoutineNamesTheModel) {
  fixture::TempDir dir;
  write_polar_models(dir);
  fs::create_directory(dir.file("renamed"));
  fs::copy_file(dir.file("cats2008/hf.CATS2008.out"), dir.file("renamed/hf.weddell.out"));
  fs::copy_file(dir.file("cats2008/grid_CATS2008"), dir.file("renamed/grid_weddell"));
  std::ofstream(dir.file("renamed/Model_weddell"))
      << "hf.weddell.out\nuv.weddell.out\ngrid_weddell\nxy_ll_CATS2008\n";
  const auto run = fixture::run_extraction(dir.file("renamed/Model_weddell"), {{-75.0, -50.0}});
  ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines[0]);
  EXPECT_NEAR(run.amplitude_m[0][kM2], 0.3645697, 1e-4);

  // Without it, the km limits name no model: refused.
  std::ofstream(dir.file("renamed/Model_weddell"), std::ios::trunc)
      << "hf.weddell.out\nuv.weddell.out\ngrid_weddell\nxy_ll_elsewhere\n";
  const auto refused = fixture::run_extraction(dir.file("renamed/Model_weddell"), {{-75.0, -50.0}});
  EXPECT_NE(refused.status, 0);
  ASSERT_FALSE(refused.lines.empty());
  EXPECT_NE(refused.lines[0].find("ERROR: tide atlas " + dir.file("renamed/grid_weddell")),
            std::string::npos)
      << refused.lines[0];
  EXPECT_NE(refused.lines[0].find("xy_ll_elsewhere"), std::string::npos) << refused.lines[0];
}

// The tide predicted on the CATS2008 grid is the tide predicted from the same constants on a
// latitude-longitude grid: the constants at (-50, -75) worked above, everywhere on a small
// OTIS grid in degrees.
TEST(PolarModels, PredictionMatchesTheSameConstantsOnALatitudeLongitudeGrid) {
  fixture::TempDir dir;
  write_polar_models(dir);
  const std::complex<float> m2(0.30496878f, 0.19976258f);
  const std::vector<std::vector<std::complex<float>>> fields = {
      std::vector<std::complex<float>>(16, m2), std::vector<std::complex<float>>(16, m2 * 0.5f)};
  const otis_fixture::Limits limits{-77.0f, -73.0f, -52.0f, -48.0f};
  fs::create_directory(dir.file("latlon"));
  otis_fixture::elevation_file(4, 4, limits, {"m2  ", "k1  "}, fields)
      .save(dir.file("latlon/h_latlon"));
  otis_fixture::grid_file(4, 4, limits, std::vector<float>(16, 500.0f), std::vector<int>(16, 1))
      .save(dir.file("latlon/grid_latlon"));

  const int count = 24 * 6;
  std::vector<double> lat(count, -75.0), lon(count, -50.0), hours(count);
  for (int k = 0; k < count; ++k) hours[k] = 306816.0 + k / 6.0;  // from 2020-01-01, 10 min
  std::vector<double> polar(count), latlon(count);
  testing::internal::CaptureStdout();
  const int polar_status = fes2004_prediction(dir.file("cats2008").c_str(), 2, count, lat.data(),
                                              lon.data(), hours.data(), polar.data(), 1);
  const int latlon_status = fes2004_prediction(dir.file("latlon").c_str(), 2, count, lat.data(),
                                               lon.data(), hours.data(), latlon.data(), 1);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(polar_status, 0);
  ASSERT_EQ(latlon_status, 0);
  double largest_m = 0.0;
  for (int k = 0; k < count; ++k) {
    EXPECT_NEAR(polar[k], latlon[k], 1e-4) << "sample " << k;  // 0.1 mm
    largest_m = std::max(largest_m, std::fabs(latlon[k]));
  }
  EXPECT_GT(largest_m, 0.3);  // a tide, not two empty series
}

// The transports of the polar OTIS models lie on the faces of the cells of their km grid,
// cells, east and north as the makers give them. Expected M2 values worked by
// tests/engine/maker-layouts/polar/hand_check_currents.py from the raw records write_polar.py
// writes: each point's x and y on the grid from Snyder's formulas, U and V bilinear on their
// faces, a velocity each component over the depth of its faces at the point. A transport read
// half a cell off, on the cell centres, turned as if it lay along the grid or scaled by 100
// misses these.
struct Currents {
  double east, east_lag_deg, north, north_lag_deg;  // transports, m^2/s
  double velocity_east, velocity_north;             // m/s, same lags
};

// Checks the transports and velocities of `wave` at (lat, lon) through the C interface against
// `expected`, to 1e-4 of their size, with no line said.
void expect_currents(fes2004_atlas* atlas, const char* wave, double lat, double lon,
                     const Currents& expected) {
  const int index = fes2004_constituent_index(wave);
  const struct {
    int quantity;
    double amplitude, lag_deg;
  } cases[] = {{FES2004_TRANSPORT_EAST, expected.east, expected.east_lag_deg},
               {FES2004_TRANSPORT_NORTH, expected.north, expected.north_lag_deg},
               {FES2004_VELOCITY_EAST, expected.velocity_east, expected.east_lag_deg},
               {FES2004_VELOCITY_NORTH, expected.velocity_north, expected.north_lag_deg}};
  for (const auto& q : cases) {
    SCOPED_TRACE(q.quantity);
    EXPECT_EQ(fes2004_atlas_gives(atlas, q.quantity), 1);
    double amplitude = -1.0, lag_deg = -1.0;
    std::vector<std::string> lines;
    fes2004_set_message_handler(library_calls::collect, &lines);
    ASSERT_EQ(fes2004_atlas_quantity_constants(atlas, q.quantity, 1, &lat, &lon, 1, &index,
                                               &amplitude, &lag_deg, 1),
              0);
    fes2004_set_message_handler(nullptr, nullptr);
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_NEAR(amplitude, q.amplitude, 1e-4 * q.amplitude);
    EXPECT_LT(std::fabs(std::remainder(lag_deg - q.lag_deg, 360.0)), 1e-4 * 57.3);
  }
}

struct PolarCurrent {
  const char* model;
  double lat, lon;
  double east, east_lag_deg, north, north_lag_deg, velocity_east, velocity_north;  // M2
};

void PrintTo(const PolarCurrent& c, std::ostream* os) {
  *os << c.model << " " << c.lat << " " << c.lon;
}

class PolarCurrents : public ::testing::TestWithParam<PolarCurrent> {};

TEST_P(PolarCurrents, EastAndNorthAsWorkedByHand) {
  const PolarCurrent& c = GetParam();
  fixture::TempDir dir;
  write_polar_models(dir);
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(dir.file(c.model).c_str(), 1);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(atlas, nullptr);
  expect_currents(
      atlas, "M2", c.lat, c.lon,
      {c.east, c.east_lag_deg, c.north, c.north_lag_deg, c.velocity_east, c.velocity_north});
  fes2004_atlas_close(atlas);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, PolarCurrents,
    ::testing::Values(
        // CATS2008, 20 degrees east of its central meridian: (560.496878, 1539.952516) km.
        PolarCurrent{"cats2008", -75.0, -50.0, 0.5913980, 329.5710, 0.4511101, 243.5744, 0.0011716,
                     0.0008937},
        // Arc2kmTM at 80 N, rho 1085.920297 km, on its central meridian and 90 degrees on either
        // side of it (where the grid's x points south, then north: a turn would swap U and V).
        PolarCurrent{"arc2km_pole", 80.0, -45.0, 0.5472449, 336.0172, 0.5148244, 230.9834,
                     0.0011669, 0.0010978},
        PolarCurrent{"arc2km_pole", 80.0, 45.0, 0.7205534, 335.3959, 0.5034805, 246.5946, 0.0012476,
                     0.0008717},
        PolarCurrent{"arc2km_pole", 80.0, -135.0, 0.4570933, 318.9801, 0.3926938, 239.3826,
                     0.0010820, 0.0009296},
        PolarCurrent{"arc2km_pole", 80.0, 0.0, 0.6571357, 338.0954, 0.5289904, 237.0456, 0.0012331,
                     0.0009926},
        // AOTIM-5's azimuthal equidistant grid, central meridian 270 E: (967.350376, 558.5) km.
        PolarCurrent{"aotim5_pole", 80.0, 30.0, 0.7230611, 331.9608, 0.4752052, 253.3483, 0.0012359,
                     0.0008122}),
    [](const auto& info) {
      return std::string(info.param.model) + "_" + std::to_string(info.index);
    });

// One projection converts on many threads at once, its PROJ operation serving one at a time.
TEST(MapProjection, ConvertsOnManyThreadsAtOnce) {
  const fes::PolarModel* cats = fes::polar_model_named("hf.CATS2008.out");
  ASSERT_NE(cats, nullptr);
  const fes::MapProjection projection(cats->projection);
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 200; ++k) {
        const double lat = -75.0, lon = -50.0;
        double x_km = 0, y_km = 0;
        projection.to_grid(&lat, &lon, 1, &x_km, &y_km);
        if (std::fabs(x_km - 560.496878) > 1e-5 || std::fabs(y_km - 1539.952516) > 1e-5) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(PolarModelTable, NamesEachModelByItsFiles) {
  const struct {
    const char* file;
    const char* model;  // nullptr: none
  } cases[] = {{"hf.CATS2008.out", "CATS2008"},  {"xy_ll_CATS2008", "CATS2008"},
               {"grid_Arc2kmTM_v1", "Arc2kmTM"}, {"h_Gr1kmTM_v1", "Gr1kmTM"},
               {"h_gr1km-v2", "Gr1kmTM"},        {"h_Arc5km2018", "AOTIM-5"},
               {"Model_AODTM5", "AOTIM-5"},      {"h_CATS0201", nullptr},
               {"h_tpxo9.v1", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fes::PolarModel* model = fes::polar_model_named(c.file);
    if (!c.model) {
      EXPECT_EQ(model, nullptr);
      continue;
    }
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->name, c.model);
  }
}

// The makers' Tide Model Driver 3.0 file of CATS2008-v2023 (tests/engine/maker-layouts/tmd3,
// read at its points in test_maker_layouts.cpp), or another CDL text `cdl` of that folder, with
// each (from, to) of `edits` made to its text, written by ncgen as `name` into `dir`.
std::string write_tmd3(const fixture::TempDir& dir, const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& edits,
                       const std::string& cdl_file = "tmd3/CATS2008_v2023.nc.cdl") {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/tests/engine/maker-layouts/" + cdl_file);
  std::stringstream text;
  text << in.rdbuf();
  std::string cdl = text.str();
  for (const auto& [from, to] : edits) {
    const auto at = cdl.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "the fixture has no " << from;
    if (at != std::string::npos) cdl.replace(at, from.size(), to);
  }
  std::ofstream(dir.file(name + ".cdl")) << cdl;
  const std::string command =
      std::string(QUELM_NCGEN) + " -o '" + dir.file(name) + "' '" + dir.file(name + ".cdl") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return dir.file(name);
}

const std::pair<std::string, std::string> kNoProjection = {
    "\t\tmapping:spatial_proj4 = \"+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=-70 +x_0=0 +y_0=0 "
    "+datum=WGS84 +units=km +no_defs +type=crs\" ;\n",
    ""};

// The projection of a Tide Model Driver 3.0 file is its own spatial_proj4, in whatever units
// its x and y are; without one, the polar model its name names, with a WARNING; else refused.
TEST(Tmd3Projection, IsTheFilesOwnElseTheModelItsNameNames) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    const char* line;  // a line the run prints; with "ERROR" the run is refused
  } cases[] = {
      {"CATS2008_v2023.nc", {}, nullptr},
      // x and y in m, and a projection stating metres: both read in km.
      {"metres.nc",
       {{"x:units = \"kilometer\"", "x:units = \"m\""},
        {"y:units = \"kilometer\"", "y:units = \"metre\""},
        {"x = 556, 558, 560, 562, 564", "x = 556000, 558000, 560000, 562000, 564000"},
        {"y = 1544, 1542, 1540, 1538, 1536", "y = 1544000, 1542000, 1540000, 1538000, 1536000"},
        {"+units=km +no_defs", "+units=m +no_defs"}},
       nullptr},
      {"CATS2008_v2023.nc", {kNoProjection}, "states no projection (no spatial_proj4 attribute)"},
      {"weddell.nc", {kNoProjection}, "ERROR: tide atlas DIR/weddell.nc: has x and y coordinates"},
      {"longlat.nc",
       {{"+proj=stere +lat_0=-90", "+proj=longlat +lat_0=-90"}},
       "ERROR: tide atlas DIR/longlat.nc: has x and y coordinates, but its projection"},
      {"feet.nc",
       {{"x:units = \"kilometer\"", "x:units = \"ft\""}},
       "ERROR: tide atlas DIR/feet.nc: coordinate x has units \"ft\"; expected km or m"},
      // A file's projection text names no more than a projection of the polar models and
      // its parameters: no pipeline, no grid file or network resource, no other definition.
      {"pipeline.nc",
       {{"+proj=stere +lat_0=-90", "+proj=pipeline +step +proj=stere +lat_0=-90"}},
       "ERROR: tide atlas DIR/pipeline.nc: has a projection that is not read: '+proj=pipeline "
       "+step +proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=-70 +x_0=0 +y_0=0 +datum=WGS84 "
       "+units=km +no_defs +type=crs' (+proj=pipeline; read are"},
      {"grid-file.nc",
       {{"+datum=WGS84", "+datum=WGS84 +nadgrids=/etc/hosts"}},
       "ERROR: tide atlas DIR/grid-file.nc: has a projection that is not read"},
      {"network.nc",
       {{"+datum=WGS84", "+datum=WGS84 +geoidgrids=https://localhost/g.tif"}},
       "ERROR: tide atlas DIR/network.nc: has a projection that is not read"},
      {"init.nc",
       {{"+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=-70", "+init=epsg:3031"}},
       "ERROR: tide atlas DIR/init.nc: has a projection that is not read"},
      {"not-a-number.nc",
       {{"+lat_ts=-71", "+lat_ts=south"}},
       "ERROR: tide atlas DIR/not-a-number.nc: has a projection that is not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::TempDir dir;
    const std::string atlas = write_tmd3(dir, c.name, c.edits);
    const auto run = fixture::run_extraction(atlas, {{-75.0, -50.0}});
    std::string line = c.line ? c.line : "";
    if (const auto at = line.find("DIR"); at != std::string::npos) line.replace(at, 3, dir.path());
    bool seen = line.empty();
    for (const std::string& printed : run.lines)
      seen = seen || printed.find(line) != std::string::npos;
    EXPECT_TRUE(seen) << line << "\n" << (run.lines.empty() ? "" : run.lines[0]);
    if (line.rfind("ERROR", 0) == 0) {
      EXPECT_NE(run.status, 0);
      continue;
    }
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines[0]);
    // The constant worked by hand in test_maker_layouts.cpp.
    EXPECT_NEAR(run.amplitude_m[0][kM2], 0.3645697, 1e-4);
    EXPECT_NEAR(run.phase_deg[0][kM2], 33.225854, 0.02);
  }
}

// The currents of the Tide Model Driver 3.0 files: transports east and north on the elevation
// nodes, packed with their own scale_factor, conjugated as hRe + i hIm is, over wct. Expected
// values worked by tests/engine/maker-layouts/tmd3-currents/hand_check.py from the numbers of
// the CDL texts (bilinear over the corners at sea, the depth with the same weights). A
// transport read with the other sign of phase, with hRe's scale_factor, in cm^2/s, or with a
// node outside the domain (mask 2, its parts 32767) or on land (999 + 999i) weighed in misses
// these.
TEST(Tmd3Currents, ReadAsWorkedByHandFromTheFiles) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  const struct {
    const char* cdl;
    const char* wave;
    double lat, lon;
    double east, east_lag_deg, north, north_lag_deg;  // m^2/s
    double depth_m;
  } cases[] = {
      // CATS2008_v2023 at (560.496878, 1539.952516) km: four corners at sea.
      {"tmd3/CATS2008_v2023.nc.cdl", "M2", -75.0, -50.0, 0.5940814, 329.6035, 0.4519791, 116.3641,
       404.7314},
      {"tmd3/CATS2008_v2023.nc.cdl", "S2", -75.0, -50.0, 0.1414214, 315.0, 0.0707107, 45.0,
       404.7314},
      // At (559.906601, 1542.517737) km: the corner (560, 1544) lies outside the domain.
      {"tmd3/CATS2008_v2023.nc.cdl", "M2", -74.98, -50.05, 0.5677271, 331.0739, 0.4332967, 113.0310,
       408.9205},
      // TPXO9_atlas_v5: across 0 E, between the columns 315 E and 45 E.
      {"tmd3global/TPXO9_atlas_v5.nc.cdl", "M2", 0.0, 0.0, 1.1599245, 331.6992, 0.9195212, 70.0169,
       4000.0},
      {"tmd3global/TPXO9_atlas_v5.nc.cdl", "M2", 30.0, 90.0, 1.6195559, 75.9638, 0.2222012, 225.0,
       4000.0},
      // 3/4 of the way from 135 E to the land node at 225 E: 135 E alone.
      {"tmd3global/TPXO9_atlas_v5.nc.cdl", "M2", 0.0, 202.5, 2.4842853, 108.4349, 1.1330084,
       326.3099, 4000.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cdl) + " " + c.wave + " " + std::to_string(c.lat) + " " +
                 std::to_string(c.lon));
    fixture::TempDir dir;
    const std::string path = write_tmd3(dir, "model.nc", {}, c.cdl);
    testing::internal::CaptureStdout();
    fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(atlas, nullptr);
    expect_currents(atlas, c.wave, c.lat, c.lon,
                    {c.east, c.east_lag_deg, c.north, c.north_lag_deg, c.east / c.depth_m,
                     c.north / c.depth_m});
    fes2004_atlas_close(atlas);
  }
}

// The edits of a CDL text renaming its variable `from` (declared over `dims`) to `to`: its
// declaration, its attributes `attributes` and its data.
std::vector<std::pair<std::string, std::string>> renamed(
    const std::string& from, const std::string& to, const std::string& dims,
    const std::vector<std::string>& attributes) {
  std::vector<std::pair<std::string, std::string>> edits = {
      {"\tshort " + from + dims, "\tshort " + to + dims}, {"\n " + from + " =", "\n " + to + " ="}};
  for (const std::string& attribute : attributes)
    edits.push_back({"\t\t" + from + ":" + attribute, "\t\t" + to + ":" + attribute});
  return edits;
}

// A file whose current variables cannot be read keeps its elevations, after one WARNING line
// naming what is wrong, and gives no currents.
TEST(Tmd3Currents, UnreadableCurrentsLeaveTheElevations) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  const std::vector<std::string> transport_attributes = {
      "long_name",    "standard_name", "grid_mapping", "units",
      "scale_factor", "_ChunkSizes",   "_DeflateLevel"};
  std::vector<std::pair<std::string, std::string>> no_v =
      renamed("VRe", "VRe_unused", "(constituents, y, x)", transport_attributes);
  for (const auto& edit :
       renamed("VIm", "VIm_unused", "(constituents, y, x)", transport_attributes))
    no_v.push_back(edit);
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    const char* line;
  } cases[] = {
      {"no-wct.nc",
       renamed("wct", "depth", "(y, x)", {"long_name", "standard_name", "units", "grid_mapping"}),
       "has no variable wct (the water column thickness); its currents are not read"},
      {"feet.nc",
       {{"URe:units = \"m^2/s\"", "URe:units = \"ft^2/s\""}},
       "transport variable URe has units \"ft^2/s\"; expected m^2/s or cm^2/s; its currents are "
       "not read"},
      {"no-v.nc", no_v, "has no variable VRe (a transport); its currents are not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::TempDir dir;
    const std::string path = write_tmd3(dir, c.name, c.edits);
    std::vector<std::string> lines;
    fes2004_set_message_handler(library_calls::collect, &lines);
    fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
    fes2004_set_message_handler(nullptr, nullptr);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.front());
    EXPECT_NE(lines[0].find("WARNING: tide atlas " + path + ": "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_ELEVATION), 1);
    EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_TRANSPORT_EAST), 0);
    EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_VELOCITY_NORTH), 0);
    fes2004_atlas_close(atlas);
  }
}

}  // namespace
