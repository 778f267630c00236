// The reader process: its replies reach the caller whole, it serves job after job keeping what
// it holds, every way a job can end badly becomes one ERROR line naming the file it was
// reading, never the caller's end, and the next job then starts another process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/file_in_hand.hpp"
#include "base/messages.hpp"
#include "job_reading/reader_process.hpp"

namespace {

using fes::JobBytes;

// Values of a job: 100000 bytes, more than a socket holds at once.
int fill(JobBytes& values) {
  values.resize(100000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<char>(i * 7 % 251);
  return 0;
}

JobBytes filled() {
  JobBytes values;
  fill(values);
  return values;
}

const JobBytes kBadJob = {'b'};
const JobBytes kGoodJob = {'g'};

struct ChildCase {
  const char* name;
  std::function<int(JobBytes&)> read;  // runs in the reader process, for kBadJob
  int result;
  const char* printed;  // standard output of the job
  bool values_arrive;
};

void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }

const ChildCase childcases[] = {
    {"ValuesArrive",
     [](JobBytes& v) {
       fes::print_warning("first line");
       fes::print_warning("second line");
       return fill(v);
     },
     0, "WARNING: first line\nWARNING: second line\n", true},
    {"ReportedFailure",
     [](JobBytes& v) {
       fill(v);
       fes::print_error("tide atlas a.nc: has no coordinate variable lon or longitude");
       return 1;
     },
     1, "ERROR: tide atlas a.nc: has no coordinate variable lon or longitude\n", false},
    {"CrashNamesTheFileInHand",
     [](JobBytes&) {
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
     [](JobBytes&) {
       std::abort();
       return 0;
     },
     1,
     "ERROR: tide atlas folder: reading it stopped on signal 6 (Aborted); the file may be "
     "damaged\n",
     false},
    {"OtherExitStatus",
     [](JobBytes& v) {
       fill(v);
       _exit(7);
       return 0;
     },
     1, "ERROR: tide atlas folder: reading it ended without its values (exit status 7)\n", false},
    {"RunsPastItsTime",
     [](JobBytes&) {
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

// The job's result and lines; then a good job is served, by a new process if that one ended,
// its file note and lines its own.
TEST_P(ChildTest, ResultAndLinesThenTheNextJob) {
  const ChildCase& c = GetParam();
  fes::ReaderProcess reader("folder", [&](const JobBytes& request, JobBytes& reply) {
    if (request == kBadJob) return c.read(reply);
    fes::print_warning("good job");
    return fill(reply);
  });
  JobBytes values = {'x'};
  testing::internal::CaptureStdout();
  const int result = reader.run(kBadJob, 1.0, values);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(printed, c.printed);
  // Values reach this process only from a job that ended well.
  EXPECT_EQ(values, c.values_arrive ? filled() : JobBytes());
  testing::internal::CaptureStdout();
  EXPECT_EQ(reader.run(kGoodJob, 10.0, values), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: good job\n");
  EXPECT_EQ(values, filled());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildTest, testing::ValuesIn(childcases),
                         [](const testing::TestParamInfo<ChildCase>& info) {
                           return info.param.name;
                         });

// A reader whose reply tells its process id and how many jobs that process has served.
struct Served {
  pid_t pid = 0;
  int jobs = 0;
};

fes::ServeJob counting_reader() {
  return [jobs = 0](const JobBytes&, JobBytes& reply) mutable {
    const Served served{getpid(), ++jobs};
    reply.assign(reinterpret_cast<const char*>(&served),
                 reinterpret_cast<const char*>(&served) + sizeof served);
    return 0;
  };
}

Served job(fes::ReaderProcess& reader) {
  JobBytes reply;
  Served served;
  EXPECT_EQ(reader.run({}, 10.0, reply), 0);
  if (reply.size() == sizeof served) std::memcpy(&served, reply.data(), sizeof served);
  return served;
}

// Whether `pid` names a process, a zombie included.
bool exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

// One process serves the jobs, keeping its state between them; once ended, it is gone whole.
TEST(ChildProcess, OneProcessServesEveryJobAndEndsWithItsOwner) {
  pid_t pid = 0;
  {
    fes::ReaderProcess reader("folder", counting_reader());
    const Served first = job(reader);
    pid = first.pid;
    EXPECT_NE(pid, getpid());
    EXPECT_EQ(first.jobs, 1);
    const Served third = (job(reader), job(reader));
    EXPECT_EQ(third.pid, pid);
    EXPECT_EQ(third.jobs, 3);
  }
  EXPECT_FALSE(exists(pid));  // killed and reaped: no zombie left
}

// A process killed or stopped between jobs: the next job finds it gone and starts another
// without a word, or finds it late, and then the next one starts another.
TEST(ChildProcess, AProcessKilledOrStoppedBetweenJobsIsReplaced) {
  fes::ReaderProcess reader("a.nc", counting_reader());
  const pid_t killed = job(reader).pid;
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  siginfo_t ended{};  // waits for its end, leaving it to be reaped
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(killed), &ended, WEXITED | WNOWAIT), 0);
  testing::internal::CaptureStdout();
  const Served after_kill = job(reader);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(after_kill.pid, killed);
  EXPECT_EQ(after_kill.jobs, 1);
  EXPECT_FALSE(exists(killed));

  ASSERT_EQ(kill(after_kill.pid, SIGSTOP), 0);
  JobBytes reply;
  testing::internal::CaptureStdout();
  EXPECT_EQ(reader.run({}, 1.0, reply), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: tide atlas a.nc: reading it took longer than 1 s, the time allowed for this "
            "job, and was stopped; the file may be damaged\n");
  EXPECT_FALSE(exists(after_kill.pid));
  const Served after_stop = job(reader);
  EXPECT_NE(after_stop.pid, after_kill.pid);
  EXPECT_EQ(after_stop.jobs, 1);
}

// A copy of the owner made by fork (as Python's multiprocessing makes) starts a reader of
// its own and leaves the owner's alone.
TEST(ChildProcess, AForkedCopyOfTheOwnerStartsItsOwnReader) {
  fes::ReaderProcess reader("a.nc", counting_reader());
  const pid_t owners = job(reader).pid;
  const pid_t copy = fork();
  ASSERT_GE(copy, 0);
  if (copy == 0) {
    JobBytes reply;
    Served served;
    const bool own = reader.run({}, 10.0, reply) == 0 && reply.size() == sizeof served &&
                     (std::memcpy(&served, reply.data(), sizeof served), served.pid != owners) &&
                     served.jobs == 1;
    _exit(own ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(copy, &status, 0), copy);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Served again = job(reader);
  EXPECT_EQ(again.pid, owners);
  EXPECT_EQ(again.jobs, 2);
}

// A program that never lets its reader go still ends: the reader ends as its socket closes
// (it holds the pipe the death test reads to its end).
TEST(ChildProcessDeathTest, AProgramThatNeverClosesEnds) {
  EXPECT_EXIT(
      {
        auto* reader = new fes::ReaderProcess("a.nc", counting_reader());
        JobBytes reply;
        std::exit(reader->run({}, 10.0, reply));
      },
      testing::ExitedWithCode(0), "");
}

// A line this process left in the standard output buffer is printed once, before the
// reader's.
TEST(ChildProcess, BufferedOutputPrintedOnce) {
  fes::ReaderProcess reader("a.nc", [](const JobBytes&, JobBytes& reply) {
    fes::print_warning("from the child");
    std::fflush(stdout);
    return fill(reply);
  });
  JobBytes values;
  testing::internal::CaptureStdout();
  std::fputs("before\n", stdout);
  reader.run({}, 10.0, values);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "before\nWARNING: from the child\n");
}

// With no descriptor left for the socket, the job is done here after one WARNING line, and
// its values and lines are those of the job itself.
TEST(ChildProcess, NoSocketReadsHereAfterAWarning) {
  fes::ReaderProcess reader("folder", [](const JobBytes&, JobBytes& reply) {
    fes::print_warning("from the reading");
    return fill(reply);
  });
  rlimit kept{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &kept), 0);
  const rlimit few{64, kept.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  testing::internal::CaptureStdout();
  std::vector<int> taken;  // every descriptor below the limit
  for (int fd; (fd = fcntl(0, F_DUPFD, 0)) >= 0;) taken.push_back(fd);
  JobBytes values;
  const int result = reader.run({}, 1.0, values);
  for (int fd : taken) close(fd);
  setrlimit(RLIMIT_NOFILE, &kept);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(printed,
            "WARNING: tide atlas folder: no reader process can be started (socketpair: Too many "
            "open files); it is read in this process, unprotected from a crash of the reader\n"
            "WARNING: from the reading\n");
  EXPECT_EQ(values, filled());
}

// Processes reaped by the system as they end (SIGCHLD ignored) serve their jobs, but one that
// dies leaves waitpid nothing to tell: the job is a failure, not a success made up from no
// status.
TEST(ChildProcess, NoStatusToBeHadIsAFailure) {
  struct sigaction ignore {
  }, kept{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &kept), 0);
  fes::ReaderProcess reader("a.nc", [](const JobBytes& request, JobBytes& reply) {
    if (request == kBadJob) {
      signal(SIGSEGV, SIG_DFL);
      raise(SIGSEGV);
    }
    return fill(reply);
  });
  JobBytes values;
  testing::internal::CaptureStdout();
  const int served = reader.run(kGoodJob, 10.0, values);
  const int died = reader.run(kBadJob, 10.0, values);
  const std::string printed = testing::internal::GetCapturedStdout();
  sigaction(SIGCHLD, &kept, nullptr);
  EXPECT_EQ(served, 0);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(printed,
            "ERROR: tide atlas a.nc: how its reader process ended cannot be known (waitpid: No "
            "child processes)\n");
}

}  // namespace
