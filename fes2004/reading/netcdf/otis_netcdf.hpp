// The NetCDF releases of OTIS models: all constituents in one elevation file (h_*.nc, hf.*.nc)
// holding `con` (nc names of 4 characters), `lon_z`, `lat_z` and the complex elevation
// `hRe`, `hIm` over (nc, nx, ny) in m; a grid file (grid_*.nc, grid.*.nc) with the depths `hz`
// of the elevation nodes and `hu`, `hv` of the transport nodes; and a transport file (u_*.nc,
// uv.*.nc) with `lon_u`, `lat_u`, `lon_v`, `lat_v` and the volume transports `URe`, `UIm`,
// `VRe`, `VIm` over (nc, nx, ny) in m^2/s. With or without a control file Model_* naming them (in
// any order). Land: a depth of 0 or below, or a missing value. Sources: docs/atlases.md.
#pragma once

#include "reading/atlas_family.hpp"

namespace fes {

std::vector<FamilyFile> find_otis_netcdf(const AtlasFiles& all,
                                         const std::vector<std::string>& offered);

std::vector<AtlasWave> open_otis_netcdf(const std::vector<FamilyFile>& chosen,
                                        const AtlasFiles& all, const WaveLookup& lookup,
                                        std::vector<std::string>& warnings);

// Whether `path` is a control file Model_* naming NetCDF files: a model of this family.
bool names_otis_netcdf(const std::string& path);

}  // namespace fes
