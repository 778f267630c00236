// The per-wave NetCDF families: names, variables, units.
#include "reading/netcdf/netcdf_per_wave.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/atlas_error.hpp"
#include "base/constants.hpp"
#include "base/names.hpp"
#include "reading/netcdf/netcdf_header_check.hpp"
#include "reading/netcdf/netcdf_wave_field.hpp"
#include "reading/wave_with_currents.hpp"

namespace fes {

namespace {

namespace fs = std::filesystem;

// HAMTIDE11a's velocity files: HAMcurrent11a_<wave>.nc.
constexpr std::string_view kHamcurrentPrefix = "hamcurrent11a_";

// `name` ends with `suffix` (any case) after at least one character: what comes before.
bool strip_suffix(const std::string& name, std::string_view suffix, std::string& before) {
  if (name.size() <= suffix.size() || !ends_with(name, suffix)) return false;
  before = name.substr(0, name.size() - suffix.size());
  return true;
}

bool match_eot20(const std::string& name, std::string& wave, std::string& set) {
  std::string stem;
  if (!strip_suffix(name, "_eot20.nc", stem)) return false;
  if (strip_suffix(stem, "_ocean", wave)) {
    set = "";
  } else if (strip_suffix(stem, "_load", wave)) {
    set = "load";
  } else {
    return false;
  }
  return true;
}

bool match_hamtide(const std::string& name, std::string& wave, std::string& set) {
  set = "";
  return strip_suffix(name, ".hamtide11a.nc", wave);
}

bool match_slev2012(const std::string& name, std::string& wave, std::string& set) {
  set = "";
  return strip_suffix(name, "_fes2012_slev.nc", wave);
}

bool match_got(const std::string& name, std::string& wave, std::string& set) {
  std::string stem;
  if (!strip_suffix(name, ".nc", stem)) return false;
  wave = stem.substr(0, stem.find('_'));
  set = "";
  // No constituent name ends in "load" or "x": those are the load and extrapolated sets.
  if (strip_suffix(wave, "load", wave)) {
    set = "load";
  } else if (strip_suffix(wave, "x", wave)) {
    set = "extrapolated";
  }
  return !wave.empty();
}

bool match_hamcurrent(const std::string& name, std::string& wave) {
  std::string stem;
  if (!strip_suffix(name, ".nc", stem) || stem.size() <= kHamcurrentPrefix.size() ||
      !starts_with(stem, kHamcurrentPrefix))
    return false;
  wave = stem.substr(kHamcurrentPrefix.size());
  return true;
}

bool match_wave_file(const std::string& name, std::string& wave) {
  std::string set;
  return match_got(name, wave, set) && set.empty();
}

// The folder of a component's velocity files for elevation files in `folder`.
fs::path velocity_folder(const fs::path& folder, const VelocityFiles& files) {
  if (!*files.folder) return folder.lexically_normal();
  return (folder / ".." / files.folder).lexically_normal();
}

// The regular files of `folder`, sorted; none when it is not a folder.
std::vector<std::string> folder_files(const fs::path& folder) {
  std::vector<std::string> paths;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (it->is_regular_file(kind_error)) paths.push_back(it->path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The velocity files of the layout beside the elevation files of a folder argument (or beside
// a file argument), each claimed once as a companion of the elevations.
void find_velocity_files(const PerWaveLayout& layout, const AtlasFiles& all,
                         const std::vector<std::string>& offered, std::vector<FamilyFile>& found) {
  std::vector<std::string> claimed;
  for (const VelocityFiles& files : layout.velocities) {
    std::vector<std::string> candidates;
    if (*files.folder) {
      if (!all.folder) continue;
      candidates = folder_files(velocity_folder(fs::path(all.argument), files));
    } else {
      candidates = offered;
      candidates.insert(candidates.end(), all.beside.begin(), all.beside.end());
    }
    for (const std::string& path : candidates) {
      std::string wave;
      if (!files.match(file_name(path), wave) ||
          std::find(claimed.begin(), claimed.end(), path) != claimed.end())
        continue;
      claimed.push_back(path);
      FamilyFile file{path, wave, "", read_unchecked(path)};
      file.companion = true;
      found.push_back(file);
    }
  }
}

// Whether `folder` is one of the layout's velocity folders (FES2014's eastward_velocity...):
// its files hold velocities, not elevations, and are read beside an elevation folder.
bool is_velocity_folder(const PerWaveLayout& layout, const std::string& folder) {
  fs::path path = fs::path(folder).lexically_normal();
  if (path.filename().empty()) path = path.parent_path();
  const std::string name = path.filename().string();
  return std::any_of(
      layout.velocities.begin(), layout.velocities.end(),
      [&](const VelocityFiles& files) { return *files.folder && same_name(name, files.folder); });
}

std::vector<FamilyFile> find_files(const PerWaveLayout& layout, const AtlasFiles& all,
                                   const std::vector<std::string>& offered) {
  std::vector<FamilyFile> found;
  if (!all.folder && layout.folder_only) return found;
  if (all.folder && is_velocity_folder(layout, all.argument)) return found;
  for (const std::string& path : offered) {
    const std::string name = file_name(path);
    std::string wave, set;
    if (layout.match(name, wave, set)) found.push_back({path, wave, set, read_unchecked(path)});
  }
  if (!found.empty()) find_velocity_files(layout, all, offered, found);
  return found;
}

// The velocity fields of constituent `constituent` among the companion files, for its
// elevation file `elevation`; a file that cannot be read leaves them out after a WARNING line.
CurrentFields velocity_fields(const PerWaveLayout& layout, const std::string& elevation,
                              int constituent, const std::vector<FamilyFile>& chosen,
                              const WaveLookup& lookup, std::vector<std::string>& warnings) {
  CurrentFields fields;
  const fs::path folder = fs::path(elevation).parent_path();
  std::shared_ptr<const NetcdfFile> opened;  // the last file opened: HAMTIDE11a's hold both
  for (const VelocityFiles& files : layout.velocities) {
    for (const FamilyFile& found : chosen) {
      std::string wave;
      if (!found.companion || !files.match(file_name(found.path), wave) ||
          lookup(wave) != constituent ||
          fs::path(found.path).parent_path().lexically_normal() != velocity_folder(folder, files))
        continue;
      try {
        if (!opened || opened->path() != found.path)
          opened = std::make_shared<const NetcdfFile>(found.path);
        const NetcdfFile& file = *opened;
        auto amplitude = file.find_variable(files.amplitude);
        auto phase = file.find_variable(files.phase);
        if (!amplitude || !phase)
          file.fail("has no " + files.amplitude + " and " + files.phase + " variables");
        WaveVariables variables{*amplitude, *phase, Pairing::amplitude_phase,
                                layout.default_metres_per_unit, layout.zero_is_land};
        variables.quantity = files.quantity;
        fields[current_index(files.quantity)] =
            make_wave_field(opened, variables, read_coordinate(file, layout.lon_names, true),
                            read_coordinate(file, layout.lat_names, false));
      } catch (const AtlasError& error) {
        warnings.push_back(std::string(error.what()) + "; its velocities are not read");
      }
      break;
    }
  }
  return fields;
}

std::vector<AtlasWave> open_files(const PerWaveLayout& layout,
                                  const std::vector<FamilyFile>& chosen, const WaveLookup& lookup,
                                  std::vector<std::string>& warnings) {
  std::vector<AtlasWave> waves;
  for (const FamilyFile& found : chosen) {
    if (found.companion) continue;
    const auto shared = std::make_shared<const NetcdfFile>(found.path);
    const NetcdfFile& file = *shared;
    auto amplitude = file.find_variable(layout.amplitude);
    auto phase = file.find_variable(layout.phase);
    if (!amplitude || !phase)
      file.fail("has no " + layout.amplitude + " and " + layout.phase + " variables");
    const int constituent = lookup(found.wave);
    std::unique_ptr<WaveField> field =
        make_wave_field(shared,
                        {*amplitude, *phase, Pairing::amplitude_phase,
                         layout.default_metres_per_unit, layout.zero_is_land},
                        read_coordinate(file, layout.lon_names, true),
                        read_coordinate(file, layout.lat_names, false));
    CurrentFields currents =
        velocity_fields(layout, found.path, constituent, chosen, lookup, warnings);
    if (std::any_of(currents.begin(), currents.end(), [](const auto& f) { return f != nullptr; }))
      field = std::make_unique<WaveWithCurrents>(std::move(field), std::move(currents));
    waves.push_back({constituent, found.wave, std::move(field)});
  }
  return waves;
}

}  // namespace

// Units: EOT20's release (SEANOE, doi 10.17882/79489), HAMTIDE11a's files and the 2012
// generation's give cm; so do GOT 5.x (earth.gsfc.nasa.gov) and FES2014 and FES2022 (AVISO),
// which the per-wave layout of <wave>.nc names reads. Land by amplitude = phase = 0: HAMTIDE11a
// and FES2022's extrapolated files, as the independent Python reader (pyTMD) masks them.
// Velocities, in cm/s: FES2014's eastward_velocity/<wave>.nc (Ua, Ug) and
// northward_velocity/<wave>.nc (Va, Vg) beside its elevation folders (AVISO's FES2014 currents
// readme; pyTMD's FES reader), HAMTIDE11a's HAMcurrent11a_<wave>.nc (UAMP, UPHA, VAMP, VPHA)
// beside its elevation files (ICDC's HAMTIDE files; pyTMD's HAMTIDE11 model). Neither ships a
// depth with them.
const PerWaveLayout kEot20Layout = {
    match_eot20,         "amplitude",          "phase", {"lon", "longitude"},
    {"lat", "latitude"}, kMetresPerCentimetre, false,   false};
const PerWaveLayout kHamtideLayout = {
    match_hamtide,
    "AMPL",
    "PHAS",
    {"LON", "longitude"},
    {"LAT", "latitude"},
    kMetresPerCentimetre,
    true,
    false,
    {{FieldQuantity::velocity_east, "", match_hamcurrent, "UAMP", "UPHA"},
     {FieldQuantity::velocity_north, "", match_hamcurrent, "VAMP", "VPHA"}}};
const PerWaveLayout kSlev2012Layout = {
    match_slev2012,       "Ha",  "Hg", {"lon", "longitude"}, {"lat", "latitude"},
    kMetresPerCentimetre, false, false};
const PerWaveLayout kGotLayout = {
    match_got,
    "amplitude",
    "phase",
    {"lon", "longitude"},
    {"lat", "latitude"},
    kMetresPerCentimetre,
    true,
    true,
    {{FieldQuantity::velocity_east, "eastward_velocity", match_wave_file, "Ua", "Ug"},
     {FieldQuantity::velocity_north, "northward_velocity", match_wave_file, "Va", "Vg"}}};

AtlasFamily per_wave_family(const char* name, const char* files, PerWaveLayout layout) {
  const auto shared = std::make_shared<const PerWaveLayout>(std::move(layout));
  return {name, files,
          [shared](const AtlasFiles& all, const std::vector<std::string>& offered) {
            return find_files(*shared, all, offered);
          },
          [shared](const std::vector<FamilyFile>& chosen, const AtlasFiles&,
                   const WaveLookup& lookup, std::vector<std::string>& warnings) {
            return open_files(*shared, chosen, lookup, warnings);
          }};
}

}  // namespace fes
