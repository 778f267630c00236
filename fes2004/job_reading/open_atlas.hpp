// An atlas opened once and read for any number of jobs (the points of one call), from any
// number of threads at once, each job's values read in this process or, for a caller that
// asks it, in a reader process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "job_reading/reader_process.hpp"
#include "reading/atlas.hpp"
#include "tide_model/inference.hpp"

namespace fes {

struct HeldAtlas;

// The waves a job read and those known at each of its points.
struct AtlasReading {
  std::vector<int> constituents;    // of the waves read, in the order read
  std::vector<std::size_t> first;   // point i knows known[first[i]] to known[first[i + 1] - 1]
  std::vector<WaveConstant> known;  // as extract_points gives them, point after point
};

// The waves a job reads, as data a reader process can be sent: those of the constituents
// listed, in the order listed (`in_listed_order`, each wave as Atlas::find gives it) or in the
// atlas's order, those the atlas lacks passed over; without a list, every wave of the atlas
// in its order.
// The quantity read is the elevation unless `quantity` says otherwise; another quantity is read
// only on an atlas read in this process, and only from the waves that give it. Without
// `point_lines`, extract_points prints no WARNING line of the points (a read of depths at the
// nodes a read of transports took, whose lines it would repeat).
struct WaveChoice {
  std::optional<std::vector<int>> constituents;
  bool in_listed_order = false;
  FieldQuantity quantity = FieldQuantity::elevation;
  bool point_lines = true;
};

// Time allowed for a job in a reader process: a base, plus room to inflate the atlas
// files at 1 MiB of file a second (a hundred times slower than zlib on one core), plus room
// per point. A job that needs more is stopped as if its atlas were damaged.
constexpr double kReadingBaseSeconds = 10;
constexpr double kReadingSecondsPerMiB = 1;
constexpr double kReadingSecondsPerPoint = 0.01;

class OpenAtlas {
 public:
  // Opens the atlas `atlas_path` names (waves named as the constituent table knows them) and
  // prints its WARNING lines: its family found, files listed, headers and grids read, all in
  // this process, which reads every job. Returns nullptr after one ERROR line naming the file
  // at fault.
  static std::unique_ptr<OpenAtlas> open(const char* atlas_path);

  // The same, except that an atlas with a file in a NetCDF-4 (HDF5) or unknown format is
  // opened and read by a reader process (ReaderProcess, running the installed reader
  // program), which a crash or a hang of HDF5 on a damaged file cannot take down with this
  // process. That process starts here, with a first job at no point that prints the atlas's
  // lines and lists its waves.
  static std::unique_ptr<OpenAtlas> open_guarded(const char* atlas_path);

  const std::string& path() const { return path_; }

  // The constituents of the waves the atlas holds, in the atlas's order.
  const std::vector<int>& constituents() const { return constituents_; }

  // The constituents of the waves that have a field of `quantity` (a current's: transport,
  // depth or velocity), in the atlas's order: empty for an atlas without currents and for one
  // read by a reader process.
  const std::vector<int>& constituents_with(FieldQuantity quantity) const {
    return field_constituents_[current_index(quantity)];
  }

  // Reads the waves `choice` picks at the n points (lat_deg[i], lon_deg[i]) with
  // extract_points, in order, in this process or, within the time the job is allowed, in the
  // reader process. The WARNING lines of points without values say those are taken as NaN
  // with `unknown_as_nan`, else as 0; `reach_km` as extract_points takes it. Returns 0, or 1
  // after one ERROR line naming the file at fault. Safe to call from several threads at once;
  // the jobs of a reader process run one at a time.
  int read(const WaveChoice& choice, const double* lat_deg, const double* lon_deg, std::size_t n,
           AtlasReading& reading, bool unknown_as_nan = false, double reach_km = 0.0) const;

 private:
  explicit OpenAtlas(std::string path) : path_(std::move(path)) {}
  static std::unique_ptr<OpenAtlas> open(const char* atlas_path, bool guarded);
  int read_in_reader(const WaveChoice& choice, const double* lat_deg, const double* lon_deg,
                     std::size_t n, AtlasReading& reading, bool unknown_as_nan,
                     double reach_km) const;

  std::string path_;
  std::shared_ptr<const HeldAtlas> held_;  // an atlas read here
  std::unique_ptr<ReaderProcess> reader_;  // an atlas read by a reader process
  std::uintmax_t reader_bytes_ = 0;        // the size of that atlas's files
  std::vector<int> constituents_;
  std::array<std::vector<int>, kCurrentFieldCount> field_constituents_;
  mutable std::mutex jobs_;            // one job at a time in the reader process
  mutable bool warnings_due_ = false;  // the next job prints the atlas's lines (under jobs_)
};

// What the reader program does with the jobs of the atlas at `path`: opens the atlas at its
// first job, or again after a job that could not, and reads the job's waves at its points.
ServeJob serve_atlas_jobs(const std::string& path);

}  // namespace fes
