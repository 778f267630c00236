// A read-only NetCDF file, closed when its owner goes. Files in a classic format are mapped
// into memory and read from there: the reader touches a few cells per wave and point, and a
// read call per cell costs more than the cells themselves. The pages the reads touch are let
// go from the map every kReadsPerRelease block reads (they stay in the page cache), so that
// an atlas of many GiB read at scattered points keeps only tens of MiB of it mapped (points
// are read in the file's order, see interpolation/atlas_sampling.cpp). NetCDF-4 files go through
// HDF5, whose chunks are inflated whole: they are read a tile at a time (see tile_shape).
// netCDF-C keeps state shared by all its files and is not safe to call from two threads at
// once: every call to it from the library holds netcdf_calls().
#pragma once

#include <netcdf.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fes {

// Held around every netCDF-C call of the process (and across a fork, so that a child finds
// netCDF-C and HDF5 in a state no other thread was changing). Recursive: a call made while
// building a message may need it again.
std::recursive_mutex& netcdf_calls();

// In a child process forked while its parent's thread held netcdf_calls(): a free lock in its
// place (the held one names a thread of the parent, so the child cannot release it).
void renew_netcdf_calls_after_fork();

class NetcdfFile {
 public:
  // Opens `path` read only; throws AtlasError naming the path when that fails.
  explicit NetcdfFile(std::string path);
  ~NetcdfFile();
  NetcdfFile(const NetcdfFile&) = delete;
  NetcdfFile& operator=(const NetcdfFile&) = delete;

  const std::string& path() const { return path_; }

  // Id of the variable whose name equals `name` without regard to case; nullopt if none.
  std::optional<int> find_variable(std::string_view name) const;
  // Variables have the ids 0 to variable_count() - 1.
  int variable_count() const;
  std::string variable_name(int varid) const;
  std::vector<int> variable_dimensions(int varid) const;
  std::size_t dimension_length(int dimid) const;

  // Numeric attribute values (all of them), nullopt when the attribute is absent or text.
  std::optional<std::vector<double>> number_attribute(int varid, const char* name) const;
  // Text attribute, nullopt when absent or not text.
  std::optional<std::string> text_attribute(int varid, const char* name) const;
  nc_type variable_type(int varid) const;

  // The whole of a 1-D variable, converted to double.
  std::vector<double> read_vector(int varid) const;
  // A 2-D hyperslab, converted to double, in the variable's own dimension order. A `plane` of
  // 0 or more reads a 3-D variable: the hyperslab of that index along its first dimension.
  void read_block(int varid, const std::size_t start[2], const std::size_t count[2], double* out,
                  long plane = -1) const;

  // A 2-D hyperslab as stored, without conversion: values of variable_type(varid)
  // (reading/netcdf/netcdf_types.hpp gives their size); `plane` as for read_block, and with it
  // `planes` planes from it, one after the other.
  void read_stored_block(int varid, const std::size_t start[2], const std::size_t count[2],
                         void* out, long plane = -1, std::size_t planes = 1) const;

  // Whether the file is NetCDF-4 (HDF5): its variables are best read in whole tiles.
  bool reads_by_tile() const { return netcdf4_; }

  // The blocks a 2-D variable of a NetCDF-4 file is best read in: its chunks (a chunk
  // of more than kMaxTileValues values is cut into slices that are not), or for data
  // stored in one piece, bands of whole rows of at most kMaxBandValues values. With a `plane`
  // (see read_block), the tiles of one plane of a 3-D variable.
  static constexpr std::size_t kMaxTileValues = std::size_t{8} << 20;  // 64 MiB as doubles
  static constexpr std::size_t kMaxBandValues = std::size_t{32} << 10;
  std::array<std::size_t, 2> tile_shape(int varid, long plane = -1) const;
  // The planes a chunk of a 3-D variable holds along its first dimension (1 when it is not
  // chunked): a tile of one plane inflates the chunk, so of them all.
  std::size_t planes_per_chunk(int varid) const;

  // Drops the HDF5 chunk cache of a variable: the reader inflates each chunk once, into a
  // buffer of its own, and a cache would only hold a second copy.
  void drop_chunk_cache(int varid) const;

  // Throws AtlasError "tide atlas <path>: <what>".
  [[noreturn]] void fail(const std::string& what) const;

 private:
  void check(int status, const std::string& doing) const;
  // Opens a classic-format file from a memory map of it; false (nothing open) otherwise.
  bool open_mapped();
  // Counts a block read from the map; every kReadsPerRelease reads, unmaps the pages touched
  // (they stay in the page cache).
  void note_mapped_read() const;
  static constexpr unsigned kReadsPerRelease = 256;

  int ncid_ = -1;
  bool netcdf4_ = false;
  void* map_ = nullptr;  // the mapped file, when open_mapped succeeded
  std::size_t map_bytes_ = 0;
  mutable std::atomic<unsigned> mapped_reads_{0};
  std::string path_;
};

}  // namespace fes
