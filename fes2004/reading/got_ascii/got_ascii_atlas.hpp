// The GOT ASCII family: one text grid per wave, <wave>.d or <wave>.d.gz
// (reading/got_ascii/got_ascii_grid.hpp), the ocean tides in cm; the load tides, <wave>load.d,
// in mm. The text is read from its start, so each job gathers its cells first and takes them in
// one pass per file.
#pragma once

#include "reading/atlas_family.hpp"

namespace fes {

// Claims the files named <wave>.d or <wave>.d.gz (any case); the wave is the name before
// ".d", less a "load" ending, which puts the file in the load set.
std::vector<FamilyFile> find_got_ascii(const AtlasFiles& all,
                                       const std::vector<std::string>& offered);

std::vector<AtlasWave> open_got_ascii(const std::vector<FamilyFile>& chosen, const AtlasFiles& all,
                                      const WaveLookup& lookup, std::vector<std::string>& warnings);

}  // namespace fes
