// The same atlas stored in the ways NetCDF files store it (classic, NetCDF-4 in one piece,
// NetCDF-4 in deflated chunks of various shapes) must give bit for bit the same constants,
// predictions and WARNING lines: the storage decides only how the cells are read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/atlas_waves.hpp"
#include "fes2004.h"
#include "netcdf_fixture.hpp"
#include "reading/netcdf/netcdf_file.hpp"

namespace {

constexpr double kLand = 1e20;

// A global 1-degree grid: lon 0 .. 359 (the seam between 359 and 0), lat -80 .. 80.
fixture::Grid global_grid() {
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(0.0, 1.0, 360);
  grid.lat_deg = fixture::axis(-80.0, 1.0, 161);
  return grid;
}

bool is_land(double lon, double lat) {
  if (lon >= 20 && lon <= 60 && lat >= -30 && lat <= 30) return true;  // a continent
  if (lon >= 354 && lat >= 0 && lat <= 10) return true;                // coast west of the seam
  if (lon == 100 && lat == 5) return true;                             // one-node island
  return lon >= 200 && lon <= 204 && lat >= 40 && lat <= 43;  // a lake of sea around a node
}

// Values that differ from node to node in every bit, so that a cell read from the wrong
// place changes the result.
double scrambled(double lon, double lat, int salt) {
  std::uint64_t h = static_cast<std::uint64_t>((lon + 1000) * 1000 + (lat + 1000) + salt * 7919);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<double>(h % 1000003) / 1000003.0;
}

struct Storage {
  const char* name;
  int format;
  std::vector<std::size_t> amplitude_chunk;  // stored order; empty: one piece
  std::vector<std::size_t> phase_chunk;
  int deflate_level;
  bool lon_major;
};

void PrintTo(const Storage& s, std::ostream* os) { *os << s.name; }

const Storage kClassic{"classic", NC_64BIT_OFFSET, {}, {}, 0, false};

// Three waves; in a folder one file each with the amplitude in cm, else pairs in metres.
std::string write_atlas(const fixture::TempDir& dir, const Storage& s, bool folder) {
  const fixture::Grid grid = global_grid();
  const int columns[] = {1, 3, 13};  // K1, M2, S2
  std::vector<fixture::Variable> pairs;
  for (int c : columns) {
    const double per_metre = folder ? 100.0 : 1.0;
    auto amplitude = fixture::field(grid, [&](double lon, double lat) {
      return is_land(lon, lat) ? kLand : (0.01 + 2.0 * scrambled(lon, lat, c)) * per_metre;
    });
    auto phase = fixture::field(grid, [&](double lon, double lat) {
      return is_land(lon, lat) ? kLand : 360.0 * scrambled(lon, lat, c + 100);
    });
    auto pair =
        fixture::wave_pair(std::string(fes::kAtlasWaves[c]), amplitude, phase, folder ? "cm" : "m");
    for (auto& v : pair) {
      v.fill_value = kLand;
      v.lon_major = s.lon_major;
      v.deflate_level = s.deflate_level;
    }
    pair[0].chunk = s.amplitude_chunk;
    pair[1].chunk = s.phase_chunk;
    if (folder) {
      pair[0].name = "amplitude";
      pair[1].name = "phase";
      fixture::write_netcdf(dir.file(std::string(fes::kAtlasWaves[c]) + ".nc"), grid, pair,
                            s.format);
    } else {
      pairs.insert(pairs.end(), pair.begin(), pair.end());
    }
  }
  if (folder) return dir.path();
  fixture::write_netcdf(dir.file("atlas.nc"), grid, pairs, s.format);
  return dir.file("atlas.nc");
}

// Points over the whole grid in no particular order, and the cases that read the grid
// differently: across the seam, next to land, on land near and far from the sea, north of
// the grid, off it, and repeated.
std::vector<std::pair<double, double>> job_points() {
  std::vector<std::pair<double, double>> points = {
      {5.5, 359.5},  {5.5, -0.25}, {-20.3, 720.3}, {12.0, 0.0},    {5.2, 354.6},
      {5.2, 353.6},  {5.0, 100.0}, {5.4, 100.6},   {0.0, 40.0},    {-29.5, 59.7},
      {41.5, 202.0}, {80.6, 10.2}, {82.5, 10.0},   {-81.7, 33.3},  {89.0, 0.0},
      {12.0, 0.0},   {0.3, 61.4},  {30.9, 19.1},   {-0.25, 180.0}, {79.99, 359.99}};
  for (int k = 0; k < 300; ++k) {
    points.push_back({-85.0 + 170.0 * scrambled(k, 1, 5), -180.0 + 540.0 * scrambled(k, 2, 6)});
  }
  return points;
}

struct JobResult {
  fixture::Extraction extraction;
  std::vector<double> elevation_m;
  std::vector<std::string> prediction_lines;
};

JobResult run_job(const std::string& path) {
  JobResult run;
  const auto points = job_points();
  run.extraction = fixture::run_extraction(path, points, -7.0);
  // Prediction: three hourly samples per point.
  std::vector<double> lat, lon, hours;
  for (const auto& [point_lat, point_lon] : points) {
    for (int k = 0; k < 3; ++k) {
      lat.push_back(point_lat);
      lon.push_back(point_lon);
      hours.push_back(350640.0 + k);
    }
  }
  run.elevation_m.assign(hours.size(), -99.0);
  ::testing::internal::CaptureStdout();
  const int status = fes2004_prediction(path.c_str(), 2, static_cast<int>(hours.size()), lat.data(),
                                        lon.data(), hours.data(), run.elevation_m.data(), 1);
  run.prediction_lines = fixture::split_lines(::testing::internal::GetCapturedStdout());
  EXPECT_EQ(status, 0);
  return run;
}

class AtlasStorage : public ::testing::TestWithParam<std::tuple<bool, Storage>> {};

TEST_P(AtlasStorage, GivesTheSameResultsAsTheClassicFile) {
  const auto& [folder, storage] = GetParam();
  fixture::TempDir classic_dir, stored_dir;
  const JobResult expected = run_job(write_atlas(classic_dir, kClassic, folder));
  const JobResult got = run_job(write_atlas(stored_dir, storage, folder));

  // The job reads what it is meant to: values at sea, land without a value nearby.
  ASSERT_EQ(expected.extraction.status, 0);
  ASSERT_GT(expected.extraction.amplitude_m[0][3], 0.0);   // across the seam
  ASSERT_GT(expected.extraction.amplitude_m[4][3], 0.0);   // on land, from the nearest sea node
  ASSERT_EQ(expected.extraction.amplitude_m[8][3], -7.0);  // inside the continent
  ASSERT_EQ(got.extraction.status, 0);

  // Paths name different folders: compare the lines with the folder's name replaced.
  auto lines = [](std::vector<std::string> lines, const std::string& folder_path) {
    for (auto& line : lines) {
      for (auto at = line.find(folder_path); at != std::string::npos; at = line.find(folder_path))
        line.replace(at, folder_path.size(), "ATLAS");
    }
    return lines;
  };
  EXPECT_EQ(lines(got.extraction.lines, stored_dir.path()),
            lines(expected.extraction.lines, classic_dir.path()));
  EXPECT_EQ(lines(got.prediction_lines, stored_dir.path()),
            lines(expected.prediction_lines, classic_dir.path()));
  for (std::size_t i = 0; i < expected.extraction.amplitude_m.size(); ++i) {
    for (int c = 0; c < fes::kAtlasWaveCount; ++c) {
      // Bit for bit: EXPECT_EQ on doubles compares exactly.
      EXPECT_EQ(got.extraction.amplitude_m[i][c], expected.extraction.amplitude_m[i][c])
          << "point " << i << " wave " << fes::kAtlasWaves[c];
      EXPECT_EQ(got.extraction.phase_deg[i][c], expected.extraction.phase_deg[i][c])
          << "point " << i << " wave " << fes::kAtlasWaves[c];
    }
  }
  EXPECT_EQ(got.elevation_m, expected.elevation_m);
}

// Chunk shapes that do not divide the grid, differ between the two variables of a wave, and
// cross the seam, the land and the points' cells at many places.
INSTANTIATE_TEST_SUITE_P(
    Storages, AtlasStorage,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(
            Storage{"netcdf4_one_piece", NC_NETCDF4, {}, {}, 0, false},
            Storage{"netcdf4_chunks_7x11_13x5_deflated", NC_NETCDF4, {7, 11}, {13, 5}, 4, false},
            Storage{
                "netcdf4_lon_major_chunks_16x16_deflated", NC_NETCDF4, {16, 16}, {16, 16}, 1, true},
            Storage{"netcdf4_one_chunk_deflated", NC_NETCDF4, {161, 360}, {161, 360}, 4, false},
            Storage{"netcdf4_classic_model_row_chunks",
                    NC_NETCDF4 | NC_CLASSIC_MODEL,
                    {1, 360},
                    {1, 360},
                    2,
                    false})),
    [](const ::testing::TestParamInfo<std::tuple<bool, Storage>>& info) {
      return std::string(std::get<0>(info.param) ? "folder_" : "single_file_") +
             std::get<1>(info.param).name;
    });

