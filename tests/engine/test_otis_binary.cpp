// OTIS binary models: the layout read back from files written byte by byte, the cells asked
// for and only those, land from the grid file, the control file and its neighbours, and every
// damaged file refused with an ERROR naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/atlas_error.hpp"
#include "netcdf_fixture.hpp"
#include "otis_fixture.hpp"
#include "reading/otis/otis_binary.hpp"
#include "reading/otis/otis_local_solutions.hpp"

namespace {

using otis_fixture::Bytes;
using otis_fixture::Limits;

constexpr int kNx = 5, kNy = 4;
constexpr Limits kLimits = {-2.0f, 2.0f, 10.0f, 12.5f};  // cells of 0.5 x 1 degree

// A value that tells constituent, column and row apart, exact in float32.
std::complex<float> value_at(int c, int i, int j) {
  return {100.0f * c + 10.0f * j + i + 0.25f, -(1.0f + c) * (i - 2.0f * j)};
}

std::vector<std::vector<std::complex<float>>> fields(int count) {
  std::vector<std::vector<std::complex<float>>> out(count);
  for (int c = 0; c < count; ++c)
    for (int j = 0; j < kNy; ++j)
      for (int i = 0; i < kNx; ++i) out[c].push_back(value_at(c, i, j));
  return out;
}

Bytes two_waves() {
  return otis_fixture::elevation_file(kNx, kNy, kLimits, {"m2  ", "K1  "}, fields(2));
}

Bytes wet_grid(std::vector<float> depth = std::vector<float>(kNx * kNy, 100.0f),
               std::vector<int> mask = std::vector<int>(kNx * kNy, 1)) {
  return otis_fixture::grid_file(kNx, kNy, kLimits, depth, mask, {1, 1, 2, 1});
}

// The message of the AtlasError `open` throws, or "" when it throws none.
template <class Open>
std::string error_of(Open open) {
  try {
    open();
  } catch (const fes::AtlasError& error) {
    return error.what();
  }
  return "";
}

TEST(OtisElevationFile, ReadsTheHeaderAndCellCentres) {
  fixture::TempDir dir;
  two_waves().save(dir.file("h_model"));
  const fes::OtisElevationFile file(dir.file("h_model"));
  EXPECT_EQ(file.constituents(), (std::vector<std::string>{"m2", "k1"}));
  EXPECT_EQ(file.geometry().nx, kNx);
  EXPECT_EQ(file.geometry().ny, kNy);
  EXPECT_DOUBLE_EQ(file.metres_per_unit(), 1.0);
  // Cell centres: half a cell in from the limits.
  EXPECT_DOUBLE_EQ(file.geometry().lon_deg(0), 10.25);
  EXPECT_DOUBLE_EQ(file.geometry().lon_deg(4), 12.25);
  EXPECT_DOUBLE_EQ(file.geometry().lat_deg(0), -1.5);
  EXPECT_DOUBLE_EQ(file.geometry().lat_deg(3), 1.5);
}

TEST(OtisElevationFile, ReadsBlocksAndScatteredCellsOfEachConstituent) {
  fixture::TempDir dir;
  two_waves().save(dir.file("h_model"));
  const fes::OtisElevationFile file(dir.file("h_model"));
  for (int c = 0; c < 2; ++c) {
    const fes::CellBlock block{1, 2, 3, 2};
    std::vector<std::complex<float>> values(6);
    file.read_block(c, block, values.data());
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) EXPECT_EQ(values[j * 3 + i], value_at(c, 1 + i, 2 + j));

    const std::vector<std::uint64_t> cells = {0, 4, 7, 19};  // corners and one inside
    std::vector<std::complex<float>> gathered(cells.size());
    file.read_cells(c, cells, gathered.data());
    for (std::size_t n = 0; n < cells.size(); ++n)
      EXPECT_EQ(gathered[n],
                value_at(c, static_cast<int>(cells[n] % kNx), static_cast<int>(cells[n] / kNx)));
  }
}

TEST(OtisElevationFile, OneConstituentAtlasBinariesHoldMillimetres) {
  fixture::TempDir dir;
  const Bytes one = otis_fixture::elevation_file(kNx, kNy, kLimits, {"m2  "}, fields(1));
  // Only a wave, then "_atlas" further on, makes an atlas binary: h_atlas is a model named "atlas".
  for (const auto& [name, metres_per_unit] :
       std::vector<std::pair<const char*, double>>{{"h_m2_tpxo9_atlas_30_v5", 0.001},
                                                   {"h_M2_TPXO10_ATLAS_30_V2", 0.001},
                                                   {"h_m2_regional", 1.0},
                                                   {"h_atlas", 1.0},
                                                   {"h__atlas", 1.0}}) {
    one.save(dir.file(name));
    EXPECT_DOUBLE_EQ(fes::OtisElevationFile(dir.file(name)).metres_per_unit(), metres_per_unit)
        << name;
  }
}

