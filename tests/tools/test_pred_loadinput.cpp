#include <gtest/gtest.h>

#include <vector>

#include "quelm-tide-pred.h"
#include "testfiles.h"

namespace {

const int epoch1985[6] = {1985, 1, 1, 0, 0, 0};

struct Result {
  std::string printed;
  int n = -1, m = -1, returned = -1;
  std::vector<double> lat_deg = {-1}, lon_deg = {-2}, time_hours = {-3}, elevation_m = {-4};
};

Result readinput(const std::string& content) {
  const std::string file = scratchdir() + "/input.dat";
  writefile(file, content);
  Result r;
  r.printed = capturestdout([&] {
    r.returned =
        loadinput(file, r.lat_deg, r.lon_deg, r.time_hours, r.elevation_m, epoch1985, r.n, r.m);
  });
  return r;
}

std::string header(const char* start, const char* end, const char* dt) {
  return std::string("START : ") + start + "\nEND : " + end + "\nDT : " + dt + "\n";
}

struct WindowCase {
  const char* name;
  const char* start;
  const char* end;
  const char* dt;
  double hstart;
  int dt_s;  // the step as read
  int m;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

const WindowCase windowcases[] = {
    {"Day", "1985 01 01 00 00 00", "1985 01 02 00 00 00", "3600", 0, 3600, 25},
    {"HourAndHalfEvery10Minutes", "1985 01 01 00 00 00", "1985 01 01 01 30 00", "600", 0, 600, 10},
    {"HourEvery7Minutes", "1985 01 01 00 00 00", "1985 01 01 01 00 00", "420", 0, 420, 9},
    {"EndAtStart", "1985 01 02 06 30 00", "1985 01 02 06 30 00", "600", 30.5, 600, 1},
    {"HalfHourStepHour", "1985 01 01 00 00 00", "1985 01 01 00 30 00", "3600", 0, 3600, 1},
    {"StepWithFraction", "1985 01 01 00 00 00", "1985 01 01 00 03 00", "90.5", 0, 90, 3},
    {"StepOfWholeWindow", "1985 01 01 00 00 00", "1985 01 01 01 30 00", "5400", 0, 5400, 2},
    {"OddSeconds", "1985 01 01 00 00 30", "1985 01 01 00 01 30", "20", 30.0 / 3600, 20, 4},
    {"AcrossLeapDay", "2000 02 28 12 00 00", "2000 03 01 12 00 00", "86400", 131472 + 58 * 24 + 12,
     86400, 3},
};

class WindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowTest, SamplesFromStartEveryStepUpToEnd) {
  const WindowCase& c = GetParam();
  const Result r = readinput(header(c.start, c.end, c.dt) + "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n");
  ASSERT_EQ(r.n, 1);
  ASSERT_EQ(r.m, c.m);
  ASSERT_EQ(r.time_hours.size(), static_cast<std::size_t>(c.m));
  for (int i = 0; i < c.m; ++i)
    EXPECT_NEAR(r.time_hours[i], c.hstart + i * c.dt_s / 3600.0, 1e-9) << "sample " << i;
  EXPECT_EQ(r.elevation_m.size(), static_cast<std::size_t>(c.m));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowTest, testing::ValuesIn(windowcases),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                           return info.param.name;
                         });

TEST(PredictionInput, PointMajorArrays) {
  const Result r =
      readinput("Tagus estuary\n" + header("1985 01 02 06 30 00", "1985 01 02 07 30 00", "1800") +
                "<begin_xyz>\n -9.5 38.7 12\n-9.4\t38.8\n-9.3 38.9 0 extra\n<end_xyz>\n");
  EXPECT_EQ(r.printed,
            "About running findline\n"
            "Run findline OK\n"
            "Run tokenize OK\n"
            "hstart 30.5\n"
            "Run findline OK\n"
            "hend 31.5\n"
            "Run findline OK\n"
            "dt time interval 1800\n"
            "m time intervals 3\n"
            "Run findline OK\n"
            "Run n findline OK 3\n"
            "m*n=9\n"
            "Run findline OK\n"
            "Success for loadinput!\n");
  ASSERT_EQ(r.returned, 3);
  ASSERT_EQ(r.m, 3);
  EXPECT_EQ(r.lat_deg, (std::vector<double>{38.7, 38.7, 38.7, 38.8, 38.8, 38.8, 38.9, 38.9, 38.9}));
  EXPECT_EQ(r.lon_deg, (std::vector<double>{-9.5, -9.5, -9.5, -9.4, -9.4, -9.4, -9.3, -9.3, -9.3}));
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.time_hours[j * 3 + i], 30.5 + 0.5 * i, 1e-12);
}

