// Writes an atlas in either layout the library reads, with 1-D `lon` and `lat` in every file:
// a single file holding WAVE_amplitude(lat, lon) in metres and WAVE_phase(lat, lon) in degrees
// (Greenwich phase lag) for each wave, or a folder of one file WAVE.nc per wave holding
// amplitude(lat, lon) and phase(lat, lon). Float values, land nodes holding the `_FillValue`
// kFillValue. Rows go out one at a time.
#pragma once

#include <netcdf.h>

#include <string>
#include <utility>
#include <vector>

#include "axis.hpp"
#include "row_writer.hpp"

namespace atlas {

inline constexpr float kFillValue = NC_FILL_FLOAT;

// Phase in degrees as stored: a value that rounds up to 360 in float becomes 0.
inline float phase_as_float(double phase_deg) {
  const float phase = static_cast<float>(phase_deg);
  return phase >= 360.0f ? 0.0f : phase;
}

enum class AtlasFormat {
  compressed,  // netCDF-4, deflated: small files to keep in a repository
  fast,        // netCDF classic with 64-bit offsets, no prefill: quick to write at any size
};

enum class AtlasLayout {
  single_file,  // `path` is the file
  per_wave,     // `path` is a folder (created when absent) of one file per wave
};

// Their names, as --layout takes them.
inline constexpr const char* kSingleFileLayout = "single";
inline constexpr const char* kPerWaveLayout = "per-wave";

class AtlasWriter : public RowWriter {
 public:
  // Creates (or replaces) the file or files of `waves` (names) and writes their coordinates
  // and the global text attributes given (name, value). Throws std::runtime_error on any
  // netCDF failure or when the folder cannot be made.
  AtlasWriter(const std::string& path, const Axis& lon, const Axis& lat, AtlasFormat format,
              const std::vector<std::pair<std::string, std::string>>& global_text,
              const std::vector<std::string>& waves, AtlasLayout layout);
  ~AtlasWriter() override;
  AtlasWriter(const AtlasWriter&) = delete;
  AtlasWriter& operator=(const AtlasWriter&) = delete;

  // Latitude row `row`: amplitude_m[w * lon.count + i] and phase_deg[w * lon.count + i]
  // for wave w (in the order of `waves`) at longitude node i.
  void write_row(int row, const float* amplitude_m, const float* phase_deg) override;

  // Finishes the files; throws when netCDF reports a failure.
  void close() override;

 private:
  // Creates one file with the coordinates; returns its id (kept in ncids_) and the dimensions.
  int create_file(const std::string& path, const Axis& lon, const Axis& lat, AtlasFormat format,
                  const std::vector<std::pair<std::string, std::string>>& global_text, int dims[2]);
  // Defines the amplitude or phase variable of a wave in file `ncid`.
  int define_wave_variable(int ncid, const std::string& name, const std::string& wave,
                           bool amplitude, AtlasFormat format, const int dims[2]);
  void finish_file(int ncid, const std::string& path, const Axis& lon, const Axis& lat);

  std::vector<std::string> paths_;  // of the files, in the order of ncids_
  std::vector<int> ncids_;
  std::size_t lon_count_ = 0;
  std::vector<int> file_of_wave_;  // index into ncids_
  std::vector<int> amplitude_var_, phase_var_;
};

}  // namespace atlas