TEST(OtisGridFile, LandIsZeroDepthOrZeroMask) {
  fixture::TempDir dir;
  std::vector<float> depth(kNx * kNy, 50.0f);
  std::vector<int> mask(kNx * kNy, 1);
  depth[6] = 0.0f;  // (1, 1)
  mask[13] = 0;     // (3, 2)
  wet_grid(depth, mask).save(dir.file("grid_model"));
  const fes::OtisGridFile grid(dir.file("grid_model"));
  EXPECT_TRUE(grid.geometry().same_grid(fes::OtisElevationFile([&] {
                                          two_waves().save(dir.file("h_model"));
                                          return dir.file("h_model");
                                        }())
                                            .geometry()));
  std::vector<bool> wet;
  grid.read_wet_block({0, 1, 5, 2}, wet);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(wet[n], n != 1 && n != 8) << n;
  grid.read_wet_cells({6, 7, 13}, wet);
  EXPECT_EQ(wet, (std::vector<bool>{false, true, false}));
}

TEST(OtisModel, AnyFileOfTheModelOrItsFolderFindsTheSameFiles) {
  fixture::TempDir dir;
  two_waves().save(dir.file("h_model"));
  two_waves().save(dir.file("u_model"));
  wet_grid().save(dir.file("grid_model"));
  // As the model makers ship it: paths relative to a folder the user's copy may not have.
  std::ofstream(dir.file("Model_model")) << "DATA/h_model\nDATA/u_model\nDATA/grid_model\n";
  for (const char* given : {"", "Model_model", "h_model", "u_model", "grid_model"}) {
    const fes::OtisModel model = fes::locate_otis_model(dir.file(given));
    EXPECT_EQ(model.elevation_files, std::vector<std::string>{dir.file("h_model")}) << given;
    EXPECT_EQ(model.grid_file, dir.file("grid_model")) << given;
  }
}

TEST(OtisModel, AFolderOfOneConstituentBinariesWithoutControlFile) {
  fixture::TempDir dir;
  const Bytes one = otis_fixture::elevation_file(kNx, kNy, kLimits, {"m2  "}, fields(1));
  one.save(dir.file("h_m2_tpxo9_atlas_30_v5"));
  one.save(dir.file("h_s2_tpxo9_atlas_30_v5"));
  one.save(dir.file("h_m2_tpxo9_atlas_30_v5.nc"));  // a NetCDF file of the other release
  wet_grid().save(dir.file("grid_tpxo9_atlas_30_v5"));
  const fes::OtisModel model = fes::locate_otis_model(dir.path());
  EXPECT_EQ(model.elevation_files, (std::vector<std::string>{dir.file("h_m2_tpxo9_atlas_30_v5"),
                                                             dir.file("h_s2_tpxo9_atlas_30_v5")}));
  EXPECT_EQ(model.grid_file, dir.file("grid_tpxo9_atlas_30_v5"));
  EXPECT_EQ(fes::locate_otis_model(dir.file("h_s2_tpxo9_atlas_30_v5")).elevation_files,
            std::vector<std::string>{dir.file("h_s2_tpxo9_atlas_30_v5")});
}

// Nodes at cell centres: a global grid has its limits half a cell past the poles and past 360
// (TPXO7.2: 721 rows of 1/4 degree between -90.125 and 90.125, 0.125..360.125).
TEST(OtisElevationFile, LimitsHalfACellPastThePolesAreAGlobalGrid) {
  struct Case {
    Limits limits;  // 4 rows, 5 columns
    bool degrees;
    double first_row_deg;  // the southernmost node's latitude
  };
  const Case cases[] = {
      {{-120.0f, 120.0f, 36.0f, 396.0f}, true, -90.0},  // rows of 60: nodes -90 .. 90, 72 .. 360
      {{-90.0f, 90.0f, 0.0f, 360.0f}, true, -67.5},     // within the poles
      {{-121.0f, 121.0f, 36.0f, 396.0f}, false, 0.0},   // past the poles by more than half a row
      {{-120.0f, 0.0f, 36.0f, 396.0f}, false, 0.0},     // rows of 30: 15 past the pole at most
      {{-120.0f, 120.0f, 0.0f, 400.0f}, false, 0.0},    // longitudes spanning more than 360
  };
  fixture::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limits.lat_min) + " .. " + std::to_string(c.limits.lat_max));
    otis_fixture::elevation_file(kNx, kNy, c.limits, {"m2  "}, fields(1))
        .save(dir.file("h_global"));
    const fes::OtisElevationFile file(dir.file("h_global"));
    EXPECT_EQ(fes::limits_in_degrees(file.geometry()), c.degrees);
    if (!c.degrees) continue;
    EXPECT_NEAR(file.geometry().lat_deg(0), c.first_row_deg, 1e-9);
    EXPECT_NEAR(file.geometry().lat_deg(kNy - 1), -c.first_row_deg, 1e-9);
  }
}

