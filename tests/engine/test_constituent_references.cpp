// Every constituent of the table, predicted through the library's exported prediction from an
// atlas holding that one wave (amplitude 1 m, phase lag 0 everywhere), against the elevations an
// independent predictor gives (tests/data/constituent-references.csv, provenance on each row).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fes2004.h"
#include "netcdf_fixture.hpp"
#include "test_data.hpp"

namespace {

struct Reference {
  std::string constituent;
  std::vector<double> elevation_m;
  std::string source;
};

struct References {
  std::vector<double> time_hours;  // since 1985-01-01 00:00 UT (date-reference code 2)
  std::vector<Reference> rows;
};

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) out.push_back(field);
  return out;
}

References read_references() {
  std::ifstream in = test_data::open("constituent-references.csv");
  References refs;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = fields(line);
    if (f.size() < 3) throw std::runtime_error("short reference line: " + line);
    std::vector<double> numbers;
    for (std::size_t k = 1; k + 1 < f.size(); ++k) numbers.push_back(std::stod(f[k]));
    if (f[0] == "constituent") {
      refs.time_hours = numbers;
    } else {
      refs.rows.push_back({f[0], numbers, f.back()});
    }
  }
  return refs;
}

// Elevations at the given times from an atlas that holds only `wave`, through the C entry point.
std::vector<double> predict_single_wave(const std::string& wave,
                                        const std::vector<double>& time_hours) {
  fixture::TempDir dir;
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(-10, 1, 2);
  grid.lat_deg = fixture::axis(38, 1, 2);
  const std::string path = dir.file("atlas.nc");
  fixture::write_netcdf(
      path, grid,
      fixture::wave_pair(wave, std::vector<double>(4, 1.0), std::vector<double>(4, 0.0)));
  const int n = static_cast<int>(time_hours.size());
  const std::vector<double> lat(time_hours.size(), 38.5), lon(time_hours.size(), -9.5);
  std::vector<double> elevation(time_hours.size(), std::nan(""));
  ::testing::internal::CaptureStdout();  // the atlas lacks the usual waves: WARNING lines
  const int status = fes2004_prediction(path.c_str(), 2, n, lat.data(), lon.data(),
                                        time_hours.data(), elevation.data(), 1);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << wave;
  return elevation;
}

// How closely the engine must follow each source, in mm per metre of amplitude. Rows with
// Schureman's nodal formulas: 4 mm/m, what is left being the mean longitudes (the predictor's
// polynomials against Meeus'), its f and u taken at the instant where the engine takes them at
// 12:00 UT (within four hours: 0.03 degrees of u at most, for L2), and the means Schureman prints
// to three figures where the predictor computes them (0.0164 for OO1: 0.2 % of an f that
// reaches 1.8, 3.4 mm). Rows with the IHO's fundamentals: 250 mm/m, for those are other formulas
// (up to 10 % in f and 8 degrees in u for OO1); they still catch a wrong argument or a half turn.
double tolerance_mm_per_m(const std::string& source) {
  return source.find("iho") == std::string::npos ? 4.0 : 250.0;
}

TEST(ConstituentReferences, EveryConstituentFollowsTheIndependentPredictor) {
  const References refs = read_references();
  ASSERT_EQ(refs.time_hours.size(), 6u);
  std::map<std::string, std::vector<double>> predicted;
  for (const Reference& row : refs.rows) {
    ASSERT_EQ(row.elevation_m.size(), refs.time_hours.size()) << row.constituent;
    auto found = predicted.find(row.constituent);
    if (found == predicted.end())
      found =
          predicted.emplace(row.constituent, predict_single_wave(row.constituent, refs.time_hours))
              .first;
    const double tolerance_m = tolerance_mm_per_m(row.source) / 1000.0;
    for (std::size_t k = 0; k < refs.time_hours.size(); ++k)
      EXPECT_NEAR(found->second[k], row.elevation_m[k], tolerance_m)
          << row.constituent << " at hour " << refs.time_hours[k] << " against " << row.source;
  }
}

// Each row can catch a constituent off by 180 degrees: at one of its instants at least, its
// elevation exceeds the tolerance, so a half turn misses by twice that; and every constituent of
// the table has its rows.
TEST(ConstituentReferences, EveryRowCanCatchAHalfTurnAndEveryConstituentHasOne) {
  const References refs = read_references();
  for (const Reference& row : refs.rows) {
    double largest = 0.0;
    for (double e : row.elevation_m) largest = std::max(largest, std::fabs(e));
    EXPECT_GT(largest, tolerance_mm_per_m(row.source) / 1000.0)
        << row.constituent << " " << row.source;
  }
  for (int index = 0; const char* name = fes2004_constituent_name(index); ++index) {
    const bool listed = std::any_of(refs.rows.begin(), refs.rows.end(),
                                    [&](const Reference& r) { return r.constituent == name; });
    EXPECT_TRUE(listed) << name << " has no reference row";
  }
}

}  // namespace
