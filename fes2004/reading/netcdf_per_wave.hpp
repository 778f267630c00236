// A folder of one NetCDF file per wave, named <wave>.nc or <wave>_<anything>.nc, each with
// the variables amplitude and phase over lon/lat or longitude/latitude.
#pragma once

#include "reading/atlas_family.hpp"

namespace fes {

// Claims the files of a folder whose name ends in ".nc" (any case); the wave is the name up
// to its first '_' or to ".nc".
std::vector<FamilyFile> find_per_wave_netcdf(const AtlasFiles& all,
                                             const std::vector<std::string>& offered);

std::vector<AtlasWave> open_per_wave_netcdf(const std::vector<FamilyFile>& chosen,
                                            const AtlasFiles& all, const WaveLookup& lookup,
                                            std::vector<std::string>& warnings);

}  // namespace fes
