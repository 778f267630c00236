// The per-wave NetCDF families: names, variables, units.
#include "reading/netcdf/netcdf_per_wave.hpp"

#include "base/constants.hpp"
#include "base/names.hpp"
#include "reading/netcdf/netcdf_header_check.hpp"
#include "reading/netcdf/netcdf_wave_field.hpp"

namespace fes {

namespace {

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

std::vector<FamilyFile> find_files(const PerWaveLayout& layout, const AtlasFiles& all,
                                   const std::vector<std::string>& offered) {
  std::vector<FamilyFile> found;
  for (const std::string& path : offered) {
    const std::string name = file_name(path);
    std::string wave, set;
    if (!all.folder && layout.folder_only) continue;
    if (layout.match(name, wave, set)) found.push_back({path, wave, set, read_unchecked(path)});
  }
  return found;
}

std::vector<AtlasWave> open_files(const PerWaveLayout& layout,
                                  const std::vector<FamilyFile>& chosen, const WaveLookup& lookup) {
  std::vector<AtlasWave> waves;
  for (const FamilyFile& found : chosen) {
    const auto shared = std::make_shared<const NetcdfFile>(found.path);
    const NetcdfFile& file = *shared;
    auto amplitude = file.find_variable(layout.amplitude);
    auto phase = file.find_variable(layout.phase);
    if (!amplitude || !phase)
      file.fail("has no " + layout.amplitude + " and " + layout.phase + " variables");
    waves.push_back(
        {lookup(found.wave), found.wave,
         make_wave_field(
             shared, {*amplitude, *phase, Pairing::amplitude_phase, layout.default_metres_per_unit},
             read_coordinate(file, layout.lon_names, true),
             read_coordinate(file, layout.lat_names, false))});
  }
  return waves;
}

}  // namespace

const PerWaveLayout kEot20Layout = {
    match_eot20,         "amplitude",          "phase", {"lon", "longitude"},
    {"lat", "latitude"}, kMetresPerCentimetre, false};
const PerWaveLayout kHamtideLayout = {
    match_hamtide,        "AMPL", "PHAS", {"LON", "longitude"}, {"LAT", "latitude"},
    kMetresPerCentimetre, false};
const PerWaveLayout kSlev2012Layout = {
    match_slev2012,       "Ha", "Hg", {"lon", "longitude"}, {"lat", "latitude"},
    kMetresPerCentimetre, false};
const PerWaveLayout kGotLayout = {match_got,           "amplitude", "phase", {"lon", "longitude"},
                                  {"lat", "latitude"}, 1.0,         true};

AtlasFamily per_wave_family(const char* name, const char* files, PerWaveLayout layout) {
  const auto shared = std::make_shared<const PerWaveLayout>(std::move(layout));
  return {
      name, files,
      [shared](const AtlasFiles& all, const std::vector<std::string>& offered) {
        return find_files(*shared, all, offered);
      },
      [shared](const std::vector<FamilyFile>& chosen, const AtlasFiles&, const WaveLookup& lookup,
               std::vector<std::string>&) { return open_files(*shared, chosen, lookup); }};
}

}  // namespace fes
