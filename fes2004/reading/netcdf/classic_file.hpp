// Classic NetCDF files (CDF-1, CDF-2, CDF-5) read through their published format, without
// netCDF-C, as their makers lay them down: Unidata's "NetCDF Classic and 64-bit Offset File
// Formats" (netCDF-C documentation) and PnetCDF's description of the CDF-5 file format. The
// header is parsed from the bytes of the file, every count and offset in it checked against the
// file's size; the values are read from a read-only memory map of the
// file. open_classic_file (netcdf_source.hpp) is the way in; this is what it is made of, for
// netcdf_header_check.cpp and the tests.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reading/netcdf/netcdf_source.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace fes {

// Where the values of one variable lie in the file.
struct ClassicPlacement {
  const NetcdfType* type = nullptr;
  std::uint64_t begin = 0;  // offset of its first value
  bool record = false;      // its first dimension is the record dimension
  // By dimension of the variable: its length (the record dimension's: the records), and the
  // bytes from one index to the next (the record dimension's: the record size).
  std::vector<std::uint64_t> lengths;
  std::vector<std::uint64_t> strides;
};

struct ClassicHeader {
  int version = 0;                // 1, 2 or 5
  bool streaming = false;         // numrecs was STREAMING: the records counted from the file size
  std::uint64_t records = 0;      // numrecs
  std::uint64_t record_size = 0;  // bytes of one record of all the record variables
  NetcdfLayout layout;
  std::vector<ClassicPlacement> placements;  // by variable id
};

// What is wrong with a header that does not hold together ("bad dimension list").
struct ClassicHeaderDamage {
  std::string what;
};

// The header of the classic-format file whose `size` bytes start at `file` (which starts with
// "CDF" and a version byte of 1, 2 or 5). Throws ClassicHeaderDamage when a count or length runs
// past the end of the file, a name, type or dimension id is bad, or the values of a fixed-size
// variable do not lie inside the file (the record variables' are checked as they are read: a
// file cut short in its last record still gives the records before it).
ClassicHeader parse_classic_header(const unsigned char* file, std::uint64_t size);

// A read-only memory map of a whole file (from mmap), unmapped when it goes.
class FileMap {
 public:
  FileMap(void* map, std::size_t bytes) noexcept : map_(map), bytes_(bytes) {}
  FileMap(FileMap&& other) noexcept : map_(other.map_), bytes_(other.bytes_) {
    other.map_ = nullptr;
  }
  FileMap& operator=(FileMap&&) = delete;
  ~FileMap();

  const unsigned char* bytes() const { return static_cast<const unsigned char*>(map_); }
  std::size_t size() const { return bytes_; }
  // Lets go of the pages the reads touched (they stay in the page cache).
  void release_pages() const;

 private:
  void* map_;
  std::size_t bytes_;
};

class ClassicFile final : public NetcdfSource {
 public:
  // The file at `path` as mapped; throws ClassicHeaderDamage for a damaged header (the map is
  // then unmapped).
  ClassicFile(std::string path, FileMap map);
  ~ClassicFile() override;
  ClassicFile(const ClassicFile&) = delete;
  ClassicFile& operator=(const ClassicFile&) = delete;

  const NetcdfLayout& layout() const override { return header_.layout; }
  const ClassicHeader& header() const { return header_; }
  void read_stored(int varid, const std::size_t* start, const std::size_t* count,
                   void* out) const override;
  // Converted straight from the big-endian values of the map.
  void read_doubles(int varid, const std::size_t* start, const std::size_t* count,
                    double* out) const override;

  // Every kReadsPerRelease reads, the pages the reads touched are let go from the map (they stay
  // in the page cache), so that an atlas of many GiB read at scattered points keeps only tens of
  // MiB of it mapped.
  static constexpr unsigned kReadsPerRelease = 256;

 private:
  // Calls run(first value, values) for each contiguous run of values of the hyperslab, in order.
  template <typename Run>
  void for_each_run(int varid, const std::size_t* start, const std::size_t* count, Run&& run) const;
  void note_read() const;

  std::string path_;
  FileMap map_;
  ClassicHeader header_;
  mutable std::atomic<unsigned> reads_{0};
};

// The file at `path` mapped and its header parsed; nullptr when it is not a regular file that
// starts as a classic file does. Throws AtlasError naming the path when it cannot be opened or
// mapped, and ClassicHeaderDamage for a damaged header (open_classic_file turns that into an
// AtlasError).
std::unique_ptr<ClassicFile> map_classic_file(const std::string& path);

}  // namespace fes
