// Reading an atlas in a process of its own. netCDF-C and HDF5 cannot be kept from crashing
// or looping on every damaged NetCDF-4 file, so such files are read by a child process whose
// death, or whose run past its time, the library survives and reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fes {

// Runs `read` in a child process started with fork. Other threads may run meanwhile: the
// child starts with the locks of standard output and of netCDF-C free (netcdf_calls()), and
// `read` must take no other lock another thread may hold. `read` prints its own lines, puts its
// values in `bytes` and returns 0, or returns 1 after its ERROR line; the child then sends the
// bytes back through a pipe, into `bytes` of this process, and ends. Returns what `read` returned.
// When the child dies instead (a signal, any other exit status, values missing) or runs past
// `limit_s` seconds (it is then killed), prints one ERROR line naming the file it was reading (else
// `atlas_path`) and returns 1; so it does when how the child ended cannot be known. When no child
// can be started (mmap, pipe or fork fails), prints one WARNING line and runs `read` in this
// process.
int read_in_child(const std::string& atlas_path, double limit_s, std::vector<char>& bytes,
                  const std::function<int()>& read);

}  // namespace fes