class PointOrder : public ::testing::TestWithParam<std::tuple<bool, Storage>> {};

// A job's points are read in the order their cells lie in the file, and a mapped file lets
// go of its pages as it reads: each point must still get its own constants, whatever the
// order of the points, the same as when it is asked for alone.
TEST_P(PointOrder, GivesEachPointItsOwnConstants) {
  const auto& [folder, storage] = GetParam();
  fixture::TempDir dir;
  const std::string path = write_atlas(dir, storage, folder);
  const auto points = job_points();
  const fixture::Extraction forward = fixture::run_extraction(path, points, -7.0);
  const fixture::Extraction backward =
      fixture::run_extraction(path, {points.rbegin(), points.rend()}, -7.0);
  ASSERT_EQ(forward.status, 0);
  ASSERT_EQ(backward.status, 0);
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(backward.amplitude_m[n - 1 - i], forward.amplitude_m[i]) << "point " << i;
    EXPECT_EQ(backward.phase_deg[n - 1 - i], forward.phase_deg[i]) << "point " << i;
  }
  // The special cases at the head of the list, each alone.
  for (std::size_t i = 0; i < 20; ++i) {
    const fixture::Extraction alone = fixture::run_extraction(path, {points[i]}, -7.0);
    EXPECT_EQ(alone.amplitude_m[0], forward.amplitude_m[i]) << "point " << i;
    EXPECT_EQ(alone.phase_deg[0], forward.phase_deg[i]) << "point " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Storages, PointOrder,
    ::testing::Combine(
        ::testing::Bool(),
        ::testing::Values(kClassic,
                          Storage{"classic_lon_major", NC_64BIT_OFFSET, {}, {}, 0, true})),
    [](const ::testing::TestParamInfo<std::tuple<bool, Storage>>& info) {
      return std::string(std::get<0>(info.param) ? "folder_" : "single_file_") +
             std::get<1>(info.param).name;
    });

