// The library inside the programs users run: a program whose own threads use netCDF-C (as
// netCDF4-python, xarray or a dask worker do) while it opens and reads atlases of each NetCDF
// kind; a program whose descriptors, signal handlers, signal mask, children and HDF5 error
// printing must be as it left them after the library's calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <hdf5.h>
#include <netcdf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fes2004.h"
#include "library_calls.hpp"
#include "netcdf_fixture.hpp"

namespace fs = std::filesystem;

namespace {

using library_calls::compute;
using library_calls::Results;

const std::string kSample = QUELM_SOURCE_DIR "/data/iberia-sample.nc";

// The sample atlas in each NetCDF kind, as netCDF-C's nccopy writes it.
struct Kind {
  const char* name;
  const char* nccopy_kind;  // nccopy -k
};
const Kind kKinds[] = {{"classic", "classic"},
                       {"64-bit offset", "64-bit offset"},
                       {"64-bit data (CDF-5)", "cdf5"},
                       {"NetCDF-4", "netCDF-4"}};

std::string copy_as(const fixture::TempDir& dir, const Kind& kind) {
  const std::string path = dir.file(std::string(kind.nccopy_kind) + ".nc");
  const std::string command =
      std::string(QUELM_NCCOPY) + " -k '" + kind.nccopy_kind + "' '" + kSample + "' '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}

// A thread of the host that opens, inquires and closes files with netCDF-C in a loop until
// told to stop, as a program reading its own inputs does; counts its rounds and failures.
class NetcdfLoop {
 public:
  explicit NetcdfLoop(std::vector<std::string> paths) : paths_(std::move(paths)) {
    thread_ = std::thread([this] {
      while (!stop_) {
        for (const std::string& path : paths_) {
          int ncid = -1, nvars = 0;
          if (nc_open(path.c_str(), NC_NOWRITE, &ncid) != NC_NOERR ||
              nc_inq_nvars(ncid, &nvars) != NC_NOERR || nvars == 0 || nc_close(ncid) != NC_NOERR)
            ++failures_;
        }
        ++rounds_;
      }
    });
    while (rounds_ == 0) std::this_thread::yield();
  }
  ~NetcdfLoop() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int failures() const { return failures_; }

 private:
  std::vector<std::string> paths_;
  std::atomic<bool> stop_{false};
  std::atomic<int> rounds_{0}, failures_{0};
  std::thread thread_;
};

// Every call on atlases of each NetCDF kind, opened once or for the call, gives what it gives
// with no other thread running, while a thread of the host loops over netCDF-C calls on the
// same files.
TEST(HostUsingNetcdf, EveryCallSucceedsAndGivesWhatItGivesAlone) {
  fixture::TempDir dir;
  std::vector<std::string> paths;
  for (const Kind& kind : kKinds) paths.push_back(copy_as(dir, kind));
  std::vector<Results> alone_open, alone_call;
  for (const std::string& path : paths) {
    fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
    ASSERT_NE(atlas, nullptr) << path;
    alone_open.push_back(compute(atlas, path));
    fes2004_atlas_close(atlas);
    alone_call.push_back(compute(nullptr, path));
    ASSERT_EQ(alone_open.back().status, 0) << path;
    ASSERT_EQ(alone_call.back().status, 0) << path;
  }
  // The kinds agree with one another: one atlas, four encodings.
  for (std::size_t k = 1; k < paths.size(); ++k)
    EXPECT_TRUE(alone_open[k] == alone_open[0]) << kKinds[k].name;

  NetcdfLoop host(paths);
  for (int round = 0; round < 3; ++round) {
    for (std::size_t k = 0; k < paths.size(); ++k) {
      SCOPED_TRACE(kKinds[k].name);
      fes2004_atlas* atlas = fes2004_atlas_open(paths[k].c_str(), 1);
      ASSERT_NE(atlas, nullptr);
      EXPECT_TRUE(compute(atlas, paths[k]) == alone_open[k]);
      fes2004_atlas_close(atlas);
      EXPECT_TRUE(compute(nullptr, paths[k]) == alone_call[k]);
    }
  }
  host.stop();
  EXPECT_EQ(host.failures(), 0);
}

// A time that is not a number gives NaN for its own sample and leaves the others as they are.
TEST(HostInputs, ANanTimeGivesNanForItsSampleAlone) {
  fes2004_atlas* atlas = fes2004_atlas_open(kSample.c_str(), 1);
  ASSERT_NE(atlas, nullptr);
  const double lat[] = {38.5, 38.5}, lon[] = {-10.2, -10.2};
  const double times[] = {std::numeric_limits<double>::quiet_NaN(), 341856.0};
  double both[2] = {0, 0}, alone = 0;
  EXPECT_EQ(fes2004_atlas_prediction(atlas, 2, 2, lat, lon, times, 0, nullptr, both, 1), 0);
  EXPECT_EQ(fes2004_atlas_prediction(atlas, 2, 1, lat, lon, &times[1], 0, nullptr, &alone, 1), 0);
  fes2004_atlas_close(atlas);
  EXPECT_TRUE(std::isnan(both[0]));
  EXPECT_EQ(both[1], alone);
  EXPECT_TRUE(std::isfinite(alone));
}

// What of a program the library may not change: its open descriptors, the action and mask of
// every signal, its children, and HDF5's error printing on the calling thread.
struct HostSnapshot {
  std::set<std::string> descriptors;
  std::vector<std::string> actions;
  sigset_t mask;
  H5E_auto2_t hdf5_printer = nullptr;
  void* hdf5_data = nullptr;

  static HostSnapshot now() {
    HostSnapshot state;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      state.descriptors.insert(entry.path().filename().string() + " " +
                               fs::read_symlink(entry.path(), error).string());
    }
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction action {};
      if (sigaction(signal, nullptr, &action) != 0) continue;
      state.actions.push_back(std::to_string(signal) + ":" +
                              std::to_string(reinterpret_cast<std::uintptr_t>(action.sa_handler)) +
                              ":" + std::to_string(action.sa_flags));
    }
    pthread_sigmask(SIG_SETMASK, nullptr, &state.mask);
    H5Eget_auto2(H5E_DEFAULT, &state.hdf5_printer, &state.hdf5_data);
    return state;
  }
};

