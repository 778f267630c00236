// A read-only NetCDF file, closed when its owner goes. Classic files (CDF-1, CDF-2, CDF-5)
// are read through their published format from a memory map (reading/netcdf/classic_file.*),
// NetCDF-4 files through HDF5's own interface (reading/netcdf/hdf5_file.*), whose chunks are
// inflated whole: they are read a tile at a time (see tile_shape). netCDF-C is not called:
// its state belongs to the program around the library, which may be using it on another
// thread. Safe to read from several threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/netcdf/netcdf_source.hpp"

namespace fes {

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
  // `varid` NC_GLOBAL names the file's own attributes.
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

  // Throws AtlasError "tide atlas <path>: <what>".
  [[noreturn]] void fail(const std::string& what) const;

 private:
  const NetcdfVariable& variable(int varid) const;
  const NetcdfAttribute* attribute(int varid, const char* name) const;
  // Fails unless the variable is 3-D with a `plane` of 0 or more, 2-D without.
  void check_rank(int varid, long plane) const;

  std::string path_;
  std::unique_ptr<NetcdfSource> source_;
  bool netcdf4_ = false;
};

}  // namespace fes
