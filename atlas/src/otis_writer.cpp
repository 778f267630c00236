#include "otis_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "angles.h"
#include "atlas_writer.hpp"

namespace atlas {
namespace {

namespace fs = std::filesystem;

void put_word(std::vector<unsigned char>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((value >> shift) & 0xFF);
}

void put_float(std::vector<unsigned char>& bytes, float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, sizeof word);
  put_word(bytes, word);
}

// The limits of a node axis whose nodes are cell centres: half a step beyond the end nodes.
void put_limits(std::vector<unsigned char>& bytes, const Axis& axis) {
  put_float(bytes, static_cast<float>(axis.first_deg - 0.5 * axis.step_deg));
  put_float(bytes, static_cast<float>(axis.at(axis.count - 1) + 0.5 * axis.step_deg));
}

// Frames `payload` as one Fortran record.
std::vector<unsigned char> record(const std::vector<unsigned char>& payload) {
  std::vector<unsigned char> bytes;
  bytes.reserve(payload.size() + 8);
  put_word(bytes, static_cast<std::uint32_t>(payload.size()));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  put_word(bytes, static_cast<std::uint32_t>(payload.size()));
  return bytes;
}

int create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(path + ": cannot be created: " + std::strerror(errno));
  return fd;
}

}  // namespace

OtisWriter::OtisWriter(const std::string& path, const Axis& lon, const Axis& lat,
                       const std::vector<std::string>& waves)
    : nx_(static_cast<std::uint64_t>(lon.count)),
      ny_(static_cast<std::uint64_t>(lat.count)),
      waves_(waves.size()) {
  if (8 * nx_ * ny_ > 0xFFFFFFFFull)
    throw std::runtime_error(path + ": the grid is too large for the records of an OTIS model");
  std::error_code error;
  fs::create_directories(path, error);
  if (error) throw std::runtime_error(path + ": cannot make the folder: " + error.message());
  std::string name = fs::path(path).filename().string();
  if (name.empty()) name = fs::path(path).parent_path().filename().string();
  elevation_path_ = (fs::path(path) / ("h_" + name)).string();
  grid_path_ = (fs::path(path) / ("grid_" + name)).string();
  std::ofstream(fs::path(path) / ("Model_" + name))
      << "h_" << name << "\nu_" << name << "\ngrid_" << name << "\n";

  std::vector<unsigned char> header;
  put_word(header, static_cast<std::uint32_t>(nx_));
  put_word(header, static_cast<std::uint32_t>(ny_));
  put_word(header, static_cast<std::uint32_t>(waves_));
  put_limits(header, lat);
  put_limits(header, lon);
  for (const std::string& wave : waves) {
    if (wave.size() > 4)
      throw std::runtime_error(path + ": the wave name " + wave +
                               " does not fit in the 4 characters of an OTIS model");
    std::string stored = wave;
    for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    stored.resize(4, ' ');
    header.insert(header.end(), stored.begin(), stored.end());
  }
  elevation_fd_ = create(elevation_path_);
  const std::vector<unsigned char> head = record(header);
  put(elevation_fd_, elevation_path_, 0, head);
  first_record_ = head.size();
  std::vector<unsigned char> marker;
  put_word(marker, static_cast<std::uint32_t>(8 * nx_ * ny_));
  for (std::uint64_t w = 0; w < waves_; ++w) {
    const std::uint64_t start = first_record_ + w * (8 * nx_ * ny_ + 8);
    put(elevation_fd_, elevation_path_, start, marker);
    put(elevation_fd_, elevation_path_, start + 4 + 8 * nx_ * ny_, marker);
  }

  std::vector<unsigned char> grid_header;
  put_word(grid_header, static_cast<std::uint32_t>(nx_));
  put_word(grid_header, static_cast<std::uint32_t>(ny_));
  put_limits(grid_header, lat);
  put_limits(grid_header, lon);
  put_float(grid_header, 0.0f);  // dt
  put_word(grid_header, 0);      // no open-boundary node
  std::vector<unsigned char> grid_head = record(grid_header);
  const std::vector<unsigned char> boundary = record({0, 0, 0, 0});
  grid_head.insert(grid_head.end(), boundary.begin(), boundary.end());
  grid_fd_ = create(grid_path_);
  put(grid_fd_, grid_path_, 0, grid_head);
  depth_record_ = grid_head.size();
  marker.clear();
  put_word(marker, static_cast<std::uint32_t>(4 * nx_ * ny_));
  for (std::uint64_t start : {depth_record_, depth_record_ + 4 * nx_ * ny_ + 8}) {
    put(grid_fd_, grid_path_, start, marker);
    put(grid_fd_, grid_path_, start + 4 + 4 * nx_ * ny_, marker);
  }
}

OtisWriter::~OtisWriter() {
  if (elevation_fd_ >= 0) ::close(elevation_fd_);
  if (grid_fd_ >= 0) ::close(grid_fd_);
}

void OtisWriter::put(int fd, const std::string& path, std::uint64_t offset,
                     const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw std::runtime_error(path + ": cannot be written: " + std::strerror(errno));
    done += static_cast<std::size_t>(wrote);
  }
}

void OtisWriter::write_row(int row, const float* amplitude_m, const float* phase_deg) {
  const std::uint64_t cell = static_cast<std::uint64_t>(row) * nx_;
  std::vector<unsigned char> depth, mask;
  for (std::uint64_t i = 0; i < nx_; ++i) {
    const bool land = amplitude_m[i] == kFillValue;
    put_float(depth, land ? 0.0f : kSeaDepthM);
    put_word(mask, land ? 0 : 1);
  }
  put(grid_fd_, grid_path_, depth_record_ + 4 + 4 * cell, depth);
  put(grid_fd_, grid_path_, depth_record_ + 4 * nx_ * ny_ + 12 + 4 * cell, mask);
  for (std::uint64_t w = 0; w < waves_; ++w) {
    std::vector<unsigned char> values;
    for (std::uint64_t i = 0; i < nx_; ++i) {
      const float amplitude = amplitude_m[w * nx_ + i];
      const double phase_rad = phase_deg[w * nx_ + i] * quelm::kDegToRad;
      const bool land = amplitude == kFillValue;
      // Elevation h = a exp(-i g): the phase lag g is atan2(-Im h, Re h).
      put_float(values, land ? 0.0f : static_cast<float>(amplitude * std::cos(phase_rad)));
      put_float(values, land ? 0.0f : static_cast<float>(-amplitude * std::sin(phase_rad)));
    }
    const std::uint64_t start = first_record_ + w * (8 * nx_ * ny_ + 8) + 4 + 8 * cell;
    put(elevation_fd_, elevation_path_, start, values);
  }
}

void OtisWriter::close() {
  for (int* fd : {&elevation_fd_, &grid_fd_}) {
    const std::string& path = fd == &elevation_fd_ ? elevation_path_ : grid_path_;
    const int closed = ::close(*fd);
    *fd = -1;
    if (closed != 0)
      throw std::runtime_error(path + ": cannot be written: " + std::strerror(errno));
  }
}

}  // namespace atlas