TEST(OtisModel, GridsInKmAreReadAndTheConversionRoutineKept) {
  fixture::TempDir dir;
  // Limits in km, as a polar model on a map projection gives them.
  otis_fixture::elevation_file(kNx, kNy, {-3000.0f, 3000.0f, -2500.0f, 2500.0f}, {"m2  "},
                               fields(1))
      .save(dir.file("h_polar"));
  const fes::OtisElevationFile file(dir.file("h_polar"));
  EXPECT_FALSE(fes::limits_in_degrees(file.geometry()));
  EXPECT_DOUBLE_EQ(file.geometry().lon_deg(0), -2500.0 + 2500.0 / kNx);  // x of the first centre

  std::ofstream(dir.file("Model_polar")) << "h_polar\nu_polar\ngrid_polar\nxy_ll_S\n";
  wet_grid().save(dir.file("grid_polar"));
  EXPECT_EQ(fes::locate_otis_model(dir.file("Model_polar")).conversion, "xy_ll_S");
}

// Overwrites 4 bytes at `offset` with the big-endian `value`.
Bytes patched(Bytes bytes, std::size_t offset, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes.data[offset + k] = (value >> (24 - 8 * k)) & 0xFF;
  return bytes;
}

// The first `length` bytes, zeros after the end.
Bytes cut(Bytes bytes, std::size_t length) {
  bytes.data.resize(length);
  return bytes;
}

TEST(OtisDamagedFiles, AreRefusedNamingTheFile) {
  const Bytes good = two_waves();
  const std::size_t header = 8 + 28 + 8;         // the header record of two names
  const std::size_t record = 8 + 8 * kNx * kNy;  // one constituent record
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  const Case cases[] = {
      {"empty", Bytes{}, "cut short"},
      {"cut in the header", cut(good, 20), "past the end"},
      {"cut in the last record", cut(good, good.data.size() - 9), "cut short"},
      {"closing marker of the header changed", patched(good, header - 4, 37), "disagree"},
      {"closing marker of a record changed", patched(good, header + record - 4, 7), "disagree"},
      {"record shorter than nx * ny", patched(patched(good, header, 8), header + 12, 8),
       "does not hold"},
      {"nx * ny beyond the file", patched(good, 4, 50000), "more bytes than the file holds"},
      // 8 nx ny is 2^64 + 11 936: wrapped round, two records of it would fit this file
      {"nx * ny * 8 beyond 64 bits",
       cut(patched(patched(good, 4, 2147380029), 8, 1073793636), 30000),
       "more bytes than the file holds"},
      {"absurd constituent count", patched(good, 12, 0x7FFFFFFF), "damaged header"},
      {"count disagrees with the header length", patched(good, 12, 3), "damaged header"},
      {"negative nx", patched(good, 4, 0xFFFFFFFF), "impossible grid size"},
      {"limit not a number", patched(good, 16, 0x7FC00000), "not a finite number"},
      {"little-endian markers", patched(good, 0, 44u << 24), "past the end"},
  };
  fixture::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("h_damaged");
    c.bytes.save(path);
    const std::string message = error_of([&] { fes::OtisElevationFile file(path); });
    EXPECT_NE(message.find("tide atlas " + path + ": "), std::string::npos)
        << c.what << ": " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
  }
}

TEST(OtisDamagedFiles, GridFilesAreRefusedNamingTheFile) {
  const Bytes good = wet_grid();
  const std::size_t boundary = 8 + 32;
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  const Case cases[] = {
      {"elevation file as grid", two_waves(), "not an OTIS grid file"},
      {"boundary count disagrees", patched(good, 4 + 28, 5), "open-boundary"},
      {"mask record cut", cut(good, good.data.size() - 4), "cut short"},
      {"nx * ny beyond the file", patched(good, 8, 4000), "more bytes than the file holds"},
      {"boundary record marker", patched(good, boundary, 9999), "past the end"},
  };
  fixture::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("grid_damaged");
    c.bytes.save(path);
    const std::string message = error_of([&] { fes::OtisGridFile file(path); });
    EXPECT_NE(message.find("tide atlas " + path + ": "), std::string::npos)
        << c.what << ": " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
  }
}

