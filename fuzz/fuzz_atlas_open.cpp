// The atlas opener and its header checks on arbitrary bytes, written as a single-file atlas,
// as the M2 file of an atlas folder, and as the M2 elevation file and the grid file of a TPXO
// atlas NetCDF beside a sound partner, then used for an extraction at three points: no
// crash, no hang, no leak, and a result of 0 or 1.
#include <netcdf.h>

#include <cstdlib>
#include <string>

#include "atlas_extraction.h"
#include "support.h"

namespace {

void extract(const std::string& atlas_path) {
  const double lat_deg[3] = {38.7, 0.0, -89.9};
  const double lon_deg[3] = {-9.4, 0.0, 359.9};
  require_extraction_or_refusal(atlas_path, lat_deg, lon_deg);
}

// A sound TPXO file of 3 x 2 nodes around 9.5 W 38.5 N: the grid file (depth 100 m) when
// `grid`, else the M2 elevation file (500 - 200i mm).
void write_tpxo(const std::string& path, bool grid) {
  int ncid = -1, dims[2], lon = -1, lat = -1, first = -1, second = -1;
  require(nc_create(path.c_str(), NC_CLOBBER, &ncid) == NC_NOERR);
  nc_def_dim(ncid, "nx", 3, &dims[0]);
  nc_def_dim(ncid, "ny", 2, &dims[1]);
  nc_def_var(ncid, "lon_z", NC_DOUBLE, 1, &dims[0], &lon);
  nc_def_var(ncid, "lat_z", NC_DOUBLE, 1, &dims[1], &lat);
  nc_def_var(ncid, grid ? "hz" : "hRe", grid ? NC_FLOAT : NC_INT, 2, dims, &first);
  if (!grid) nc_def_var(ncid, "hIm", NC_INT, 2, dims, &second);
  nc_enddef(ncid);
  const double lon_values[3] = {-10.5, -9.5, -8.5}, lat_values[2] = {38.5, 39.5};
  nc_put_var_double(ncid, lon, lon_values);
  nc_put_var_double(ncid, lat, lat_values);
  const int re[6] = {500, 500, 500, 500, 500, 500}, im[6] = {-200, -200, -200, -200, -200, -200};
  const float depth[6] = {100, 100, 100, 100, 100, 100};
  if (grid) {
    nc_put_var_float(ncid, first, depth);
  } else {
    nc_put_var_int(ncid, first, re);
    nc_put_var_int(ncid, second, im);
  }
  require(nc_close(ncid) == NC_NOERR);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = scratchpath("atlas.nc");
  static const std::string folderfile = scratchpath("folder/M2.nc");
  static const std::string folder = folderfile.substr(0, folderfile.rfind('/'));
  writebytes(file, data, size);
  extract(file);
  writebytes(folderfile, data, size);
  extract(folder);
  // The bytes as each of the two files of a TPXO atlas, beside a sound other one.
  static const std::string elevation = scratchpath("tpxo-h/h_m2_tpxo9_atlas_30_v5.nc");
  static const std::string grid = scratchpath("tpxo-g/grid_tpxo9_atlas_30_v5.nc");
  static const bool partners_written = [] {
    write_tpxo(scratchpath("tpxo-h/grid_tpxo9_atlas_30_v5.nc"), true);
    write_tpxo(scratchpath("tpxo-g/h_m2_tpxo9_atlas_30_v5.nc"), false);
    return true;
  }();
  (void)partners_written;
  writebytes(elevation, data, size);
  extract(elevation.substr(0, elevation.rfind('/')));
  writebytes(grid, data, size);
  extract(grid.substr(0, grid.rfind('/')));
  return 0;
}
