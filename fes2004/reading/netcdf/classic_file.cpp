// Classic NetCDF files read through their format. The header, as its makers lay it down:
//
//   header    = magic numrecs dim_list gatt_list var_list
//   magic     = 'C' 'D' 'F' VERSION             (1: CDF-1, 2: CDF-2, 5: CDF-5)
//   numrecs   = NON_NEG | STREAMING             (STREAMING: all ones, count the records)
//   dim_list  = ABSENT | NC_DIMENSION nelems [name dim_length ...]   (length 0: the record dim)
//   att_list  = ABSENT | NC_ATTRIBUTE nelems [name nc_type nelems values+padding ...]
//   var_list  = ABSENT | NC_VARIABLE nelems [name nelems [dimid ...] att_list nc_type vsize begin
//   ...] name      = nelems namestring+padding
//
// NON_NEG and nelems are 32-bit big-endian integers, 64-bit in CDF-5; begin is 32-bit in CDF-1 and
// 64-bit otherwise; padding is up to the next multiple of 4 bytes. Values are big-endian. A
// fixed-size variable's values lie in one piece from its begin; the record variables' are
// interleaved: record r holds the r-th slab of each record variable in header order, each slab
// padded to 4 bytes, the record size their sum, except when there is exactly one record
// variable: its slabs then follow one another without padding ("Note on padding"; vsize still
// counts the padding and is not used, as it is clipped for large variables).
#include "reading/netcdf/classic_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/atlas_error.hpp"
#include "reading/netcdf/netcdf_header_check.hpp"

namespace fes {

namespace {

constexpr std::uint32_t kTagDimension = 0x0A;
constexpr std::uint32_t kTagVariable = 0x0B;
constexpr std::uint32_t kTagAttribute = 0x0C;
constexpr std::uint64_t kMaxName = 256;           // NC_MAX_NAME
constexpr std::uint64_t kMaxVariableDims = 1024;  // NC_MAX_VAR_DIMS
// Values of one attribute, at most: each number is kept as a double, so that a damaged length
// (up to the size of the file) cannot make the parser ask for 8 times the file's size.
constexpr std::uint64_t kMaxAttributeValues = std::uint64_t{1} << 24;

using Malformed = ClassicHeaderDamage;

std::uint64_t padded(std::uint64_t bytes) { return (bytes + 3) / 4 * 4; }

class HeaderReader {
 public:
  HeaderReader(const unsigned char* file, std::uint64_t size, int version)
      : file_(file), size_(size), version_(version) {}

  std::uint64_t remaining() const { return size_ - position_; }
  std::uint64_t file_size() const { return size_; }
  int version() const { return version_; }

  std::uint64_t u32() { return big_endian(4); }
  // NON_NEG and nelems: 8 bytes in CDF-5, 4 otherwise.
  std::uint64_t count() { return big_endian(count_bytes()); }
  int count_bytes() const { return version_ == 5 ? 8 : 4; }
  // A variable's begin offset: 4 bytes in CDF-1, 8 otherwise.
  std::uint64_t offset() { return big_endian(version_ == 1 ? 4 : 8); }

  // The next `bytes` bytes, passed over.
  const unsigned char* take(std::uint64_t bytes) {
    if (bytes > remaining()) throw Malformed{"header runs past the end of the file"};
    const unsigned char* at = file_ + position_;
    position_ += bytes;
    return at;
  }
  void skip(std::uint64_t bytes) { take(bytes); }

  // A count of `count` elements of at least `min_bytes` each must fit in what is left.
  void check_fits(std::uint64_t count, std::uint64_t min_bytes, const std::string& what) const {
    if (count > remaining() / min_bytes) throw Malformed{"impossible " + what};
  }

  std::string name() {
    const std::uint64_t length = count();
    if (length == 0 || length > kMaxName) throw Malformed{"bad name length"};
    const auto* text = reinterpret_cast<const char*>(take(length));
    skip(padded(length) - length);
    return std::string(text, length);
  }

 private:
  std::uint64_t big_endian(int bytes) {
    const unsigned char* at = take(static_cast<std::uint64_t>(bytes));
    std::uint64_t value = 0;
    for (int k = 0; k < bytes; ++k) value = (value << 8) | at[k];
    return value;
  }

