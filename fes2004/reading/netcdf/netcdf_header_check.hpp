// What the first bytes of a NetCDF file tell: whether it is in a classic format, which the
// library's own parser reads (reading/netcdf/classic_file.hpp), or not.
#pragma once

#include <cstddef>
#include <string>

namespace fes {

// The classic format version (1, 2 or 5) of a file whose first bytes are `head`: "CDF" and
// the version byte; 0 when the file is not in a classic format.
int classic_version(const void* head, std::size_t bytes);

// Whether the file at `path` opens and is not in a classic format: NetCDF-4 (HDF5) or
// unknown, whose reading a damaged file may crash or hang (HDF5 cannot be guarded against every
// damaged file), so that the calls that open an atlas for themselves read it in a reader process.
// false for a classic file, whose header the library's own parser checks, and for one that
// cannot be opened.
bool read_unchecked(const std::string& path);

}  // namespace fes
