// Transports and their depths in the NetCDF layouts of the OTIS makers.
#include "reading/netcdf/netcdf_currents.hpp"

#include <cmath>

#include "base/atlas_error.hpp"

namespace fes {

// The kind is only a name suffix: "u" reads lon_u and lat_u.
KindNodes nodes_of(const NetcdfFile& file, const std::string& kind) {
  return {read_coordinate(file, {"lon_" + kind}, true, true),
          read_coordinate(file, {"lat_" + kind}, false, true)};
}

// The checks run from cheap to specific: the variable exists, both axes agree, then the storage
// order agrees. The nodes returned are the grid file's own, so its depths can later be read over
// its own coordinates.
GridLand grid_land(const std::shared_ptr<const NetcdfFile>& grid, const char* name,
                   const std::string& kind, const NetcdfFile& other, int other_varid,
                   long other_plane, const KindNodes& nodes) {
  const auto varid = grid->find_variable(name);
  if (!varid) grid->fail(std::string("has no variable ") + name + " (depths, 0 on land)");
  const KindNodes own = nodes_of(*grid, kind);
  // Counts must match exactly; the first node and the step may differ by a thousandth of the grid
  // file's step, so 0.00025 degrees on a 0.25 degree grid. The step's absolute value keeps the
  // tolerance positive on a descending axis.
  auto same = [](const GridAxis& a, const GridAxis& b) {
    return a.count == b.count &&
           std::fabs(a.first_deg - b.first_deg) <= 1e-3 * std::fabs(a.step_deg) &&
           std::fabs(a.step_deg - b.step_deg) <= 1e-3 * std::fabs(a.step_deg);
  };
  if (!same(own.lon.axis, nodes.lon.axis) || !same(own.lat.axis, nodes.lat.axis))
    throw AtlasError(grid->path(), "contradicts " + other.path() + ": other nx, ny or limits");
  if (stored_lon_major(*grid, *varid, own.lon, own.lat) !=
      stored_lon_major(other, other_varid, nodes.lon, nodes.lat, other_plane))
    throw AtlasError(grid->path(), "stores " + std::string(name) +
                                       " in another dimension order than " + other.path());
  return {{grid, *varid, false}, own};
}

CurrentFields transport_fields(const TransportVariables& t) {
  CurrentFields fields;
  // The first pass takes parts 0 and 1 with the u nodes, the second parts 2 and 3 with the v
  // nodes.
  for (const bool east : {true, false}) {
    // The OTIS complex transport, the elevation's convention: lag = atan2(-Im, Re)
    // (Egbert & Erofeeva 2002, OTPS README).
    WaveVariables transport =
        transport_parts(t.parts[east ? 0 : 2], t.parts[east ? 1 : 3], Pairing::real_imaginary,
                        east ? FieldQuantity::transport_east : FieldQuantity::transport_north,
                        t.plane, t.shared_planes);
    transport.default_metres_per_unit = t.default_m2_per_s_per_unit;
    const KindNodes& nodes = east ? t.u : t.v;
    const LandMark& land = east ? t.land_u : t.land_v;
    fields[current_index(east ? FieldQuantity::transport_east : FieldQuantity::transport_north)] =
        make_wave_field(t.file, transport, nodes.lon, nodes.lat, land);
    const int depth = east ? t.depth_u : t.depth_v;
    const KindNodes& grid_nodes = east ? t.grid_u : t.grid_v;
    // A depth is one real number, so the same variable fills both parts. It shares the transport's
    // land mark, and takes no plane because it does not depend on the wave.
    fields[current_index(east ? FieldQuantity::depth_east : FieldQuantity::depth_north)] =
        make_wave_field(t.grid, {depth, depth, Pairing::magnitude}, grid_nodes.lon, grid_nodes.lat,
                        land);
  }
  return fields;
}

}  // namespace fes
