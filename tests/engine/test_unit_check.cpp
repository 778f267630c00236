// Amplitude units a reader takes from a file's name or its family's convention, the file stating
// none, checked against the amplitudes: an ocean tide's M2 stays below 20 m, and its largest wave
// passes 1 mm somewhere at sea. A unit the file states is taken as it is.
#include <gtest/gtest.h>

#include <cctype>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fes2004.h"
#include "netcdf_fixture.hpp"
#include "otis_fixture.hpp"

namespace {

constexpr int kSide = 4;  // nodes along each axis, all at sea

// An OTIS model (the OTPS README's records) of the constituents `names`, each of amplitude
// `stored` (in whatever unit the file is meant to hold) at every node, in `folder` as
// `elevation_name` beside grid_model.
std::string write_otis(const fixture::TempDir& dir, const std::string& folder,
                       const std::string& elevation_name, const std::vector<std::string>& names,
                       float stored) {
  const otis_fixture::Limits limits{10.0f, 14.0f, 20.0f, 24.0f};
  const std::vector<std::vector<std::complex<float>>> fields(
      names.size(), std::vector<std::complex<float>>(kSide * kSide, {stored, 0.0f}));
  std::filesystem::create_directory(dir.file(folder));
  otis_fixture::elevation_file(kSide, kSide, limits, names, fields)
      .save(dir.file(folder + "/" + elevation_name));
  otis_fixture::grid_file(kSide, kSide, limits, std::vector<float>(kSide * kSide, 100.0f),
                          std::vector<int>(kSide * kSide, 1))
      .save(dir.file(folder + "/grid_model"));
  return dir.file(folder);
}

// A GOT 4.x ASCII grid (the maker's layout as pyTMD reads it) of M2 `stored` everywhere.
std::string write_got(const fixture::TempDir& dir, double stored) {
  std::filesystem::create_directory(dir.file("got"));
  std::ofstream out(dir.file("got/m2.d"));
  char value[16];
  std::snprintf(value, sizeof value, "%7.2f", stored);
  for (const char* title : {"M2 amplitude (cm)", "M2 phase (deg)"}) {
    out << title
        << "\n    4    4\n   10.00   13.00\n   20.00   23.00\n  999.00  999.00\n(11f7.2)\n";
    for (int j = 0; j < kSide; ++j) out << value << value << value << value << "\n";
  }
  return dir.file("got");
}

// A per-wave NetCDF file m2.nc (the GOT 5.x layout), its amplitude `stored` everywhere, with the
// units attribute `units` or none.
std::string write_per_wave(const fixture::TempDir& dir, double stored, const char* units) {
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(20.0, 1.0, kSide);
  grid.lat_deg = fixture::axis(10.0, 1.0, kSide);
  fixture::Variable amplitude, phase;
  amplitude.name = "amplitude";
  amplitude.values.assign(kSide * kSide, stored);
  if (units) amplitude.units = units;
  phase.name = "phase";
  phase.values.assign(kSide * kSide, 30.0);
  phase.units = "degrees";
  std::filesystem::create_directory(dir.file("per_wave"));
  fixture::write_netcdf(dir.file("per_wave/m2.nc"), grid, {amplitude, phase});
  return dir.file("per_wave");
}

struct UnitCase {
  const char* what;
  std::function<std::string(const fixture::TempDir&)> write;
  const char* file;  // the file the line names, under the atlas; nullptr: no line
  const char* says;  // what follows "its amplitudes are read as "
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.what; }

class AssumedUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(AssumedUnits, AreCheckedAgainstTheAmplitudes) {
  const UnitCase& c = GetParam();
  fixture::TempDir dir;
  const std::string atlas_path = c.write(dir);
  testing::internal::CaptureStdout();
  fes2004_atlas* atlas = fes2004_atlas_open(atlas_path.c_str(), 1);
  const std::vector<std::string> lines =
      fixture::split_lines(testing::internal::GetCapturedStdout());
  ASSERT_NE(atlas, nullptr);
  fes2004_atlas_close(atlas);
  if (!c.file) {
    EXPECT_EQ(lines, std::vector<std::string>{});
    return;
  }
  ASSERT_EQ(lines.size(), 1u);
  const std::string prefix =
      "WARNING: tide atlas " + atlas_path + "/" + c.file + ": its amplitudes are read as " + c.says;
  EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix) << lines[0];
  EXPECT_NE(lines[0].find(": the unit is likely wrong, and with it every amplitude and "
                          "elevation of the atlas"),
            std::string::npos)
      << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssumedUnits,
    ::testing::Values(
        // The one-constituent atlas binaries are read in mm by their name: metres read so.
        UnitCase{"atlas binary in metres",
                 [](const auto& dir) {
                   return write_otis(dir, "tpxo9", "h_m2_tpxo9_atlas_30_v5", {"m2  "}, 0.5f);
                 },
                 "h_m2_tpxo9_atlas_30_v5",
                 "millimetres, the unit its name h_<wave>_..._atlas_... marks: the atlas "
                 "releases' NetCDF files of one constituent state mm, and their binaries are "
                 "taken to hold the same; but no wave of it reaches 0.001 m at sea (0.0005 m at "
                 "most)"},
        UnitCase{"atlas binary in millimetres",
                 [](const auto& dir) {
                   return write_otis(dir, "tpxo9", "h_m2_tpxo9_atlas_30_v5", {"m2  "}, 500.0f);
                 },
                 nullptr, nullptr},
        // Without M2, the largest of the waves.
        UnitCase{"atlas binary of K1 in metres",
                 [](const auto& dir) {
                   return write_otis(dir, "tpxo9", "h_k1_tpxo9_atlas_30_v5", {"k1  "}, 0.3f);
                 },
                 "h_k1_tpxo9_atlas_30_v5", "millimetres"},
        // Any other OTIS file is read in metres, as the makers' README says: millimetres read so.
        UnitCase{"model in millimetres",
                 [](const auto& dir) {
                   return write_otis(dir, "model", "h_model", {"m2  ", "k1  "}, 500.0f);
                 },
                 "h_model",
                 "metres, the unit of OTIS binary files, as the makers' README gives it; but its "
                 "M2 reaches 500 m, more than any ocean tide (20 m)"},
        UnitCase{"model in metres",
                 [](const auto& dir) {
                   return write_otis(dir, "model", "h_model", {"m2  ", "k1  "}, 0.5f);
                 },
                 nullptr, nullptr},
        // GOT 4.x grids in cm: millimetres read so.
        UnitCase{"GOT grid in millimetres", [](const auto& dir) { return write_got(dir, 2500.0); },
                 "m2.d",
                 "centimetres, the unit of GOT 4.x ocean tide grids, as the model definitions of "
                 "an independent reader (pyTMD) give it; but its M2 reaches 25 m"},
        UnitCase{"GOT grid in centimetres", [](const auto& dir) { return write_got(dir, 25.0); },
                 nullptr, nullptr},
        // NetCDF without a units attribute: its family's unit (cm here); with one, as stated.
        UnitCase{"per-wave file in metres without units",
                 [](const auto& dir) { return write_per_wave(dir, 0.05, nullptr); }, "m2.nc",
                 "centimetres, the unit of its atlas family, the amplitude variable having no "
                 "units attribute; but no wave of it reaches 0.001 m at sea (0.0005 m at most)"},
        UnitCase{"per-wave file in metres saying so",
                 [](const auto& dir) { return write_per_wave(dir, 0.05, "m"); }, nullptr, nullptr},
        UnitCase{"per-wave file stating an absurd amplitude",
                 [](const auto& dir) { return write_per_wave(dir, 500.0, "m"); }, nullptr,
                 nullptr}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
