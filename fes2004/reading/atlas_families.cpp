// The table of atlas families, the most particular first: a file goes to the first family
// that claims it.
#include "reading/atlas_family.hpp"
#include "reading/got_ascii_atlas.hpp"
#include "reading/netcdf_per_wave.hpp"
#include "reading/netcdf_single_file.hpp"
#include "reading/otis_atlas.hpp"

namespace fes {

const std::vector<AtlasFamily>& atlas_families() {
  static const std::vector<AtlasFamily> families = {
      {"OTIS binary model", find_otis, open_otis},
      {"GOT ASCII grids", find_got_ascii, open_got_ascii},
      {"folder of per-wave NetCDF files", find_per_wave_netcdf, open_per_wave_netcdf},
      {"single NetCDF file", find_single_netcdf, open_single_netcdf},
  };
  return families;
}

}  // namespace fes
