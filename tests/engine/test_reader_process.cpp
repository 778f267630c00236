// The child reader process: its values reach the caller whole, and every way it can end
// badly becomes one ERROR line naming the file it was reading, never the caller's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/file_in_hand.hpp"
#include "base/messages.hpp"
#include "job_reading/reader_process.hpp"

namespace {

// Values of the child: 100000 bytes, more than a pipe holds at once.
using Values = std::vector<char>;

struct ChildCase {
  const char* name;
  std::function<int(Values&)> read;  // runs in the child
  int result;
  const char* printed;  // standard output of the whole call
  bool values_arrive;
};

void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }

int fill(Values& values) {
  values.resize(100000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<char>(i * 7 % 251);
  return 0;
}

const ChildCase childcases[] = {
    {"ValuesArrive",
     [](Values& v) {
       fes::print_warning("first line");
       fes::print_warning("second line");
       return fill(v);
     },
     0, "WARNING: first line\nWARNING: second line\n", true},
    {"ReportedFailure",
     [](Values& v) {
       fill(v);
       fes::print_error("tide atlas a.nc: has no coordinate variable lon or longitude");
       return 1;
     },
     1, "ERROR: tide atlas a.nc: has no coordinate variable lon or longitude\n", false},
    {"CrashNamesTheFileInHand",
     [](Values&) {
       fes::print_warning("tide atlas folder has no K1; its amplitude and phase are taken as 0");
       fes::note_file_in_hand("folder/M2.nc");
       // The default action, as a crash in HDF5 meets it: a sanitizer's handler would turn the
       // signal into an exit status instead.
       signal(SIGSEGV, SIG_DFL);
       raise(SIGSEGV);
       return 0;
     },
     1,
     "WARNING: tide atlas folder has no K1; its amplitude and phase are taken as 0\n"
     "ERROR: tide atlas folder/M2.nc: reading it stopped on signal 11 (Segmentation fault); "
     "the file may be damaged\n",
     false},
    {"AbortBeforeAnyFile",
     [](Values&) {
       std::abort();
       return 0;
     },
     1,
     "ERROR: tide atlas folder: reading it stopped on signal 6 (Aborted); the file may be "
     "damaged\n",
     false},
    {"OtherExitStatus",
     [](Values& v) {
       fill(v);
       std::fflush(stdout);
       _exit(7);
       return 0;
     },
     1, "ERROR: tide atlas folder: reading it ended without its values (exit status 7)\n", false},
    {"RunsPastItsTime",
     [](Values&) {
       fes::note_file_in_hand("folder/S2.nc");
       for (;;) pause();
       return 0;
     },
     1,
     "ERROR: tide atlas folder/S2.nc: reading it took longer than 1 s, the time allowed for "
     "this job, and was stopped; the file may be damaged\n",
     false},
};

class ChildTest : public testing::TestWithParam<ChildCase> {};

TEST_P(ChildTest, ResultAndLines) {
  const ChildCase& c = GetParam();
  Values values;
  testing::internal::CaptureStdout();
  const int result = fes::read_in_child("folder", 1.0, values, [&] { return c.read(values); });
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(printed, c.printed);
  Values expected;
  if (c.values_arrive) fill(expected);
  // Values the child set reach this process only when it ended well.
  EXPECT_EQ(values, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildTest, testing::ValuesIn(childcases),
                         [](const testing::TestParamInfo<ChildCase>& info) {
                           return info.param.name;
                         });

// A line this process left in the standard output buffer is printed once, before the child's.
TEST(ChildProcess, BufferedOutputPrintedOnce) {
  Values values;
  testing::internal::CaptureStdout();
  std::fputs("before\n", stdout);
  fes::read_in_child("a.nc", 10.0, values, [&] {
    fes::print_warning("from the child");
    return fill(values);
  });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "before\nWARNING: from the child\n");
}

// With no descriptor left for the pipe, the reading is done here after one WARNING line, and
// its values and lines are those of the reading itself.
TEST(ChildProcess, NoPipeReadsHereAfterAWarning) {
  rlimit kept{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &kept), 0);
  const rlimit few{64, kept.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  testing::internal::CaptureStdout();
  std::vector<int> taken;  // every descriptor below the limit
  for (int fd; (fd = fcntl(0, F_DUPFD, 0)) >= 0;) taken.push_back(fd);
  Values values;
  const int result = fes::read_in_child("folder", 1.0, values, [&] {
    fes::print_warning("from the reading");
    return fill(values);
  });
  for (int fd : taken) close(fd);
  setrlimit(RLIMIT_NOFILE, &kept);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(printed,
            "WARNING: tide atlas folder: no reader process can be started (pipe: Too many open "
            "files); it is read in this process, unprotected from a crash of the reader\n"
            "WARNING: from the reading\n");
  Values expected;
  fill(expected);
  EXPECT_EQ(values, expected);
}

// Children reaped by the system as they end (SIGCHLD ignored) leave waitpid nothing to tell:
// the reading is a failure, not a success made up from no status.
TEST(ChildProcess, NoStatusToBeHadIsAFailure) {
  struct sigaction ignore {
  }, kept{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &kept), 0);
  Values values;
  testing::internal::CaptureStdout();
  const int result = fes::read_in_child("a.nc", 10.0, values, [&] { return fill(values); });
  const std::string printed = testing::internal::GetCapturedStdout();
  sigaction(SIGCHLD, &kept, nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(printed,
            "ERROR: tide atlas a.nc: how its reader process ended cannot be known (waitpid: No "
            "child processes)\n");
}

}  // namespace
