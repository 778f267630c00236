// One field written by quelm-atlas in every layout it knows, read back through the library's
// extraction: each family gives the constants of the reference NetCDF layout within what it
// stores (OTIS: float32 complex elevations; GOT ASCII: two decimals of cm and degrees), and
// the same points have no value (land).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "arguments.hpp"
#include "build_atlas.hpp"
#include "fes2004.h"
#include "phase_difference.hpp"
#include "temp_path.hpp"
#include "waves.hpp"

namespace {

// Constants of every point, NaN where the atlas has no value.
struct Extraction {
  std::vector<atlas::WaveConstants> points;
};

class FamiliesAgree : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Scattered points over sea, coast and land, none on a node.
    for (double lon = -29.83; lon < -0.2; lon += 0.731)
      for (double lat = 20.17; lat < 49.9; lat += 0.613) lon_.push_back(lon), lat_.push_back(lat);
    reference_ = extract(build("ref.nc", "netcdf"));
  }

  static std::string build(const std::string& name, const char* layout) {
    const std::string path = temp_path(name);
    std::filesystem::remove_all(path);
    const char* words[] = {"synthetic", path.c_str(), "--step", "0.5",      "--region", "-30",
                           "0",         "20",         "50",     "--layout", layout};
    atlas::Request request;
    EXPECT_EQ(atlas::parse_arguments(11, words, request), "");
    atlas::build_synthetic_atlas(request);
    return path;
  }

  static Extraction extract(const std::string& path) {
    Extraction out;
    out.points.resize(lon_.size());
    std::vector<double*> amplitude, phase;
    for (atlas::WaveConstants& point : out.points) {
      point.amplitude_m.fill(std::numeric_limits<double>::quiet_NaN());
      point.phase_deg.fill(std::numeric_limits<double>::quiet_NaN());
      amplitude.push_back(point.amplitude_m.data());
      phase.push_back(point.phase_deg.data());
    }
    EXPECT_EQ(fes2004_extraction(path.c_str(), static_cast<int>(lon_.size()), lat_.data(),
                                 lon_.data(), amplitude.data(), phase.data(), 1),
              0);
    std::filesystem::remove_all(path);
    return out;
  }

  // Every point and wave against the reference: amplitudes within `amplitude_m`, phases within
  // `phase_deg` where the amplitude is at least `phase_from_m`.
  static void expect_reference(const Extraction& got, double amplitude_m, double phase_deg,
                               double phase_from_m) {
    int sea = 0, land = 0;
    for (std::size_t p = 0; p < lon_.size(); ++p) {
      for (int c = 0; c < atlas::kWaveCount; ++c) {
        SCOPED_TRACE(std::to_string(lon_[p]) + "," + std::to_string(lat_[p]) + " " +
                     std::string(atlas::wave_name(c)));
        const double a = reference_.points[p].amplitude_m[c];
        const double b = got.points[p].amplitude_m[c];
        ASSERT_EQ(std::isnan(a), std::isnan(b));
        if (std::isnan(a)) {
          ++land;
          continue;
        }
        ++sea;
        EXPECT_NEAR(b, a, amplitude_m);
        if (a >= phase_from_m)
          EXPECT_LT(
              wrapped_difference_deg(got.points[p].phase_deg[c], reference_.points[p].phase_deg[c]),
              phase_deg);
      }
    }
    // The points cover sea and land both.
    EXPECT_GT(sea, 1000);
    EXPECT_GT(land, 100);
  }

  static inline std::vector<double> lon_, lat_;
  static inline Extraction reference_;
};

TEST_F(FamiliesAgree, OtisBinaryModel) {
  // float32 real and imaginary parts of amplitudes up to 3 m.
  expect_reference(extract(build("otis", "otis")), 1e-6, 1e-3, 1e-3);
}

TEST_F(FamiliesAgree, GotAsciiGrids) {
  // Amplitudes to 0.005 cm and phases to 0.005 degrees at the nodes.
  expect_reference(extract(build("got", "got-ascii")), 6e-5, 0.01, 0.01);
}

}  // namespace
