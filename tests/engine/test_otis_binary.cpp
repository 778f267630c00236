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

TEST(OtisModel, PolarStereographicModelsAreRefused) {
  fixture::TempDir dir;
  // Limits in km, as a polar stereographic model gives them.
  otis_fixture::elevation_file(kNx, kNy, {-3000.0f, 3000.0f, -2500.0f, 2500.0f}, {"m2  "},
                               fields(1))
      .save(dir.file("h_polar"));
  const std::string message = error_of([&] { fes::OtisElevationFile file(dir.file("h_polar")); });
  EXPECT_NE(message.find(dir.file("h_polar")), std::string::npos) << message;
  EXPECT_NE(message.find("polar stereographic"), std::string::npos) << message;

  std::ofstream(dir.file("Model_polar")) << "h_polar\nu_polar\ngrid_polar\nxy_ll_S\n";
  const std::string control = error_of([&] { fes::locate_otis_model(dir.file("Model_polar")); });
  EXPECT_NE(control.find("polar stereographic"), std::string::npos) << control;
}

// Overwrites 4 bytes at `offset` with the big-endian `value`.
Bytes patched(Bytes bytes, std::size_t offset, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes.data[offset + k] = (value >> (24 - 8 * k)) & 0xFF;
  return bytes;
}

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

}  // namespace
