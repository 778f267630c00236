// Command line of quelm-atlas: accepted forms give the grid asked for, every malformed
// form is refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "arguments.hpp"

namespace {

struct Accepted {
  const char* name;
  std::vector<const char*> words;
  atlas::Command command;
  double lon_first, lat_first, step;
  int lon_count, lat_count;
  const char* csv;
  const char* out;
  const char* source;
};

// Test names in listings, instead of the bytes of the case.
void PrintTo(const Accepted& c, std::ostream* out) { *out << c.name; }

class ArgumentsAccepted : public testing::TestWithParam<Accepted> {};

TEST_P(ArgumentsAccepted, GiveTheGrid) {
  const Accepted& c = GetParam();
  atlas::Request request;
  ASSERT_EQ(atlas::parse_arguments(static_cast<int>(c.words.size()), c.words.data(), request), "");
  EXPECT_EQ(request.command, c.command);
  EXPECT_DOUBLE_EQ(request.lon.first_deg, c.lon_first);
  EXPECT_DOUBLE_EQ(request.lat.first_deg, c.lat_first);
  EXPECT_DOUBLE_EQ(request.lon.step_deg, c.step);
  EXPECT_DOUBLE_EQ(request.lat.step_deg, c.step);
  EXPECT_EQ(request.lon.count, c.lon_count);
  EXPECT_EQ(request.lat.count, c.lat_count);
  EXPECT_EQ(request.csv_path, c.csv);
  EXPECT_EQ(request.out_path, c.out);
  EXPECT_EQ(request.source, c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ArgumentsAccepted,
    testing::Values(
        // 12W-5W, 35N-45N at 0.1: 71 x 101 nodes, both ends included despite 0.1 not being exact.
        Accepted{
            "gauges",
            {"gauges", "t.csv", "o.nc", "--lon", "-12", "-5", "--lat", "35", "45", "--step", "0.1"},
            atlas::Command::gauges,
            -12,
            35,
            0.1,
            71,
            101,
            "t.csv",
            "o.nc",
            ""},
        Accepted{"gauges_options_first_with_source",
                 {"gauges", "--step", "0.5", "--source", "TICON-4, CC BY 4.0", "t.csv", "--lat",
                  "35", "45", "o.nc", "--lon", "-12", "-5"},
                 atlas::Command::gauges,
                 -12,
                 35,
                 0.5,
                 15,
                 21,
                 "t.csv",
                 "o.nc",
                 "TICON-4, CC BY 4.0"},
        // A range that is not a whole number of steps ends on the last node inside it.
        Accepted{"range_not_multiple_of_step",
                 {"gauges", "t.csv", "o.nc", "--lon", "0", "1", "--lat", "0", "1", "--step", "0.3"},
                 atlas::Command::gauges,
                 0,
                 0,
                 0.3,
                 4,
                 4,
                 "t.csv",
                 "o.nc",
                 ""},
        // Global at 1/8 degree: 0 to 359.875 east (the last column meets the first), poles
        // included.
        Accepted{"synthetic_global",
                 {"synthetic", "g.nc", "--step", "0.125"},
                 atlas::Command::synthetic,
                 0,
                 -90,
                 0.125,
                 2880,
                 1441,
                 "",
                 "g.nc",
                 ""},
        Accepted{"synthetic_region",
                 {"synthetic", "--region", "-10", "-5", "35", "40", "r.nc", "--step", "0.25"},
                 atlas::Command::synthetic,
                 -10,
                 35,
                 0.25,
                 21,
                 21,
                 "",
                 "r.nc",
                 ""}),
    [](const testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

struct Refused {
  const char* name;
  std::vector<const char*> words;
};

void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }

class ArgumentsRefused : public testing::TestWithParam<Refused> {};

TEST_P(ArgumentsRefused, SayWhatIsWrong) {
  const Refused& c = GetParam();
  atlas::Request request;
  EXPECT_NE(atlas::parse_arguments(static_cast<int>(c.words.size()), c.words.data(), request), "");
}

#define GAUGE_GRID "--lon", "-12", "-5", "--lat", "35", "45"

INSTANTIATE_TEST_SUITE_P(
    Forms, ArgumentsRefused,
    testing::Values(
        Refused{"nothing", {}}, Refused{"unknown_command", {"grid", "o.nc", "--step", "1"}},
        Refused{"gauges_without_step", {"gauges", "t.csv", "o.nc", GAUGE_GRID}},
        Refused{"gauges_without_lat",
                {"gauges", "t.csv", "o.nc", "--lon", "-12", "-5", "--step", "0.1"}},
        Refused{"gauges_one_file", {"gauges", "o.nc", GAUGE_GRID, "--step", "0.1"}},
        Refused{"gauges_three_files",
                {"gauges", "t.csv", "o.nc", "x", GAUGE_GRID, "--step", "0.1"}},
        Refused{"option_missing_value_at_end",
                {"gauges", "t.csv", "o.nc", "--step", "0.1", "--lat", "35", "45", "--lon", "-12"}},
        Refused{"step_not_a_number", {"gauges", "t.csv", "o.nc", GAUGE_GRID, "--step", "abc"}},
        Refused{"step_with_trailing_text",
                {"gauges", "t.csv", "o.nc", GAUGE_GRID, "--step", "0.1x"}},
        Refused{"step_zero", {"gauges", "t.csv", "o.nc", GAUGE_GRID, "--step", "0"}},
        Refused{"step_negative", {"gauges", "t.csv", "o.nc", GAUGE_GRID, "--step", "-0.1"}},
        Refused{"step_not_finite", {"gauges", "t.csv", "o.nc", GAUGE_GRID, "--step", "nan"}},
        Refused{"longitudes_descending",
                {"gauges", "t.csv", "o.nc", "--lon", "-5", "-12", "--lat", "35", "45", "--step",
                 "0.1"}},
        Refused{"latitude_beyond_pole",
                {"gauges", "t.csv", "o.nc", "--lon", "-12", "-5", "--lat", "35", "95", "--step",
                 "0.1"}},
        Refused{"longitudes_over_a_turn",
                {"gauges", "t.csv", "o.nc", "--lon", "-180", "190", "--lat", "35", "45", "--step",
                 "1"}},
        Refused{"step_leaves_one_node", {"gauges", "t.csv", "o.nc", GAUGE_GRID, "--step", "8"}},
        Refused{"option_twice",
                {"gauges", "t.csv", "o.nc", GAUGE_GRID, "--step", "0.1", "--step", "0.2"}},
        Refused{"region_for_gauges",
                {"gauges", "t.csv", "o.nc", GAUGE_GRID, "--step", "0.1", "--region", "0", "1", "0",
                 "1"}},
        Refused{"source_for_synthetic", {"synthetic", "o.nc", "--step", "1", "--source", "x"}},
        Refused{"synthetic_without_step", {"synthetic", "o.nc"}},
        Refused{"global_step_not_dividing_180", {"synthetic", "o.nc", "--step", "0.7"}},
        Refused{"grid_too_large", {"synthetic", "o.nc", "--step", "0.001"}},
        Refused{"layout_unknown", {"synthetic", "o", "--step", "1", "--layout", "binary"}},
        Refused{"layout_without_name", {"synthetic", "o", "--step", "1", "--layout"}}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// The non-NetCDF layouts are taken by either command.
TEST(ArgumentsLayout, TakesTheOtisAndGotAsciiLayouts) {
  for (const char* layout : {"otis", "got-ascii"}) {
    for (std::vector<const char*> words :
         {std::vector<const char*>{"synthetic", "out", "--step", "1"},
          std::vector<const char*>{"gauges", "t.csv", "out", GAUGE_GRID, "--step", "0.1"}}) {
      words.push_back("--layout");
      words.push_back(layout);
      atlas::Request request;
      ASSERT_EQ(atlas::parse_arguments(static_cast<int>(words.size()), words.data(), request), "");
      EXPECT_EQ(request.layout, layout) << words[0];
    }
  }
}

}  // namespace
