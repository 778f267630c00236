// quelm-atlas as a program: exit status 255 and the usage text after bad arguments,
// 1 when the work fails, 0 when the atlas is written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "temp_path.hpp"

namespace {

struct Outcome {
  int status;
  std::string output;  // standard output and standard error
};

Outcome run(const std::string& arguments) {
  const std::string command = std::string(QUELM_ATLAS_PROGRAM) + " " + arguments + " 2>&1";
  Outcome result{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

struct ProgramCase {
  const char* name;
  std::string arguments;
  int status;
  bool usage;  // the usage text follows the error line
};

// Test names in listings, instead of the bytes of the case.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class Program : public testing::TestWithParam<ProgramCase> {};

TEST_P(Program, ExitStatusAndUsage) {
  const ProgramCase& c = GetParam();
  const Outcome r = run(c.arguments);
  EXPECT_EQ(r.status, c.status) << r.output;
  const std::size_t first_line_end = r.output.find('\n');
  const bool usage = first_line_end != std::string::npos &&
                     r.output.compare(first_line_end + 1, 7, "Usage:\n") == 0;
  EXPECT_EQ(usage, c.usage) << r.output;
}

const std::string kTemp = temp_path("");

INSTANTIATE_TEST_SUITE_P(
    Runs, Program,
    testing::Values(
        ProgramCase{"no_arguments", "", 255, true},
        ProgramCase{"bad_step", "synthetic " + kTemp + "x.nc --step abc", 255, true},
        ProgramCase{"unknown_layout", "synthetic " + kTemp + "x.nc --step 1 --layout binary", 255,
                    true},
        ProgramCase{"missing_grid", "gauges t.csv " + kTemp + "x.nc --step 0.1", 255, true},
        ProgramCase{
            "missing_table",
            "gauges " + kTemp + "no-such.csv " + kTemp + "x.nc --lon 0 1 --lat 0 1 --step 0.5", 1,
            false},
        ProgramCase{"unwritable_output",
                    "synthetic " + kTemp + "no-such-dir/x.nc --step 1 --region 0 2 0 2", 1, false},
        ProgramCase{"synthetic_region",
                    "synthetic " + kTemp + "program_region.nc --step 1 --region 0 2 0 2", 0,
                    false}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// --help and -h print the usage on standard output alone, and succeed.
TEST(ProgramHelp, PrintsTheUsageOnStandardOutput) {
  for (const char* word : {"--help", "-h"}) {
    EXPECT_EQ(run(word).status, 0) << word;
    const Outcome r = run(std::string(word) + " 2>/dev/null | cat");  // standard output only
    EXPECT_EQ(r.output.rfind("Usage:\n  quelm-atlas gauges", 0), 0u) << word << r.output;
    EXPECT_NE(r.output.find("--layout"), std::string::npos) << word;
  }
}

}  // namespace
