// Time-series files of a whole run large enough to be written by two threads: standard output
// in point order, with the error line of a file that cannot be created right after its name,
// and every file byte for byte what the writer alone makes of the same point slice; the echo
// lines, written while the library works, before any line of the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fes2004.h"
#include "quelm-tide-pred.h"
#include "runtool.h"
#include "testfiles.h"

namespace {

// Points sampled every minute from 1985-01-01 00:00 to 1985-01-02 00:59 (1,500 samples each),
// the first two at the same place; `unopenable` names a point whose file is a folder. An odd
// count, and a count well beyond the files that may be written ahead of the printing.
struct PairsCase {
  const char* name;
  int points;
  int unopenable;
};

void PrintTo(const PairsCase& c, std::ostream* os) { *os << c.name; }

const PairsCase pairscases[] = {
    {"FivePointsThirdUnopenable", 5, 2},
    {"FortyPointsOneLateUnopenable", 40, 37},
};

constexpr int samples = 1500;

std::string inputof(int points) {
  std::string input =
      "START : 1985 01 01 00 00 00\nEND : 1985 01 02 00 59 00\nDT : 60\n<begin_xyz>\n"
      "-9.5 38.7\n";
  for (int j = 1; j < points; ++j)
    input += std::to_string(-9.5 + 0.25 * (j - 1)) + " " + std::to_string(38.7 - 0.5 * j) + "\n";
  return input + "<end_xyz>\n";
}

class PairsTest : public testing::TestWithParam<PairsCase> {};

TEST_P(PairsTest, OutputInPointOrderAndFilesAsWrittenOneByOne) {
  const PairsCase& c = GetParam();
  const std::string dir = scratchdir();
  writefile(dir + "/tide.nc", "atlas");
  writefile(dir + "/input.dat", inputof(c.points));
  std::filesystem::create_directory(dir + "/out" + std::to_string(c.unopenable) + ".srh");
  const ToolRun run =
      runtool(quelmtidepred, dir, {"quelm-tide-pred", "tide.nc", "input.dat", "out"});
  ASSERT_EQ(run.status, -1);  // a file that cannot be opened fails the run
  const std::string predicted = "Passed fes2004 prediction algorithm.\n";
  const std::size_t after = run.printed.find(predicted);
  ASSERT_NE(after, std::string::npos);
  std::string expected;
  for (int j = 0; j < c.points; ++j) {
    const std::string name = "out" + std::to_string(j) + ".srh";
    expected += name + "\n";
    if (j == c.unopenable) expected += "Error: output file " + name + " isn't open.\n";
  }
  EXPECT_EQ(run.printed.substr(after + predicted.size()), expected);

  // The same slices written one by one, from the same reader and stand-in atlas.
  const int epoch1985[6] = {1985, 1, 1, 0, 0, 0};
  std::vector<double> lat_deg, lon_deg, time_hours, elevation_m;
  int n = 0, m = 0;
  capturestdout([&] {
    loadinput(dir + "/input.dat", lat_deg, lon_deg, time_hours, elevation_m, epoch1985, n, m);
    fes2004_prediction((dir + "/tide.nc").c_str(), 2, n * m, lat_deg.data(), lon_deg.data(),
                       time_hours.data(), elevation_m.data(), 1);
  });
  ASSERT_EQ(n, c.points);
  ASSERT_EQ(m, samples);
  const std::string alone = dir + "/alone";
  std::filesystem::create_directory(alone);
  for (int j = 0; j < c.points; ++j) {
    const std::string name = "/out" + std::to_string(j) + ".srh";
    if (j == c.unopenable) {
      EXPECT_TRUE(std::filesystem::is_directory(dir + name));
      continue;
    }
    savetimeserie(alone + name, j * m, (j + 1) * m, lat_deg.data(), lon_deg.data(),
                  time_hours.data(), elevation_m.data(), epoch1985);
    const std::string expectedfile = readfile(alone + name);
    ASSERT_NE(expectedfile.find("1985 01 02 00 59 00"), std::string::npos);  // the last row
    EXPECT_TRUE(readfile(dir + name) == expectedfile) << name << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PairsTest, testing::ValuesIn(pairscases),
                         [](const testing::TestParamInfo<PairsCase>& info) {
                           return info.param.name;
                         });

// The echo lines are written while the library works: a line the library prints (here the
// stand-in's refusal of the atlas) still comes after the last of 300,000 of them.
TEST(PredEcho, LibraryLineAfterEveryEchoLine) {
  const std::string dir = scratchdir();
  writefile(dir + "/bad.nc", "atlas");
  writefile(dir + "/input.dat", inputof(200));
  const ToolRun run =
      runtool(quelmtidepred, dir, {"quelm-tide-pred", "bad.nc", "input.dat", "out"});
  EXPECT_EQ(run.status, -1);
  const std::string refusal = "ERROR: cannot use tide atlas bad.nc\n";
  ASSERT_GE(run.printed.size(), refusal.size());
  EXPECT_EQ(run.printed.substr(run.printed.size() - refusal.size()), refusal);
  const std::string echo = run.printed.substr(run.printed.find("\nn=200\n") + 7);
  EXPECT_EQ(std::count(echo.begin(), echo.end(), '\n'), 200 * samples + 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "/out0.srh"));
}

}  // namespace