struct TileCase {
  const char* name;
  std::size_t rows, columns;
  std::vector<std::size_t> chunk;  // empty: stored in one piece
  std::size_t tile_rows, tile_columns;
};

void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class TileShapes : public ::testing::TestWithParam<TileCase> {};

// Tiles are the chunks, cut while larger than 8 Mi values (64 MiB of doubles): rows halved
// first, then columns; data in one piece is read in bands of whole rows of at most 32 Ki
// values. The variables are defined, never written: the file stays small.
TEST_P(TileShapes, FollowChunksWithinTheMemoryBound) {
  const TileCase& c = GetParam();
  fixture::TempDir dir;
  const std::string path = dir.file("shape.nc");
  int ncid = -1, dims[2], varid = -1;
  fixture::check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &ncid), "create");
  fixture::check(nc_def_dim(ncid, "lat", c.rows, &dims[0]), "lat");
  fixture::check(nc_def_dim(ncid, "lon", c.columns, &dims[1]), "lon");
  fixture::check(nc_def_var(ncid, "amplitude", NC_FLOAT, 2, dims, &varid), "var");
  fixture::check(nc_def_var_chunking(ncid, varid, c.chunk.empty() ? NC_CONTIGUOUS : NC_CHUNKED,
                                     c.chunk.empty() ? nullptr : c.chunk.data()),
                 "chunking");
  fixture::check(nc_close(ncid), "close");

  const fes::NetcdfFile file(path);
  ASSERT_TRUE(file.reads_by_tile());
  const auto shape = file.tile_shape(varid);
  EXPECT_EQ(shape[0], c.tile_rows);
  EXPECT_EQ(shape[1], c.tile_columns);
}

INSTANTIATE_TEST_SUITE_P(
    Storages, TileShapes,
    ::testing::Values(
        TileCase{"small_chunks", 161, 360, {7, 11}, 7, 11},
        TileCase{"default_chunks_of_a_16th_degree_grid", 2881, 5761, {1441, 2881}, 1441, 2881},
        TileCase{"chunk_of_16_mi_values_halved", 4096, 4096, {4096, 4096}, 2048, 4096},
        TileCase{
            "row_chunk_of_10_million_values_halved", 2, 10'000'000, {1, 10'000'000}, 1, 5'000'000},
        TileCase{"one_piece_in_two_bands", 161, 360, {}, 81, 360},
        TileCase{"one_piece_16th_degree_in_bands_of_3_rows", 2881, 5761, {}, 3, 5761}),
    [](const ::testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

}  // namespace
