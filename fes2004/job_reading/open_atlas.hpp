// An atlas opened once and read for any number of jobs (the points of one call), from any
// number of threads at once, each job's values read in this process or in a child process.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reading/atlas.hpp"
#include "tide_model/inference.hpp"

namespace fes {

// The waves a job read and those known at each of its points.
struct AtlasReading {
  std::vector<int> constituents;    // of the waves read, in the order read
  std::vector<std::size_t> first;   // point i knows known[first[i]] to known[first[i + 1] - 1]
  std::vector<WaveConstant> known;  // as extract_points gives them, point after point
};

// Which of the atlas waves (indices into atlas.waves()) a job reads at its points.
using WaveChoice = std::function<std::vector<std::size_t>(const Atlas&)>;

// Time allowed to read an atlas in a child process: a base, plus room to inflate the atlas
// files at 1 MiB of file a second (a hundred times slower than zlib on one core), plus room
// per point. A job that needs more is stopped as if its atlas were damaged.
constexpr double kReadingBaseSeconds = 10;
constexpr double kReadingSecondsPerMiB = 1;
constexpr double kReadingSecondsPerPoint = 0.01;

class OpenAtlas {
 public:
  // Opens the atlas `atlas_path` names (waves named as the constituent table knows them) and
  // prints its WARNING lines. Atlases in the classic formats, which are checked before
  // netCDF-C reads them, are opened here once: their family found, files listed, headers and
  // grids read. An atlas with a file in a NetCDF-4 (HDF5) or unknown format is opened anew by
  // a child process (read_in_child) for each job: with `check_now` a first child opens it
  // here, to print its lines and list its waves; without, the first job's child prints them.
  // Returns nullptr after one ERROR line naming the file at fault.
  static std::unique_ptr<OpenAtlas> open(const char* atlas_path, bool check_now = true);

  const std::string& path() const { return path_; }

  // The constituents of the waves the atlas holds, in the atlas's order (empty for an atlas
  // read in a child process and opened without `check_now`).
  const std::vector<int>& constituents() const { return constituents_; }

  // Reads the waves `choose` picks at the n points (lat_deg[i], lon_deg[i]) with
  // extract_points, in order, in this process or within the time the job is allowed in a
  // child. The WARNING lines of points without values say those are taken as NaN with
  // `unknown_as_nan`, else as 0. Returns 0, or 1 after one ERROR line naming the file at
  // fault. Safe to call from several threads at once.
  int read(const WaveChoice& choose, const double* lat_deg, const double* lon_deg, std::size_t n,
           AtlasReading& reading, bool unknown_as_nan = false) const;

 private:
  explicit OpenAtlas(std::string path) : path_(std::move(path)) {}
  int read_in_child_process(const WaveChoice& choose, const double* lat_deg, const double* lon_deg,
                            std::size_t n, AtlasReading& reading, bool unknown_as_nan) const;

  std::string path_;
  std::unique_ptr<const Atlas> atlas_;  // an atlas read here
  std::uintmax_t child_bytes_ = 0;      // an atlas read in a child: the size of its files
  std::vector<int> constituents_;
  mutable std::atomic<bool> warnings_due_{false};  // the next child prints the atlas's lines
};

}  // namespace fes
