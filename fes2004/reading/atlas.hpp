// A tide atlas opened for reading, whatever its family (reading/atlas_family.hpp): each wave
// it holds is a WaveField (reading/wave_field.hpp).
#pragma once

#include <string>
#include <vector>

#include "base/atlas_waves.hpp"
#include "reading/atlas_family.hpp"

namespace fes {

class Atlas {
 public:
  // Opens the atlas `path` names (a file or a folder, as its makers lay it out) and takes
  // every wave `lookup` knows. Throws AtlasError naming the file at fault when the atlas
  // cannot be used at all.
  Atlas(const std::string& path, const WaveLookup& lookup);

  // The waves the atlas holds, each once, in the order found.
  const std::vector<AtlasWave>& waves() const { return waves_; }

  // The wave of a constituent; nullptr when the atlas lacks it.
  const AtlasWave* find(int constituent) const;

  // WARNING lines (without the prefix) about the atlas: the set read, waves left out, units
  // that its amplitudes belie.
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  // The files of the claim worth opening: those of a known wave, one per wave.
  std::vector<FamilyFile> keep_known_waves(const std::string& path,
                                           const std::vector<FamilyFile>& files,
                                           const WaveLookup& lookup);
  // Throws AtlasError when two families' chosen files give the same wave.
  void check_one_family_per_wave(const std::string& path, const std::vector<FamilyClaim>& claims,
                                 const std::vector<std::vector<FamilyFile>>& chosen,
                                 const WaveLookup& lookup) const;

  std::vector<AtlasWave> waves_;
  std::vector<std::string> warnings_;
};

}  // namespace fes
