// Tidal currents of an OTIS binary model through the C interface: the Raglan model of
// tests/data/otis-raglan (written by another package, see its SOURCES.md) against transports
// and depths worked by hand from its raw records, and the refusals of currents an atlas lacks.
//
// How the expected numbers were worked (tests/engine/maker-layouts/otis-currents/hand_check.py,
// Python's struct module on the raw records, nothing of the library): grid 14 x 8 cells,
// lon_min 174.70501708984375, lat_min -37.845001220703125 (float32 limits), dx =
// 0.009998866489955358, dy = 0.008749961853027344. M2 is the first record of u_rag, four
// float32 a cell: U_re, U_im, V_re, V_im (m^2/s). U of cell (i, j) lies on its west face at
// (lon_min + i dx, lat_min + (j + 1/2) dy), V on its south face at (lon_min + (i + 1/2) dx,
// lat_min + j dy) (OTPS README). A face is wet where both cells beside it are (depth > 0 and
// mask 1 in grid_rag), its depth the mean of theirs. Bilinear weights over the wet corners,
// renormalised; amplitude |U|, Greenwich lag atan2(-Im, Re) as for the elevations; velocity
// |U| / H with H interpolated with the same weights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "currents_by_hand.hpp"
#include "fes2004.h"
#include "library_calls.hpp"
#include "netcdf_fixture.hpp"
#include "test_data.hpp"

