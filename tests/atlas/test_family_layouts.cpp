// One synthetic field written by quelm-atlas in the layout of every atlas family, read back
// through the library's extraction: each family gives the constants of our single-file
// layout, within what the family stores (whole millimetres of the real and imaginary parts
// for TPXO, two decimals of cm and degrees in GOT ASCII grids, floats elsewhere), and the same
// points fall on land.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "arguments.hpp"
#include "build_atlas.hpp"
#include "fes2004.h"
#include "phase_difference.hpp"
#include "synthetic.hpp"
#include "temp_path.hpp"

namespace {

constexpr double kPreset = -7.0;  // what the caller leaves in rows the library does not fill
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// A region of the synthetic field with sea, coasts and land: the east Atlantic and Europe.
void build(const std::string& out, const std::string& layout) {
  const std::string words[] = {"synthetic", out,  "--step", "0.5",      "--region", "-30",
                               "20",        "25", "60",     "--layout", layout};
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  atlas::Request request;
  ASSERT_EQ(atlas::parse_arguments(static_cast<int>(argv.size()), argv.data(), request), "");
  atlas::build_synthetic_atlas(request);
}

struct Points {
  std::vector<double> lat, lon;
};

// Points off the nodes all over the region, and just off its edges.
Points scattered_points() {
  Points points;
  for (double lat = 24.83; lat < 60.2; lat += 1.37)
    for (double lon = -30.21; lon < 20.2; lon += 1.91) {
      points.lat.push_back(lat);
      points.lon.push_back(lon);
    }
  return points;
}

std::vector<std::array<double, 28>> extract(const std::string& atlas, const Points& points) {
  const int n = static_cast<int>(points.lat.size());
  std::vector<std::array<double, 28>> rows(n);
  std::vector<double*> amplitude(n), phase(n);
  for (int i = 0; i < n; ++i) {
    rows[i].fill(kPreset);
    amplitude[i] = rows[i].data();
    phase[i] = rows[i].data() + 14;
  }
  testing::internal::CaptureStdout();
  fes2004_extraction(atlas.c_str(), n, points.lat.data(), points.lon.data(), amplitude.data(),
                     phase.data(), 1);
  testing::internal::GetCapturedStdout();
  return rows;
}

struct LayoutCase {
  const char* layout;
  bool whole_millimetres;  // TPXO: each part of the complex constant rounded to 1 mm
  double text_step_m = 0;  // GOT ASCII: amplitudes written to this step (phases to 0.01 degree)
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.layout; }

class FamilyLayouts : public testing::TestWithParam<LayoutCase> {
 protected:
  static void SetUpTestSuite() { build(reference_, "single"); }
  static void TearDownTestSuite() { std::filesystem::remove(reference_); }
  static inline const std::string reference_ = temp_path("family_reference.nc");
};

TEST_P(FamilyLayouts, ReadTheSameConstantsAsTheSingleFile) {
  const LayoutCase& c = GetParam();
  const std::string folder = temp_path(std::string("family_") + c.layout);
  build(folder, c.layout);
  const Points points = scattered_points();
  const auto expected = extract(reference_, points);
  const auto got = extract(folder, points);
  std::filesystem::remove_all(folder);
  int sea = 0, land = 0;
  for (std::size_t i = 0; i < points.lat.size(); ++i) {
    if (expected[i][0] == kPreset) {
      ++land;
      for (double value : got[i]) EXPECT_EQ(value, kPreset) << "point " << i;
      continue;
    }
    ++sea;
    for (int w = 0; w < 14; ++w) {
      SCOPED_TRACE("point " + std::to_string(i) + " wave " + std::string(fes2004_wave_name(w)));
      const double a = got[i][w], g = got[i][14 + w];
      const double a0 = expected[i][w], g0 = expected[i][14 + w];
      if (c.whole_millimetres) {
        // Each part of the complex constant within the half millimetre it was rounded to
        // (plus the float storage of the reference).
        const double dx = a * std::cos(g * kDegToRad) - a0 * std::cos(g0 * kDegToRad);
        const double dy = a * std::sin(g * kDegToRad) - a0 * std::sin(g0 * kDegToRad);
        EXPECT_LE(std::fabs(dx), 0.5e-3 + 1e-6 * a0);
        EXPECT_LE(std::fabs(dy), 0.5e-3 + 1e-6 * a0);
      } else if (c.text_step_m > 0) {
        // Half a step at each node, and phases of 0.005 degree: the phase of a wave of a
        // centimetre or more stays within 0.01 degree.
        EXPECT_NEAR(a, a0, 0.5 * c.text_step_m + 1e-6 * a0 + 1e-9);
        if (a0 >= 0.01) {
          EXPECT_LT(wrapped_difference_deg(g, g0), 0.01);
        }
      } else {
        EXPECT_NEAR(a, a0, 1e-6 * a0 + 1e-9);
        EXPECT_LT(wrapped_difference_deg(g, g0), 0.01);
      }
    }
  }
  // The points reach open sea, coasts and land.
  EXPECT_GT(sea, 100);
  EXPECT_GT(land, 10);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FamilyLayouts,
                         testing::Values(LayoutCase{"tpxo", true}, LayoutCase{"got", false},
                                         LayoutCase{"eot20", false}, LayoutCase{"hamtide", false},
                                         LayoutCase{"2012", false}, LayoutCase{"per-wave", false},
                                         LayoutCase{"otis", false},
                                         LayoutCase{"got-ascii", false, 1e-4}),
                         [](const auto& info) {
                           return std::string(
                               info.param.layout == std::string("2012")        ? "slev2012"
                               : info.param.layout == std::string("per-wave")  ? "per_wave"
                               : info.param.layout == std::string("got-ascii") ? "got_ascii"
                                                                               : info.param.layout);
                         });

}  // namespace