// A job large enough for the arrays to be filled by two threads: 128 points of 8,193
// samples, every 10 s from 1985-01-01 00:00:00 to 1985-01-01 22:45:20.
TEST(PredictionInput, LargeJobPointMajorArrays) {
  std::string input = header("1985 01 01 00 00 00", "1985 01 01 22 45 20", "10") + "<begin_xyz>\n";
  constexpr int points = 128, samples = 8193;
  for (int j = 0; j < points; ++j)
    input += std::to_string(-180 + 2.5 * j) + " " + std::to_string(-80 + 1.25 * j) + "\n";
  const Result r = readinput(input + "<end_xyz>\n");
  ASSERT_EQ(r.returned, points);
  ASSERT_EQ(r.m, samples);
  constexpr std::size_t count = std::size_t{points} * samples;
  ASSERT_EQ(r.lat_deg.size(), count);
  ASSERT_EQ(r.lon_deg.size(), count);
  ASSERT_EQ(r.time_hours.size(), count);
  ASSERT_EQ(r.elevation_m.size(), count);
  for (int j = 0; j < points; ++j)
    for (int i = 0; i < samples; ++i) {
      const std::size_t k = std::size_t{static_cast<unsigned>(j)} * samples + i;
      ASSERT_EQ(r.lat_deg[k], -80 + 1.25 * j) << k;
      ASSERT_EQ(r.lon_deg[k], -180 + 2.5 * j) << k;
      ASSERT_NEAR(r.time_hours[k], i * 10 / 3600.0, 1e-9) << k;
      ASSERT_EQ(r.elevation_m[k], 0.0) << k;
    }
}

