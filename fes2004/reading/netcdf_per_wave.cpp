// Opening a folder of per-wave NetCDF files.
#include "reading/netcdf_per_wave.hpp"

#include <filesystem>

#include "base/names.hpp"
#include "reading/netcdf_header_check.hpp"
#include "reading/netcdf_wave_field.hpp"

namespace fes {

std::vector<FamilyFile> find_per_wave_netcdf(const AtlasFiles& all,
                                             const std::vector<std::string>& offered) {
  std::vector<FamilyFile> found;
  if (!all.folder) return found;
  for (const std::string& path : offered) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.size() < 4 || !ends_with(name, ".nc")) continue;
    const std::string stem = name.substr(0, name.size() - 3);
    found.push_back({path, stem.substr(0, stem.find('_')), "", read_unchecked(path)});
  }
  return found;
}

std::vector<AtlasWave> open_per_wave_netcdf(const std::vector<FamilyFile>& chosen,
                                            const AtlasFiles& /*all*/, const WaveLookup& lookup,
                                            std::vector<std::string>& /*warnings*/) {
  std::vector<AtlasWave> waves;
  for (const FamilyFile& found : chosen) {
    const auto shared = std::make_shared<const NetcdfFile>(found.path);
    const NetcdfFile& file = *shared;
    auto amplitude = file.find_variable("amplitude");
    auto phase = file.find_variable("phase");
    if (!amplitude || !phase) file.fail("has no amplitude and phase variables");
    waves.push_back({lookup(found.wave), found.wave,
                     make_wave_field(shared, *amplitude, *phase, read_coordinate(file, true),
                                     read_coordinate(file, false))});
  }
  return waves;
}

}  // namespace fes
