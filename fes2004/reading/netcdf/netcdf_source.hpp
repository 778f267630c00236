// What a NetCDF file holds, as the atlas readers see it, and the two ways its values are read:
// classic files (CDF-1, CDF-2, CDF-5) through their published format, NetCDF-4 files through
// HDF5's own interface. Neither uses netCDF-C, whose state is the host program's and which is
// not safe to call from two threads at once.
#pragma once

#include <netcdf.h>  // the type codes only (NC_BYTE...), which the classic format shares

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace fes {

struct NetcdfAttribute {
  std::string name;
  nc_type type = NC_NAT;        // NC_CHAR and NC_STRING for text
  std::vector<double> numbers;  // every value of a numeric attribute, converted
  std::string text;             // a text attribute (NC_STRING: its first string)
  std::size_t length = 0;       // values (NC_CHAR: characters; NC_STRING: strings)
};

struct NetcdfVariable {
  std::string name;
  std::vector<int> dimensions;  // dimension ids, the slowest varying first
  nc_type type = NC_NAT;
  std::vector<NetcdfAttribute> attributes;
  std::vector<std::size_t> chunk;  // chunk shape, one per dimension; empty when not chunked
};

// The header of a file: its dimensions, global attributes and variables, each numbered as
// netCDF numbers them (the order they were defined in).
struct NetcdfLayout {
  std::vector<std::size_t>
      dimension_lengths;                    // by dimension id; the record dimension's: its records
  std::vector<NetcdfAttribute> attributes;  // global
  std::vector<NetcdfVariable> variables;    // by variable id
};

// An open NetCDF file, read only.
class NetcdfSource {
 public:
  virtual ~NetcdfSource() = default;
  virtual const NetcdfLayout& layout() const = 0;
  // The hyperslab start[d], count[d] (one per dimension of the variable) as stored, in the
  // variable's own type and the machine's byte order, the last dimension varying fastest.
  // Throws AtlasError naming the file when it cannot be read (out of the variable's bounds,
  // past the end of the file, damaged). Safe to call from several threads at once.
  virtual void read_stored(int varid, const std::size_t* start, const std::size_t* count,
                           void* out) const = 0;
  // The same converted to double; the default converts what read_stored gives.
  virtual void read_doubles(int varid, const std::size_t* start, const std::size_t* count,
                            double* out) const;
};

// The file at `path` in a classic format, its header parsed and every count and offset in it
// checked against the file's size; nullptr when it does not start as a classic file does
// ("CDF" and a version byte of 1, 2 or 5). Throws AtlasError naming the path for a header that
// does not hold together.
std::unique_ptr<NetcdfSource> open_classic_file(const std::string& path);

// The NetCDF-4 file at `path` through HDF5; throws AtlasError naming the path when HDF5 cannot
// open it or it does not hold the variables and dimensions of a NetCDF-4 file.
std::unique_ptr<NetcdfSource> open_hdf5_file(const std::string& path);

}  // namespace fes
