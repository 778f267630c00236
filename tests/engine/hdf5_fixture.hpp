// NetCDF-4 files for the tests of reading through HDF5: written by netCDF-C's ncgen from the
// CDL texts of tests/engine/netcdf4-cdl/, or by HDF5's own interface; and what netCDF-C, the
// format's maker, reads from them.
#pragma once

#include <gtest/gtest.h>
#include <hdf5.h>
#include <netcdf.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "netcdf_fixture.hpp"
#include "reading/netcdf/netcdf_source.hpp"

namespace fixture {

// The file ncgen writes from tests/engine/netcdf4-cdl/<name>.cdl into `dir`, `kind` passed to
// its -k (nc4: NetCDF-4; nc7: NetCDF-4 of the classic model); "" when ncgen failed.
inline std::string ncgen_file(const TempDir& dir, const std::string& name, const char* kind) {
  const std::string path = dir.file(name + "-" + kind + ".nc");
  const std::string command = std::string(QUELM_NCGEN) + " -k " + kind + " -o '" + path + "' '" +
                              QUELM_SOURCE_DIR + "/tests/engine/netcdf4-cdl/" + name + ".cdl'";
  return std::system(command.c_str()) == 0 ? path : "";
}

// A file of plain HDF5 datasets without dimension scales, written through HDF5's interface:
// a(3, 4), b(3, 4), c(4, 4), e(4) and g(4, 3) of ints, each holding its cell numbers.
inline void write_plain_hdf5(const std::string& path) {
  const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(file, 0);
  const struct {
    const char* name;
    std::vector<hsize_t> shape;
  } datasets[] = {{"a", {3, 4}}, {"b", {3, 4}}, {"c", {4, 4}}, {"e", {4}}, {"g", {4, 3}}};
  for (const auto& d : datasets) {
    const hid_t space = H5Screate_simple(static_cast<int>(d.shape.size()), d.shape.data(), nullptr);
    const hid_t set =
        H5Dcreate2(file, d.name, H5T_STD_I32LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    std::vector<int> cells(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
    for (std::size_t k = 0; k < cells.size(); ++k) cells[k] = static_cast<int>(k);
    EXPECT_GE(H5Dwrite(set, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, cells.data()), 0);
    H5Dclose(set);
    H5Sclose(space);
  }
  H5Fclose(file);
}

// The hyperslab start, count of variable `name` as netCDF-C reads it: as doubles, and as
// stored (`bytes` a value).
struct NetcdfCRead {
  std::vector<double> doubles;
  std::vector<unsigned char> stored;
};
inline NetcdfCRead netcdf_c_read(const std::string& path, const std::string& name,
                                 const std::vector<std::size_t>& start,
                                 const std::vector<std::size_t>& count, std::size_t bytes,
                                 bool numeric = true) {
  NetcdfCRead read;
  int ncid = -1, varid = -1;
  check(nc_open(path.c_str(), NC_NOWRITE, &ncid), "open " + path);
  check(nc_inq_varid(ncid, name.c_str(), &varid), "find " + name);
  std::size_t values = 1;
  for (std::size_t n : count) values *= n;
  read.stored.resize(values * bytes);
  check(nc_get_vara(ncid, varid, start.data(), count.data(), read.stored.data()), "read " + name);
  if (numeric) {
    read.doubles.resize(values);
    check(nc_get_vara_double(ncid, varid, start.data(), count.data(), read.doubles.data()),
          "read " + name);
  }
  nc_close(ncid);
  return read;
}

// The shape of variable `varid` of a layout, by its dimensions' lengths.
inline std::vector<std::size_t> shape_of(const fes::NetcdfLayout& layout, int varid) {
  std::vector<std::size_t> shape;
  for (int dimid : layout.variables.at(static_cast<std::size_t>(varid)).dimensions)
    shape.push_back(layout.dimension_lengths.at(static_cast<std::size_t>(dimid)));
  return shape;
}

}  // namespace fixture
