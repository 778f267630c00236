// Opening a tide atlas: finding its family, choosing its files, opening its waves.
#include "reading/atlas.hpp"

#include <algorithm>
#include <string_view>

#include "base/atlas_error.hpp"

namespace fes {

std::string atlas_wave_list() {
  std::string names;
  for (std::string_view wave : kAtlasWaves) {
    if (!names.empty()) names += ' ';
    names += wave;
  }
  return names;
}

Atlas::Atlas(const std::string& path, const WaveLookup& lookup) {
  const AtlasFiles all = list_atlas_files(path);
  const std::vector<FamilyClaim> claims = claim_files(all);
  std::vector<FamilyFile> chosen;
  if (!claims.empty()) chosen = keep_known_waves(path, claims.front().files, lookup);
  if (chosen.empty())
    throw AtlasError("tide atlas " + path + ": the folder holds no file <wave>.nc or " +
                     "<wave>_<name>.nc for any of the tide constituents " + atlas_wave_list());
  for (AtlasWave& wave : claims.front().family->open(chosen, all, lookup, warnings_)) {
    if (find(wave.constituent)) continue;
    waves_.push_back(std::move(wave));
  }
  for (std::string_view wave : kAtlasWaves) {
    if (!find(lookup(wave)))
      warnings_.push_back("tide atlas " + path + " has no " + std::string(wave) +
                          "; its amplitude and phase are taken as 0");
  }
}

std::vector<FamilyFile> Atlas::keep_known_waves(const std::string& path,
                                                const std::vector<FamilyFile>& files,
                                                const WaveLookup& lookup) {
  std::vector<FamilyFile> kept;
  std::vector<int> held;
  for (const FamilyFile& file : files) {
    if (file.wave.empty()) {  // a file of several waves: the family looks them up
      kept.push_back(file);
      continue;
    }
    const int constituent = lookup(file.wave);
    if (constituent < 0) {
      warnings_.push_back("tide atlas " + path + ": file " + file.path + " holds wave " +
                          file.wave +
                          ", which the constituent table does not know; it is left out");
    } else if (std::find(held.begin(), held.end(), constituent) != held.end()) {
      warnings_.push_back("tide atlas " + path + ": file " + file.path +
                          " is not read, an earlier file holds the same wave");
    } else {
      held.push_back(constituent);
      kept.push_back(file);
    }
  }
  return kept;
}

const AtlasWave* Atlas::find(int constituent) const {
  for (const AtlasWave& wave : waves_)
    if (wave.constituent == constituent) return &wave;
  return nullptr;
}

}  // namespace fes
