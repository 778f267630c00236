// The dimensions and variables of a NetCDF-4 file, found in its HDF5 root group as netCDF-4
// lays them out (Unidata, "NetCDF-4 Format", netCDF-C user guide; HDF Group, dimension scales
// in the H5DS reference manual):
// - each variable is a dataset of the group, numbered in the order the group's links were made
//   (by name when the group does not track that order);
// - each dimension is a dimension scale (attribute CLASS "DIMENSION_SCALE"), of the length of
//   its first axis; one whose NAME starts "This is a netCDF dimension but not a netCDF
//   variable" is a dimension only. Dimensions are numbered by their _Netcdf4Dimid when every
//   one has its own, else in the order their datasets were made;
// - a variable's dimensions are the scales its DIMENSION_LIST refers to; a coordinate variable
//   (a scale itself) is its own first dimension, and takes the others from
//   _Netcdf4Coordinates. An axis without scale gets a dimension of its own, shared with other
//   such axes of its length as netCDF-C's "phony" dimensions are;
// - an unlimited dimension is as long as its longest variable: its scale may hold no record.
#pragma once

#include <hdf5.h>

#include <vector>

#include "reading/netcdf/hdf5_calls.hpp"
#include "reading/netcdf/netcdf_source.hpp"

namespace fes {

// What reading a variable's values needs, kept open with the file.
struct Hdf5Variable {
  Hid dataset;                 // opened with its chunk cache off
  Hid memory_type;             // the native type of its values (none for strings and other types)
  std::vector<hsize_t> shape;  // its current extent, the slowest varying axis first
};

struct Hdf5Contents {
  NetcdfLayout layout;
  std::vector<Hdf5Variable> variables;  // by variable id
};

// The contents of the open `file`. Throws Hdf5Error when HDF5 cannot read them or they do not
// hold together as a NetCDF-4 file's (a dimension list that is not one per axis or refers to
// no dimension of the group, a variable of another length than its dimension).
Hdf5Contents read_hdf5_contents(hid_t file);

}  // namespace fes
