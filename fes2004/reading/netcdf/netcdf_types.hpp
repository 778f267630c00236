// The netCDF types an atlas variable may have, one row each: size, whether a number, the fill
// value netCDF gives cells never written, and how a stored value becomes a double, from the
// machine's byte order or from the big-endian order of the classic formats.
#pragma once

#include <netcdf.h>

#include <cstddef>
#include <optional>

namespace fes {

struct NetcdfType {
  nc_type type;
  std::size_t bytes;                                 // size of one value
  bool number;                                       // false for text (NC_CHAR)
  bool classic_in_cdf5_only;                         // in classic files, only CDF-5 has this type
  std::optional<double> default_fill;                // NC_FILL_<TYPE>; none for the 64-bit integers
  double (*to_double)(const unsigned char* stored);  // as netCDF converts it, native order
  // `count` values stored one after the other in big-endian order (the classic formats): copied
  // in the machine's order, and converted as to_double converts them.
  void (*big_endian_to_native)(const unsigned char* stored, std::size_t count, void* out);
  void (*big_endian_to_doubles)(const unsigned char* stored, std::size_t count, double* out);
};

// The row of `type`; nullptr for types an atlas variable cannot have (strings, compounds...).
// The classic formats code their types with the same numbers (NC_BYTE = 1 to NC_UINT64 = 11).
const NetcdfType* find_netcdf_type(long type);

}  // namespace fes
