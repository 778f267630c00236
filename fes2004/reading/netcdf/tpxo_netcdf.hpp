// The NetCDF releases of the TPXO atlases (8, 9 and 10): one file per wave,
// h_<wave>_tpxo<...>.nc or hf.<wave>_tpxo<...>.nc, holding the complex elevation as the
// integer variables hRe and hIm over (nx, ny) in millimetres, beside a grid file
// grid_<...>tpxo<...>.nc whose depth hz (or mask mz) is 0 on land. Coordinates lon_z and
// lat_z, 1-D or (8 release) 2-D arrays of a regular grid. Transport files (u_*, uv.*) are
// passed over.
#pragma once

#include "reading/atlas_family.hpp"

namespace fes {

std::vector<FamilyFile> find_tpxo_netcdf(const AtlasFiles& all,
                                         const std::vector<std::string>& offered);

std::vector<AtlasWave> open_tpxo_netcdf(const std::vector<FamilyFile>& chosen,
                                        const AtlasFiles& all, const WaveLookup& lookup,
                                        std::vector<std::string>& warnings);

}  // namespace fes
