#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <sstream>
#include <vector>

#include "quelm-tide-pred.h"
#include "testfiles.h"

namespace {

const int epoch1985[6] = {1985, 1, 1, 0, 0, 0};

const char* const header =
    "Time Serie Results File\n"
    "LOCALIZATION_I          :  0\n"
    "LOCALIZATION_I          :  0\n"
    "LOCALIZATION_K          :  0\n";

const char* const columns =
    "SERIE_INITIAL_DATA      : 0\n"
    "TIME_UNITS              : SECONDS\n"
    "      Seconds   YY  MM  DD  HH  MM   SS   Elevation            \n"
    "<BeginTimeSerie>\n";

TEST(SaveTimeSerie, SliceWithHeaderRowsAndClosing) {
  const std::string file = scratchdir() + "/out0.srh";
  writefile(file, std::string(5000, 'x'));
  const double lat_deg[4] = {1, 38.7, 38.7, 38.7};
  const double lon_deg[4] = {2, -9.5, -9.5, -9.5};
  const double time_hours[4] = {99, 0, 1, 30.5};
  const double elevation_m[4] = {9, 2.0386, -0.5, 0};
  const std::string printed = capturestdout(
      [&] { savetimeserie(file, 1, 4, lat_deg, lon_deg, time_hours, elevation_m, epoch1985); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(readfile(file), std::string(header) +
                                "LATITUDE                : 38.700000\n"
                                "LONGITUDE               : -9.500000\n" +
                                columns +
                                "0.000000 1985 01 01 00 00 00 2.038600\n"
                                "3600.000000 1985 01 01 01 00 00 -0.500000\n"
                                "109800.000000 1985 01 02 06 30 00 0.000000\n"
                                "<EndTimeSerie>\n");
}

TEST(SaveTimeSerie, EmptySliceHasNoRows) {
  const std::string file = scratchdir() + "/empty.srh";
  const double none[1] = {7};
  savetimeserie(file, 0, 0, none, none, none, none, epoch1985);
  EXPECT_EQ(readfile(file), std::string(header) +
                                "LATITUDE                : 0.000000\n"
                                "LONGITUDE               : 0.000000\n" +
                                columns + "<EndTimeSerie>\n");
}

TEST(SaveTimeSerie, TimeAHairBelowASecondShowsThatSecond) {
  const std::string file = scratchdir() + "/hair.srh";
  const double position[1] = {0};
  const double time_hours[1] = {(3600 - 1e-7) / 3600};
  savetimeserie(file, 0, 1, position, position, time_hours, position, epoch1985);
  EXPECT_NE(readfile(file).find("\n3600.000000 1985 01 01 01 00 00 0.000000\n"), std::string::npos);
}

// Rows take their dates from their own times, whatever the order: back into the same day,
// back to the day before, eight weeks ahead.
TEST(SaveTimeSerie, TimesInAnyOrderGetTheirOwnDates) {
  const std::string file = scratchdir() + "/order.srh";
  const double position[5] = {0, 0, 0, 0, 0};
  const double time_hours[5] = {30.5, 25, 1, 47.99, 1392};
  savetimeserie(file, 0, 5, position, position, time_hours, position, epoch1985);
  EXPECT_EQ(readfile(file), std::string(header) +
                                "LATITUDE                : 0.000000\n"
                                "LONGITUDE               : 0.000000\n" +
                                columns +
                                "109800.000000 1985 01 02 06 30 00 0.000000\n"
                                "90000.000000 1985 01 02 01 00 00 0.000000\n"
                                "3600.000000 1985 01 01 01 00 00 0.000000\n"
                                "172764.000000 1985 01 02 23 59 24 0.000000\n"
                                "5011200.000000 1985 02 28 00 00 00 0.000000\n"
                                "<EndTimeSerie>\n");
}

TEST(SaveTimeSerie, UncreatableFileIsReported) {
  const std::string file = scratchdir() + "/no/such/out0.srh";
  const double value[1] = {0};
  EXPECT_EQ(
      capturestdout([&] { savetimeserie(file, 0, 1, value, value, value, value, epoch1985); }),
      "Error: output file " + file + " isn't open.\n");
}

// Date columns of every row: the sample time START + i * DT to the second, also when the
// hours of the time array are not exact, checked against the C library's calendar.
struct SeriesCase {
  const char* name;
  int datereference[6];
  int start[6];
  int dt_s;
  int samples;
};

void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }

const SeriesCase seriescases[] = {
    {"TenMinutesForADay", {1985, 1, 1, 0, 0, 0}, {1985, 1, 1, 0, 0, 0}, 600, 145},
    {"SevenSecondsAcrossNewYear", {1985, 1, 1, 0, 0, 0}, {1999, 12, 31, 23, 59, 53}, 7, 600},
    {"BeforeTheEpoch", {1985, 1, 1, 0, 0, 0}, {1984, 12, 31, 22, 0, 0}, 900, 17},
    {"LeapDayFrom2000", {2000, 1, 1, 0, 0, 0}, {2024, 2, 28, 12, 0, 0}, 3600, 49},
    {"Epoch1950In2026", {1950, 1, 1, 0, 0, 0}, {2026, 6, 30, 23, 50, 0}, 60, 1441},
};

long long unixseconds(const int date[6]) {
  std::tm t{};
  t.tm_year = date[0] - 1900;
  t.tm_mon = date[1] - 1;
  t.tm_mday = date[2];
  t.tm_hour = date[3];
  t.tm_min = date[4];
  t.tm_sec = date[5];
  return timegm(&t);
}

std::string datecolumns(long long unix_s) {
  const std::time_t t = static_cast<std::time_t>(unix_s);
  std::tm d{};
  gmtime_r(&t, &d);
  char text[64];
  std::snprintf(text, sizeof text, "%04d %02d %02d %02d %02d %02d", d.tm_year + 1900, d.tm_mon + 1,
                d.tm_mday, d.tm_hour, d.tm_min, d.tm_sec);
  return text;
}

class SeriesTest : public testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesTest, EveryRowShowsTheSampleTime) {
  const SeriesCase& c = GetParam();
  const std::string dir = scratchdir();
  char window[160];
  const long long end_unix =
      unixseconds(c.start) + static_cast<long long>(c.dt_s) * (c.samples - 1);
  std::snprintf(window, sizeof window, "START : %d %d %d %d %d %d\nEND : %s\nDT : %d\n", c.start[0],
                c.start[1], c.start[2], c.start[3], c.start[4], c.start[5],
                datecolumns(end_unix).c_str(), c.dt_s);
  writefile(dir + "/input.dat", std::string(window) + "<begin_xyz>\n-9.5 38.7\n<end_xyz>\n");

