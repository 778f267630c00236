// The attributes of an object of a NetCDF-4 file as netCDF presents them, read through HDF5,
// and the netCDF type of an HDF5 type (Unidata, "NetCDF-4 Format", netCDF-C user guide).
#pragma once

#include <hdf5.h>

#include <optional>
#include <string>
#include <vector>

#include "reading/netcdf/netcdf_source.hpp"

namespace fes {

// NC_BYTE to NC_UINT64 for integers by size and sign, NC_FLOAT and NC_DOUBLE, NC_CHAR for a
// string of fixed size (a character array), NC_STRING for strings of variable length; NC_NAT
// for every other type.
nc_type netcdf_type(hid_t type);

// The attributes of `object` in the order they were created, but for those netCDF-4 keeps for
// itself (dimension scales, its dimension ids, its version). `owner` names the object in
// messages. Throws Hdf5Error.
std::vector<NetcdfAttribute> netcdf_attributes(hid_t object, const std::string& owner);

// The attribute `name` of `object`, bookkeeping or not; nullopt when it has none of that name.
std::optional<NetcdfAttribute> find_attribute(hid_t object, const char* name,
                                              const std::string& owner);

}  // namespace fes
