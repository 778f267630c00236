#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "quelm-tide.h"
#include "runtool.h"
#include "testfiles.h"

namespace {

const char* const usage =
    "QUELM-TIDE: extracts FES2004 tide gauges for QUELM.\n"
    "Syntax:\n quelm-tide [mytide.nc] [myinput.xyz] [myoutput.dat] [mytimeref] [myreflevel]\n"
    "Example:\n quelm-tide tide.nc input.xyz output.dat 0 2.08\n"
    "Input file:\n <begin_xyz>\n longitude latitude time\n ... ... ...\n <end_xyz>\n";

struct ArgumentCase {
  int words;  // program name included
  const char* message;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.words << " words"; }

const ArgumentCase argumentcases[] = {
    {1, "ERROR: Data file missing! (ex: tide.nc)\n"},
    {2, "ERROR: Input file missing! (ex:input.xyz)\n"},
    {3, "ERROR: Output filename missing! (ex:tidegauges.dat)\n"},
    {4, "ERROR: Time reference in hours missing! (ex: 0)\n"},
    {5, "ERROR: Reference water level in meters missing! (ex: 2.08)\n"},
    {7, "ERROR: Too many parameters included in command line!\n"},
    {9, "ERROR: Too many parameters included in command line!\n"},
};

class GaugeArgumentTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(GaugeArgumentTest, MessageEmptyLineUsageAndFailure) {
  const std::string dir = scratchdir();
  std::vector<std::string> words = {"quelm-tide", "tide.nc", "input.xyz", "output.dat", "0",
                                    "2.08",       "x",       "y",         "z"};
  words.resize(GetParam().words);
  const ToolRun run = runtool(quelmtide, dir, words);
  EXPECT_EQ(run.printed, std::string(GetParam().message) + "\n" + usage);
  EXPECT_EQ(run.status, -1);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

INSTANTIATE_TEST_SUITE_P(Cases, GaugeArgumentTest, testing::ValuesIn(argumentcases));

TEST(GaugeArguments, NoArgumentVectorGivesUsageAlone) {
  const ToolRun run = runtool(quelmtide, scratchdir(), {});
  EXPECT_EQ(run.printed, usage);
  EXPECT_EQ(run.status, -1);
}

TEST(GaugeArguments, NoArgumentsMakeTwelveLines) {
  const ToolRun run = runtool(quelmtide, scratchdir(), {"quelm-tide"});
  EXPECT_EQ(std::count(run.printed.begin(), run.printed.end(), '\n'), 12);
}

// A run on one point in a folder holding a usable atlas; returns the gauge file.
struct GaugeRun {
  ToolRun run;
  std::string dir;
  std::string gauges;
};

GaugeRun rungauge(const char* atlas, const char* pointlist, const char* timeref,
                  const char* level) {
  GaugeRun r;
  r.dir = scratchdir();
  writefile(r.dir + "/tide.nc", "atlas");
  if (pointlist) writefile(r.dir + "/input.xyz", pointlist);
  r.run =
      runtool(quelmtide, r.dir, {"quelm-tide", atlas, "input.xyz", "output.dat", timeref, level});
  r.gauges = readfile(r.dir + "/output.dat");
  return r;
}

const char* const onepoint = "<begin_xyz>\n-9.5 38.7 0\n<end_xyz>";

struct NumberArgumentCase {
  const char* timeref;
  const char* level;
  const char* timeline;
  const char* levelline;
};

void PrintTo(const NumberArgumentCase& c, std::ostream* os) { *os << c.timeref << ", " << c.level; }

const NumberArgumentCase numberargumentcases[] = {
    {"abc", "2,08", "TIME_REF    :         0.00000", "REF_LEVEL   :         2.00000"},
    {"  -1.5e1x", "1e2", "TIME_REF    :        -15.0000", "REF_LEVEL   :         100.000"},
    {"123456", "+.5", "TIME_REF    :         123456.", "REF_LEVEL   :        0.500000"},
    {"", "-0", "TIME_REF    :         0.00000", "REF_LEVEL   :        -0.00000"},
};

class GaugeNumberArgumentTest : public testing::TestWithParam<NumberArgumentCase> {};

TEST_P(GaugeNumberArgumentTest, ReadFromLeadingCharacters) {
  const NumberArgumentCase& c = GetParam();
  const GaugeRun r = rungauge("tide.nc", onepoint, c.timeref, c.level);
  EXPECT_EQ(r.run.status, 1);
  EXPECT_NE(r.gauges.find(std::string("\n") + c.levelline + "\n" + c.timeline + "\n"),
            std::string::npos)
      << r.gauges;
}

INSTANTIATE_TEST_SUITE_P(Cases, GaugeNumberArgumentTest, testing::ValuesIn(numberargumentcases));

TEST(GaugeRun, AtlasReceivesLatitudesFirst) {
  // The stand-in atlas sets amplitude = latitude + column and phase = longitude + 10 column.
  const GaugeRun r = rungauge("tide.nc", onepoint, "0", "2.08");
  EXPECT_EQ(r.run.status, 1);
  EXPECT_EQ(r.run.printed, "The number of lines is 1\n Testing lat 38.7\n Testing lon -9.5\n");
  EXPECT_NE(r.gauges.find("\nM2          :          41.7000        20.5000\n"), std::string::npos);
  EXPECT_NE(r.gauges.find("\nMtm         :          0.00000        0.00000\n"), std::string::npos);
}

struct FailedRunCase {
  const char* name;
  const char* atlas;
  const char* pointlist;  // nullptr: no point-list file
  const char* printed;
};

void PrintTo(const FailedRunCase& c, std::ostream* os) { *os << c.name; }

const FailedRunCase failedruncases[] = {
    {"MissingPointList", "tide.nc", nullptr, "Error: input file input.xyz isn't open.\n"},
    {"NoPointLine", "tide.nc", "<begin_xyz>\n<end_xyz>\n",
     "The number of lines is 0\nError: input file input.xyz has no point line.\n"},
    {"RejectedPointList", "tide.nc", "a\n\nb\n",
     "The number of lines is 1\n Testing lat 0\n Testing lon 0\nError reading input file!\n"
     "Please remove any BLANK LINES from the input file\n"},
    {"AtlasRefused", "bad.nc", onepoint,
     "The number of lines is 1\n Testing lat 38.7\n Testing lon -9.5\n"
     "ERROR: cannot use tide atlas bad.nc\n"},
    {"AtlasMissing", "none.nc", onepoint,
     "The number of lines is 1\n Testing lat 38.7\n Testing lon -9.5\n"
     "ERROR: cannot use tide atlas none.nc\n"},
};

class GaugeFailedRunTest : public testing::TestWithParam<FailedRunCase> {};

TEST_P(GaugeFailedRunTest, FailsAndLeavesTheOutputFileAlone) {
  const FailedRunCase& c = GetParam();
  const std::string dir = scratchdir();
  writefile(dir + "/tide.nc", "atlas");
  writefile(dir + "/output.dat", "earlier gauges\n");
  if (c.pointlist) writefile(dir + "/input.xyz", c.pointlist);
  const ToolRun run =
      runtool(quelmtide, dir, {"quelm-tide", c.atlas, "input.xyz", "output.dat", "0", "2.08"});
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.printed, c.printed);
  EXPECT_EQ(readfile(dir + "/output.dat"), "earlier gauges\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, GaugeFailedRunTest, testing::ValuesIn(failedruncases),
                         [](const testing::TestParamInfo<FailedRunCase>& info) {
                           return info.param.name;
                         });

TEST(GaugeRun, OutputThatCannotBeOpenedFailsTheRun) {
  const std::string dir = scratchdir();
  writefile(dir + "/tide.nc", "atlas");
  writefile(dir + "/input.xyz", onepoint);
  const ToolRun run =
      runtool(quelmtide, dir, {"quelm-tide", "tide.nc", "input.xyz", "no/such.dat", "0", "2"});
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.printed,
            "The number of lines is 1\n Testing lat 38.7\n Testing lon -9.5\n"
            "Error: output file no/such.dat isn't open.\n");
}

}  // namespace