TEST(OtisModel, NoModelOrAShortControlFileIsAnError) {
  fixture::TempDir dir;
  std::ofstream(dir.file("README")) << "nothing here\n";
  EXPECT_NE(error_of([&] { fes::locate_otis_model(dir.path()); }).find("holds no OTIS model"),
            std::string::npos);
  std::ofstream(dir.file("Model_short")) << "h_model\n";
  EXPECT_NE(error_of([&] { fes::locate_otis_model(dir.file("Model_short")); }).find("has 1 lines"),
            std::string::npos);
}

// The compact atlas binaries: after the global records, local solutions of a header record
// (nx, ny, nc, nz, limits, nc names, a 20-character name), a record of nz column then nz row
// indices and one record of nz complex values per constituent (the layout the pyTMD reader of
// hf.tpxo8_atlas_30_v1 takes).
Bytes with_local_solution(Bytes bytes, int nodes = 3) {
  bytes.record([&](Bytes& r) {
    r.int32(4), r.int32(2), r.int32(2), r.int32(nodes);
    r.float32(-1.0f), r.float32(0.0f), r.float32(10.5f), r.float32(11.0f);
    r.text("m2  k1  "),
        r.text(std::string("tiny patch\x01") + std::string(9, ' '));  // 20 characters
  });
  bytes.record([&](Bytes& r) {
    for (int k = 0; k < nodes; ++k) r.int32(1 + k);
    for (int k = 0; k < nodes; ++k) r.int32(1 + k % 2);
  });
  for (int c = 0; c < 2; ++c)
    bytes.record([&](Bytes& r) {
      for (int k = 0; k < 2 * nodes; ++k) r.float32(9.0f);
    });
  return bytes;
}

TEST(OtisLocalSolutions, AreFoundAfterTheGlobalRecords) {
  fixture::TempDir dir;
  with_local_solution(with_local_solution(two_waves()), 1).save(dir.file("hf.compact"));
  two_waves().save(dir.file("h_plain"));
  const fes::OtisElevationFile compact(dir.file("hf.compact"));
  const auto locals =
      fes::read_otis_local_solutions(fes::FortranRecords(compact.path()), compact.records_end());
  ASSERT_EQ(locals.size(), 2u);
  EXPECT_EQ(locals[0].name, "tiny patch");
  EXPECT_EQ(locals[1].nodes, 1);
  EXPECT_EQ(locals[0].nx, 4);
  EXPECT_EQ(locals[0].constituents, (std::vector<std::string>{"m2", "k1"}));
  const fes::OtisElevationFile plain(dir.file("h_plain"));
  EXPECT_TRUE(fes::read_otis_local_solutions(fes::FortranRecords(plain.path()), plain.records_end())
                  .empty());
}

TEST(OtisLocalSolutions, DamagedOnesAreRefusedNamingTheFile) {
  const Bytes global = two_waves();
  const std::size_t local = global.data.size();  // the local solution's header record
  const Bytes good = with_local_solution(global);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  Bytes junk = global;
  junk.int32(7);
  const Case cases[] = {
      {"four bytes after the global records", junk, "cut short"},
      {"header of other length than its names", patched(good, local + 4 + 8, 3),
       "not those of its 3 constituents"},
      {"absurd constituent count", patched(good, local + 4 + 8, 0x7FFFFFFF), "not those of its"},
      {"more nodes than its grid", patched(good, local + 4 + 12, 9), "nodes on a grid of 4 x 2"},
      {"no nodes", patched(good, local + 4 + 12, 0), "nodes on a grid"},
      {"node count beyond its records", patched(good, local + 4 + 12, 4), "does not hold 4 nodes"},
      {"last record cut", cut(good, good.data.size() - 6), "past the end"},
  };
  fixture::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("hf.damaged");
    c.bytes.save(path);
    const std::string message = error_of([&] {
      const fes::OtisElevationFile file(path);
      fes::read_otis_local_solutions(fes::FortranRecords(path), file.records_end());
    });
    EXPECT_NE(message.find("tide atlas " + path + ": "), std::string::npos)
        << c.what << ": " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
  }
}

}  // namespace
