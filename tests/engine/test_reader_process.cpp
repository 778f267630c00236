// The reader process: its replies reach the caller whole, it serves job after job keeping what
// it holds, every way a job can end badly becomes one ERROR line naming the file it was
// reading, never the caller's end, and the next job then starts another process. It is a
// program of its own: it holds none of the caller's descriptors, runs none of its signal
// handlers, and a caller reaping every child it has does not wait on it for ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/messages.hpp"
#include "job_reading/reader_process.hpp"
#include "reader_program_jobs.hpp"

namespace {

using fes::JobBytes;
using test_reader::fill;
using test_reader::kBadJob;
using test_reader::kGoodJob;
using test_reader::Served;

JobBytes filled() {
  JobBytes values;
  fill(values);
  return values;
}

constexpr std::size_t kAnyReply = std::size_t{1} << 24;

// The tests' reader program, its jobs ending as `name` says.
fes::ReaderProgram program(const char* name) { return {QUELM_TEST_READER, {name}}; }

// What a job does when no reader process can be started.
int serve_here(const JobBytes&, JobBytes& reply) {
  fes::print_warning("from the reading");
  return fill(reply);
}

struct ChildCase {
  const char* name;  // the reader program's case: what it does with kBadJob
  int result;
  const char* printed;  // standard output of the job
  bool values_arrive;
};

void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }

const ChildCase childcases[] = {
    {"ValuesArrive", 0, "WARNING: first line\nWARNING: second line\n", true},
    {"ReportedFailure", 1, "ERROR: tide atlas a.nc: has no coordinate variable lon or longitude\n",
     false},
    {"CrashNamesTheFileInHand", 1,
     "WARNING: tide atlas folder has no K1; its amplitude and phase are taken as 0\n"
     "ERROR: tide atlas folder/M2.nc: reading it stopped on signal 11 (Segmentation fault); "
     "the file may be damaged\n",
     false},
    {"AbortBeforeAnyFile", 1,
     "ERROR: tide atlas folder: reading it stopped on signal 6 (Aborted); the file may be "
     "damaged\n",
     false},
    {"OtherExitStatus", 1,
     "ERROR: tide atlas folder: reading it ended without its values (exit status 7)\n", false},
    {"RunsPastItsTime", 1,
     "ERROR: tide atlas folder/S2.nc: reading it took longer than 1 s, the time allowed for "
     "this job, and was stopped; the file may be damaged\n",
     false},
    // A reply larger than the job's points can need is not taken in.
    {"ClaimsTooMuch", 1,
     "ERROR: tide atlas folder: its reader claimed more values than the job can have, and was "
     "stopped; the file may be damaged\n",
     false},
};

class ChildTest : public testing::TestWithParam<ChildCase> {};

// The job's result and lines; then a good job is served, by a new process if that one ended,
// its file note and lines its own.
TEST_P(ChildTest, ResultAndLinesThenTheNextJob) {
  const ChildCase& c = GetParam();
  fes::ReaderProcess reader("folder", program(c.name), serve_here);
  JobBytes values = {'x'};
  testing::internal::CaptureStdout();
  const int result = reader.run(kBadJob, 1.0, 200000, values);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(printed, c.printed);
  // Values reach this process only from a job that ended well.
  EXPECT_EQ(values, c.values_arrive ? filled() : JobBytes());
  testing::internal::CaptureStdout();
  EXPECT_EQ(reader.run(kGoodJob, 10.0, kAnyReply, values), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: good job\n");
  EXPECT_EQ(values, filled());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildTest, testing::ValuesIn(childcases),
                         [](const testing::TestParamInfo<ChildCase>& info) {
                           return info.param.name;
                         });

Served job(fes::ReaderProcess& reader) {
  JobBytes reply;
  Served served;
  EXPECT_EQ(reader.run({}, 10.0, kAnyReply, reply), 0);
  if (reply.size() == sizeof served) std::memcpy(&served, reply.data(), sizeof served);
  return served;
}

// Whether `pid` names a process, a zombie included.
bool exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

// One process serves the jobs, keeping its state between them; once ended, it is gone whole.
TEST(ChildProcess, OneProcessServesEveryJobAndEndsWithItsOwner) {
  pid_t pid = 0;
  {
    fes::ReaderProcess reader("folder", program("Counting"), serve_here);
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
  fes::ReaderProcess reader("a.nc", program("Counting"), serve_here);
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
  EXPECT_EQ(reader.run({}, 1.0, kAnyReply, reply), 1);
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
  fes::ReaderProcess reader("a.nc", program("Counting"), serve_here);
  const pid_t owners = job(reader).pid;
  const pid_t copy = fork();
  ASSERT_GE(copy, 0);
  if (copy == 0) {
    JobBytes reply;
    Served served;
    const bool own = reader.run({}, 10.0, kAnyReply, reply) == 0 && reply.size() == sizeof served &&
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
        auto* reader = new fes::ReaderProcess("a.nc", program("Counting"), serve_here);
        JobBytes reply;
        std::exit(reader->run({}, 10.0, kAnyReply, reply));
      },
      testing::ExitedWithCode(0), "");
}

// A line this process left in the standard output buffer is printed once, before the
// reader's.
TEST(ChildProcess, BufferedOutputPrintedOnce) {
  fes::ReaderProcess reader("a.nc", program("ValuesArrive"), serve_here);
  JobBytes values;
  testing::internal::CaptureStdout();
  std::fputs("before\n", stdout);
  reader.run(kGoodJob, 10.0, kAnyReply, values);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "before\nWARNING: good job\n");
}

