// The tidal currents of the NetCDF layouts the OTIS makers write (their OTIS models and the TPXO
// atlas releases): volume transports U and V on the faces of an Arakawa C-grid, each at the
// nodes its own coordinates lon_u, lat_u or lon_v, lat_v give, and their depths hu, hv in the
// grid file beside. Shared by reading/netcdf/otis_netcdf.* and reading/netcdf/tpxo_netcdf.*.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "reading/netcdf/netcdf_wave_field.hpp"

namespace fes {

// The nodes of one kind (z, u or v) of a file: its coordinates lon_<kind> and lat_<kind>, over
// (nx, ny) or 1-D.
struct KindNodes {
  Coordinate lon, lat;
};
KindNodes nodes_of(const NetcdfFile& file, const std::string& kind);

// Land from the grid file's variable `name` (a depth, or a 0/1 mask) on the nodes `nodes` of
// another file, and the grid file's own nodes of that kind, which must give the same axes; the
// variable must have the same dimension order as `other_varid` (of its plane `other_plane` when 0
// or more). Throws AtlasError naming the grid file when it lacks the variable or contradicts the
// other file.
struct GridLand {
  LandMark land;
  KindNodes nodes;
};
GridLand grid_land(const std::shared_ptr<const NetcdfFile>& grid, const char* name,
                   const std::string& kind, const NetcdfFile& other, int other_varid,
                   long other_plane, const KindNodes& nodes);

// Where one wave's transports lie: four variables of the transport file (U real and imaginary,
// V real and imaginary) at its u and v nodes, with the grid file's depths at those nodes
// (depth_u, depth_v, over the grid file's own coordinates grid_u, grid_v) and the land of each.
struct TransportVariables {
  std::shared_ptr<const NetcdfFile> file;
  std::array<int, 4> parts = {-1, -1, -1, -1};
  long plane = -1;  // 3-D variables of all waves: this wave's index along their first dimension
  std::shared_ptr<SharedPlaneCells> shared_planes;
  double default_m2_per_s_per_unit = 1.0;  // when the variables have no units
  KindNodes u, v;
  std::shared_ptr<const NetcdfFile> grid;
  KindNodes grid_u, grid_v;
  int depth_u = -1, depth_v = -1;
  LandMark land_u, land_v;
};

// The transport and depth fields of one wave (velocities are had from them above).
CurrentFields transport_fields(const TransportVariables& variables);

}  // namespace fes