// The descriptors open now, less those that listing them opens.
std::set<std::string> lasting(const std::set<std::string>& descriptors) {
  std::set<std::string> kept;
  for (const std::string& d : descriptors)
    if (d.find("/proc/") == std::string::npos) kept.insert(d);
  return kept;
}

// Atlases of every NetCDF kind opened, read and closed, and read by the calls that open them
// (a NetCDF-4 atlas then in a reader process of its own, gone when the call returns): the
// host's descriptors, signal actions and mask, children and HDF5 error printing are as they
// were, and a pipe the host holds open sees its end as soon as the host closes it.
TEST(HostState, IsAsTheHostLeftIt) {
  fixture::TempDir dir;
  std::vector<std::string> paths;
  for (const Kind& kind : kKinds) paths.push_back(copy_as(dir, kind));
  paths.push_back(dir.file("not-there.nc"));  // a failure on the way
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);  // inheritable, as many programs leave them
  const HostSnapshot before = HostSnapshot::now();
  for (const std::string& path : paths) {
    fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
    compute(atlas, path);
    compute(nullptr, path);
    fes2004_atlas_close(atlas);
  }
  const HostSnapshot after = HostSnapshot::now();
  EXPECT_EQ(lasting(after.descriptors), lasting(before.descriptors));
  EXPECT_EQ(after.actions, before.actions);
  for (int signal = 1; signal < NSIG; ++signal)
    EXPECT_EQ(sigismember(&after.mask, signal), sigismember(&before.mask, signal)) << signal;
  EXPECT_EQ(after.hdf5_printer, before.hdf5_printer);
  EXPECT_EQ(after.hdf5_data, before.hdf5_data);
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // no child left, running or ended
  EXPECT_EQ(errno, ECHILD);
  close(pipe_ends[1]);
  char byte;
  EXPECT_EQ(read(pipe_ends[0], &byte, 1), 0);
  close(pipe_ends[0]);
}

}  // namespace
