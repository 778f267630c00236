// Opening a tide atlas: finding its family, choosing its files, opening its waves.
#include "reading/atlas.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/atlas_error.hpp"
#include "reading/compressed_files.hpp"
#include "reading/unit_check.hpp"

namespace fes {

namespace {

// Names listed in a message beyond this many are counted instead.
constexpr std::size_t kMaxListedNames = 12;

std::string set_name(const std::string& set) { return set.empty() ? "ocean" : set; }

// "a, b, c and 4 more"
std::string name_list(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size() && k < kMaxListedNames; ++k)
    text += (k == 0 ? "" : ", ") + names[k];
  if (names.size() > kMaxListedNames)
    text += " and " + std::to_string(names.size() - kMaxListedNames) + " more";
  return text.empty() ? "nothing" : text;
}

std::string families_read() {
  std::string text;
  for (const AtlasFamily& family : atlas_families())
    text += (text.empty() ? "" : "; ") + std::string(family.name) + " (" + family.files + ")";
  return text;
}

bool holds_waves(const FamilyClaim& claim) {
  return std::any_of(claim.files.begin(), claim.files.end(),
                     [](const FamilyFile& file) { return !file.companion; });
}

// The set a claim's waves are read from: the ocean elevations when it has them.
std::string chosen_set(const FamilyClaim& claim) {
  std::vector<std::string> sets;
  for (const FamilyFile& file : claim.files)
    if (!file.companion) sets.push_back(file.set);
  std::sort(sets.begin(), sets.end());
  return sets.front();  // "" (ocean) sorts first
}

bool claimed(const std::vector<FamilyClaim>& claims, const std::string& path) {
  for (const FamilyClaim& claim : claims)
    for (const FamilyFile& file : claim.files)
      if (file.path == path) return true;
  return false;
}

// Refuses an atlas whose files, or some of them, are compressed in a way no family reads in
// place (m2.nc.gz, m2_fes2022.nc.xz): a file no family claims, whose name without the ending
// a family would claim for a wave, and which has not been unpacked beside itself.
void refuse_compressed(const std::string& path, const AtlasFiles& all,
                       const std::vector<FamilyClaim>& claims) {
  AtlasFiles unpacked{all.argument, all.folder, {}, all.beside};
  std::vector<std::string> packed;
  for (const std::string& file : all.files) {
    const std::size_t ending = compression_ending(file_name(file)).size();
    if (ending == 0 || claimed(claims, file)) continue;
    const std::string stem = file.substr(0, file.size() - ending);
    if (std::find(all.files.begin(), all.files.end(), stem) != all.files.end()) continue;
    packed.push_back(file);
    unpacked.files.push_back(stem);
  }
  std::vector<std::string> atlas_files;
  for (const FamilyClaim& claim : claim_files(unpacked))
    for (const FamilyFile& file : claim.files)
      if (!file.companion)
        atlas_files.push_back(packed[static_cast<std::size_t>(
            std::find(unpacked.files.begin(), unpacked.files.end(), file.path) -
            unpacked.files.begin())]);
  if (atlas_files.empty()) return;
  std::sort(atlas_files.begin(), atlas_files.end());
  std::vector<std::string> names;
  for (const std::string& file : atlas_files) names.push_back(file_name(file));
  const bool one = atlas_files.size() == 1;
  throw AtlasError(path, name_list(names) + (one ? " is" : " are") +
                             " compressed, and the library reads " + (one ? "it" : "them") +
                             " only unpacked: unpack " + (one ? "it" : "them") + " first, with " +
                             unpack_command(atlas_files.front(), !one));
}

// The subfolders of `folder` holding atlas files, each with the family and the sets found:
// "ocean_tides (per-wave NetCDF (GOT 5.x and the like), ocean set)".
std::vector<std::string> atlas_subfolders(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> subfolders;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (it->is_directory(kind_error)) subfolders.push_back(it->path());
  }
  std::sort(subfolders.begin(), subfolders.end());
  std::vector<std::string> found;
  for (const fs::path& subfolder : subfolders) {
    std::vector<FamilyClaim> claims;
    try {
      claims = claim_files(list_atlas_files(subfolder.string()));
    } catch (const AtlasError&) {
      continue;  // a folder that cannot be listed holds nothing to offer
    }
    std::string what;
    for (const FamilyClaim& claim : claims) {
      if (!holds_waves(claim)) continue;
      std::vector<std::string> sets;
      for (const FamilyFile& file : claim.files)
        if (!file.companion &&
            std::find(sets.begin(), sets.end(), set_name(file.set)) == sets.end())
          sets.push_back(set_name(file.set));
      std::sort(sets.begin(), sets.end());
      what += (what.empty() ? "" : "; ") + std::string(claim.family->name) + ", " +
              name_list(sets) + (sets.size() == 1 ? " set" : " sets");
    }
    if (!what.empty()) found.push_back(subfolder.filename().string() + " (" + what + ")");
  }
  return found;
}

}  // namespace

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
  std::vector<FamilyClaim> claims = claim_files(all);
  refuse_compressed(path, all, claims);
  claims.erase(std::remove_if(claims.begin(), claims.end(),
                              [](const FamilyClaim& claim) { return !holds_waves(claim); }),
               claims.end());
  if (claims.empty() && !all.folder)
    throw AtlasError(path,
                     "holds no wave of a tide atlas family the "
                     "library reads (a grid or transport file is read beside elevation "
                     "files); it reads " +
                         families_read());
  if (claims.empty()) {
    const std::vector<std::string> subfolders = atlas_subfolders(path);
    if (!subfolders.empty())
      throw AtlasError(path, "the folder holds no atlas file itself, its subfolders do: " +
                                 name_list(subfolders) +
                                 "; give the subfolder of the ocean set as the atlas");
    std::vector<std::string> found;
    for (const std::string& file : all.files) found.push_back(file_name(file));
    throw AtlasError(path,
                     "the folder holds no file of a tide atlas family "
                     "the library reads (it holds " +
                         name_list(found) + "); it reads " + families_read());
  }
  // Each family's files of its chosen set, those of known waves, once each.
  std::vector<std::vector<FamilyFile>> chosen;
  for (const FamilyClaim& claim : claims) {
    const std::string set = chosen_set(claim);
    std::vector<std::string> sets;
    std::vector<FamilyFile> files;
    for (const FamilyFile& file : claim.files) {
      if (file.companion || file.set == set) files.push_back(file);
      if (!file.companion && std::find(sets.begin(), sets.end(), file.set) == sets.end())
        sets.push_back(file.set);
    }
    std::sort(sets.begin(), sets.end());
    for (std::string& name : sets) name = set_name(name);
    if (sets.size() > 1)
      warnings_.push_back(atlas_named(path) + " holds the " + name_list(sets) + " sets of " +
                          claim.family->name + "; it reads the " + set_name(set) + " set");
    else if (!set.empty())
      warnings_.push_back(atlas_named(path) + " holds only the " + set + " set of " +
                          claim.family->name + ": it reads " +
                          (set == "load" ? "load tides, not the ocean tide" : "that set"));
    chosen.push_back(keep_known_waves(path, files, lookup));
  }
  check_one_family_per_wave(path, claims, chosen, lookup);
  bool any_wave = false;
  for (const std::vector<FamilyFile>& files : chosen)
    any_wave = any_wave || std::any_of(files.begin(), files.end(),
                                       [](const FamilyFile& file) { return !file.companion; });
  if (!any_wave) {
    std::string patterns;
    for (const FamilyClaim& claim : claims)
      patterns += (patterns.empty() ? "" : " or ") + std::string(claim.family->files);
    throw AtlasError(path, "the folder holds no file " + patterns +
                               " for any of the tide constituents " + atlas_wave_list());
  }
  for (std::size_t k = 0; k < claims.size(); ++k) {
    for (AtlasWave& wave : claims[k].family->open(chosen[k], all, lookup, warnings_)) {
      if (find(wave.constituent)) continue;
      waves_.push_back(std::move(wave));
    }
  }
  check_assumed_units(waves_, lookup("M2"), warnings_);
}

