// Writes a field as GOT 4.x ASCII grids in the folder `path`: one file WAVE.d per wave (lower
// case), each a header (title naming the wave, grid size as latitudes and longitudes, latitude
// limits, longitude limits, land value, format (11f7.2)), the amplitude block in cm, then the
// phase block in degrees under a header of its own; rows from south to north, each starting on
// a new line. Land nodes hold kGotLandValue, which no amplitude may round to.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "axis.hpp"
#include "row_writer.hpp"

namespace atlas {

inline constexpr double kGotLandValue = 999.0;

class GotAsciiWriter : public RowWriter {
 public:
  // Creates the folder and the files; throws std::runtime_error when they cannot be made.
  GotAsciiWriter(const std::string& path, const Axis& lon, const Axis& lat,
                 const std::vector<std::string>& waves);
  ~GotAsciiWriter() override;
  GotAsciiWriter(const GotAsciiWriter&) = delete;
  GotAsciiWriter& operator=(const GotAsciiWriter&) = delete;

  void write_row(int row, const float* amplitude_m, const float* phase_deg) override;
  // Appends each phase block (kept aside while the rows come) to its amplitude block.
  void close() override;

 private:
  struct WaveFiles {
    std::string path;        // WAVE.d: header and amplitude block
    std::string phase_path;  // the phase block until close
    std::FILE* amplitude = nullptr;
    std::FILE* phase = nullptr;
  };
  std::vector<WaveFiles> files_;
  int lon_count_ = 0;
};

}  // namespace atlas
