// Small OTIS binary model files written byte by byte for tests: big-endian Fortran records,
// each between two 4-byte length markers, so that a test can also damage any one of them.
#pragma once

#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace otis_fixture {

// The bytes of a file under construction.
struct Bytes {
  std::vector<unsigned char> data;

  void word(std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back((value >> shift) & 0xFF);
  }
  void int32(std::int32_t value) { word(static_cast<std::uint32_t>(value)); }
  void float32(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    word(bits);
  }
  void text(const std::string& four) { data.insert(data.end(), four.begin(), four.end()); }
  // Frames the bytes appended by `payload` as one record.
  template <class Payload>
  void record(Payload payload) {
    Bytes inner;
    payload(inner);
    word(static_cast<std::uint32_t>(inner.data.size()));
    data.insert(data.end(), inner.data.begin(), inner.data.end());
    word(static_cast<std::uint32_t>(inner.data.size()));
  }
  void save(const std::string& path) const {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
  }
};

struct Limits {
  float lat_min, lat_max, lon_min, lon_max;
};

// Elevation file: fields[c][j * nx + i] is constituent c at cell (i, j); names 4 characters.
inline Bytes elevation_file(int nx, int ny, Limits limits, const std::vector<std::string>& names,
                            const std::vector<std::vector<std::complex<float>>>& fields) {
  Bytes bytes;
  bytes.record([&](Bytes& r) {
    r.int32(nx), r.int32(ny), r.int32(static_cast<int>(names.size()));
    r.float32(limits.lat_min), r.float32(limits.lat_max);
    r.float32(limits.lon_min), r.float32(limits.lon_max);
    for (const std::string& name : names) r.text(name);
  });
  for (const auto& field : fields) {
    bytes.record([&](Bytes& r) {
      for (const auto& value : field) r.float32(value.real()), r.float32(value.imag());
    });
  }
  return bytes;
}

// Grid file: depth[j * nx + i] and mask[j * nx + i]; `boundary` holds 2 * nob indices.
inline Bytes grid_file(int nx, int ny, Limits limits, const std::vector<float>& depth,
                       const std::vector<int>& mask, const std::vector<int>& boundary = {}) {
  Bytes bytes;
  bytes.record([&](Bytes& r) {
    r.int32(nx), r.int32(ny);
    r.float32(limits.lat_min), r.float32(limits.lat_max);
    r.float32(limits.lon_min), r.float32(limits.lon_max);
    r.float32(12.0f), r.int32(static_cast<int>(boundary.size() / 2));
  });
  bytes.record([&](Bytes& r) {
    if (boundary.empty()) r.int32(0);
    for (int index : boundary) r.int32(index);
  });
  bytes.record([&](Bytes& r) {
    for (float value : depth) r.float32(value);
  });
  bytes.record([&](Bytes& r) {
    for (int value : mask) r.int32(value);
  });
  return bytes;
}

}  // namespace otis_fixture
