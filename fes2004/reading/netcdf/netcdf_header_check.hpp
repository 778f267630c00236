// A structural check of classic NetCDF headers before the netCDF library parses them: the
// parser of reading/netcdf/classic_file.hpp, its findings as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace fes {

// The classic format version (1, 2 or 5) of a file whose first bytes are `head`: "CDF" and
// the version byte; 0 when the file is not in a classic format.
int classic_version(const void* head, std::size_t bytes);

// Whether netCDF-C would read the file at `path` with no check of ours first: a file that
// opens and is not in a classic format (NetCDF-4 through HDF5, or unknown). false for a
// classic file and for one that cannot be opened (netCDF-C refuses it before HDF5 sees it).
bool read_unchecked(const std::string& path);

// For a file in one of the classic formats (CDF-1, CDF-2 or CDF-5), what is wrong with its
// header: counts and lengths that run past the end of the file, bad names, types or
// dimension ids. nullopt when the header holds together, or when the file is not in a
// classic format (those are left to the netCDF library). The netCDF library loops over, or
// allocates for, whatever counts a header claims, so a damaged one can hang or crash it.
std::optional<std::string> classic_header_problem(const std::string& path);

}  // namespace fes
