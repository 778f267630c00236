// The table of atlas families, the most particular first: a file goes to the first family
// that claims it.
#include "reading/atlas_family.hpp"
#include "reading/got_ascii/got_ascii_atlas.hpp"
#include "reading/netcdf/netcdf_per_wave.hpp"
#include "reading/netcdf/netcdf_single_file.hpp"
#include "reading/netcdf/otis_netcdf.hpp"
#include "reading/netcdf/tpxo_netcdf.hpp"
#include "reading/otis/otis_atlas.hpp"

namespace fes {

const std::vector<AtlasFamily>& atlas_families() {
  static const std::vector<AtlasFamily> families = {
      {"OTIS binary model", "a control file Model_*, h_* elevation files beside a grid file grid_*",
       find_otis, open_otis},
      {"GOT ASCII grids", "<wave>.d or <wave>.d.gz, <wave>load.d", find_got_ascii, open_got_ascii},
      {"OTIS NetCDF model",
       "h_*.nc or hf.*.nc of all waves beside grid_*.nc or grid.*.nc (and u_*.nc or uv.*.nc)",
       find_otis_netcdf, open_otis_netcdf},
      {"TPXO atlas NetCDF", "h_<wave>_*tpxo*.nc or hf.<wave>_*tpxo*.nc beside grid_*tpxo*.nc",
       find_tpxo_netcdf, open_tpxo_netcdf},
      per_wave_family("EOT20", "<WAVE>_ocean_eot20.nc, <WAVE>_load_eot20.nc", kEot20Layout),
      per_wave_family("HAMTIDE11a", "<wave>.hamtide11a.nc", kHamtideLayout),
      per_wave_family("2012-generation per-wave NetCDF", "<Wave>_FES2012_SLEV.nc", kSlev2012Layout),
      per_wave_family("per-wave NetCDF (GOT 5.x and the like)",
                      "<wave>.nc, <wave>_<name>.nc, <wave>x.nc, <wave>load.nc", kGotLayout),
      {"single NetCDF file", "one file of WAVE_amplitude and WAVE_phase variables",
       find_single_netcdf, open_single_netcdf},
  };
  return families;
}

}  // namespace fes
