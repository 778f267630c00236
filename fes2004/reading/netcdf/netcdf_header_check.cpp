// The first bytes of a NetCDF file.
#include "reading/netcdf/netcdf_header_check.hpp"

#include <cstring>
#include <fstream>
#include <string>

namespace fes {

int classic_version(const void* head, std::size_t bytes) {
  const auto* magic = static_cast<const unsigned char*>(head);
  // The length is tested first, since the comparison and the version byte below need four readable
  // bytes.
  if (bytes < 4 || std::memcmp(magic, "CDF", 3) != 0) return 0;
  return magic[3] == 1 || magic[3] == 2 || magic[3] == 5 ? magic[3] : 0;
}

bool read_unchecked(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  char head[4] = {};
  const auto bytes = static_cast<std::size_t>(in.read(head, sizeof head).gcount());
  // A file of fewer than four bytes, even an empty one, yields version 0 and so counts as
  // unchecked.
  return classic_version(head, bytes) == 0;
}

}  // namespace fes