namespace {

// One point and its M2 currents worked by hand.
struct HandPoint {
  const char* what;
  double lon_deg, lat_deg;
  double transport_east_m2_per_s, transport_east_phase_deg, depth_east_m;
  double transport_north_m2_per_s, transport_north_phase_deg, depth_north_m;
};

const HandPoint kPoints[] = {
    // On u-node (3, 4): U of cell (3, 4) itself, 5.517 + 3.512i; H = (36 + 37) / 2.
    {"on u-node (3, 4)", 174.7350136893, -37.8056263924, 6.539641, 327.5174, 36.5, 3.097399,
     16.1787, 36.25},
    // Inside the model, four wet corners for both.
    {"inside", 174.7612, -37.8163, 15.129405, 328.1857, 22.9988, 4.487046, 352.2193, 22.1705},
    // Beside the coast: u-node (7, 1) and v-node (6, 1) are dry (a dry cell beside each),
    // three corners each.
    {"beside the coast", 174.7690098354, -37.8301262856, 9.795788, 321.5761, 12.1765, 8.198501,
     324.5854, 11.9795},
    // On v-node (5, 3): V of cell (5, 3) itself, 5.852 + 1.620i; H = (25 + 18) / 2.
    {"on v-node (5, 3)", 174.7600108555, -37.8187513351, 13.832434, 326.9779, 22.25, 6.0725,
     344.5275, 21.5},
};

using currents_by_hand::phase_gap_deg;

class RaglanCurrents : public testing::Test {
 protected:
  void SetUp() override {
    testing::internal::CaptureStdout();
    atlas_ = fes2004_atlas_open(test_data::path("otis-raglan").c_str(), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(atlas_, nullptr);
    m2_ = fes2004_constituent_index("M2");
  }
  void TearDown() override {
    fes2004_set_message_handler(nullptr, nullptr);
    fes2004_atlas_close(atlas_);
  }

  fes2004_atlas* atlas_ = nullptr;
  int m2_ = -1;
  std::vector<std::string> lines_;
};

TEST_F(RaglanCurrents, TheModelTellsItGivesCurrents) {
  for (int quantity : {FES2004_ELEVATION, FES2004_VELOCITY_EAST, FES2004_VELOCITY_NORTH,
                       FES2004_TRANSPORT_EAST, FES2004_TRANSPORT_NORTH})
    EXPECT_EQ(fes2004_atlas_gives(atlas_, quantity), 1) << quantity;
  EXPECT_EQ(fes2004_atlas_gives(atlas_, 5), 0);
  EXPECT_EQ(fes2004_atlas_gives(nullptr, FES2004_ELEVATION), 0);
  // Its transport file holds the nine waves of its elevation file, in the same order.
  const int held = fes2004_atlas_wave_count(atlas_);
  ASSERT_EQ(held, 9);
  for (int quantity : {FES2004_ELEVATION, FES2004_VELOCITY_EAST, FES2004_TRANSPORT_NORTH}) {
    for (int i = 0; i < held; ++i)
      EXPECT_EQ(fes2004_atlas_quantity_wave(atlas_, quantity, i), fes2004_atlas_wave(atlas_, i))
          << quantity << " " << i;
    EXPECT_EQ(fes2004_atlas_quantity_wave(atlas_, quantity, held), -1) << quantity;
    EXPECT_EQ(fes2004_atlas_quantity_wave(atlas_, quantity, -1), -1) << quantity;
  }
  EXPECT_EQ(fes2004_atlas_quantity_wave(atlas_, 5, 0), -1);
  EXPECT_EQ(fes2004_atlas_quantity_wave(nullptr, FES2004_ELEVATION, 0), -1);
}

// A transport half a cell off, with the other sign of phase, or scaled by 100 misses these by far
// more than 1e-4 of its size.
TEST_F(RaglanCurrents, M2TransportsAndVelocitiesAgreeWithTheRecordsWorkedByHand) {
  currents_by_hand::expect_m2_currents(
      atlas_, std::vector<HandPoint>(std::begin(kPoints), std::end(kPoints)));
}

TEST_F(RaglanCurrents, PredictionIsTheConstantsSummedAndVelocityTheTransportOverTheDepth) {
  // At the u-node (3, 4), M2 alone: over one M2 period the transport swings to f |U| and back,
  // f the nodal factor of M2 (0.963 .. 1.038, Schureman 1958); the velocity is the transport over
  // 36.5 m at every instant.
  const HandPoint& p = kPoints[0];
  const int count = 125;  // 12.42 h every 0.1 h
  std::vector<double> lat(count, p.lat_deg), lon(count, p.lon_deg), time_h(count);
  for (int k = 0; k < count; ++k) time_h[k] = 24.0 * 365 * 20 + 0.1 * k;
  std::vector<double> transport(count), velocity(count);
  ASSERT_EQ(fes2004_atlas_quantity_prediction(atlas_, FES2004_TRANSPORT_EAST, 2, count, lat.data(),
                                              lon.data(), time_h.data(), 1, &m2_, transport.data(),
                                              1 | FES2004_NO_MINORS),
            0);
  ASSERT_EQ(fes2004_atlas_quantity_prediction(atlas_, FES2004_VELOCITY_EAST, 2, count, lat.data(),
                                              lon.data(), time_h.data(), 1, &m2_, velocity.data(),
                                              1 | FES2004_NO_MINORS),
            0);
  double largest = 0.0;
  for (int k = 0; k < count; ++k) {
    largest = std::max(largest, std::fabs(transport[k]));
    EXPECT_NEAR(velocity[k], transport[k] / p.depth_east_m, 1e-9) << k;
  }
  EXPECT_GT(largest, 0.963 * 0.999 * p.transport_east_m2_per_s);
  EXPECT_LT(largest, 1.038 * p.transport_east_m2_per_s);
}

TEST_F(RaglanCurrents, LandAndUnknownQuantitiesGiveTheirLines) {
  // Cell (10, 0) and every cell around it are dry: no u or v node within two cells.
  const double lat = -37.845 + 0.4 * 0.00875, lon = 174.705 + 10.5 * 0.01;
  double amplitude = -1.0, phase_deg = -1.0;
  lines_.clear();
  fes2004_set_message_handler(library_calls::collect, &lines_);
  EXPECT_EQ(fes2004_atlas_quantity_constants(atlas_, FES2004_VELOCITY_EAST, 1, &lat, &lon, 1, &m2_,
                                             &amplitude, &phase_deg, 1 | FES2004_UNKNOWN_AS_NAN),
            0);
  EXPECT_TRUE(std::isnan(amplitude));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("WARNING: no tide atlas value at"), std::string::npos) << lines_[0];

