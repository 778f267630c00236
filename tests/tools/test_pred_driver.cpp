#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "quelm-tide-pred.h"
#include "runtool.h"
#include "testfiles.h"

namespace {

struct SliceCase {
  int j, n, m;
  int start, end, result;
};

void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.j << " of " << c.n << " by " << c.m; }

const SliceCase slicecases[] = {
    {0, 3, 10, 0, 10, 1}, {2, 3, 10, 20, 30, 1}, {3, 3, 10, 30, 40, -1},
    {0, 0, 5, 0, 5, -1},  {1, 2, 0, 0, 0, 1},
};

class SetStartEndTest : public testing::TestWithParam<SliceCase> {};

TEST_P(SetStartEndTest, SliceOfPointAndEndOfLoop) {
  const SliceCase& c = GetParam();
  int start = -7, end = -7;
  EXPECT_EQ(setstartend(c.j, c.n, c.m, start, end), c.result);
  EXPECT_EQ(start, c.start);
  EXPECT_EQ(end, c.end);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetStartEndTest, testing::ValuesIn(slicecases));

const char* const usage =
    "QUELM-TIDE-PRED: predicts FES2004 level for QUELM.\n"
    "Syntax:\n quelm-tide-pred [mytide.nc] [myinput.xyz] [myoutput.dat] [mydateref]\n"
    "Example:\n quelm-tide-pred tide.nc input.dat output.srh 2\n"
    "Input file:\nSTART : yyyy mm dd hh mm ss\nEND : yyyy mm dd hh mm ss\nDT : xxx\n\n\n"
    "<begin_xyz>\n longitude latitude time\n ... ... ...\n <end_xyz>\n";

class PredArgumentTest : public testing::TestWithParam<int> {};

TEST_P(PredArgumentTest, CountEmptyLineUsageAndFailure) {
  const int words = GetParam();
  const std::string dir = scratchdir();
  std::vector<std::string> argv = {
      "quelm-tide-pred", "tide.nc", "input.dat", "out", "2", "x", "y", "z"};
  argv.resize(words);
  const ToolRun run = runtool(quelmtidepred, dir, argv);
  EXPECT_EQ(run.printed,
            "ERROR: concerning the parameter number " + std::to_string(words) + ".\n\n" + usage);
  EXPECT_EQ(run.status, -1);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

INSTANTIATE_TEST_SUITE_P(Counts, PredArgumentTest, testing::Values(0, 1, 2, 3, 7, 8));

// One point, one sample at 2000-01-01 00:00:00.
const char* const input2000 =
    "START : 2000 01 01 00 00 00\nEND : 2000 01 01 00 00 00\nDT : 60\n<begin_xyz>\n-9.5 "
    "38.7\n<end_xyz>\n";

struct PredRun {
  ToolRun run;
  std::string dir;
};

PredRun runpred(const char* atlas, const char* input, std::vector<std::string> extra) {
  PredRun r;
  r.dir = scratchdir();
  writefile(r.dir + "/tide.nc", "atlas");
  if (input) writefile(r.dir + "/input.dat", input);
  std::vector<std::string> words = {"quelm-tide-pred", atlas, "input.dat", "out"};
  words.insert(words.end(), extra.begin(), extra.end());
  r.run = runtool(quelmtidepred, r.dir, words);
  return r;
}

// The line of `text` that begins with `start`; "" when there is none.
std::string linestarting(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, start.size(), start) == 0) return line;
  return "";
}

