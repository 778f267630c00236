// The GOT ASCII family: one text grid per wave, <wave>.d (reading/got_ascii/got_ascii_grid.hpp),
// the amplitude in cm. The text is read from its start, so each job gathers its cells first and
// takes them in one pass per file.
#pragma once

#include "reading/atlas_family.hpp"

namespace fes {

// Claims the files named <wave>.d (any case); the wave is the name before ".d".
std::vector<FamilyFile> find_got_ascii(const AtlasFiles& all,
                                       const std::vector<std::string>& offered);

std::vector<AtlasWave> open_got_ascii(const std::vector<FamilyFile>& chosen, const AtlasFiles& all,
                                      const WaveLookup& lookup, std::vector<std::string>& warnings);

}  // namespace fes
