// A child process reads the atlas; this process waits for its values, within a time limit.
#include "entry_points/reader_process.hpp"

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
#include <thread>

#include "base/file_in_hand.hpp"
#include "base/messages.hpp"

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

// The exit status of the child, which has closed its pipe or been killed (`late`); killed
// once the deadline passes.
int reap(pid_t pid, Clock::time_point deadline, bool& late) {
  int status = 0;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, late ? 0 : WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return 0;
    if (!late && Clock::now() >= deadline) {
      late = true;
      ::kill(pid, SIGKILL);
    } else if (!late && done == 0) {
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", seconds);
  return text;
}

}  // namespace

int read_in_child(const std::string& atlas_path, double limit_s, std::vector<char>& bytes,
                  const std::function<int()>& read) {
  void* note =
      ::mmap(nullptr, kFileNoteBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  int pipe_fds[2];
  if (note == MAP_FAILED) return read();
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ::munmap(note, kFileNoteBytes);
    return read();
  }
  // The child's lines reach a handler of this thread through a file this process replays.
  const int relay = messages_have_handler() ? ::memfd_create("fes2004-messages", MFD_CLOEXEC) : -1;
  char* const file_note = static_cast<char*>(note);
  file_note[0] = '\0';
  std::fflush(stdout);  // else the child would print what is still buffered once more
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    keep_file_in_hand_at(file_note, kFileNoteBytes);
    if (relay >= 0) divert_messages(relay);
    run_child(parent, pipe_fds[1], bytes, read);
  }
  ::close(pipe_fds[1]);
  int result = 1;
  if (pid < 0) {
    result = read();
  } else {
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
    bool late = received == Received::kLate;
    bool stopped = late || received == Received::kTooMany;
    if (stopped) ::kill(pid, SIGKILL);
    const int status = reap(pid, deadline, stopped);
    if (relay >= 0) replay_messages(relay);
    late = late || (stopped && received != Received::kTooMany);
    const std::string file = file_note[0] ? std::string(file_note) : atlas_path;
    const std::string at_fault = "tide atlas " + file + ": ";
    if (late) {
      print_error(at_fault + "reading it took longer than " + seconds_text(limit_s) +
                  " s, the time allowed for this job, and was stopped; the file may be damaged");
    } else if (WIFSIGNALED(status) && received != Received::kTooMany) {
      const int signal = WTERMSIG(status);
      print_error(at_fault + "reading it stopped on signal " + std::to_string(signal) + " (" +
                  strsignal(signal) + "); the file may be damaged");
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kReported) {
      result = 1;  // the child printed its ERROR line
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kSent && received == Received::kAll) {
      result = 0;
    } else {
      print_error(at_fault + "reading it ended without its values (exit status " +
                  std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    }
  }
  ::close(pipe_fds[0]);
  if (relay >= 0) ::close(relay);
  ::munmap(note, kFileNoteBytes);
  return result;
}

}  // namespace fes
