// Walks a classic NetCDF header as the netCDF classic file format (CDF-1, CDF-2, CDF-5) lays it
// down (Unidata, netCDF-C documentation, "File Format Specifications"), checking every count
// against the bytes left in the file.
#include "reading/netcdf/netcdf_header_check.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "reading/netcdf/netcdf_types.hpp"

namespace fes {

namespace {

constexpr std::uint32_t kTagDimension = 0x0A;
constexpr std::uint32_t kTagVariable = 0x0B;
constexpr std::uint32_t kTagAttribute = 0x0C;
constexpr std::uint64_t kMaxName = 256;           // NC_MAX_NAME
constexpr std::uint64_t kMaxVariableDims = 1024;  // NC_MAX_VAR_DIMS

struct Malformed {
  std::string what;
};

class HeaderReader {
 public:
  HeaderReader(std::ifstream& in, std::uint64_t size, int version)
      : in_(in), size_(size), version_(version) {}

  std::uint64_t remaining() const { return size_ - position_; }

  std::uint64_t u32() { return big_endian(4); }
  // NON_NEG and nelems: 8 bytes in CDF-5, 4 otherwise.
  std::uint64_t count() { return big_endian(version_ == 5 ? 8 : 4); }
  // A variable's begin offset: 4 bytes in CDF-1, 8 otherwise.
  std::uint64_t offset() { return big_endian(version_ == 1 ? 4 : 8); }
  int version() const { return version_; }

  void skip(std::uint64_t bytes) {
    need(bytes);
    in_.seekg(static_cast<std::streamoff>(bytes), std::ios::cur);
    position_ += bytes;
  }

  // A count of `count` elements of at least `min_bytes` each must fit in what is left.
  void check_fits(std::uint64_t count, std::uint64_t min_bytes, const std::string& what) {
    if (count > remaining() / min_bytes) throw Malformed{"impossible " + what};
  }

  std::string name() {
    const std::uint64_t length = count();
    if (length == 0 || length > kMaxName) throw Malformed{"bad name length"};
    std::string text(length, '\0');
    need(length);
    if (!in_.read(text.data(), static_cast<std::streamsize>(length)))
      throw Malformed{"unreadable header"};
    position_ += length;
    skip((length + 3) / 4 * 4 - length);
    return text;
  }

  std::uint64_t file_size() const { return size_; }

 private:
  void need(std::uint64_t bytes) {
    if (bytes > remaining()) throw Malformed{"header runs past the end of the file"};
  }

  std::uint64_t big_endian(int bytes) {
    need(static_cast<std::uint64_t>(bytes));
    unsigned char buffer[8];
    if (!in_.read(reinterpret_cast<char*>(buffer), bytes)) throw Malformed{"unreadable header"};
    position_ += static_cast<std::uint64_t>(bytes);
    std::uint64_t value = 0;
    for (int k = 0; k < bytes; ++k) value = (value << 8) | buffer[k];
    return value;
  }

  std::ifstream& in_;
  std::uint64_t size_;
  std::uint64_t position_ = 4;  // after the magic number
  int version_;
};

// Bytes per value of a classic type, 0 for a type the format does not have.
std::uint64_t type_size(std::uint64_t code, int version) {
  const NetcdfType* type = code <= 11 ? find_netcdf_type(static_cast<long>(code)) : nullptr;
  if (!type || (type->classic_in_cdf5_only && version != 5)) return 0;
  return type->bytes;
}

// A list's tag and element count: ABSENT is a zero tag and a zero count.
std::uint64_t list_count(HeaderReader& r, std::uint32_t tag, std::uint64_t min_element_bytes,
                         const char* what) {
  const std::uint64_t found = r.u32();
  const std::uint64_t count = r.count();
  if (found == 0 && count == 0) return 0;
  if (found != tag) throw Malformed{std::string("bad ") + what + " list"};
  r.check_fits(count, min_element_bytes, (std::string(what) + " count").c_str());
  return count;
}

void attributes(HeaderReader& r) {
  const std::uint64_t count = list_count(r, kTagAttribute, 16, "attribute");
  for (std::uint64_t k = 0; k < count; ++k) {
    r.name();
    const std::uint64_t size = type_size(r.u32(), r.version());
    if (size == 0) throw Malformed{"bad attribute type"};
    const std::uint64_t values = r.count();
    r.check_fits(values, size, "attribute length");
    r.skip((values * size + 3) / 4 * 4);
  }
}

void walk(HeaderReader& r) {
  r.count();  // numrecs
  const std::uint64_t dims = list_count(r, kTagDimension, 12, "dimension");
  std::vector<std::uint64_t> lengths;  // 0 for the record (unlimited) dimension
  for (std::uint64_t k = 0; k < dims; ++k) {
    r.name();
    lengths.push_back(r.count());
  }
  attributes(r);
  const std::uint64_t variables = list_count(r, kTagVariable, 32, "variable");
  for (std::uint64_t k = 0; k < variables; ++k) {
    const std::string name = r.name();
    const std::uint64_t rank = r.count();
    if (rank > kMaxVariableDims) throw Malformed{"bad variable rank"};
    // Bytes of a fixed-size variable's values; record variables (first dimension
    // unlimited) are left to the netCDF library.
    bool fixed = true;
    std::uint64_t values = 1;
    bool overflow = false;
    for (std::uint64_t d = 0; d < rank; ++d) {
      const std::uint64_t id = r.count();
      if (id >= dims) throw Malformed{"bad dimension id"};
      const std::uint64_t length = lengths[static_cast<std::size_t>(id)];
      if (d == 0 && length == 0) fixed = false;
      if (length != 0 && values > UINT64_MAX / length) overflow = true;
      values *= length;
    }
    attributes(r);
    const std::uint64_t size = type_size(r.u32(), r.version());
    if (size == 0) throw Malformed{"bad variable type"};
    r.count();  // vsize: clipped for large variables, so computed from the shape instead
    const std::uint64_t begin = r.offset();
    const std::uint64_t left = begin <= r.file_size() ? r.file_size() - begin : 0;
    if (fixed && (begin > r.file_size() || overflow || values > left / size))
      throw Malformed{"the values of " + name + " run past the end of the file: it is cut short"};
  }
}

}  // namespace

int classic_version(const void* head, std::size_t bytes) {
  const auto* magic = static_cast<const unsigned char*>(head);
  if (bytes < 4 || std::memcmp(magic, "CDF", 3) != 0) return 0;
  return magic[3] == 1 || magic[3] == 2 || magic[3] == 5 ? magic[3] : 0;
}

bool read_unchecked(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  char head[4] = {};
  const auto bytes = static_cast<std::size_t>(in.read(head, sizeof head).gcount());
  return classic_version(head, bytes) == 0;
}

std::optional<std::string> classic_header_problem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;  // left to the netCDF library to report
  char magic[4] = {};
  in.read(magic, 4);
  const int version = classic_version(magic, static_cast<std::size_t>(in.gcount()));
  if (version == 0) return std::nullopt;
  in.seekg(0, std::ios::end);
  const auto size = static_cast<std::uint64_t>(in.tellg());
  in.seekg(4, std::ios::beg);
  try {
    HeaderReader reader(in, size, version);
    walk(reader);
  } catch (const Malformed& problem) {
    return problem.what;
  }
  return std::nullopt;
}

}  // namespace fes