  lines_.clear();
  EXPECT_NE(fes2004_atlas_quantity_constants(atlas_, 7, 1, &lat, &lon, 1, &m2_, &amplitude,
                                             &phase_deg, 1),
            0);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_NE(lines_[0].find("ERROR: tide atlas call asking for quantity 7"), std::string::npos)
      << lines_[0];
}

// With a reach, the land point above takes the transport of the nearest wet u node, and its
// velocity is that transport over the depth of the same node: the same phase, a depth of at
// least the 1 m minimum and at most the model's deepest (42 m, the largest float32 of the depth
// record of grid_rag), and the one line of the reach, not one more for the depth.
TEST_F(RaglanCurrents, AReachGivesTheVelocityOverTheDepthOfTheNodeItTakes) {
  const double lat = -37.845 + 0.4 * 0.00875, lon = 174.705 + 10.5 * 0.01;
  ASSERT_EQ(fes2004_atlas_set_reach(atlas_, 10.0), 0);
  double amplitude[2] = {-1.0, -1.0}, phase_deg[2] = {-1.0, -1.0};
  std::vector<std::string> lines[2];
  const int quantities[2] = {FES2004_TRANSPORT_EAST, FES2004_VELOCITY_EAST};
  for (int k = 0; k < 2; ++k) {
    lines_.clear();
    fes2004_set_message_handler(library_calls::collect, &lines_);
    ASSERT_EQ(
        fes2004_atlas_quantity_constants(atlas_, quantities[k], 1, &lat, &lon, 1, &m2_,
                                         &amplitude[k], &phase_deg[k], 1 | FES2004_UNKNOWN_AS_NAN),
        0);
    lines[k] = lines_;
  }
  ASSERT_EQ(lines[0].size(), 1u);
  EXPECT_NE(lines[0][0].find("within the reach of 10 km is taken"), std::string::npos)
      << lines[0][0];
  EXPECT_EQ(lines[1], lines[0]);
  ASSERT_TRUE(std::isfinite(amplitude[0]) && std::isfinite(amplitude[1]));
  EXPECT_LT(phase_gap_deg(phase_deg[1], phase_deg[0]), 1e-6);
  const double depth_m = amplitude[0] / amplitude[1];
  EXPECT_GE(depth_m, 1.0 - 1e-9);
  EXPECT_LE(depth_m, 42.0 + 1e-9);
}

// Threads on one open atlas get what one thread alone gets: the depths of a job's faces are
// kept for the model's waves while other threads read other points.
TEST_F(RaglanCurrents, ThreadsGetWhatOneThreadGets) {
  auto read = [this](int quantity, std::size_t shift) {
    std::vector<double> lat, lon, amplitude(2 * std::size(kPoints)), phase(amplitude.size());
    for (std::size_t k = 0; k < std::size(kPoints); ++k) {
      const HandPoint& p = kPoints[(k + shift) % std::size(kPoints)];
      lat.push_back(p.lat_deg);
      lon.push_back(p.lon_deg);
    }
    const int waves[2] = {m2_, fes2004_constituent_index("K1")};
    fes2004_atlas_quantity_constants(atlas_, quantity, static_cast<int>(lat.size()), lat.data(),
                                     lon.data(), 2, waves, amplitude.data(), phase.data(), 1);
    amplitude.insert(amplitude.end(), phase.begin(), phase.end());
    return amplitude;
  };
  const int quantities[] = {FES2004_VELOCITY_EAST, FES2004_VELOCITY_NORTH, FES2004_TRANSPORT_EAST,
                            FES2004_TRANSPORT_NORTH};
  std::vector<std::vector<double>> alone;
  for (std::size_t t = 0; t < 8; ++t) alone.push_back(read(quantities[t % 4], t));
  std::vector<int> differing(8, 0);  // calls of each thread that differ from its call alone
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round)
        if (read(quantities[t % 4], t) != alone[t]) ++differing[t];
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differing, std::vector<int>(8, 0));
}

