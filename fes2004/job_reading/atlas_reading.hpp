// Reading the constants of the atlas waves at the points of a job, from any atlas file.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "base/wave_constant.hpp"
#include "reading/atlas.hpp"

namespace fes {

// The waves an atlas holds and those known at each point of a job.
struct AtlasReading {
  std::vector<int> constituents;    // of the atlas waves, in the atlas's order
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

// Opens the atlas (waves named as the constituent table knows them), prints its WARNING lines
// and reads the waves `choose` picks at the n points (lat_deg[i], lon_deg[i]) with
// extract_points, in order. An atlas with a file in a NetCDF-4 (HDF5) or unknown format is read
// in a child process (read_in_child) within the time the job is allowed; atlases in the
// classic formats, which are checked before netCDF-C reads them, are read here. The WARNING
// lines of points without values say those are taken as NaN with `unknown_as_nan`, else as 0.
// Returns 0, or 1 after one ERROR line naming the file at fault.
int read_atlas(const char* atlas_path, const WaveChoice& choose, const double* lat_deg,
               const double* lon_deg, std::size_t n, AtlasReading& reading,
               bool unknown_as_nan = false);

}  // namespace fes
