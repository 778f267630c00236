// A reader process serves the jobs of an atlas; this process waits for each reply, within the
// job's time.
#include "job_reading/reader_process.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <utility>

#include "base/atlas_error.hpp"
#include "base/file_in_hand.hpp"
#include "base/messages.hpp"

extern char** environ;

#ifndef P_PIDFD
#define P_PIDFD 3  // waitid's id type for a process file descriptor (Linux 5.4)
#endif

namespace fes {

namespace {

using Clock = std::chrono::steady_clock;

// The descriptors a reader program is started with: the socket of its jobs, the file of its
// lines, the memory of the file it has in hand.
constexpr int kSocketFd = 3;
constexpr int kRelayFd = 4;
constexpr int kNoteFd = 5;

// Room for the path of the file the reader is reading.
constexpr std::size_t kFileNoteBytes = 4096;

// Exit status of a reader that could not send its reply.
constexpr int kSendFailed = 4;

// How long past a job's time the reader ends itself, should this process be stopped and
// not there to end it.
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

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

void pidfd_kill(int pidfd) { ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0); }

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

// How the reader ended.
struct Reaped {
  std::optional<int> status;  // as waitpid gives it; none when waitid failed
  int error = 0;              // the errno of that failure
  bool killed_late = false;   // killed here once the deadline passed
};

// Waits for the reader, which has closed its socket or been killed already (`killed`); kills
// it once the deadline passes. Another part of this program may reap it first (a handler of
// SIGCHLD, a wait for any child): its status is then not to be had.
Reaped reap(int pidfd, Clock::time_point deadline, bool killed) {
  Reaped reaped;
  for (;;) {
    if (!killed) {
      pollfd ended{pidfd, POLLIN, 0};
      const int polled = ::poll(&ended, 1, milliseconds_left(deadline));
      if (polled < 0 && errno == EINTR) continue;
      if (polled == 0) {
        pidfd_kill(pidfd);
        killed = reaped.killed_late = true;
      }
    }
    siginfo_t info{};
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED) == 0) {
      reaped.status = info.si_code == CLD_EXITED ? W_EXITCODE(info.si_status, 0)
                                                 : W_EXITCODE(0, info.si_status);
      return reaped;
    }
    if (errno != EINTR) {
      reaped.error = errno;
      return reaped;
    }
  }
}

// How a job the reader did not answer ended.
enum class Outcome { kLate, kSignal, kNoValues, kNoStatus, kTooLong };

Outcome outcome_of(Passed passed, const Reaped& reaped) {
  if (passed == Passed::kLate || reaped.killed_late) return Outcome::kLate;
  if (passed == Passed::kNoRoom) return Outcome::kTooLong;  // killed here for it
  if (!reaped.status) return Outcome::kNoStatus;
  if (WIFSIGNALED(*reaped.status)) return Outcome::kSignal;
  return Outcome::kNoValues;
}

// Prints the ERROR line of a job the reader did not answer; returns 1.
int report(Outcome outcome, const Reaped& reaped, const std::string& file, double limit_s) {
  const std::string at_fault = atlas_message(file, "");
  const int status = reaped.status.value_or(0);
  switch (outcome) {
    case Outcome::kLate:
      print_error(at_fault + "reading it took longer than " + number_text("%.0f", limit_s) +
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
      print_error(at_fault + "how its reader process ended cannot be known (waitid: " +
                  std::strerror(reaped.error) + ")");
      break;
    case Outcome::kTooLong:
      print_error(at_fault + "its reader claimed more values than the job can have, and was " +
                  "stopped; the file may be damaged");
      break;
  }
  return 1;
}

// The path of the module (shared library or program) holding this code.
std::optional<std::filesystem::path> this_module() {
  Dl_info info{};
  link_map* module = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&installed_reader_program), &info,
                reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0)
    return std::nullopt;
  // The program itself has no name in the link map.
  if (!module || !module->l_name || module->l_name[0] == '\0') {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::nullopt : std::optional<std::filesystem::path>(program);
  }
  return std::filesystem::path(module->l_name);
}