// A copy of the Raglan model whose cells (2, 4) and (3, 4) are 0.5 m deep (their float32 in the
// depth record of grid_rag, at byte 260 + 4 (j nx + i): the header record of 32 bytes and the
// open-boundary record of 208, each between two 4-byte markers): the face between them is
// 0.5 m deep, and the velocity on it the transport over the minimum depth of 1 m.
TEST(ShallowFaces, VelocityIsTheTransportOverTheMinimumDepthAfterOneLine) {
  const fixture::TempDir dir;
  for (const char* name : {"Model_rag", "grid_rag", "h_rag", "u_rag"})
    std::filesystem::copy_file(test_data::path(std::string("otis-raglan/") + name), dir.file(name));
  {
    std::fstream grid(dir.file("grid_rag"), std::ios::in | std::ios::out | std::ios::binary);
    const char half_m[4] = {0x3f, 0x00, 0x00, 0x00};  // 0.5 as a big-endian float32
    for (long cell : {4 * 14 + 2, 4 * 14 + 3}) {
      grid.seekp(260 + 4 * cell);
      grid.write(half_m, 4);
    }
    ASSERT_TRUE(grid.good());
  }
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(dir.path().c_str(), 1);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(atlas, nullptr);
  std::vector<std::string> lines;
  fes2004_set_message_handler(library_calls::collect, &lines);
  const HandPoint& p = kPoints[0];  // on the face between them
  const int m2 = fes2004_constituent_index("M2");
  double velocity = -1.0, phase_deg = -1.0;
  ASSERT_EQ(fes2004_atlas_quantity_constants(atlas, FES2004_VELOCITY_EAST, 1, &p.lat_deg,
                                             &p.lon_deg, 1, &m2, &velocity, &phase_deg, 1),
            0);
  fes2004_set_message_handler(nullptr, nullptr);
  fes2004_atlas_close(atlas);
  EXPECT_NEAR(velocity, p.transport_east_m2_per_s / 1.0, 1e-4 * p.transport_east_m2_per_s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("depth below the minimum of 1 m at lat -37.8056 lon 174.735: the "
                          "velocities there are the transports over 1 m"),
            std::string::npos)
      << lines[0];
}

// A transport file cut short costs the model its currents, not its elevations: one WARNING line
// when the atlas opens, then elevations as from the whole model.
TEST(DamagedTransportFile, LeavesTheElevationsAfterOneLine) {
  const fixture::TempDir dir;
  for (const char* name : {"Model_rag", "grid_rag", "h_rag", "u_rag"})
    std::filesystem::copy_file(test_data::path(std::string("otis-raglan/") + name), dir.file(name));
  std::filesystem::resize_file(dir.file("u_rag"), 5000);
  std::vector<std::string> lines;
  fes2004_set_message_handler(library_calls::collect, &lines);
  fes2004_atlas* atlas = fes2004_atlas_open(dir.path().c_str(), 1);
  fes2004_atlas* whole = fes2004_atlas_open(test_data::path("otis-raglan").c_str(), 1);
  fes2004_set_message_handler(nullptr, nullptr);
  ASSERT_NE(atlas, nullptr);
  ASSERT_NE(whole, nullptr);
  int transport_lines = 0;
  for (const std::string& line : lines)
    if (line.find("u_rag") != std::string::npos) {
      ++transport_lines;
      EXPECT_NE(line.find("; its currents are not read"), std::string::npos) << line;
      EXPECT_EQ(line.rfind("WARNING: tide atlas ", 0), 0u) << line;
    }
  EXPECT_EQ(transport_lines, 1);
  EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_TRANSPORT_EAST), 0);
  const HandPoint& p = kPoints[1];
  std::vector<double> damaged(9), damaged_phase(9), expected(9), expected_phase(9);
  ASSERT_EQ(fes2004_atlas_constants(atlas, 1, &p.lat_deg, &p.lon_deg, 0, nullptr, damaged.data(),
                                    damaged_phase.data(), 1),
            0);
  ASSERT_EQ(fes2004_atlas_constants(whole, 1, &p.lat_deg, &p.lon_deg, 0, nullptr, expected.data(),
                                    expected_phase.data(), 1),
            0);
  EXPECT_EQ(damaged, expected);
  EXPECT_EQ(damaged_phase, expected_phase);
  fes2004_atlas_close(atlas);
  fes2004_atlas_close(whole);
}

