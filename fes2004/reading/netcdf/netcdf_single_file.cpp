// Opening our single-file NetCDF layout.
#include "reading/netcdf/netcdf_single_file.hpp"

#include "base/atlas_error.hpp"
#include "base/names.hpp"
#include "reading/compressed_files.hpp"
#include "reading/netcdf/netcdf_header_check.hpp"
#include "reading/netcdf/netcdf_wave_field.hpp"
#include "reading/netcdf/tmd3_netcdf.hpp"

namespace fes {

std::vector<FamilyFile> find_single_netcdf(const AtlasFiles& all,
                                           const std::vector<std::string>& offered) {
  // A compressed file is refused by the opener, which says how to unpack it.
  if (all.folder || offered.empty() || !compression_ending(file_name(offered.front())).empty())
    return {};
  // Only the first offered file is claimed. Its wave and set stay empty because one file holds
  // many waves, whose names come from its variables.
  return {{offered.front(), "", "", read_unchecked(offered.front())}};
}

std::vector<AtlasWave> open_single_netcdf(const std::vector<FamilyFile>& chosen,
                                          const AtlasFiles& /*all*/, const WaveLookup& lookup,
                                          std::vector<std::string>& warnings) {
  const std::string& path = chosen.front().path;
  const auto shared = std::make_shared<const NetcdfFile>(path);
  const NetcdfFile& file = *shared;
  // One file of all the waves of a model, as the makers' toolbox writes it.
  if (is_tmd3_file(file)) return open_tmd3(shared, lookup, warnings);
  static constexpr std::string_view kAmplitude = "_amplitude", kPhase = "_phase";
  // Each known wave's pair of variables, in the order of the amplitude variables.
  struct Pair {
    int constituent;
    std::string wave;
    int amplitude_varid;
    int phase_varid;
  };
  std::vector<Pair> pairs;
  for (int varid = 0; varid < file.variable_count(); ++varid) {
    const std::string name = file.variable_name(varid);
    const bool amplitude = ends_with(name, kAmplitude);
    if (!amplitude && !ends_with(name, kPhase)) continue;
    // "M2_amplitude" gives "M2", the name handed to the lookup and used to build the partner's
    // name.
    const std::string wave = name.substr(0, name.size() - (amplitude ? kAmplitude : kPhase).size());
    const int constituent = lookup(wave);
    if (constituent < 0) {
      // Warning on the amplitude alone gives one line per unknown pair; an unknown wave's phase
      // variable is skipped silently.
      if (amplitude)
        warnings.push_back(
            atlas_message(path, "variable " + name + " holds wave " + wave +
                                    ", which the constituent table does not know; it is left out"));
      continue;
    }
    // The partner is sought from both sides, so a phase without its amplitude also fails instead
    // of vanishing. find_variable ignores case, so the two names may differ in it.
    const auto partner = file.find_variable(wave + std::string(amplitude ? kPhase : kAmplitude));
    if (!partner)
      file.fail("has " + name + " but no " + wave + std::string(amplitude ? kPhase : kAmplitude) +
                " variable");
    // Both variables of a pair pass through this loop; adding it only at the amplitude keeps it
    // from being listed twice.
    if (amplitude) pairs.push_back({constituent, wave, varid, *partner});
  }
  if (pairs.empty())
    file.fail("holds none of the tide constituents " + atlas_wave_list() +
              " (variables WAVE_amplitude and WAVE_phase)");
  // The coordinates are read once and serve all the pairs. Reading them after the check above lets
  // a file without any known wave fail with that message first.
  const Coordinate lon = read_coordinate(file, true);
  const Coordinate lat = read_coordinate(file, false);
  std::vector<AtlasWave> waves;
  for (const Pair& p : pairs) {
    // The field is made before the duplicate check, so an error in a pair that would be left out
    // still stops the opening.
    auto field = make_wave_field(shared, {p.amplitude_varid, p.phase_varid}, lon, lat);
    bool held = false;
    // Two spellings can look up to the same constituent. The pair whose amplitude variable has the
    // lower id is kept, and each later one only adds a warning.
    for (const AtlasWave& wave : waves) held = held || wave.constituent == p.constituent;
    if (held) {
      warnings.push_back(
          atlas_message(path, "variables " + p.wave + "_amplitude and " + p.wave +
                                  "_phase are not read, other variables hold the same wave"));
    } else {
      waves.push_back({p.constituent, p.wave, std::move(field)});
    }
  }
  return waves;
}

}  // namespace fes
