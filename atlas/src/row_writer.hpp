// What every atlas writer of quelm-atlas takes: the field, one latitude row at a time.
#pragma once

namespace atlas {

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  // Latitude row `row`: amplitude_m[w * lon.count + i] and phase_deg[w * lon.count + i] for
  // wave w at longitude node i; land nodes hold kFillValue (atlas_writer.hpp) as amplitude.
  virtual void write_row(int row, const float* amplitude_m, const float* phase_deg) = 0;
  // Finishes the files; throws std::runtime_error on a failure.
  virtual void close() = 0;
};

}  // namespace atlas