struct CodeCase {
  const char* name;
  std::vector<std::string> extra;
  int code;
  const char* hstart;  // hours from the epoch to 2000-01-01
  const char* firstrow;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

// The stand-in atlas gives the elevation code + hours / 100 + latitude / 1000 + longitude / 100000.
const CodeCase codecases[] = {
    {"Default", {}, 2, "131472", "473299200.000000 2000 01 01 00 00 00 1316.758605"},
    {"Epoch1950", {"0"}, 0, "438288", "1577836800.000000 2000 01 01 00 00 00 4382.918605"},
    {"Epoch1958", {"1"}, 1, "368160", "1325376000.000000 2000 01 01 00 00 00 3682.638605"},
    {"Epoch1985", {"2"}, 2, "131472", "473299200.000000 2000 01 01 00 00 00 1316.758605"},
    {"Epoch2000", {"3"}, 3, "0", "0.000000 2000 01 01 00 00 00 3.038605"},
    {"OtherCode", {"7"}, 7, "131472", "473299200.000000 2000 01 01 00 00 00 1321.758605"},
    {"NegativeCode", {"-1"}, -1, "131472", "473299200.000000 2000 01 01 00 00 00 1313.758605"},
    {"Word", {"abc"}, 0, "438288", "1577836800.000000 2000 01 01 00 00 00 4382.918605"},
    {"DigitsThenLetters", {"3rd"}, 3, "0", "0.000000 2000 01 01 00 00 00 3.038605"},
    {"LeadingBlanks", {"  1"}, 1, "368160", "1325376000.000000 2000 01 01 00 00 00 3682.638605"},
    {"FiveWordsKeepDefault",
     {"0", "x"},
     2,
     "131472",
     "473299200.000000 2000 01 01 00 00 00 1316.758605"},
};

class DateReferenceTest : public testing::TestWithParam<CodeCase> {};

TEST_P(DateReferenceTest, CodeChoosesEpochAndReachesTheAtlas) {
  const CodeCase& c = GetParam();
  const PredRun r = runpred("tide.nc", input2000, c.extra);
  EXPECT_EQ(r.run.status, 1);
  EXPECT_EQ(linestarting(r.run.printed, "hstart "), std::string("hstart ") + c.hstart);
  EXPECT_EQ(linestarting(r.run.printed, "date_ref if "), "date_ref if " + std::to_string(c.code));
  EXPECT_EQ(linestarting(readfile(r.dir + "/out0.srh"), std::string(c.firstrow).substr(0, 5)),
            c.firstrow);
}

INSTANTIATE_TEST_SUITE_P(Cases, DateReferenceTest, testing::ValuesIn(codecases),
                         [](const testing::TestParamInfo<CodeCase>& info) {
                           return info.param.name;
                         });

TEST(PredRun, WholeStandardOutputOfOnePoint) {
  const PredRun r = runpred("tide.nc", input2000, {"3"});
  EXPECT_EQ(r.run.printed,
            "\nPassed the checkup of the CLI as OK.\n"
            "About running findline\nRun findline OK\nRun tokenize OK\nhstart 0\nRun findline OK\n"
            "hend 0\nRun findline OK\ndt time interval 60\nm time intervals 1\nRun findline OK\n"
            "Run n findline OK 1\nm*n=1\nRun findline OK\nSuccess for loadinput!\n"
            "Passed the reading of source data. Memory allocated.\nn=1\n"
            "38.700000 -9.500000 0.000000\n"
            "\ndate_ref if 3\n"
            "Passed fes2004 prediction algorithm.\n"
            "out0.srh\n"
            "Passed the output routines.\n"
            "Passed all. Success!\n");
}

TEST(PredRun, ElevenPointsElevenFilesNamedByPrefix) {
  std::string input =
      "START : 1985 01 01 00 00 00\nEND : 1985 01 01 00 00 00\nDT : 60\n<begin_xyz>\n";
  for (int j = 0; j < 11; ++j) input += std::to_string(j) + " 45\n";
  const std::string dir = scratchdir();
  writefile(dir + "/tide.nc", "atlas");
  writefile(dir + "/input.dat", input + "<end_xyz>\n");
  const ToolRun run =
      runtool(quelmtidepred, dir, {"quelm-tide-pred", "tide.nc", "input.dat", "output.srh"});
  EXPECT_EQ(run.status, 1);
  for (int j = 0; j < 11; ++j) {
    const std::string name = "output.srh" + std::to_string(j) + ".srh";
    EXPECT_EQ(linestarting(run.printed, "output.srh" + std::to_string(j)), name);
    EXPECT_EQ(linestarting(readfile(dir + "/" + name), "LONGITUDE"),
              "LONGITUDE               : " + std::to_string(j) + ".000000");
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/output.srh11.srh"));
}

// Every echo line of several points sharing their times is "%f %f %f\n" of the point's latitude
// and longitude and the sample's hours since the epoch (1985, the default): later points reuse
// the text of the first point's times, which must land on the same sample.
TEST(PredRun, EchoLinesOfSeveralPointsMatchPrintf) {
  const double lon_deg[] = {-9.5, 0.125, 171.3};
  const double lat_deg[] = {38.7, -0.0, -45.25};
  std::string input =
      "START : 1985 01 01 00 00 00\nEND : 1985 01 01 02 30 00\nDT : 1800\n<begin_xyz>\n";
  for (int j = 0; j < 3; ++j) {
    char line[64];
    std::snprintf(line, sizeof line, "%g %g\n", lon_deg[j], lat_deg[j]);
    input += line;
  }
  const PredRun r = runpred("tide.nc", (input + "<end_xyz>\n").c_str(), {});
  EXPECT_EQ(r.run.status, 1);
  std::string expected = "n=3\n";
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 6; ++i) {
      char line[128];
      std::snprintf(line, sizeof line, "%f %f %f\n", lat_deg[j], lon_deg[j], 0.5 * i);
      expected += line;
    }
  expected += "\ndate_ref if 2\n";
  EXPECT_NE(r.run.printed.find(expected), std::string::npos) << r.run.printed;
}

struct FailedPredCase {
  const char* name;
  const char* atlas;
  const char* input;
  const char* tail;  // the end of standard output
};

void PrintTo(const FailedPredCase& c, std::ostream* os) { *os << c.name; }

const FailedPredCase failedpredcases[] = {
    {"MissingInput", "tide.nc", nullptr,
     "\nPassed the checkup of the CLI as OK.\nError: input file input.dat isn't open.\n"
     "Success for loadinput!\n"},
    {"EmptyBlock", "tide.nc",
     "START : 2000 01 01 00 00 00\nEND : 2000 01 01 00 00 00\nDT : 60\n<begin_xyz>\n<end_xyz>\n",
     "m*n=0\nRun findline OK\nSuccess for loadinput!\n"},
    {"AtlasRefused", "bad.nc", input2000,
     "38.700000 -9.500000 131472.000000\nERROR: cannot use tide atlas bad.nc\n"},
    {"AtlasMissing", "none.nc", input2000,
     "38.700000 -9.500000 131472.000000\nERROR: cannot use tide atlas none.nc\n"},
    // Hours from the 1985 epoch beyond 32 bits: 2^31 - 1 hours reach 246968-10-09 07:59:59
    // and -2^31 hours go back to -242999-03-25 16:00:00 (proleptic Gregorian calendar).
    {"StartYearMax", "tide.nc",
     "START : 2147483647 01 01 00 00 00\nEND : 2147483647 01 01 00 00 00\nDT : 60\n"
     "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n",
     "ERROR loadinput: START is beyond the 32-bit hours from the reference epoch, year: "
     "2147483647\nSuccess for loadinput!\n"},
    {"EndYearMax", "tide.nc",
     "START : 2000 01 01 00 00 00\nEND : 2147483647 01 01 00 00 00\nDT : 60\n"
     "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n",
     "hstart 131472\nRun findline OK\nERROR loadinput: END is beyond the 32-bit hours from "
     "the reference epoch, year: 2147483647\nSuccess for loadinput!\n"},
    {"StartYearMin", "tide.nc",
     "START : -2147483648 01 01 00 00 00\nEND : 2000 01 01 00 00 00\nDT : 60\n"
     "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n",
     "ERROR loadinput: START is beyond the 32-bit hours from the reference epoch, year: "
     "-2147483648\nSuccess for loadinput!\n"},
    {"StartHourAfterLastHour", "tide.nc",
     "START : 246968 10 09 08 00 00\nEND : 246968 10 09 08 00 00\nDT : 60\n"
     "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n",
     "ERROR loadinput: START is beyond the 32-bit hours from the reference epoch, year: "
     "246968\nSuccess for loadinput!\n"},
    {"EndYearAfterLastYear", "tide.nc",
     "START : 246968 01 01 00 00 00\nEND : 246969 01 01 00 00 00\nDT : 3600\n"
     "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n",
     "ERROR loadinput: END is beyond the 32-bit hours from the reference epoch, year: "
     "246969\nSuccess for loadinput!\n"},
    {"StartHourBeforeFirstHour", "tide.nc",
     "START : -242999 03 25 15 00 00\nEND : -242999 03 25 16 00 00\nDT : 60\n"
     "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n",
     "ERROR loadinput: START is beyond the 32-bit hours from the reference epoch, year: "
     "-242999\nSuccess for loadinput!\n"},
    {"MonthBeyondCalendar", "tide.nc",
     "START : 1985 2147483647 01 00 00 00\nEND : 1985 01 01 00 00 00\nDT : 60\n"
     "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n",
     "ERROR loadinput: START is beyond the 32-bit hours from the reference epoch, year: "
     "1985\nSuccess for loadinput!\n"},
    {"DayBeyondCalendar", "tide.nc",
     "START : 1985 01 01 00 00 00\nEND : 1985 01 2147483647 00 00 00\nDT : 60\n"
     "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n",
     "hstart 0\nRun findline OK\nERROR loadinput: END is beyond the 32-bit hours from the "
     "reference epoch, year: 1985\nSuccess for loadinput!\n"},
};

class FailedPredTest : public testing::TestWithParam<FailedPredCase> {};

TEST_P(FailedPredTest, FailsWithoutTimeSeries) {
  const FailedPredCase& c = GetParam();
  const PredRun r = runpred(c.atlas, c.input, {});
  EXPECT_EQ(r.run.status, -1);
  const std::string tail = c.tail;
  ASSERT_GE(r.run.printed.size(), tail.size());
  EXPECT_EQ(r.run.printed.substr(r.run.printed.size() - tail.size()), tail);
  EXPECT_FALSE(std::filesystem::exists(r.dir + "/out0.srh"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedPredTest, testing::ValuesIn(failedpredcases),
                         [](const testing::TestParamInfo<FailedPredCase>& info) {
                           return info.param.name;
                         });

struct CalendarEdgeCase {
  const char* name;
  std::vector<std::string> extra;
  const char* start;  // also the end: one sample
  const char* date;   // the date columns of its row
};

void PrintTo(const CalendarEdgeCase& c, std::ostream* os) { *os << c.name; }

// The last and first whole hours that fit 32 bits, counted from the epoch in the proleptic
// Gregorian calendar: 2^31 - 1 hours after 1985-01-01 is 246968-10-09 07:00:00, -2^31 hours
// is -242999-03-25 16:00:00; from 2000-01-01, 2^31 - 1 hours reach past 246983-01-01.
const CalendarEdgeCase calendaredgecases[] = {
    {"LastSecondOfLastHour", {}, "246968 10 09 07 59 59", "246968 10 09 07 59 59"},
    {"FirstHourBeforeEpoch", {}, "-242999 03 25 16 00 00", "-242999 03 25 16 00 00"},
    {"WithinFirstHourBeforeEpoch", {}, "-242999 03 25 15 00 01", "-242999 03 25 15 00 01"},
    {"HourFieldCarriedIntoDate", {}, "1985 01 01 2147483647 00 00", "246968 10 09 07 00 00"},
    {"LastYearFromEpoch2000", {"3"}, "246983 01 01 00 00 00", "246983 01 01 00 00 00"},
};

class CalendarEdgeTest : public testing::TestWithParam<CalendarEdgeCase> {};

TEST_P(CalendarEdgeTest, DateAtTheLimitIsWrittenBack) {
  const CalendarEdgeCase& c = GetParam();
  const std::string input = std::string("START : ") + c.start + "\nEND : " + c.start +
                            "\nDT : 60\n<begin_xyz>\n-9.5 38.7\n<end_xyz>\n";
  const PredRun r = runpred("tide.nc", input.c_str(), c.extra);
  EXPECT_EQ(r.run.status, 1);
  std::istringstream series(readfile(r.dir + "/out0.srh"));
  std::string line;
  while (std::getline(series, line) && line != "<BeginTimeSerie>") {
  }
  ASSERT_TRUE(std::getline(series, line));
  std::istringstream row(line);
  std::string seconds, field, date;
  row >> seconds;
  for (int f = 0; f < 6 && row >> field; ++f) date += (f ? " " : "") + field;
  EXPECT_EQ(date, c.date);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalendarEdgeTest, testing::ValuesIn(calendaredgecases),
                         [](const testing::TestParamInfo<CalendarEdgeCase>& info) {
                           return info.param.name;
                         });

}  // namespace
