// Time-series files of a whole run large enough to be written two at a time: standard output
// in point order, with the error line of a file that cannot be created right after its name,
// and every file byte for byte what the writer alone makes of the same point slice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fes2004.h"
#include "quelm-tide-pred.h"
#include "runtool.h"
#include "testfiles.h"

namespace {

// Five points (an odd count), 1,500 one-minute samples each: 1985-01-01 00:00 to 1985-01-02 00:59.
const char* const input =
    "START : 1985 01 01 00 00 00\nEND : 1985 01 02 00 59 00\nDT : 60\n<begin_xyz>\n"
    "-9.5 38.7\n-9.5 38.7\n12.25 -45.5\n0 0\n179.875 89.5\n<end_xyz>\n";
constexpr int points = 5;
constexpr int unopenable = 2;  // out2.srh is a folder

TEST(PredFilePairs, OutputInPointOrderAndFilesAsWrittenOneByOne) {
  const std::string dir = scratchdir();
  writefile(dir + "/tide.nc", "atlas");
  writefile(dir + "/input.dat", input);
  std::filesystem::create_directory(dir + "/out" + std::to_string(unopenable) + ".srh");
  const ToolRun run =
      runtool(quelmtidepred, dir, {"quelm-tide-pred", "tide.nc", "input.dat", "out"});
  ASSERT_EQ(run.status, -1);  // a file that cannot be opened fails the run
  const std::string predicted = "Passed fes2004 prediction algorithm.\n";
  const std::size_t after = run.printed.find(predicted);
  ASSERT_NE(after, std::string::npos);
  EXPECT_EQ(run.printed.substr(after + predicted.size()),
            "out0.srh\nout1.srh\nout2.srh\nError: output file out2.srh isn't open.\n"
            "out3.srh\nout4.srh\n");

  // The same slices written one by one, from the same reader and stand-in atlas.
  const int epoch1985[6] = {1985, 1, 1, 0, 0, 0};
  std::vector<double> lat_deg, lon_deg, time_hours, elevation_m;
  int n = 0, m = 0;
  capturestdout([&] {
    loadinput(dir + "/input.dat", lat_deg, lon_deg, time_hours, elevation_m, epoch1985, n, m);
    fes2004_prediction((dir + "/tide.nc").c_str(), 2, n * m, lat_deg.data(), lon_deg.data(),
                       time_hours.data(), elevation_m.data(), 1);
  });
  ASSERT_EQ(n, points);
  ASSERT_EQ(m, 1500);
  const std::string alone = dir + "/alone";
  std::filesystem::create_directory(alone);
  for (int j = 0; j < points; ++j) {
    const std::string name = "/out" + std::to_string(j) + ".srh";
    if (j == unopenable) {
      EXPECT_TRUE(std::filesystem::is_directory(dir + name));
      continue;
    }
    savetimeserie(alone + name, j * m, (j + 1) * m, lat_deg.data(), lon_deg.data(),
                  time_hours.data(), elevation_m.data(), epoch1985);
    const std::string expected = readfile(alone + name);
    ASSERT_NE(expected.find("1985 01 02 00 59 00"), std::string::npos);  // the last row
    EXPECT_TRUE(readfile(dir + name) == expected) << name << " differs";
  }
}

}  // namespace