// Closes the descriptors given, those of them that are open.
void close_all(std::initializer_list<int> fds) {
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
}

// Starts `program` with `fds` as its descriptors 3, 4, 5..., standard input from /dev/null,
// standard output and error kept, no other descriptor, every signal's default action and none
// blocked. Returns posix_spawn's error.
int spawn(const ReaderProgram& program, const std::vector<int>& fds, pid_t& pid) {
  std::vector<std::string> words = {program.path};
  words.insert(words.end(), program.arguments.begin(), program.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  for (std::size_t k = 0; k < fds.size(); ++k)
    ::posix_spawn_file_actions_adddup2(&actions, fds[k], kSocketFd + static_cast<int>(k));
  ::posix_spawn_file_actions_addclosefrom_np(&actions, kSocketFd + static_cast<int>(fds.size()));
  sigset_t every, none;
  sigfillset(&every);
  sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attributes, &every);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int error =
      ::posix_spawn(&pid, program.path.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return error;
}

}  // namespace

std::optional<std::string> installed_reader_program() {
  const std::optional<std::filesystem::path> module = this_module();
  if (!module) return std::nullopt;
  const std::filesystem::path folder = module->parent_path();
  for (const std::filesystem::path& place : {folder / "fes2004" / "fes2004-reader",
                                             folder / ".." / "lib" / "fes2004" / "fes2004-reader"})
    if (::access(place.c_str(), X_OK) == 0) return place.string();
  return std::nullopt;
}

ReaderProcess::ReaderProcess(std::string atlas_path, ReaderProgram program, ServeJob serve_here)
    : atlas_path_(std::move(atlas_path)),
      program_(std::move(program)),
      serve_here_(std::move(serve_here)) {}

ReaderProcess::~ReaderProcess() {
  if (pid_ > 0 && owner_ == ::getpid()) {
    // Killed rather than told: a copy of this program forked since holds a copy of the
    // socket, so the reader would not see it close.
    pidfd_kill(pidfd_);
    siginfo_t info{};
    while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info, WEXITED) <
               0 &&
           errno == EINTR) {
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
  siginfo_t info{};
  if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info,
               WEXITED | WNOHANG) == 0 &&
      info.si_pid == 0)
    return true;
  let_go();  // ended between jobs, reaped now or by another part of the program already
  return false;
}

