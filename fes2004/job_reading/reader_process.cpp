// A child process reads the atlas; this process waits for its values, within a time limit.
#include "job_reading/reader_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/file_in_hand.hpp"
#include "base/messages.hpp"
#include "reading/netcdf_file.hpp"

namespace fes {

namespace {

using Clock = std::chrono::steady_clock;

// Room for the path of the file the child is reading.
constexpr std::size_t kFileNoteBytes = 4096;

// Exit statuses of the child: its values sent; its failure reported on its own ERROR line
// (not 1, which is what the sanitizers exit with on an error of their own); values not sent.
constexpr int kSent = 0;
constexpr int kReported = 3;
constexpr int kSendFailed = 4;

bool write_all(int fd, const char* data, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t written = ::write(fd, data, bytes);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    bytes -= static_cast<std::size_t>(written);
  }
  return true;
}

// The child: reads, sends, ends without running the parent's exit handlers.
[[noreturn]] void run_child(pid_t parent, int fd, const std::vector<char>& bytes,
                            const std::function<int()>& read) {
  // Ends with the parent; a crash leaves no core file behind in the user's folder.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(kSendFailed);
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  int status = read() == 0 ? kSent : kReported;
  if (status == kSent) {
    const std::uint64_t size = bytes.size();
    if (!write_all(fd, reinterpret_cast<const char*>(&size), sizeof size) ||
        !write_all(fd, bytes.data(), bytes.size()))
      status = kSendFailed;
  }
  std::fflush(stdout);
  ::_exit(status);
}

int milliseconds_left(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : static_cast<int>(left);
}

enum class Received { kAll, kEnded, kLate, kTooMany };

// Memory to fill from the child's pipe.
struct Block {
  void* data;
  std::size_t bytes;
};

// Reads the blocks from the child's pipe until they are all in (and, with `until_end`, the
// pipe is closed), the pipe closes early (kEnded), or the deadline passes (kLate).
Received receive(int fd, const std::vector<Block>& blocks, bool until_end,
                 Clock::time_point deadline) {
  std::size_t block = 0, offset = 0;
  for (;;) {
    while (block < blocks.size() && offset == blocks[block].bytes) {
      ++block;
      offset = 0;
    }
    if (block == blocks.size() && !until_end) return Received::kAll;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, milliseconds_left(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return Received::kLate;
    char spare;
    char* into = block < blocks.size() ? static_cast<char*>(blocks[block].data) + offset : &spare;
    const std::size_t room = block < blocks.size() ? blocks[block].bytes - offset : 1;
    const ssize_t got = ::read(fd, into, room);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return block < blocks.size() ? Received::kEnded : Received::kAll;
    if (block == blocks.size()) return Received::kTooMany;
    offset += static_cast<std::size_t>(got);
  }
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", seconds);
  return text;
}

// How the child ended, as waitpid tells it.
struct Reaped {
  std::optional<int> status;  // none when waitpid failed
  int error = 0;              // the errno of that failure
  bool killed_late = false;   // killed here once the deadline passed
};

// Waits for the child, which has closed its pipe or been killed already (`killed`); kills it
// once the deadline passes.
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

// How a reading in the child ended, from what came through the pipe and how the child ended.
enum class Outcome { kValues, kReported, kLate, kSignal, kNoValues, kNoStatus };

Outcome outcome_of(Received received, const Reaped& reaped) {
  if (received == Received::kLate || reaped.killed_late) return Outcome::kLate;
  if (!reaped.status) return Outcome::kNoStatus;
  const int status = *reaped.status;
  if (received == Received::kTooMany) return Outcome::kNoValues;  // killed here for it
  if (WIFSIGNALED(status)) return Outcome::kSignal;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kReported) return Outcome::kReported;
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSent && received == Received::kAll)
    return Outcome::kValues;
  return Outcome::kNoValues;
}

