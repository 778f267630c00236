// The consolidated NetCDF layout of the makers' Tide Model Driver 3.0 (CATS2008-v2023,
// Arc2kmTM_v1.nc, Gr1kmTM_v1.nc, TPXO9_atlas_v5.nc...): one file holding every constituent
// of a model, the complex elevation as the packed integers hRe and hIm over (constituents, y, x)
// or (constituents, lat, lon) in m, the constituents named by the constituent_order attribute
// of the variable constituents, land where the variable mask is not 1 (the makers fill the
// land with values), and for a grid of x and y the projection as the spatial_proj4 attribute
// of the variable mapping. Sources: docs/atlases.md.
#pragma once

#include <memory>

#include "reading/atlas_family.hpp"
#include "reading/netcdf/netcdf_file.hpp"

namespace fes {

// Whether `file` is laid out so: it has a variable hRe or hIm, or a constituent_order.
bool is_tmd3_file(const NetcdfFile& file);

// Its waves; throws AtlasError naming the file for a variable missing or of other dimensions,
// a projection PROJ does not take, coordinates that are not a regular grid.
std::vector<AtlasWave> open_tmd3(const std::shared_ptr<const NetcdfFile>& file,
                                 const WaveLookup& lookup, std::vector<std::string>& warnings);

}  // namespace fes