// With no descriptor left for the socket, the job is done here after one WARNING line, and
// its values and lines are those of the job itself.
TEST(ChildProcess, NoSocketReadsHereAfterAWarning) {
  fes::ReaderProcess reader("folder", program("ValuesArrive"), serve_here);
  rlimit kept{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &kept), 0);
  const rlimit few{64, kept.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  testing::internal::CaptureStdout();
  std::vector<int> taken;  // every descriptor below the limit
  for (int fd; (fd = fcntl(0, F_DUPFD, 0)) >= 0;) taken.push_back(fd);
  JobBytes values;
  const int result = reader.run({}, 1.0, kAnyReply, values);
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
  fes::ReaderProcess reader("a.nc", program("CrashNamesTheFileInHand"), serve_here);
  JobBytes values;
  testing::internal::CaptureStdout();
  const int served = reader.run(kGoodJob, 10.0, kAnyReply, values);
  const int died = reader.run(kBadJob, 10.0, kAnyReply, values);
  const std::string printed = testing::internal::GetCapturedStdout();
  sigaction(SIGCHLD, &kept, nullptr);
  EXPECT_EQ(served, 0);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(printed,
            "WARNING: good job\n"
            "WARNING: tide atlas folder has no K1; its amplitude and phase are taken as 0\n"
            "ERROR: tide atlas folder/M2.nc: how its reader process ended cannot be known "
            "(waitid: No child processes)\n");
}

// No reader program where the library looks: the job is done here after one WARNING line.
TEST(ChildProcess, NoProgramReadsHereAfterAWarning) {
  fes::ReaderProcess reader("folder", fes::ReaderProgram{}, serve_here);
  JobBytes values;
  testing::internal::CaptureStdout();
  EXPECT_EQ(reader.run({}, 1.0, kAnyReply, values), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: tide atlas folder: no reader process can be started (fes2004-reader: No "
            "such file or directory); it is read in this process, unprotected from a crash of "
            "the reader\n"
            "WARNING: from the reading\n");
  EXPECT_EQ(values, filled());
}

// The program that started a reader keeps what is its own: the end of a pipe it opened
// (inheritable, as many programs leave them) is not held by the reader, so the other end
// sees end-of-file once the program closes it; the program's signal handlers never run in
// the reader, which a signal the program handles ends as it would end any program.
TEST(HostProgram, KeepsItsDescriptorsAndSignalHandlers) {
  static std::atomic<int> handled{0};
  struct sigaction handler {
  }, kept{};
  handler.sa_handler = [](int) { handled = handled + 1; };
  ASSERT_EQ(sigaction(SIGTERM, &handler, &kept), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);  // without O_CLOEXEC
  fes::ReaderProcess reader("a.nc", program("Counting"), serve_here);
  const Served served = job(reader);
  ASSERT_GT(served.pid, 0);
  close(pipe_ends[1]);
  pollfd end{pipe_ends[0], POLLIN, 0};
  ASSERT_EQ(poll(&end, 1, 5000), 1);
  char byte;
  EXPECT_EQ(read(pipe_ends[0], &byte, 1), 0);  // end-of-file while the reader serves
  close(pipe_ends[0]);

  ASSERT_EQ(kill(served.pid, SIGTERM), 0);
  siginfo_t ended{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(served.pid), &ended, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(ended.si_code, CLD_KILLED);
  EXPECT_EQ(ended.si_status, SIGTERM);
  EXPECT_EQ(handled, 0);
  sigaction(SIGTERM, &kept, nullptr);
  EXPECT_EQ(job(reader).jobs, 1);  // a new reader serves the next job
}

// A program with a thread that reaps every child it has (wait for any child, as process
// supervisors do) is not kept waiting by a reader for longer than the reader's jobs: the
// wait returns once the reader's owner lets it go, whichever of the two reaps it.
TEST(HostProgram, AThreadReapingEveryChildIsNotKeptWaiting) {
  auto reader = std::make_unique<fes::ReaderProcess>("a.nc", program("Counting"), serve_here);
  const pid_t pid = job(*reader).pid;
  std::atomic<bool> returned{false};
  std::thread reaper([&] {
    while (waitpid(-1, nullptr, 0) < 0 && errno == EINTR) {
    }
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned);  // the reader still serves
  reader.reset();
  reaper.join();
  EXPECT_TRUE(returned);
  EXPECT_FALSE(exists(pid));
}

}  // namespace