// Prints the ERROR line of an outcome other than kValues and kReported (whose child printed
// its own); returns the result of read_in_child.
int report(Outcome outcome, const Reaped& reaped, const std::string& file, double limit_s) {
  const std::string at_fault = "tide atlas " + file + ": ";
  const int status = reaped.status.value_or(0);
  switch (outcome) {
    case Outcome::kValues:
      return 0;
    case Outcome::kReported:
      return 1;
    case Outcome::kLate:
      print_error(at_fault + "reading it took longer than " + seconds_text(limit_s) +
                  " s, the time allowed for this job, and was stopped; the file may be damaged");
      return 1;
    case Outcome::kSignal:
      print_error(at_fault + "reading it stopped on signal " + std::to_string(WTERMSIG(status)) +
                  " (" + strsignal(WTERMSIG(status)) + "); the file may be damaged");
      return 1;
    case Outcome::kNoValues:
      print_error(at_fault + "reading it ended without its values (exit status " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
      return 1;
    case Outcome::kNoStatus:
      print_error(at_fault + "how its reader process ended cannot be known (waitpid: " +
                  std::strerror(reaped.error) + ")");
      return 1;
  }
  return 1;
}

// Reads in this process after one WARNING line: `call` failed with `error`, so no child can
// be started and a crash of the reader is the caller's.
int read_here_after(const std::string& atlas_path, const char* call, int error,
                    const std::function<int()>& read) {
  print_warning("tide atlas " + atlas_path + ": no reader process can be started (" + call + ": " +
                std::strerror(error) + "); it is read in this process, unprotected from " +
                "a crash of the reader");
  return read();
}

}  // namespace

int read_in_child(const std::string& atlas_path, double limit_s, std::vector<char>& bytes,
                  const std::function<int()>& read) {
  void* note =
      ::mmap(nullptr, kFileNoteBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (note == MAP_FAILED) return read_here_after(atlas_path, "mmap", errno, read);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    const int error = errno;
    ::munmap(note, kFileNoteBytes);
    return read_here_after(atlas_path, "pipe", error, read);
  }
  // The child's lines reach a handler of this thread through a file this process replays.
  const int relay = messages_have_handler() ? ::memfd_create("fes2004-messages", MFD_CLOEXEC) : -1;
  char* const file_note = static_cast<char*>(note);
  file_note[0] = '\0';
  // The child starts with the forking thread alone: the locks of netCDF-C and of standard
  // output are taken first, so that the child finds them as no other thread was changing them.
  std::unique_lock<std::recursive_mutex> netcdf(netcdf_calls());
  flockfile(stdout);
  std::fflush(stdout);  // else the child would print what is still buffered once more
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  funlockfile(stdout);
  if (pid == 0) {
    netcdf.release();
    renew_netcdf_calls_after_fork();
    ::close(pipe_fds[0]);
    keep_file_in_hand_at(file_note, kFileNoteBytes);
    if (relay >= 0) divert_messages(relay);
    run_child(parent, pipe_fds[1], bytes, read);
  }
  netcdf.unlock();
  const int fork_error = errno;
  ::close(pipe_fds[1]);
  if (pid < 0) {
    ::close(pipe_fds[0]);
    if (relay >= 0) ::close(relay);
    ::munmap(note, kFileNoteBytes);
    return read_here_after(atlas_path, "fork", fork_error, read);
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(limit_s));
  std::uint64_t size = 0;
  Received received = receive(pipe_fds[0], {{&size, sizeof size}}, false, deadline);
  if (received == Received::kAll) {
    try {
      bytes.resize(size);
      received = receive(pipe_fds[0], {{bytes.data(), bytes.size()}}, true, deadline);
    } catch (const std::exception&) {  // no room for the values
      received = Received::kTooMany;
    }
  }
  const bool killed = received == Received::kLate || received == Received::kTooMany;
  if (killed) ::kill(pid, SIGKILL);
  const Reaped reaped = reap(pid, deadline, killed);
  if (relay >= 0) replay_messages(relay);
  const std::string file = file_note[0] ? std::string(file_note) : atlas_path;
  const int result = report(outcome_of(received, reaped), reaped, file, limit_s);
  ::close(pipe_fds[0]);
  if (relay >= 0) ::close(relay);
  ::munmap(note, kFileNoteBytes);
  return result;
}

}  // namespace fes