  const unsigned char* file_;
  std::uint64_t size_;
  std::uint64_t position_ = 4;  // after the magic number
  int version_;
};

// The row of a classic type, nullptr for a type the format does not have (the unsigned and
// 64-bit types are CDF-5's only).
const NetcdfType* classic_type(std::uint64_t code, int version) {
  const NetcdfType* type = code <= 11 ? find_netcdf_type(static_cast<long>(code)) : nullptr;
  if (!type || (type->classic_in_cdf5_only && version != 5)) return nullptr;
  return type;
}

// A list's tag and element count: ABSENT is a zero tag and a zero count.
std::uint64_t list_count(HeaderReader& r, std::uint32_t tag, std::uint64_t min_element_bytes,
                         const char* what) {
  const std::uint64_t found = r.u32();
  const std::uint64_t count = r.count();
  if (found == 0 && count == 0) return 0;
  if (found != tag) throw Malformed{std::string("bad ") + what + " list"};
  r.check_fits(count, min_element_bytes, std::string(what) + " count");
  return count;
}

std::vector<NetcdfAttribute> attributes(HeaderReader& r) {
  const std::uint64_t count = list_count(r, kTagAttribute, 16, "attribute");
  std::vector<NetcdfAttribute> found;  // not reserved: a damaged count would ask for too much
  for (std::uint64_t k = 0; k < count; ++k) {
    NetcdfAttribute attribute;
    attribute.name = r.name();
    const std::uint64_t code = r.u32();
    const NetcdfType* type = classic_type(code, r.version());
    if (!type) throw Malformed{"bad attribute type"};
    const std::uint64_t values = r.count();
    r.check_fits(values, type->bytes, "attribute length");
    if (values > kMaxAttributeValues) throw Malformed{"impossible attribute length"};
    const std::uint64_t bytes = values * type->bytes;
    const unsigned char* stored = r.take(bytes);
    r.skip(padded(bytes) - bytes);
    attribute.type = static_cast<nc_type>(code);
    attribute.length = static_cast<std::size_t>(values);
    if (type->number) {
      attribute.numbers.resize(attribute.length);
      type->big_endian_to_doubles(stored, attribute.length, attribute.numbers.data());
    } else {
      std::size_t length = attribute.length;
      while (length > 0 && stored[length - 1] == '\0') --length;  // some writers leave NULs
      attribute.text.assign(reinterpret_cast<const char*>(stored), length);
    }
    found.push_back(std::move(attribute));
  }
  return found;
}

bool multiply(std::uint64_t& value, std::uint64_t by) {
  return !__builtin_mul_overflow(value, by, &value);
}

bool add(std::uint64_t& value, std::uint64_t more) {
  return !__builtin_add_overflow(value, more, &value);
}

}  // namespace

ClassicHeader parse_classic_header(const unsigned char* file, std::uint64_t size) {
  ClassicHeader header;
  header.version = classic_version(file, static_cast<std::size_t>(size));
  if (header.version == 0) throw Malformed{"not a classic NetCDF file"};
  HeaderReader r(file, size, header.version);

  const std::uint64_t numrecs = r.count();
  header.streaming = numrecs == (r.count_bytes() == 8 ? UINT64_MAX : UINT32_MAX);

  const std::uint64_t dims = list_count(r, kTagDimension, 12, "dimension");
  std::vector<std::uint64_t> lengths;  // 0 for the record (unlimited) dimension
  for (std::uint64_t k = 0; k < dims; ++k) {
    r.name();
    lengths.push_back(r.count());
  }
  header.layout.attributes = attributes(r);

  const std::uint64_t variables = list_count(r, kTagVariable, 32, "variable");
  std::vector<std::uint64_t> slab_bytes;  // by variable: the bytes of a record variable's slab
  for (std::uint64_t k = 0; k < variables; ++k) {
    NetcdfVariable variable;
    ClassicPlacement placement;
    variable.name = r.name();
    const std::uint64_t rank = r.count();
    if (rank > kMaxVariableDims) throw Malformed{"bad variable rank"};
    for (std::uint64_t d = 0; d < rank; ++d) {
      const std::uint64_t id = r.count();
      if (id >= dims) throw Malformed{"bad dimension id"};
      variable.dimensions.push_back(static_cast<int>(id));
    }
    variable.attributes = attributes(r);
    const std::uint64_t code = r.u32();
    placement.type = classic_type(code, r.version());
    if (!placement.type) throw Malformed{"bad variable type"};
    variable.type = static_cast<nc_type>(code);
    r.count();  // vsize: clipped for large variables, so computed from the shape instead
    placement.begin = r.offset();

    // Values of the variable (of one record of a record variable) and their bytes.
    placement.record = rank > 0 && lengths[static_cast<std::size_t>(variable.dimensions[0])] == 0;
    std::uint64_t values = 1;
    bool overflow = false;
    for (std::size_t d = placement.record ? 1 : 0; d < variable.dimensions.size(); ++d) {
      const std::uint64_t length = lengths[static_cast<std::size_t>(variable.dimensions[d])];
      if (length == 0)
        throw Malformed{"the record dimension is not the first dimension of " + variable.name};
      overflow = overflow || !multiply(values, length);
    }
    std::uint64_t bytes = values;
    overflow = overflow || !multiply(bytes, placement.type->bytes);
    if (!placement.record) {
      const std::uint64_t left = placement.begin <= size ? size - placement.begin : 0;
      if (placement.begin > size || overflow || bytes > left)
        throw Malformed{"the values of " + variable.name +
                        " run past the end of the file: it is cut short"};
    } else if (overflow || bytes > UINT64_MAX - 3) {
      throw Malformed{"impossible record size of " + variable.name};
    }
    slab_bytes.push_back(placement.record ? bytes : 0);
    header.layout.variables.push_back(std::move(variable));
    header.placements.push_back(std::move(placement));
  }

  // The record size, and the first byte of the records: the first record variable's begin.
  std::size_t record_variables = 0;
  const ClassicPlacement* first_record = nullptr;
  for (std::size_t v = 0; v < header.placements.size(); ++v) {
    if (!header.placements[v].record) continue;
    ++record_variables;
    if (!first_record) first_record = &header.placements[v];
    if (!add(header.record_size, padded(slab_bytes[v])))
      throw Malformed{"impossible record size of " + header.layout.variables[v].name};
  }
  if (record_variables == 1)
    for (std::size_t v = 0; v < header.placements.size(); ++v)
      if (header.placements[v].record) header.record_size = slab_bytes[v];

  if (!header.streaming)
    header.records = numrecs;
  else if (first_record && header.record_size > 0 && first_record->begin <= size)
    header.records = (size - first_record->begin) / header.record_size;

  for (const std::uint64_t length : lengths)
    header.layout.dimension_lengths.push_back(
        static_cast<std::size_t>(length == 0 ? header.records : length));
  for (std::size_t v = 0; v < header.placements.size(); ++v) {
    ClassicPlacement& placement = header.placements[v];
    const std::vector<int>& ids = header.layout.variables[v].dimensions;
    placement.lengths.resize(ids.size());
    placement.strides.resize(ids.size());
    std::uint64_t stride = placement.type->bytes;
    for (std::size_t d = ids.size(); d-- > 0;) {
      placement.lengths[d] = header.layout.dimension_lengths[static_cast<std::size_t>(ids[d])];
      placement.strides[d] = d == 0 && placement.record ? header.record_size : stride;
      stride *= placement.lengths[d];  // no overflow: checked above, the record one unused
    }
  }
  return header;
}

FileMap::~FileMap() {
  if (map_) ::munmap(map_, bytes_);
}

void FileMap::release_pages() const {
  if (map_) ::madvise(map_, bytes_, MADV_DONTNEED);
}

ClassicFile::ClassicFile(std::string path, FileMap map)
    : path_(std::move(path)),
      map_(std::move(map)),
      header_(parse_classic_header(map_.bytes(), map_.size())) {}

ClassicFile::~ClassicFile() = default;

namespace {

std::string indices(const std::size_t* values, std::size_t rank) {
  std::string text = "(";
  for (std::size_t d = 0; d < rank; ++d) text += (d ? ", " : "") + std::to_string(values[d]);
  return text + ")";
}

}  // namespace

template <typename Run>
void ClassicFile::for_each_run(int varid, const std::size_t* start, const std::size_t* count,
                               Run&& run) const {
  if (varid < 0 || static_cast<std::size_t>(varid) >= header_.placements.size())
    throw AtlasError(path_, "has no variable of id " + std::to_string(varid));
  const ClassicPlacement& p = header_.placements[static_cast<std::size_t>(varid)];
  const std::string& name = header_.layout.variables[static_cast<std::size_t>(varid)].name;
  const std::size_t rank = p.lengths.size();
  bool empty = false;
  for (std::size_t d = 0; d < rank; ++d) {
    if (start[d] > p.lengths[d] || count[d] > p.lengths[d] - start[d]) {
      std::vector<std::size_t> shape(p.lengths.begin(), p.lengths.end());
      throw AtlasError(path_, "reading " + name + ": start " + indices(start, rank) +
                                  " and count " + indices(count, rank) + " lie outside its shape " +
                                  indices(shape.data(), rank));
    }
    empty = empty || count[d] == 0;
  }
  if (empty) return;

  // The bytes from the variable's begin to its first value asked for and past its last.
  std::uint64_t first = 0, end = p.type->bytes;
  bool inside = true;
  for (std::size_t d = 0; d < rank; ++d) {
    std::uint64_t before = start[d], through = start[d] + count[d] - 1;
    inside = inside && multiply(before, p.strides[d]) && add(first, before) &&
             multiply(through, p.strides[d]) && add(end, through);
  }
  inside = inside && add(first, p.begin) && add(end, p.begin) && end <= map_.size();
  if (!inside)
    throw AtlasError(path_, "reading " + name +
                                ": its values run past the end of the file: it "
                                "is cut short");

  // The values of the innermost dimensions that follow one another in the file make one run:
  // those of the last dimension of a fixed-size variable, and then of each dimension before it
  // while the ones after it are read whole (for the records of the one record variable too).
  std::size_t outer = rank;  // the dimensions before `outer` are walked, run by run
  std::size_t run_values = 1;
  std::uint64_t next_stride = p.type->bytes;
  while (outer > 0 && p.strides[outer - 1] == next_stride) {
    --outer;
    run_values *= count[outer];
    if (count[outer] != p.lengths[outer]) break;
    next_stride = p.strides[outer] * p.lengths[outer];
  }
  const unsigned char* at = map_.bytes() + first;
  if (outer == 0) {
    run(at, run_values);
    return;
  }
  // An odometer over the dimensions before `outer`.
  std::size_t few[16] = {};
  std::vector<std::size_t> many(outer > 16 ? outer : 0);
  std::size_t* index = outer > 16 ? many.data() : few;
  for (;;) {
    run(at, run_values);
    std::size_t d = outer;
    for (;;) {
      if (d == 0) return;
      --d;
      if (++index[d] < count[d]) {
        at += p.strides[d];
        break;
      }
      at -= (count[d] - 1) * p.strides[d];
      index[d] = 0;
    }
  }
}

void ClassicFile::read_stored(int varid, const std::size_t* start, const std::size_t* count,
                              void* out) const {
  auto* to = static_cast<unsigned char*>(out);
  for_each_run(varid, start, count, [&](const unsigned char* stored, std::size_t values) {
    const NetcdfType& type = *header_.placements[static_cast<std::size_t>(varid)].type;
    type.big_endian_to_native(stored, values, to);
    to += values * type.bytes;
  });
  note_read();
}

void ClassicFile::read_doubles(int varid, const std::size_t* start, const std::size_t* count,
                               double* out) const {
  if (varid >= 0 && static_cast<std::size_t>(varid) < header_.placements.size() &&
      !header_.placements[static_cast<std::size_t>(varid)].type->number)
    throw AtlasError(path_, "variable " +
                                header_.layout.variables[static_cast<std::size_t>(varid)].name +
                                " is not numeric");
  for_each_run(varid, start, count, [&](const unsigned char* stored, std::size_t values) {
    header_.placements[static_cast<std::size_t>(varid)].type->big_endian_to_doubles(stored, values,
                                                                                    out);
    out += values;
  });
  note_read();
}

void ClassicFile::note_read() const {
  if (reads_.fetch_add(1, std::memory_order_relaxed) % kReadsPerRelease == kReadsPerRelease - 1)
    map_.release_pages();
}

std::unique_ptr<ClassicFile> map_classic_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw AtlasError(path,
                     "cannot be opened as NetCDF (" + std::generic_category().message(error) + ")");
  }
  struct stat status {};
  unsigned char head[4] = {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 4 ||
      ::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
      classic_version(head, sizeof head) == 0) {
    ::close(fd);
    return nullptr;
  }
  const auto bytes = static_cast<std::size_t>(status.st_size);
  void* map = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
  const int error = errno;
  ::close(fd);  // the map keeps the file
  if (map == MAP_FAILED)
    throw AtlasError(
        path, "cannot be mapped into memory (" + std::generic_category().message(error) + ")");
  FileMap owned(map, bytes);
  return std::make_unique<ClassicFile>(path, std::move(owned));
}

std::unique_ptr<NetcdfSource> open_classic_file(const std::string& path) {
  try {
    return map_classic_file(path);
  } catch (const ClassicHeaderDamage& damage) {
    throw AtlasError(path, "has a damaged NetCDF header (" + damage.what + ")");
  }
}

}  // namespace fes