std::optional<ReaderProcess::StartFailure> ReaderProcess::start() {
  if (program_.path.empty()) return StartFailure{"fes2004-reader", ENOENT};
  int pair[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    return StartFailure{"socketpair", errno};
  // The reader's lines reach the sink of the thread whose job it serves through a file this
  // process replays after each job; the file it has in hand, through memory both map.
  const int relay = ::memfd_create("fes2004-messages", MFD_CLOEXEC);
  const int note_fd = relay < 0 ? -1 : ::memfd_create("fes2004-file-in-hand", MFD_CLOEXEC);
  void* note = MAP_FAILED;
  if (note_fd >= 0 && ::ftruncate(note_fd, kFileNoteBytes) == 0)
    note = ::mmap(nullptr, kFileNoteBytes, PROT_READ | PROT_WRITE, MAP_SHARED, note_fd, 0);
  if (note == MAP_FAILED) {
    const int error = errno;
    close_all({pair[0], pair[1], relay, note_fd});
    return StartFailure{relay < 0 ? "memfd_create" : "mmap", error};
  }
  // Copies above the reader's own numbers, so that placing one cannot overwrite another.
  std::vector<int> given;
  for (int fd : {pair[1], relay, note_fd}) given.push_back(::fcntl(fd, F_DUPFD_CLOEXEC, 10));
  pid_t pid = -1;
  int error = std::count(given.begin(), given.end(), -1) > 0 ? errno : 0;
  const char* call = error ? "fcntl" : "posix_spawn";
  if (!error) error = spawn(program_, given, pid);
  close_all({pair[1], note_fd, given[0], given[1], given[2]});
  const int pidfd = error ? -1 : pidfd_open(pid);
  if (!error && pidfd < 0) {  // a system without process descriptors (Linux before 5.3)
    error = errno;
    call = "pidfd_open";
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (error) {
    close_all({pair[0], relay});
    ::munmap(note, kFileNoteBytes);
    return StartFailure{call, error};
  }
  pid_ = pid;
  owner_ = ::getpid();
  pidfd_ = pidfd;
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
  close_all({socket_, relay_, pidfd_});
  if (note_) ::munmap(note_, kFileNoteBytes);
  pid_ = owner_ = -1;
  socket_ = relay_ = pidfd_ = -1;
  note_ = nullptr;
}

int ReaderProcess::run(const JobBytes& request, double limit_s, std::size_t max_reply_bytes,
                       JobBytes& reply) {
  reply.clear();
  if (!serving()) {
    if (const std::optional<StartFailure> failure = start()) {
      print_warning(atlas_message(atlas_path_, "no reader process can be started (" +
                                                   failure->call + ": " +
                                                   std::strerror(failure->error) +
                                                   "); it is read in this process, unprotected " +
                                                   "from a crash of the reader"));
      const int result = serve_here_(request, reply);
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
    if (answer.bytes > max_reply_bytes || answer.status > 1) {
      passed = Passed::kNoRoom;
    } else {
      try {
        reply.resize(answer.bytes);
        passed = pass(socket_, false, {{reply.data(), reply.size()}}, deadline);
      } catch (const std::exception&) {  // no room for the values
        passed = Passed::kNoRoom;
      }
    }
  }
  if (passed == Passed::kAll) {
    pass_on_messages();
    return answer.status == 0 ? 0 : 1;
  }
  // The reader failed the job: stopped, reaped, reported; the next job starts another.
  reply.clear();
  const bool killed = passed != Passed::kEnded;
  if (killed) pidfd_kill(pidfd_);
  const Reaped reaped = reap(pidfd_, deadline, killed);
  replay_messages(relay_);
  const std::string file = note_[0] ? std::string(note_) : atlas_path_;
  let_go();
  return report(outcome_of(passed, reaped), reaped, file, limit_s);
}

void serve_reader_jobs(const ServeJob& serve) {
  // Ends with the program that started it, should that one end first (and if it has ended
  // already, the socket is closed and the first read ends this one).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const rlimit no_core{0, 0};  // a crash leaves no core file behind in the user's folder
  ::setrlimit(RLIMIT_CORE, &no_core);
  void* note = ::mmap(nullptr, kFileNoteBytes, PROT_READ | PROT_WRITE, MAP_SHARED, kNoteFd, 0);
  if (note != MAP_FAILED) keep_file_in_hand_at(static_cast<char*>(note), kFileNoteBytes);
  divert_messages(kRelayFd);
  JobBytes request, reply;
  for (;;) {
    RequestHead head{};
    if (!reader_pass(kSocketFd, false, &head, sizeof head)) ::_exit(0);
    try {
      request.resize(head.bytes);
    } catch (const std::exception&) {  // no room for the job
      ::_exit(kSendFailed);
    }
    if (!reader_pass(kSocketFd, false, request.data(), request.size())) ::_exit(0);
    ::alarm(static_cast<unsigned>(std::min<std::uint64_t>(head.alarm_s, UINT_MAX)));
    reply.clear();
    const bool sent_values = serve(request, reply) == 0;
    ::alarm(0);
    if (!sent_values) reply.clear();
    ReplyHead out{sent_values ? 0u : 1u, reply.size()};
    if (!reader_pass(kSocketFd, true, &out, sizeof out) ||
        !reader_pass(kSocketFd, true, reply.data(), reply.size()))
      ::_exit(kSendFailed);
  }
}

}  // namespace fes