TEST(AtlasWithoutCurrents, SaysSoAndRefusesThemInOneErrorLine) {
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas =
      fes2004_atlas_open((std::string(QUELM_SOURCE_DIR) + "/data/iberia-sample.nc").c_str(), 1);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_ELEVATION), 1);
  EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_TRANSPORT_EAST), 0);
  EXPECT_EQ(fes2004_atlas_quantity_wave(atlas, FES2004_VELOCITY_EAST, 0), -1);
  std::vector<std::string> lines;
  fes2004_set_message_handler(library_calls::collect, &lines);
  const double lat = 38.5, lon = -10.2, time_h = 0.0;
  double value = -1.0, phase_deg = -1.0;
  EXPECT_NE(fes2004_atlas_quantity_constants(atlas, FES2004_VELOCITY_NORTH, 1, &lat, &lon, 0,
                                             nullptr, &value, &phase_deg, 1),
            0);
  EXPECT_NE(fes2004_atlas_quantity_prediction(atlas, FES2004_TRANSPORT_EAST, 2, 1, &lat, &lon,
                                              &time_h, 0, nullptr, &value, 1),
            0);
  EXPECT_EQ(value, -1.0);
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines)
    EXPECT_NE(line.find("gives no tidal currents"), std::string::npos) << line;
  // The elevation through the same call is the elevation of fes2004_atlas_constants.
  double elevation_m = 0.0, elevation_phase_deg = 0.0;
  const int m2 = fes2004_constituent_index("M2");
  ASSERT_EQ(fes2004_atlas_quantity_constants(atlas, FES2004_ELEVATION, 1, &lat, &lon, 1, &m2,
                                             &value, &phase_deg, 1),
            0);
  ASSERT_EQ(
      fes2004_atlas_constants(atlas, 1, &lat, &lon, 1, &m2, &elevation_m, &elevation_phase_deg, 1),
      0);
  EXPECT_EQ(value, elevation_m);
  EXPECT_EQ(phase_deg, elevation_phase_deg);
  fes2004_set_message_handler(nullptr, nullptr);
  fes2004_atlas_close(atlas);
}

// The NetCDF release layout of an OTIS model (tests/data/otis-netcdf-med, written by another
// package, see its SOURCES.md): at nodes, the constants must be those the files themselves
// state beside the complex parts, read with ncdump (`ncdump -p 9,17 -v ha,hp hf.test.nc`,
// `-v Ua,up,Va,vp,ua,va uv.test.nc`, `-v lon_u,lat_u,lon_v,lat_v uv.test.nc`), element
// [constituent 0 (m2)][nx 10][ny 5]: ha 0.07529 m, hp 236.860301 (the lag of hRe -0.04116,
// hIm 0.063043 is atan2(-hIm, hRe): the OTIS convention); Ua 12.000436 m^2/s, up 169.060471,
// ua 0.631436 cm/s (= Ua / hu, hu 1900.5 m in grid.test.nc); Va 3.441083, vp 155.466019,
// va 0.173748 cm/s. The u node lies at (lon_u, lat_u) = (8.65, 38.333332), the v node at
// (lon_v, lat_v) = (8.666667, 38.316666), the z node at (8.666667, 38.333333).
struct NodeCase {
  int quantity;
  double lon_deg, lat_deg;
  double amplitude, phase_deg;
};

const NodeCase kMedNodes[] = {
    {FES2004_ELEVATION, 8.666667, 38.333333, 0.07529, 236.860301},
    {FES2004_TRANSPORT_EAST, 8.65, 38.333332, 12.000436, 169.060471},
    {FES2004_VELOCITY_EAST, 8.65, 38.333332, 0.00631436, 169.060471},
    {FES2004_TRANSPORT_NORTH, 8.666667, 38.316666, 3.441083, 155.466019},
    {FES2004_VELOCITY_NORTH, 8.666667, 38.316666, 0.00173748, 155.466019},
};

