// The OTIS and GOT ASCII writers of quelm-atlas, read back through the library's readers of
// those layouts: one small field with land, its nodes where the layout puts them, amplitudes
// and phase lags as written.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <limits>

#include "atlas_writer.hpp"
#include "got_ascii_writer.hpp"
#include "otis_writer.hpp"
#include "phase_difference.hpp"
#include "reading/got_ascii/got_ascii_grid.hpp"
#include "reading/otis/otis_binary.hpp"
#include "temp_path.hpp"

namespace {

// Longitudes 350..370 by 5 (across the prime meridian), latitudes -10..10 by 10.
const atlas::Axis kLon{350.0, 5.0, 5};
const atlas::Axis kLat{-10.0, 10.0, 3};
const std::vector<std::string> kWaves = {"M2", "K1"};

bool is_land(int i, int j) { return i == 3 && j == 2; }
// Phases all round the circle, 0 and 359.9 included; amplitudes from 1 mm to 3 m.
float amplitude_m(int w, int i, int j) {
  return w == 0 ? 0.5f + 0.5f * i + 0.25f * j : 0.001f * (1 + i + j);
}
float phase_deg(int w, int i, int j) {
  if (i == 4 && j == 0) return 359.9f;
  return std::fmod(w * 45.0f + 90.0f * i + 37.5f * j, 360.0f);
}

void write_field(atlas::RowWriter& writer) {
  const std::size_t n = kLon.count;
  std::vector<float> amplitude(kWaves.size() * n), phase(kWaves.size() * n);
  for (int j = 0; j < kLat.count; ++j) {
    for (std::size_t w = 0; w < kWaves.size(); ++w) {
      for (int i = 0; i < kLon.count; ++i) {
        amplitude[w * n + i] = is_land(i, j) ? atlas::kFillValue : amplitude_m(w, i, j);
        phase[w * n + i] = atlas::phase_as_float(phase_deg(w, i, j));
      }
    }
    writer.write_row(j, amplitude.data(), phase.data());
  }
  writer.close();
}

TEST(FamilyWriters, OtisModelReadsBackWithCellCentresAndLand) {
  const std::string folder = temp_path("otis-model");
  std::filesystem::remove_all(folder);
  {
    atlas::OtisWriter writer(folder, kLon, kLat, kWaves);
    write_field(writer);
  }
  const fes::OtisModel model = fes::locate_otis_model(folder);
  ASSERT_EQ(model.elevation_files.size(), 1u);
  const fes::OtisElevationFile file(model.elevation_files[0]);
  EXPECT_EQ(file.constituents(), (std::vector<std::string>{"m2", "k1"}));
  EXPECT_DOUBLE_EQ(file.metres_per_unit(), 1.0);
  // The builder's nodes are the cell centres: limits half a step outside them.
  EXPECT_DOUBLE_EQ(file.geometry().lon_min_deg, 347.5);
  EXPECT_DOUBLE_EQ(file.geometry().lon_max_deg, 372.5);
  EXPECT_DOUBLE_EQ(file.geometry().lat_min_deg, -15.0);
  for (int i = 0; i < kLon.count; ++i) EXPECT_NEAR(file.geometry().lon_deg(i), kLon.at(i), 1e-9);
  for (int j = 0; j < kLat.count; ++j) EXPECT_NEAR(file.geometry().lat_deg(j), kLat.at(j), 1e-9);

  const fes::OtisGridFile grid(model.grid_file);
  EXPECT_TRUE(grid.geometry().same_grid(file.geometry()));
  std::vector<bool> wet;
  grid.read_wet_block({0, 0, kLon.count, kLat.count}, wet);
  std::vector<std::complex<float>> values(kLon.count * kLat.count);
  for (int w = 0; w < 2; ++w) {
    file.read_block(w, {0, 0, kLon.count, kLat.count}, values.data());
    for (int j = 0; j < kLat.count; ++j) {
      for (int i = 0; i < kLon.count; ++i) {
        const std::complex<float> h = values[j * kLon.count + i];
        EXPECT_EQ(wet[j * kLon.count + i], !is_land(i, j));
        if (is_land(i, j)) {
          EXPECT_EQ(h, std::complex<float>(0.0f, 0.0f));
          continue;
        }
        // OTIS convention: amplitude |h|, phase lag atan2(-Im h, Re h).
        EXPECT_NEAR(std::abs(h), amplitude_m(w, i, j), 1e-6);
        const double lag_deg = std::atan2(-h.imag(), h.real()) * 180.0 / M_PI;
        EXPECT_NEAR(wrapped_difference_deg(lag_deg, phase_deg(w, i, j)), 0.0, 1e-3)
            << "wave " << w << " node " << i << "," << j;
      }
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(FamilyWriters, GotAsciiGridsReadBackWithNodesOnTheLimitsAndLand) {
  const std::string folder = temp_path("got-grids");
  std::filesystem::remove_all(folder);
  {
    atlas::GotAsciiWriter writer(folder, kLon, kLat, kWaves);
    write_field(writer);
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/m2.d.phase"));
  for (int w = 0; w < 2; ++w) {
    const fes::GotAsciiGrid grid(folder + (w == 0 ? "/m2.d" : "/k1.d"));
    EXPECT_NE(grid.header().title.find(kWaves[w]), std::string::npos);
    EXPECT_EQ(grid.header().nlat, kLat.count);
    EXPECT_EQ(grid.header().nlon, kLon.count);
    for (int i = 0; i < kLon.count; ++i) EXPECT_NEAR(grid.header().lon_deg(i), kLon.at(i), 1e-6);
    for (int j = 0; j < kLat.count; ++j) EXPECT_NEAR(grid.header().lat_deg(j), kLat.at(j), 1e-6);
    std::vector<std::uint64_t> cells(kLon.count * kLat.count);
    for (std::size_t n = 0; n < cells.size(); ++n) cells[n] = n;
    std::vector<double> amplitude_cm, phase;
    grid.read_cells(cells, amplitude_cm, phase);
    for (int j = 0; j < kLat.count; ++j) {
      for (int i = 0; i < kLon.count; ++i) {
        const std::size_t n = j * kLon.count + i;
        if (is_land(i, j)) {
          EXPECT_TRUE(std::isnan(amplitude_cm[n]) && std::isnan(phase[n]));
          continue;
        }
        // Two decimals: 0.005 cm and 0.005 degrees at most.
        EXPECT_NEAR(amplitude_cm[n], 100.0 * amplitude_m(w, i, j), 0.0051);
        EXPECT_NEAR(wrapped_difference_deg(phase[n], phase_deg(w, i, j)), 0.0, 0.0051);
      }
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
