// What the builders hand an atlas writer: the constants of the waves, one latitude row at a
// time.
#pragma once

namespace atlas {

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  // Latitude row `row`: amplitude_m[w * lon.count + i] and phase_deg[w * lon.count + i] for
  // wave w (in the writer's order) at longitude node i; land holds kFillValue.
  virtual void write_row(int row, const float* amplitude_m, const float* phase_deg) = 0;
  // Finishes the files; throws std::runtime_error when a write fails.
  virtual void close() = 0;
};

}  // namespace atlas