TEST(OtisNetcdfModel, ReadsAtItsNodesWhatItsFilesStateThere) {
  const std::string folder = test_data::path("otis-netcdf-med");
  // The folder, its control file (which names the grid file first) and its elevation file.
  for (const std::string& path :
       {folder, folder + "/Model_test", folder + "/hf.test.nc", folder + "/uv.test.nc"}) {
    testing::internal::CaptureStdout();
    fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(atlas, nullptr) << path;
    ASSERT_EQ(fes2004_atlas_wave_count(atlas), 3) << path;
    EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_VELOCITY_NORTH), 1) << path;
    const int m2 = fes2004_constituent_index("M2");
    for (const NodeCase& c : kMedNodes) {
      double amplitude = -1.0, phase_deg = -1.0;
      ASSERT_EQ(fes2004_atlas_quantity_constants(atlas, c.quantity, 1, &c.lat_deg, &c.lon_deg, 1,
                                                 &m2, &amplitude, &phase_deg, 1),
                0)
          << path << " " << c.quantity;
      EXPECT_NEAR(amplitude, c.amplitude, 1e-4 * c.amplitude) << path << " " << c.quantity;
      EXPECT_LT(phase_gap_deg(phase_deg, c.phase_deg), 1e-4 * 57.3) << path << " " << c.quantity;
    }
    fes2004_atlas_close(atlas);
  }
}

TEST(OtisNetcdfModel, LandIsWhereTheGridFileHasNoDepth) {
  // z node [nx 10][ny 4] at (8.666667, 36.666667) has hz 0 and hu 0, and so have the nodes
  // around it within two cells but [10][5], [9][5]...: a point on it is interpolated from the
  // wet nodes only, never from the 0 the land holds, so its amplitude is that of a wet node
  // nearest it.
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(test_data::path("otis-netcdf-med").c_str(), 1);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(atlas, nullptr);
  const double lat = 36.666667, lon = 8.666667;
  const int m2 = fes2004_constituent_index("M2");
  double amplitude = -1.0, phase_deg = -1.0;
  ASSERT_EQ(fes2004_atlas_quantity_constants(atlas, FES2004_ELEVATION, 1, &lat, &lon, 1, &m2,
                                             &amplitude, &phase_deg, 1),
            0);
  EXPECT_GT(amplitude, 0.01);
  fes2004_atlas_close(atlas);
}

// Its grid file without the depths of the u nodes (`hu` left out by nccopy -V): the model keeps
// its elevations, after one WARNING line, and gives no currents.
TEST(OtisNetcdfModel, AGridFileWithoutTheTransportDepthsLeavesTheElevations) {
  const fixture::TempDir dir;
  const std::string folder = test_data::path("otis-netcdf-med");
  for (const char* name : {"Model_test", "hf.test.nc", "uv.test.nc"})
    std::filesystem::copy_file(folder + "/" + name, dir.file(name));
  const std::string copy = std::string(QUELM_NCCOPY) +
                           " -V dt,mz,hz,lon_z,lat_z,lon_u,lat_u,lon_v,lat_v,hv '" + folder +
                           "/grid.test.nc' '" + dir.file("grid.test.nc") + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0) << copy;
  std::vector<std::string> lines;
  fes2004_set_message_handler(library_calls::collect, &lines);
  fes2004_atlas* atlas = fes2004_atlas_open(dir.path().c_str(), 1);
  fes2004_set_message_handler(nullptr, nullptr);
  ASSERT_NE(atlas, nullptr);
  int grid_lines = 0;
  for (const std::string& line : lines)
    grid_lines += line.find("grid.test.nc: has no variable hu") != std::string::npos &&
                  line.find("; its currents are not read") != std::string::npos;
  EXPECT_EQ(grid_lines, 1);
  EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_TRANSPORT_EAST), 0);
  const NodeCase& z = kMedNodes[0];
  const int m2 = fes2004_constituent_index("M2");
  double amplitude = -1.0, phase_deg = -1.0;
  ASSERT_EQ(
      fes2004_atlas_constants(atlas, 1, &z.lat_deg, &z.lon_deg, 1, &m2, &amplitude, &phase_deg, 1),
      0);
  EXPECT_NEAR(amplitude, z.amplitude, 1e-4 * z.amplitude);
  fes2004_atlas_close(atlas);
}

}  // namespace
