// A reader process serves the jobs of an atlas; this process waits for each reply, within the
// job's time.
#include "job_reading/reader_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "base/atlas_error.hpp"
#include "base/file_in_hand.hpp"
#include "base/messages.hpp"
#include "reading/netcdf/netcdf_file.hpp"

namespace fes {

namespace {

using Clock = std::chrono::steady_clock;

// Room for the path of the file the reader is reading.
constexpr std::size_t kFileNoteBytes = 4096;

// Exit status of a reader that could not send its reply.
constexpr int kSendFailed = 4;

// How long past a job's time the reader ends itself, should this process be gone and not
// there to stop it (a reader outlives the thread that started it, so it cannot ask the
// system to end it with its parent, which means that thread).
constexpr unsigned kOrphanGraceSeconds = 10;

// A job as the reader receives it: the size of the request, then the request; the reply:
// the status (0: values follow, 1: ERROR line printed), the size of the values, the values.
struct RequestHead {
  std::uint64_t bytes;
  std::uint64_t alarm_s;  // the reader's own limit for the job
};
struct ReplyHead {
  std::uint64_t status;
  std::uint64_t bytes;
};

int milliseconds_left(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

// How the bytes of a job went: all of them, the other end closed, past the deadline, or (for
// a reply) too large to be held.
enum class Passed { kAll, kEnded, kLate, kNoRoom };

// Memory to send or to fill.
struct Block {
  void* data;
  std::size_t bytes;
};

// Sends or receives (`sending`) the blocks through the socket `fd` by the deadline.
Passed pass(int fd, bool sending, const std::vector<Block>& blocks, Clock::time_point deadline) {
  for (const Block& block : blocks) {
    char* at = static_cast<char*>(block.data);
    std::size_t left = block.bytes;
    while (left > 0) {
      pollfd ready{fd, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
      const int polled = ::poll(&ready, 1, milliseconds_left(deadline));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return Passed::kLate;
      const ssize_t done = sending ? ::send(fd, at, left, MSG_NOSIGNAL | MSG_DONTWAIT)
                                   : ::recv(fd, at, left, MSG_DONTWAIT);
      if (done < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (done <= 0) return Passed::kEnded;
      at += done;
      left -= static_cast<std::size_t>(done);
    }
  }
  return Passed::kAll;
}

// The reader's side: the whole of `bytes`, waiting as long as it takes; false once the socket
// is closed (this process ended or let the reader go).
bool reader_pass(int fd, bool sending, void* data, std::size_t bytes) {
  char* at = static_cast<char*>(data);
  while (bytes > 0) {
    const ssize_t done = sending ? ::send(fd, at, bytes, MSG_NOSIGNAL) : ::recv(fd, at, bytes, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    at += done;
    bytes -= static_cast<std::size_t>(done);
  }
  return true;
}

// The reader process: serves jobs until the socket closes, then ends without running the
// exit handlers of the process it was forked from.
[[noreturn]] void serve_jobs(int fd, const ServeJob& serve) {
  const rlimit no_core{0, 0};  // a crash leaves no core file behind in the user's folder
  ::setrlimit(RLIMIT_CORE, &no_core);
  // Its own end of a job's time ends it, whatever the program it was forked from does with
  // SIGALRM.
  ::signal(SIGALRM, SIG_DFL);
  sigset_t alarm_signal;
  sigemptyset(&alarm_signal);
  sigaddset(&alarm_signal, SIGALRM);
  ::pthread_sigmask(SIG_UNBLOCK, &alarm_signal, nullptr);
  JobBytes request, reply;
  for (;;) {
    RequestHead head{};
    if (!reader_pass(fd, false, &head, sizeof head)) ::_exit(0);
    try {
      request.resize(head.bytes);
    } catch (const std::exception&) {  // no room for the job
      ::_exit(kSendFailed);
    }
    if (!reader_pass(fd, false, request.data(), request.size())) ::_exit(0);
    ::alarm(static_cast<unsigned>(std::min<std::uint64_t>(head.alarm_s, UINT_MAX)));
    reply.clear();
    const bool sent_values = serve(request, reply) == 0;
    ::alarm(0);
    if (!sent_values) reply.clear();
    ReplyHead out{sent_values ? 0u : 1u, reply.size()};
    if (!reader_pass(fd, true, &out, sizeof out) ||
        !reader_pass(fd, true, reply.data(), reply.size()))
      ::_exit(kSendFailed);
  }
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", seconds);
  return text;
}

// How the reader ended, as waitpid tells it.
struct Reaped {
  std::optional<int> status;  // none when waitpid failed
  int error = 0;              // the errno of that failure
  bool killed_late = false;   // killed here once the deadline passed
};

// Waits for the reader, which has closed its socket or been killed already (`killed`); kills
// it once the deadline passes.
Reaped reap(pid_t pid, Clock::time_point deadline, bool killed) {
  Reaped reaped;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
    if (done == pid) {
      reaped.status = status;
      return reaped;
    }
    if (done < 0 && errno != EINTR) {
      reaped.error = errno;
      return reaped;
    }
    if (!killed && Clock::now() >= deadline) {
      killed = reaped.killed_late = true;
      ::kill(pid, SIGKILL);
    } else if (!killed && done == 0) {
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }
}

// How a job the reader did not answer ended.
enum class Outcome { kLate, kSignal, kNoValues, kNoStatus };

Outcome outcome_of(Passed passed, const Reaped& reaped) {
  if (passed == Passed::kLate || reaped.killed_late) return Outcome::kLate;
  if (!reaped.status) return Outcome::kNoStatus;
  if (passed == Passed::kNoRoom) return Outcome::kNoValues;  // killed here for it
  if (WIFSIGNALED(*reaped.status)) return Outcome::kSignal;
  return Outcome::kNoValues;
}

// Prints the ERROR line of a job the reader did not answer; returns 1.
int report(Outcome outcome, const Reaped& reaped, const std::string& file, double limit_s) {
  const std::string at_fault = atlas_message(file, "");
  const int status = reaped.status.value_or(0);
  switch (outcome) {
    case Outcome::kLate:
      print_error(at_fault + "reading it took longer than " + seconds_text(limit_s) +
                  " s, the time allowed for this job, and was stopped; the file may be damaged");
      break;
    case Outcome::kSignal:
      print_error(at_fault + "reading it stopped on signal " + std::to_string(WTERMSIG(status)) +
                  " (" + strsignal(WTERMSIG(status)) + "); the file may be damaged");
      break;
    case Outcome::kNoValues:
      print_error(at_fault + "reading it ended without its values (exit status " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
      break;
    case Outcome::kNoStatus:
      print_error(at_fault + "how its reader process ended cannot be known (waitpid: " +
                  std::strerror(reaped.error) + ")");
      break;
  }
  return 1;
}

}  // namespace

ReaderProcess::ReaderProcess(std::string atlas_path, ServeJob serve)
    : atlas_path_(std::move(atlas_path)), serve_(std::move(serve)) {}

ReaderProcess::~ReaderProcess() {
  if (pid_ > 0 && owner_ == ::getpid()) {
    // Killed rather than told: another reader forked since holds a copy of this socket, so
    // the reader would not see it close.
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  let_go();
}

bool ReaderProcess::serving() {
  if (pid_ < 0) return false;
  // In a copy of the owner made by fork the reader is no child, and its socket is shared.
  if (owner_ != ::getpid()) {
    let_go();
    return false;
  }
  if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  let_go();  // ended between jobs, reaped now or by the system already
  return false;
}

std::optional<ReaderProcess::StartFailure> ReaderProcess::start() {
  void* note =
      ::mmap(nullptr, kFileNoteBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (note == MAP_FAILED) return StartFailure{"mmap", errno};
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    const int error = errno;
    ::munmap(note, kFileNoteBytes);
    return StartFailure{"socketpair", error};
  }
  // The reader's lines reach the sink of the thread whose job it serves through a file this
  // process replays after each job.
  const int relay = ::memfd_create("fes2004-messages", MFD_CLOEXEC);
  if (relay < 0) {
    const int error = errno;
    ::close(pair[0]);
    ::close(pair[1]);
    ::munmap(note, kFileNoteBytes);
    return StartFailure{"memfd_create", error};
  }
  // The reader starts with the forking thread alone: the locks of netCDF-C and of standard
  // output are taken first, so that it finds them as no other thread was changing them.
  std::unique_lock<std::recursive_mutex> netcdf(netcdf_calls());
  flockfile(stdout);
  std::fflush(stdout);  // else a flush in the reader would print what is buffered once more
  const pid_t pid = ::fork();
  const int fork_error = errno;
  funlockfile(stdout);
  if (pid == 0) {
    netcdf.release();
    renew_netcdf_calls_after_fork();
    ::close(pair[0]);
    keep_file_in_hand_at(static_cast<char*>(note), kFileNoteBytes);
    divert_messages(relay);
    serve_jobs(pair[1], serve_);
  }
  netcdf.unlock();
  ::close(pair[1]);
  if (pid < 0) {
    ::close(pair[0]);
    ::close(relay);
    ::munmap(note, kFileNoteBytes);
    return StartFailure{"fork", fork_error};
  }
  pid_ = pid;
  owner_ = ::getpid();
  socket_ = pair[0];
  relay_ = relay;
  note_ = static_cast<char*>(note);
  return std::nullopt;
}

void ReaderProcess::pass_on_messages() {
  replay_messages(relay_);
  // The offset is shared with the reader: its next job writes from the start again.
  if (::ftruncate(relay_, 0) == 0) ::lseek(relay_, 0, SEEK_SET);
}

void ReaderProcess::let_go() {
  if (socket_ >= 0) ::close(socket_);
  if (relay_ >= 0) ::close(relay_);
  if (note_) ::munmap(note_, kFileNoteBytes);
  pid_ = owner_ = -1;
  socket_ = relay_ = -1;
  note_ = nullptr;
}

int ReaderProcess::run(const JobBytes& request, double limit_s, JobBytes& reply) {
  reply.clear();
  if (!serving()) {
    if (const std::optional<StartFailure> failure = start()) {
      print_warning(atlas_message(atlas_path_, std::string("no reader process can be started (") +
                                                   failure->call + ": " +
                                                   std::strerror(failure->error) +
                                                   "); it is read in this process, unprotected " +
                                                   "from a crash of the reader"));
      const int result = serve_(request, reply);
      if (result != 0) reply.clear();
      return result;
    }
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(limit_s));
  note_[0] = '\0';
  RequestHead head{request.size(), static_cast<std::uint64_t>(std::ceil(std::max(limit_s, 0.0))) +
                                       kOrphanGraceSeconds};
  ReplyHead answer{};
  Passed passed =
      pass(socket_, true,
           {{&head, sizeof head}, {const_cast<char*>(request.data()), request.size()}}, deadline);
  if (passed == Passed::kAll) passed = pass(socket_, false, {{&answer, sizeof answer}}, deadline);
  if (passed == Passed::kAll) {
    try {
      reply.resize(answer.bytes);
      passed = pass(socket_, false, {{reply.data(), reply.size()}}, deadline);
    } catch (const std::exception&) {  // no room for the values
      passed = Passed::kNoRoom;
    }
  }
  if (passed == Passed::kAll) {
    pass_on_messages();
    return answer.status == 0 ? 0 : 1;
  }
  // The reader failed the job: stopped, reaped, reported; the next job starts another.
  reply.clear();
  const bool killed = passed != Passed::kEnded;
  if (killed) ::kill(pid_, SIGKILL);
  const Reaped reaped = reap(pid_, deadline, killed);
  replay_messages(relay_);
  const std::string file = note_[0] ? std::string(note_) : atlas_path_;
  let_go();
  return report(outcome_of(passed, reaped), reaped, file, limit_s);
}

}  // namespace fes
