// Writes a field as an OTIS binary model in the folder `path`, named after the folder NAME:
// the elevation file h_NAME (every wave, metres), the grid file grid_NAME and the control file
// Model_NAME naming them (and a transport file u_NAME, which is not written). Nodes lie at cell
// centres, so the limits are half a step outside the first and last nodes. Land has elevation 0,
// depth 0 and mask 0; sea a nominal depth of kSeaDepthM and mask 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "axis.hpp"
#include "row_writer.hpp"

namespace atlas {

inline constexpr float kSeaDepthM = 1000.0f;

class OtisWriter : public RowWriter {
 public:
  // Creates the folder and the files; throws std::runtime_error when they cannot be made or a
  // wave name does not fit in 4 characters.
  OtisWriter(const std::string& path, const Axis& lon, const Axis& lat,
             const std::vector<std::string>& waves);
  ~OtisWriter() override;
  OtisWriter(const OtisWriter&) = delete;
  OtisWriter& operator=(const OtisWriter&) = delete;

  void write_row(int row, const float* amplitude_m, const float* phase_deg) override;
  void close() override;

 private:
  void put(int fd, const std::string& path, std::uint64_t offset,
           const std::vector<unsigned char>& bytes);

  std::string elevation_path_, grid_path_;
  int elevation_fd_ = -1, grid_fd_ = -1;
  std::uint64_t nx_ = 0, ny_ = 0, waves_ = 0;
  std::uint64_t first_record_ = 0;  // elevation file: offset of the first wave's record
  std::uint64_t depth_record_ = 0;  // grid file: offset of the depth record
};

}  // namespace atlas
