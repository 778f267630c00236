// OTIS binary models and GOT ASCII grids through the extraction: the sign convention and units
// of each family against values worked by hand, land from the OTIS grid file, the argument as
// any file of a model, and the ERROR and WARNING lines of models that cannot be used whole.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "base/atlas_waves.hpp"
#include "fes2004.h"
#include "netcdf_fixture.hpp"
#include "otis_fixture.hpp"

namespace {

using otis_fixture::Limits;

constexpr int kM2 = 3, kK1 = 1;  // columns of the extraction
// A 4 x 3 grid of 1-degree cells: centres at 0.5 .. 3.5 east, 10.5 .. 12.5 north.
constexpr int kNx = 4, kNy = 3;
constexpr Limits kLimits = {10.0f, 13.0f, 0.0f, 4.0f};

struct Result {
  int status;
  double amplitude_m[fes::kAtlasWaveCount];
  double phase_deg[fes::kAtlasWaveCount];
  std::string output;
};

Result extract(const std::string& path, double lon_deg, double lat_deg) {
  Result result{};
  for (int c = 0; c < fes::kAtlasWaveCount; ++c) result.amplitude_m[c] = result.phase_deg[c] = -1;
  double* amplitude[1] = {result.amplitude_m};
  double* phase[1] = {result.phase_deg};
  testing::internal::CaptureStdout();
  result.status = fes2004_extraction(path.c_str(), 1, &lat_deg, &lon_deg, amplitude, phase, 1);
  result.output = testing::internal::GetCapturedStdout();
  return result;
}

// Every cell of a field holds `value`.
std::vector<std::complex<float>> uniform(std::complex<float> value) {
  return std::vector<std::complex<float>>(kNx * kNy, value);
}

void save_grid(const std::string& path, int dry_cell = -1) {
  std::vector<float> depth(kNx * kNy, 40.0f);
  if (dry_cell >= 0) depth[dry_cell] = 0.0f;
  otis_fixture::grid_file(kNx, kNy, kLimits, depth, std::vector<int>(kNx * kNy, 1)).save(path);
}

TEST(OtisThroughExtraction, PhaseLagIsAtanOfMinusImaginaryOverRealInMetres) {
  fixture::TempDir dir;
  // h = 0.3 - 0.4i m: amplitude 0.5 m, lag atan2(0.4, 0.3) = 53.130102354 degrees;
  // h = -0.6 + 0.8i m: amplitude 1 m, lag atan2(-0.8, -0.6) = 233.130102354 degrees.
  otis_fixture::elevation_file(kNx, kNy, kLimits, {"m2  ", "k1  "},
                               {uniform({0.3f, -0.4f}), uniform({-0.6f, 0.8f})})
      .save(dir.file("h_model"));
  save_grid(dir.file("grid_model"));
  std::ofstream(dir.file("Model_model")) << "h_model\nu_model\ngrid_model\n";
  for (const char* given : {"", "Model_model", "h_model", "grid_model"}) {
    const Result r = extract(dir.file(given), 1.7, 11.2);
    ASSERT_EQ(r.status, 0) << given << r.output;
    EXPECT_NEAR(r.amplitude_m[kM2], 0.5, 1e-7) << given;
    EXPECT_NEAR(r.phase_deg[kM2], 53.130102354, 1e-5) << given;
    EXPECT_NEAR(r.amplitude_m[kK1], 1.0, 1e-7) << given;
    EXPECT_NEAR(r.phase_deg[kK1], 233.130102354, 1e-5) << given;
    EXPECT_NE(r.output.find("has no S2"), std::string::npos) << given;
  }
}

TEST(OtisThroughExtraction, AtlasBinariesAreMillimetresAndLandComesFromTheGridFile) {
  fixture::TempDir dir;
  // One constituent per file, in mm: h = 30 - 40i mm is 0.05 m at 53.13 degrees.
  // The dry cell (1, 1) holds a value of its own, which must never be read.
  std::vector<std::complex<float>> m2 = uniform({30.0f, -40.0f});
  m2[5] = {9000.0f, 0.0f};
  otis_fixture::elevation_file(kNx, kNy, kLimits, {"m2  "}, {m2})
      .save(dir.file("h_m2_model_atlas_30"));
  otis_fixture::elevation_file(kNx, kNy, kLimits, {"k1  "}, {uniform({0.0f, 10.0f})})
      .save(dir.file("h_k1_model_atlas_30"));
  save_grid(dir.file("grid_model_atlas_30"), 5);  // cell (1, 1), centred at 1.5 E, 11.5 N, is dry
  const Result sea = extract(dir.path(), 2.5, 12.5);
  ASSERT_EQ(sea.status, 0) << sea.output;
  EXPECT_NEAR(sea.amplitude_m[kM2], 0.05, 1e-9);
  EXPECT_NEAR(sea.phase_deg[kM2], 53.130102354, 1e-5);
  EXPECT_NEAR(sea.amplitude_m[kK1], 0.01, 1e-9);
  EXPECT_NEAR(sea.phase_deg[kK1], 270.0, 1e-9);
  // On the dry node and beside it the values come from the wet nodes only.
  for (const double lon_deg : {1.5, 1.9}) {
    const Result dry = extract(dir.path(), lon_deg, 11.5);
    EXPECT_NEAR(dry.amplitude_m[kM2], 0.05, 1e-9) << lon_deg;
  }
}

TEST(OtisThroughExtraction, ModelsThatCannotBeUsedGiveOneErrorLine) {
  fixture::TempDir dir;
  otis_fixture::elevation_file(kNx, kNy, kLimits, {"m2  ", "zz9 "},
                               {uniform({1, 0}), uniform({1, 0})})
      .save(dir.file("h_model"));
  // A grid file of other limits.
  otis_fixture::grid_file(kNx, kNy, {10.0f, 13.0f, 1.0f, 5.0f}, std::vector<float>(kNx * kNy, 9),
                          std::vector<int>(kNx * kNy, 1))
      .save(dir.file("grid_model"));
  const Result other_grid = extract(dir.file("h_model"), 1.5, 11.5);
  EXPECT_NE(other_grid.status, 0);
  EXPECT_NE(
      other_grid.output.find("ERROR: tide atlas " + dir.file("grid_model") + ": contradicts " +
                             dir.file("h_model") + ": other nx, ny or limits"),
      std::string::npos)
      << other_grid.output;

  save_grid(dir.file("grid_model"));
  const Result unknown = extract(dir.file("h_model"), 1.5, 11.5);
  EXPECT_EQ(unknown.status, 0);
  EXPECT_NE(unknown.output.find("WARNING: tide atlas " + dir.file("h_model") +
                                ": constituent zz9, which the constituent table does not know"),
            std::string::npos)
      << unknown.output;

  std::filesystem::remove(dir.file("grid_model"));
  const Result no_grid = extract(dir.file("h_model"), 1.5, 11.5);
  EXPECT_NE(no_grid.status, 0);
  EXPECT_NE(
      no_grid.output.find("ERROR: tide atlas " + dir.file("h_model") + ": holds no OTIS model"),
      std::string::npos)
      << no_grid.output;
}

TEST(GotAsciiThroughExtraction, AmplitudesInCentimetresPhasesAsStored) {
  fixture::TempDir dir;
  std::ofstream out(dir.file("m2.d"));
  out << "M2 amplitude (cm)\n 2 3\n 40.0 41.0\n 350.0 352.0\n 999.0 999.0\n(11f7.2)\n"
      << "  12.50  12.50  12.50\n  12.50  12.50 999.00\n"
      << "M2 phase (deg)\n 2 3\n 40.0 41.0\n 350.0 352.0\n 999.0 999.0\n(11f7.2)\n"
      << " 359.00   1.00   1.00\n 359.00   1.00 999.00\n";
  out.close();
  // Midway between 350 and 351 east (as -9.5), any latitude: the complex mean of 359 and 1.
  const Result r = extract(dir.path(), -9.5, 40.5);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NEAR(r.amplitude_m[kM2], 0.125 * std::cos(M_PI / 180.0), 1e-9);
  EXPECT_NEAR(r.phase_deg[kM2], 0.0, 1e-9);
  EXPECT_NE(r.output.find("has no K1"), std::string::npos);
}

}  // namespace
