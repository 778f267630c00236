// The C interface for callers other than the tools: WARNING and ERROR lines handed to a
// handler of the calling thread instead of standard output, whatever process reads the atlas;
// NaN for the points that cannot be interpolated.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "base/atlas_waves.hpp"
#include "fes2004.h"
#include "netcdf_fixture.hpp"

namespace {

constexpr double kFill = -9999.0;

// Grid lon 0..9, lat 0..3. Every atlas wave but K2, amplitude 0.1 m and phase 30 degrees,
// except M2: land (fill values) from lon 6 eastwards, so that a point at lon 9 lies more than
// two cells from any M2 value while every other wave is known there.
std::string write_atlas(const fixture::TempDir& dir, int format) {
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(0, 1, 10);
  grid.lat_deg = fixture::axis(0, 1, 4);
  std::vector<fixture::Variable> variables;
  for (std::string_view wave : fes::kAtlasWaves) {
    if (wave == "K2") continue;
    const bool m2 = wave == "M2";
    auto pair = fixture::wave_pair(
        std::string(wave),
        fixture::field(grid, [m2](double lon, double) { return m2 && lon >= 6 ? kFill : 0.1; }),
        fixture::field(grid, [m2](double lon, double) { return m2 && lon >= 6 ? kFill : 30.0; }));
    for (fixture::Variable& v : pair) v.fill_value = kFill;
    variables.insert(variables.end(), pair.begin(), pair.end());
  }
  const std::string path = dir.file("atlas.nc");
  fixture::write_netcdf(path, grid, variables, format);
  return path;
}

// Points: inside the grid, east where M2 is missing, off the grid.
const std::vector<double> kLat = {1.5, 1.0, 50.0};
const std::vector<double> kLon = {1.5, 9.0, 50.0};
constexpr int kK2 = 2, kM2 = 3;

struct Call {
  int status = 0;
  std::vector<std::string> handed;  // "WARNING: text" or "ERROR: text", as the handler got them
  std::string printed;              // standard output
  std::vector<double> amplitude_m, phase_deg;
};

void collect(int level, const char* text, void* context) {
  auto* lines = static_cast<std::vector<std::string>*>(context);
  lines->push_back(std::string(level == FES2004_ERROR ? "ERROR: " : "WARNING: ") + text);
}

// The extraction at kLat/kLon with entries prefilled with -7, through the handler or not.
Call extract(const std::string& path, int flag, bool with_handler) {
  Call call;
  const int n = static_cast<int>(kLat.size());
  call.amplitude_m.assign(n * 14, -7.0);
  call.phase_deg.assign(n * 14, -7.0);
  std::vector<double*> amplitude_rows, phase_rows;
  for (int i = 0; i < n; ++i) {
    amplitude_rows.push_back(&call.amplitude_m[i * 14]);
    phase_rows.push_back(&call.phase_deg[i * 14]);
  }
  if (with_handler) fes2004_set_message_handler(collect, &call.handed);
  ::testing::internal::CaptureStdout();
  call.status = fes2004_extraction(path.c_str(), n, kLat.data(), kLon.data(), amplitude_rows.data(),
                                   phase_rows.data(), flag);
  call.printed = ::testing::internal::GetCapturedStdout();
  fes2004_set_message_handler(nullptr, nullptr);
  return call;
}

struct FormatCase {
  const char* name;
  int format;  // classic files are read in this process, NetCDF-4 ones in a child
};

class CallerMessages : public testing::TestWithParam<FormatCase> {};

// The handler gets the very lines standard output gets without it, in the same order, and
// standard output gets nothing; a handler set on another thread leaves this one's lines alone.
TEST_P(CallerMessages, HandlerGetsTheLinesStandardOutputWouldGet) {
  fixture::TempDir dir;
  const std::string path = write_atlas(dir, GetParam().format);
  const Call printed = extract(path, 1, false);
  const Call handed = extract(path, 1, true);
  ASSERT_EQ(printed.status, 0);
  ASSERT_EQ(handed.status, 0);
  EXPECT_EQ(handed.printed, "");
  const std::vector<std::string> lines = fixture::split_lines(printed.printed);
  ASSERT_EQ(lines.size(), 3u) << printed.printed;  // K2 lacking, M2 at lon 9, off the grid
  EXPECT_NE(lines[0].find("K2"), std::string::npos);
  EXPECT_NE(lines[1].find("M2 at lat 1 lon 9"), std::string::npos);
  EXPECT_NE(lines[2].find("lat 50 lon 50 (land or off the grid)"), std::string::npos);
  EXPECT_EQ(handed.handed, lines);

  std::vector<std::string> elsewhere;
  std::thread([&] { fes2004_set_message_handler(collect, &elsewhere); }).join();
  EXPECT_EQ(extract(path, 1, false).printed, printed.printed);
  EXPECT_TRUE(elsewhere.empty());
}

TEST_P(CallerMessages, UnusableAtlasErrorGoesToTheHandler) {
  fixture::TempDir dir;
  fixture::Grid grid;  // no coordinates the library knows
  grid.lon_name = "x";
  grid.lat_name = "y";
  grid.lon_deg = fixture::axis(0, 1, 4);
  grid.lat_deg = fixture::axis(0, 1, 4);
  const std::string path = dir.file("atlas.nc");
  fixture::write_netcdf(
      path, grid,
      fixture::wave_pair("M2", std::vector<double>(16, 0.1), std::vector<double>(16, 30.0)),
      GetParam().format);
  const Call printed = extract(path, 1, false);
  const Call handed = extract(path, 1, true);
  EXPECT_NE(printed.status, 0);
  EXPECT_NE(handed.status, 0);
  EXPECT_EQ(handed.printed, "");
  ASSERT_EQ(handed.handed.size(), 1u);
  EXPECT_EQ(handed.handed[0].rfind("ERROR: tide atlas " + path, 0), 0u) << handed.handed[0];
  EXPECT_EQ(handed.handed[0] + "\n", printed.printed);
}

INSTANTIATE_TEST_SUITE_P(Formats, CallerMessages,
                         testing::Values(FormatCase{"classic", NC_64BIT_OFFSET},
                                         FormatCase{"netcdf4", NC_NETCDF4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Extraction: with the flag, every held wave without a value at a point is NaN; without it the
// caller's numbers stay. A wave the atlas lacks is 0 either way.
TEST(UnknownAsNan, ExtractionMarksEachMissingWave) {
  fixture::TempDir dir;
  const std::string path = write_atlas(dir, NC_64BIT_OFFSET);
  const Call marked = extract(path, 1 | FES2004_UNKNOWN_AS_NAN, true);
  const Call kept = extract(path, 1, true);
  ASSERT_EQ(marked.status, 0);
  // The lines say what the values are taken as.
  ASSERT_EQ(marked.handed.size(), 3u);
  ASSERT_EQ(kept.handed.size(), 3u);
  for (std::size_t k = 1; k < 3; ++k) {
    const std::string& nan_line = marked.handed[k];
    const std::string& zero_line = kept.handed[k];
    EXPECT_EQ(nan_line.substr(nan_line.size() - 12), "taken as NaN") << nan_line;
    EXPECT_EQ(zero_line.substr(zero_line.size() - 10), "taken as 0") << zero_line;
    EXPECT_EQ(nan_line.substr(0, nan_line.size() - 3), zero_line.substr(0, zero_line.size() - 1));
  }
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 14; ++c) {
      const std::size_t k = static_cast<std::size_t>(i * 14 + c);
      const bool unknown = (i == 1 && c == kM2) || (i == 2 && c != kK2);
      SCOPED_TRACE("point " + std::to_string(i) + " column " + std::to_string(c));
      if (c == kK2) {
        EXPECT_EQ(marked.amplitude_m[k], 0.0);
        EXPECT_EQ(kept.amplitude_m[k], 0.0);
      } else if (unknown) {
        EXPECT_TRUE(std::isnan(marked.amplitude_m[k]));
        EXPECT_TRUE(std::isnan(marked.phase_deg[k]));
        EXPECT_EQ(kept.amplitude_m[k], -7.0);
        EXPECT_EQ(kept.phase_deg[k], -7.0);
      } else {
        EXPECT_NEAR(marked.amplitude_m[k], 0.1, 1e-6);
        EXPECT_NEAR(marked.phase_deg[k], 30.0, 1e-4);
      }
    }
  }
}

// Prediction: with the flag, every sample of a point that lacks any atlas wave is NaN; the
// others are as without it. Without it, a point off the grid predicts 0.
TEST(UnknownAsNan, PredictionMarksPointsMissingAnyWave) {
  fixture::TempDir dir;
  const std::string path = write_atlas(dir, NC_64BIT_OFFSET);
  const std::vector<double> hours = {0.0, 5.0, 11.0};
  std::vector<double> lat, lon, t;
  for (std::size_t i = 0; i < kLat.size(); ++i) {
    for (double h : hours) {
      lat.push_back(kLat[i]);
      lon.push_back(kLon[i]);
      t.push_back(h);
    }
  }
  const int count = static_cast<int>(t.size());
  std::vector<double> marked(t.size(), -7.0), plain(t.size(), -7.0);
  std::vector<std::string> lines;
  fes2004_set_message_handler(collect, &lines);
  ASSERT_EQ(fes2004_prediction(path.c_str(), 3, count, lat.data(), lon.data(), t.data(),
                               marked.data(), 1 | FES2004_UNKNOWN_AS_NAN),
            0);
  ASSERT_EQ(
      fes2004_prediction(path.c_str(), 3, count, lat.data(), lon.data(), t.data(), plain.data(), 1),
      0);
  fes2004_set_message_handler(nullptr, nullptr);
  for (std::size_t k = 0; k < hours.size(); ++k) {
    EXPECT_EQ(marked[k], plain[k]);
    EXPECT_GT(std::fabs(plain[k]), 0.0);
    EXPECT_TRUE(std::isnan(marked[hours.size() + k]));
    EXPECT_TRUE(std::isnan(marked[2 * hours.size() + k]));
    EXPECT_EQ(plain[2 * hours.size() + k], 0.0);
  }
}

}  // namespace
