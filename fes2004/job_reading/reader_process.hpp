// Reading an atlas in a process of its own. HDF5 cannot be kept from crashing or looping on
// every damaged NetCDF-4 file, so a caller that must survive such a file has it read by a
// reader process whose death, or whose run past its time, the library survives and reports.
// The reader process runs a program of its own (fes2004-reader, installed with the library),
// started with posix_spawn: it holds only the descriptors it is given, takes every signal
// the default way and shares no memory or lock with the program that started it. One reader
// process serves the jobs of its owner one after the other and keeps what they opened.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fes {

using JobBytes = std::vector<char>;

// What a reader does with a job: takes it from `request`, prints its lines, puts its values
// in `reply` and returns 0, or returns 1 after its ERROR line.
using ServeJob = std::function<int(const JobBytes& request, JobBytes& reply)>;

// A program that serves jobs with serve_reader_jobs, and the arguments it is started with
// (argv[1] on).
struct ReaderProgram {
  std::string path;
  std::vector<std::string> arguments;
};

// The path of the reader program installed with the library: fes2004-reader in the folder
// fes2004/ beside the library (for a program holding the library's code itself, beside
// ../lib/ from the program's folder); nullopt when it is in neither place.
std::optional<std::string> installed_reader_program();

class ReaderProcess {
 public:
  // The reader process of the atlas `atlas_path` (which the ERROR lines name when no file
  // is), running `program`, started by the first job; `serve_here` does the jobs in this
  // process when no reader process can be started.
  ReaderProcess(std::string atlas_path, ReaderProgram program, ServeJob serve_here);
  // Ends the reader process, if one runs, and reaps it.
  ~ReaderProcess();
  ReaderProcess(const ReaderProcess&) = delete;
  ReaderProcess& operator=(const ReaderProcess&) = delete;

  // Runs one job: sends `request` to the reader process, started first when none serves, and
  // waits for its reply, into `reply`, and its lines, which reach the calling thread's sink
  // once the job ends. Returns what the reader's job returned. When the process dies instead
  // (a signal, an exit, its reply cut short or too long) or runs past `limit_s` seconds
  // (it is then killed), prints one ERROR line naming the file it was reading (else the atlas
  // path) and returns 1; so it does when how the process ended cannot be known (another part
  // of the program reaped it). The next job starts another process. A process that ended
  // between jobs is replaced without a word. When no process can be started (no program, no
  // descriptor, posix_spawn fails), prints one WARNING line and runs `serve_here` in this
  // process. One job at a time: the owner serialises them.
  // A reply of more than `max_reply_bytes` fails the job as a reply cut short does.
  int run(const JobBytes& request, double limit_s, std::size_t max_reply_bytes, JobBytes& reply);

 private:
  // A call that failed to start a reader process, and its errno.
  struct StartFailure {
    std::string call;
    int error;
  };

  bool serving();
  std::optional<StartFailure> start();
  void pass_on_messages();
  void let_go();

  std::string atlas_path_;
  ReaderProgram program_;
  ServeJob serve_here_;
  pid_t pid_ = -1;        // the reader process, -1 when none serves
  pid_t owner_ = -1;      // the process that started it
  int pidfd_ = -1;        // the reader process, as the system names it to its starter alone
  int socket_ = -1;       // this process's end of the pair that carries jobs and replies
  int relay_ = -1;        // the file of the reader's lines, a job's at a time
  char* note_ = nullptr;  // memory shared with the reader: the file it has in hand
};

// The body of a reader program: serves the jobs its ReaderProcess sends with `serve` until
// that process closes the socket or ends, then exits.
[[noreturn]] void serve_reader_jobs(const ServeJob& serve);

}  // namespace fes
