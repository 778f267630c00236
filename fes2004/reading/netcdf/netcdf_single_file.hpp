// Our single-file layout: one NetCDF file holding WAVE_amplitude and WAVE_phase variables
// over lon and lat, one pair per wave. A file argument laid out as the makers' Tide Model
// Driver 3.0 writes its models is read as such (reading/netcdf/tmd3_netcdf.hpp).
#pragma once

#include "reading/atlas_family.hpp"

namespace fes {

// Claims a file argument that no other family claimed.
std::vector<FamilyFile> find_single_netcdf(const AtlasFiles& all,
                                           const std::vector<std::string>& offered);

std::vector<AtlasWave> open_single_netcdf(const std::vector<FamilyFile>& chosen,
                                          const AtlasFiles& all, const WaveLookup& lookup,
                                          std::vector<std::string>& warnings);

}  // namespace fes