struct MessageCase {
  const char* name;
  std::string content;
  std::string printed;
  int n, m;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

const std::string day = header("1985 01 01 00 00 00", "1985 01 01 00 00 00", "600");
const char* const dayprogress =
    "About running findline\nRun findline OK\nRun tokenize OK\nhstart 0\n"
    "Run findline OK\nhend 0\nRun findline OK\ndt time interval 600\nm time intervals 1\n";
const char* const eof = "WARNING: found eof in findline\n";

const MessageCase messagecases[] = {
    {"StartColonAttached", "START: 1985 01 01 00 00 00\nEND : 1985 01 01 00 00 00\nDT : 60\n",
     "About running findline\nRun findline OK\nRun tokenize OK\nWARNING:START line has 7 tokens\n"
     "ERROR loadinput exception number : 1\nSuccess for loadinput!\n",
     0, 0},
    {"EndColonAttached", "START : 1985 01 01 00 00 00\nEND: 1985 01 01 00 00 00\nDT : 60\n",
     "About running findline\nRun findline OK\nRun tokenize OK\nhstart 0\nRun findline OK\n"
     "WARNING:END line has 7 tokens\nERROR loadinput exception number : 2\nSuccess for "
     "loadinput!\n",
     0, 0},
    {"DtColonAttached", "START : 1985 01 01 00 00 00\nEND : 1985 01 01 01 00 00\nDT: 60\n",
     "About running findline\nRun findline OK\nRun tokenize OK\nhstart 0\nRun findline OK\nhend 1\n"
     "Run findline OK\nWARNING:DT line has 2 tokens\nERROR loadinput exception number : 3\n"
     "Success for loadinput!\n",
     0, 0},
    {"WidthTakenForDt",
     "WIDTH of the channel\n" + header("1985 01 01 00 00 00", "1985 01 01 00 00 00", "60"),
     "About running findline\nRun findline OK\nRun tokenize OK\nhstart 0\nRun findline OK\nhend 0\n"
     "Run findline OK\nWARNING:DT line has 4 tokens\nERROR loadinput exception number : 3\n"
     "Success for loadinput!\n",
     0, 0},
    {"NoStartLine", "END : 1985 01 01 00 00 00\nDT : 60\n",
     std::string("About running findline\n") + eof +
         "Run findline OK\nRun tokenize OK\nWARNING:START line has 0 tokens\n"
         "ERROR loadinput exception number : 1\nSuccess for loadinput!\n",
     0, 0},
    {"StartLineHoldsEnd",
     "START_END : 2000 01 01 00 00 00\nDT : 600\n<begin_xyz>\n1 2\n<end_xyz>\n",
     "About running findline\nRun findline OK\nRun tokenize OK\nhstart 131472\nRun findline OK\n"
     "hend 131472\nRun findline OK\ndt time interval 600\nm time intervals 1\nRun findline OK\n"
     "Run n findline OK 1\nm*n=1\nRun findline OK\nSuccess for loadinput!\n",
     1, 1},
    {"ZeroStep", header("1985 01 01 00 00 00", "1985 01 01 01 00 00", "0"),
     "About running findline\nRun findline OK\nRun tokenize OK\nhstart 0\nRun findline OK\nhend 1\n"
     "Run findline OK\ndt time interval 0\n"
     "ERROR loadinput: DT must be a whole number of seconds above 0, it is 0\n"
     "Success for loadinput!\n",
     0, 0},
    {"NegativeStep", header("1985 01 01 00 00 00", "1985 01 01 01 00 00", "-60"),
     "About running findline\nRun findline OK\nRun tokenize OK\nhstart 0\nRun findline OK\nhend 1\n"
     "Run findline OK\ndt time interval -60\n"
     "ERROR loadinput: DT must be a whole number of seconds above 0, it is -60\n"
     "Success for loadinput!\n",
     0, 0},
    {"EndBeforeStart", header("1985 01 01 01 00 00", "1985 01 01 00 00 00", "60"),
     "About running findline\nRun findline OK\nRun tokenize OK\nhstart 1\nRun findline OK\nhend 0\n"
     "Run findline OK\ndt time interval 60\nERROR loadinput: END is before START by seconds: 3600\n"
     "Success for loadinput!\n",
     0, 0},
    {"TooManySamplesPerPoint", header("1985 01 01 00 00 00", "2085 01 01 00 00 00", "1"),
     "About running findline\nRun findline OK\nRun tokenize OK\nhstart 0\nRun findline OK\n"
     "hend 876600\nRun findline OK\ndt time interval 1\n"
     "ERROR loadinput: too many time samples for a 32-bit count: 3155760001\n"
     "Success for loadinput!\n",
     0, 0},
    {"EmptyBlock", day + "<begin_xyz>\n<end_xyz>\n",
     std::string(dayprogress) + "Run findline OK\nRun n findline OK 0\nm*n=0\nRun findline OK\n"
                                "Success for loadinput!\n",
     0, 1},
    {"NoBlock", day,
     std::string(dayprogress) + eof + "Run findline OK\n" + eof + "Run n findline OK 0\nm*n=0\n" +
         eof + "Run findline OK\nSuccess for loadinput!\n",
     0, 1},
    {"NoClosing", day + "<begin_xyz>\n1 2\n3 4\n",
     std::string(dayprogress) + "Run findline OK\n" + eof +
         "Run n findline OK 2\nm*n=2\nRun findline OK\n"
         "Success for loadinput!\n",
     2, 1},
    {"ClosingWithoutLineFeed", day + "<begin_xyz>\n1 2\n<end_xyz>",
     std::string(dayprogress) + "Run findline OK\n" + eof +
         "Run n findline OK 1\nm*n=1\nRun findline OK\n"
         "Success for loadinput!\n",
     1, 1},
    {"MarkersInsideText", day + "# <begin_xyz> follows\n1 2\n3 4\n# and end_xyz\n",
     std::string(dayprogress) + "Run findline OK\nRun n findline OK 2\nm*n=2\nRun findline OK\n"
                                "Success for loadinput!\n",
     2, 1},
    {"OpeningHoldsClosing", day + "<begin_xyz><end_xyz>\n1 2\n",
     std::string(dayprogress) + "Run findline OK\nRun n findline OK 0\nm*n=0\nRun findline OK\n"
                                "Success for loadinput!\n",
     0, 1},
    {"BlankPointLine", day + "<begin_xyz>\n1 2\n\n<end_xyz>\n",
     std::string(dayprogress) +
         "Run findline OK\nRun n findline OK 2\nm*n=2\nRun findline OK\n"
         "WARNING: point line 2 has fewer than 2 tokens, its missing coordinates are 0\n"
         "Success for loadinput!\n",
     2, 1},
};

class MessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, ProgressAndFailureLines) {
  const MessageCase& c = GetParam();
  const Result r = readinput(c.content);
  EXPECT_EQ(r.printed, c.printed);
  EXPECT_EQ(r.n, c.n);
  EXPECT_EQ(r.returned, c.n);
  EXPECT_EQ(r.m, c.m);
  if (r.m == 0) {
    // A failed read leaves the caller's arrays alone.
    EXPECT_EQ(r.lat_deg, std::vector<double>{-1});
    EXPECT_EQ(r.elevation_m, std::vector<double>{-4});
  } else {
    // An accepted header hands over arrays of n * m entries, none when n is 0.
    EXPECT_EQ(r.lat_deg.size(), static_cast<std::size_t>(r.n * r.m));
    EXPECT_EQ(r.elevation_m.size(), static_cast<std::size_t>(r.n * r.m));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageTest, testing::ValuesIn(messagecases),
                         [](const testing::TestParamInfo<MessageCase>& info) {
                           return info.param.name;
                         });

TEST(PredictionInput, BlankPointLineReadsAsZero) {
  const Result r = readinput(day + "<begin_xyz>\n1 2\n\n5\n<end_xyz>\n");
  EXPECT_EQ(r.lat_deg, (std::vector<double>{2, 0, 0}));
  EXPECT_EQ(r.lon_deg, (std::vector<double>{1, 0, 5}));
}

// An xyz block without point lines: no point, so no sample in any of the four arrays, however
// many samples the window gives each point.
TEST(PredictionInput, EmptyPointBlockGivesEmptyArrays) {
  const Result r = readinput(day + "<begin_xyz>\n<end_xyz>\n");
  EXPECT_EQ(r.n, 0);
  EXPECT_TRUE(r.lat_deg.empty());
  EXPECT_TRUE(r.lon_deg.empty());
  EXPECT_TRUE(r.time_hours.empty());
  EXPECT_TRUE(r.elevation_m.empty());
}

TEST(PredictionInput, SampleCountBeyond32BitsIsRefused) {
  // 1000000 s in steps of 1 s: 1000001 samples per point; 2148 points give 2148002148.
  std::string content = header("1985 01 01 00 00 00", "1985 01 12 13 46 40", "1") + "<begin_xyz>\n";
  for (int j = 0; j < 2148; ++j) content += "1 2\n";
  const Result r = readinput(content + "<end_xyz>\n");
  const std::string tail =
      "Run n findline OK 2148\n"
      "ERROR loadinput: too many samples (n*m) for a 32-bit count: 2148002148\n"
      "Success for loadinput!\n";
  ASSERT_GE(r.printed.size(), tail.size());
  EXPECT_EQ(r.printed.substr(r.printed.size() - tail.size()), tail);
  EXPECT_EQ(r.n, 0);
  EXPECT_EQ(r.m, 0);
  EXPECT_EQ(r.time_hours, std::vector<double>{-3});
}

TEST(PredictionInput, MissingFile) {
  const std::string file = scratchdir() + "/missing.dat";
  Result r;
  r.printed = capturestdout([&] {
    r.returned =
        loadinput(file, r.lat_deg, r.lon_deg, r.time_hours, r.elevation_m, epoch1985, r.n, r.m);
  });
  EXPECT_EQ(r.printed, "Error: input file " + file + " isn't open.\nSuccess for loadinput!\n");
  EXPECT_EQ(r.n, 0);
  EXPECT_EQ(r.m, 0);
}

TEST(SendTokensWarn, NoBlankAfterColon) {
  EXPECT_EQ(capturestdout([] { sendtokenswarn("START", 7); }), "WARNING:START line has 7 tokens\n");
}

}  // namespace