void Atlas::check_one_family_per_wave(const std::string& path,
                                      const std::vector<FamilyClaim>& claims,
                                      const std::vector<std::vector<FamilyFile>>& chosen,
                                      const WaveLookup& lookup) const {
  if (claims.size() < 2) return;
  // What each family gives; a file of several waves (no name) may give any.
  std::vector<int> given;
  bool clash = false;
  std::string found;
  for (std::size_t k = 0; k < claims.size(); ++k) {
    std::vector<std::string> names;
    for (const FamilyFile& file : chosen[k]) {
      if (file.companion) continue;
      const int constituent = file.wave.empty() ? -1 : lookup(file.wave);
      clash = clash || constituent < 0 ||
              std::find(given.begin(), given.end(), constituent) != given.end();
      given.push_back(constituent);
      names.push_back(file_name(file.path));
    }
    found +=
        (found.empty() ? "" : "; ") + std::string(claims[k].family->name) + ": " + name_list(names);
  }
  if (clash)
    throw AtlasError(path, "files of two atlas families give the same waves (" + found +
                               "); the library reads one family's file for each wave: keep one " +
                               "family's files in the folder");
}

std::vector<FamilyFile> Atlas::keep_known_waves(const std::string& path,
                                                const std::vector<FamilyFile>& files,
                                                const WaveLookup& lookup) {
  std::vector<FamilyFile> kept;
  std::vector<int> held;
  for (const FamilyFile& file : files) {
    if (file.wave.empty() || file.companion) {  // the family looks the waves up
      kept.push_back(file);
      continue;
    }
    const int constituent = lookup(file.wave);
    if (constituent < 0) {
      warnings_.push_back(
          atlas_message(path, "file " + file.path + " holds wave " + file.wave +
                                  ", which the constituent table does not know; it is left out"));
    } else if (std::find(held.begin(), held.end(), constituent) != held.end()) {
      warnings_.push_back(atlas_message(
          path, "file " + file.path + " is not read, an earlier file holds the same wave"));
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
