// Attributes of a NetCDF-4 file: numbers converted to double by HDF5, character arrays and
// strings as text.
#include "reading/netcdf/hdf5_attributes.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "reading/netcdf/hdf5_calls.hpp"

namespace fes {

namespace {

// The atomic types of netCDF-4 as HDF5 stores them, in either byte order (Unidata, "NetCDF-4
// Format"). Sign is an integer's only.
struct StoredType {
  H5T_class_t type_class;
  std::size_t bytes;
  // Floating-point rows carry H5T_SGN_NONE because netcdf_type gives that sign to whatever is not
  // an integer; another value here would stop them matching.
  H5T_sign_t sign;
  nc_type type;
};
const StoredType kStoredTypes[] = {
    {H5T_INTEGER, 1, H5T_SGN_2, NC_BYTE},   {H5T_INTEGER, 1, H5T_SGN_NONE, NC_UBYTE},
    {H5T_INTEGER, 2, H5T_SGN_2, NC_SHORT},  {H5T_INTEGER, 2, H5T_SGN_NONE, NC_USHORT},
    {H5T_INTEGER, 4, H5T_SGN_2, NC_INT},    {H5T_INTEGER, 4, H5T_SGN_NONE, NC_UINT},
    {H5T_INTEGER, 8, H5T_SGN_2, NC_INT64},  {H5T_INTEGER, 8, H5T_SGN_NONE, NC_UINT64},
    {H5T_FLOAT, 4, H5T_SGN_NONE, NC_FLOAT}, {H5T_FLOAT, 8, H5T_SGN_NONE, NC_DOUBLE},
};

// Attributes netCDF-4 writes for its own use: the dimension scales' (HDF Group, the H5DS
// reference manual), netCDF's dimension ids, its version and the classic model's mark.
const char* const kBookkeeping[] = {"CLASS",          "NAME",          "DIMENSION_LIST",
                                    "REFERENCE_LIST", "_Netcdf4Dimid", "_Netcdf4Coordinates",
                                    "_NCProperties",  "_nc3_strict"};

bool is_bookkeeping(const std::string& name) {
  return std::any_of(std::begin(kBookkeeping), std::end(kBookkeeping),
                     [&](const char* own) { return name == own; });
}

// Opens the attribute, classifies its type with netcdf_type, then fills either text or numbers.
// The Hid holders close the handles on every way out, the throws of hdf5_fail included.
NetcdfAttribute read_attribute(hid_t object, const std::string& name, const std::string& owner) {
  const std::string what = "reading attribute " + name + " of " + owner;
  const Hid attribute(H5Aopen(object, name.c_str(), H5P_DEFAULT), H5Aclose);
  if (!attribute) hdf5_fail(what);
  const Hid type(H5Aget_type(attribute.get()), H5Tclose);
  const Hid space(H5Aget_space(attribute.get()), H5Sclose);
  // A dataspace that could not be opened becomes -1, so the one check below covers it along with a
  // failed count.
  const hssize_t points = space ? H5Sget_simple_extent_npoints(space.get()) : -1;
  if (!type || points < 0) hdf5_fail(what);
  NetcdfAttribute result;
  result.name = name;
  result.type = netcdf_type(type.get());
  result.length = static_cast<std::size_t>(points);
  // An empty attribute, or one of a type without a netCDF equivalent, keeps its name, type and
  // length but has neither text nor numbers. Past this point there is at least one element, so
  // strings[0] exists.
  if (points == 0 || result.type == NC_NAT) return result;
  if (result.type == NC_CHAR || result.type == NC_STRING) {
    // Read in a type of the same size, padding and character set: no conversion.
    const Hid memory(H5Tget_native_type(type.get(), H5T_DIR_ASCEND), H5Tclose);
    if (!memory) hdf5_fail(what);
    if (result.type == NC_STRING) {
      std::vector<char*> strings(result.length, nullptr);
      if (H5Aread(attribute.get(), memory.get(), strings.data()) < 0) hdf5_fail(what);
      // Built only once the read has filled the pointers, and declared after the type and space
      // handles, so it is destroyed before they close.
      const VlenMemory given(memory.get(), space.get(), strings.data());
      // Only the first string is kept, copied while its memory is still held; length goes on
      // counting them all.
      result.text = strings[0] ? strings[0] : "";
      return result;
    }
    // From elements to characters: one string of 5 bytes gives 5, three of 4 bytes give 12.
    // Trimming the text below leaves this length as it is.
    result.length *= H5Tget_size(type.get());
    result.text.assign(result.length, '\0');
    if (H5Aread(attribute.get(), memory.get(), result.text.data()) < 0) hdf5_fail(what);
    // For "m" and two NULs the last other character is at 0, so erasing starts at 1. With nothing
    // but NULs, npos + 1 wraps to 0 and the text becomes empty.
    result.text.erase(result.text.find_last_not_of('\0') + 1);  // NULs some writers leave
    return result;
  }
  result.numbers.resize(result.length);
  // Integers of 64 bits beyond 2^53 may be rounded here.
  if (H5Aread(attribute.get(), H5T_NATIVE_DOUBLE, result.numbers.data()) < 0) hdf5_fail(what);
  return result;
}

}  // namespace

nc_type netcdf_type(hid_t type) {
  const H5T_class_t type_class = H5Tget_class(type);
  if (type_class == H5T_STRING) return H5Tis_variable_str(type) > 0 ? NC_STRING : NC_CHAR;
  const std::size_t bytes = H5Tget_size(type);
  const H5T_sign_t sign = type_class == H5T_INTEGER ? H5Tget_sign(type) : H5T_SGN_NONE;
  // A 2-byte unsigned integer, for instance, stops at the NC_USHORT row; a 2-byte float matches
  // none.
  for (const StoredType& row : kStoredTypes)
    if (row.type_class == type_class && row.bytes == bytes && row.sign == sign) return row.type;
  return NC_NAT;
}

std::vector<NetcdfAttribute> netcdf_attributes(hid_t object, const std::string& owner) {
  const std::vector<std::string> names = names_in_creation_order<H5A_info_t>(
      [&](H5_index_t index, H5A_operator2_t collect, void* to) {
        // Each call starts again from the first attribute, whichever index it is given.
        hsize_t at = 0;
        return H5Aiterate2(object, index, H5_ITER_INC, &at, collect, to);
      },
      nullptr, "the attributes of " + owner);
  std::vector<NetcdfAttribute> attributes;
  for (const std::string& name : names)
    if (!is_bookkeeping(name)) attributes.push_back(read_attribute(object, name, owner));
  return attributes;
}

std::optional<NetcdfAttribute> find_attribute(hid_t object, const char* name,
                                              const std::string& owner) {
  // Asked first so that an absent attribute gives nullopt, whereas opening it would be an error.
  const htri_t exists = H5Aexists(object, name);
  if (exists < 0) hdf5_fail("looking for attribute " + std::string(name) + " of " + owner);
  if (exists == 0) return std::nullopt;
  return read_attribute(object, name, owner);
}

}  // namespace fes