  std::vector<double> lat_deg, lon_deg, time_hours, elevation_m;
  int n = 0, m = 0;
  capturestdout([&] {
    loadinput(dir + "/input.dat", lat_deg, lon_deg, time_hours, elevation_m, c.datereference, n, m);
  });
  ASSERT_EQ(n, 1);
  ASSERT_EQ(m, c.samples);
  savetimeserie(dir + "/out0.srh", 0, m, lat_deg.data(), lon_deg.data(), time_hours.data(),
                elevation_m.data(), c.datereference);

  std::istringstream in(readfile(dir + "/out0.srh"));
  std::string line;
  while (std::getline(in, line) && line != "<BeginTimeSerie>") {
  }
  for (int i = 0; i < c.samples; ++i) {
    ASSERT_TRUE(std::getline(in, line));
    const std::string::size_type first = line.find(' ');
    EXPECT_EQ(line.substr(first + 1, 19),
              datecolumns(unixseconds(c.start) + static_cast<long long>(i) * c.dt_s))
        << "row " << i;
  }
  std::getline(in, line);
  EXPECT_EQ(line, "<EndTimeSerie>");
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesTest, testing::ValuesIn(seriescases),
                         [](const testing::TestParamInfo<SeriesCase>& info) {
                           return info.param.name;
                         });

// Whole data rows against printf's "%f %4.4d %2.2d %2.2d %2.2d %2.2d %2.2d %f\n", the date
// from the C library's calendar: windows that run across a year end, a leap day, months, the
// epoch itself and a new digit in the seconds column, with steps that do not divide a day,
// and elevations where fixed notation is hardest (exact halves of the seventh decimal, a hair
// below half a millionth, negative zero, large values, infinities).
struct RowsCase {
  const char* name;
  int epochyear;
  long long start_s;  // the first sample, seconds after the epoch
  int dt_s;
  int samples;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

const RowsCase rowscases[] = {
    {"HourlyAcrossNewYear", 1985, 1230768000 - 473385600 - 4 * 3600, 3600, 60},
    {"SevenSecondsIntoMarchOfALeapYear", 2000, 762480000 + 86400 - 1800, 7, 400},
    {"FiftyThousandSecondsOverMonths", 1958, 1300000000, 50000, 90},
    {"ElevenMinutesThroughTheEpoch", 1985, -3 * 660, 660, 20},
    {"SecondsGainADigit", 1950, 99999900, 1, 200},
    {"MinutesFromTheEpoch", 1950, 0, 60, 1500},
    {"OddStepOverTheCentury", 1985, 473299200 - 500 * 9973, 9973, 1000},
};

const double edgeelevations_m[] = {0.0078125,
                                   -0.0078125,
                                   0.0234375,
                                   1.0000005,
                                   -1.0000005,
                                   5e-7,
                                   -0.0000004,
                                   -0.0,
                                   0.0,
                                   0x1p-21,
                                   -0x1.1p-21,
                                   0.9999995,
                                   -9.9999995,
                                   12.3456785,
                                   123456.5,
                                   1e13 + 0.5,
                                   -1e15,
                                   0x1p53 + 2,
                                   1e300,
                                   -3.25,
                                   4.2949673e9,
                                   std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::denorm_min()};

class RowsTest : public testing::TestWithParam<RowsCase> {};

TEST_P(RowsTest, EveryRowAsPrintfWritesIt) {
  const RowsCase& c = GetParam();
  const int epoch[6] = {c.epochyear, 1, 1, 0, 0, 0};
  const long long start_unix = unixseconds(epoch) + c.start_s;
  const long long end_unix = start_unix + static_cast<long long>(c.dt_s) * (c.samples - 1);
  const std::string dir = scratchdir();
  writefile(dir + "/input.dat",
            "START : " + datecolumns(start_unix) + "\nEND : " + datecolumns(end_unix) +
                "\nDT : " + std::to_string(c.dt_s) + "\n<begin_xyz>\n-9.5 38.7\n<end_xyz>\n");
  std::vector<double> lat_deg, lon_deg, time_hours, elevation_m;
  int n = 0, m = 0;
  capturestdout([&] {
    loadinput(dir + "/input.dat", lat_deg, lon_deg, time_hours, elevation_m, epoch, n, m);
  });
  ASSERT_EQ(n, 1);
  ASSERT_EQ(m, c.samples);
  constexpr std::size_t edges = sizeof edgeelevations_m / sizeof edgeelevations_m[0];
  for (int i = 0; i < m; ++i) elevation_m[i] = edgeelevations_m[i % edges];
  savetimeserie(dir + "/out0.srh", 0, m, lat_deg.data(), lon_deg.data(), time_hours.data(),
                elevation_m.data(), epoch);

  std::string expected;
  for (int i = 0; i < m; ++i) {
    const std::time_t t = static_cast<std::time_t>(start_unix + static_cast<long long>(i) * c.dt_s);
    std::tm d{};
    gmtime_r(&t, &d);
    char row[1024];
    std::snprintf(row, sizeof row, "%f %4.4d %2.2d %2.2d %2.2d %2.2d %2.2d %f\n",
                  time_hours[i] * 3600.0, d.tm_year + 1900, d.tm_mon + 1, d.tm_mday, d.tm_hour,
                  d.tm_min, d.tm_sec, elevation_m[i]);
    expected += row;
  }
  const std::string text = readfile(dir + "/out0.srh");
  const std::string begin = "<BeginTimeSerie>\n";
  const std::size_t first = text.find(begin);
  ASSERT_NE(first, std::string::npos);
  const std::string rows = text.substr(first + begin.size());
  ASSERT_EQ(rows, expected + "<EndTimeSerie>\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, RowsTest, testing::ValuesIn(rowscases),
                         [](const testing::TestParamInfo<RowsCase>& info) {
                           return info.param.name;
                         });

}  // namespace
