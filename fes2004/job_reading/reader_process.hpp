// Reading an atlas in a process of its own. netCDF-C and HDF5 cannot be kept from crashing
// or looping on every damaged NetCDF-4 file, so such files are read by a reader process whose
// death, or whose run past its time, the library survives and reports. One reader process
// serves the jobs of its owner (an open atlas) one after the other and keeps what they opened.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fes {

using JobBytes = std::vector<char>;

// What the reader process does with a job: takes it from `request`, prints its lines, puts its
// values in `reply` and returns 0, or returns 1 after its ERROR line. It runs in the reader
// process, whose copy of it (and of what it captured) lives from job to job; or in this
// process when no reader process can be started. It must take no lock that another thread of
// this process may hold, but those of standard output and of netCDF-C (netcdf_calls()).
using ServeJob = std::function<int(const JobBytes& request, JobBytes& reply)>;

class ReaderProcess {
 public:
  // The reader process of the atlas `atlas_path` (which the ERROR lines name when no file is),
  // started by the first job.
  ReaderProcess(std::string atlas_path, ServeJob serve);
  // Ends the reader process, if one runs, and reaps it.
  ~ReaderProcess();
  ReaderProcess(const ReaderProcess&) = delete;
  ReaderProcess& operator=(const ReaderProcess&) = delete;

  // Runs one job: sends `request` to the reader process, started first (with fork) when none
  // serves, and waits for its reply, into `reply`, and its lines, which reach the calling
  // thread's sink once the job ends. Returns what `serve` returned. When the process dies
  // instead (a signal, an exit, its reply cut short) or runs past `limit_s` seconds (it is
  // then killed), prints one ERROR line naming the file it was reading (else the atlas path)
  // and returns 1; so it does when how the process ended cannot be known. The process ended
  // is reaped, and the next job starts another. A process that ended between jobs is reaped
  // and replaced without a word. When no process can be started (mmap, socketpair,
  // memfd_create or fork fails), prints one WARNING line and runs `serve` in this process.
  // One job at a time: the owner serialises them.
  int run(const JobBytes& request, double limit_s, JobBytes& reply);

 private:
  // A call that failed to start a reader process, and its errno.
  struct StartFailure {
    const char* call;
    int error;
  };

  bool serving();
  std::optional<StartFailure> start();
  void pass_on_messages();
  void let_go();

  std::string atlas_path_;
  ServeJob serve_;
  pid_t pid_ = -1;        // the reader process, -1 when none serves
  pid_t owner_ = -1;      // the process that started it
  int socket_ = -1;       // this process's end of the pair that carries jobs and replies
  int relay_ = -1;        // the file of the reader's lines, a job's at a time
  char* note_ = nullptr;  // memory shared with the reader: the file it has in hand
};

}  // namespace fes
