// The OTIS binary family: an elevation file of every constituent (h_tpxo9.v1) or one
// constituent per file (h_m2_tpxo9_atlas_30_v5), beside their grid file, or the control file
// Model_* naming them (reading/otis/otis_binary.hpp). Land is where the grid file's depth or mask
// is 0.
#pragma once

#include "reading/atlas_family.hpp"

namespace fes {

// Claims the elevation files of the OTIS model the argument names: a control file, any file of
// the model (their first record tells them apart from other files), or a folder holding a
// control file or elevation files h_* beside a grid file grid_*.
std::vector<FamilyFile> find_otis(const AtlasFiles& all, const std::vector<std::string>& offered);

// Every constituent of the elevation files, on the grid of the grid file, which must agree
// with each of them.
std::vector<AtlasWave> open_otis(const std::vector<FamilyFile>& chosen, const AtlasFiles& all,
                                 const WaveLookup& lookup, std::vector<std::string>& warnings);

}  // namespace fes
