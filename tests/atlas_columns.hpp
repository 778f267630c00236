// The constants of the 14 atlas columns at one point, laid out as the C interface's amplitude
// and phase rows, for the tests and benchmarks that build a point's waves column by column.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/atlas_waves.hpp"
#include "base/constituents.hpp"
#include "tide_model/inference.hpp"

struct AtlasColumns {
  std::array<double, fes::kAtlasWaveCount> amplitude_m{};
  std::array<double, fes::kAtlasWaveCount> phase_deg{};  // Greenwich phase lag
};

// The 14 waves as harmonics of the constituent table, zero amplitudes included.
inline std::vector<fes::WaveConstant> atlas_harmonics(const AtlasColumns& columns) {
  std::vector<fes::WaveConstant> harmonics;
  for (std::size_t c = 0; c < fes::kAtlasWaves.size(); ++c) {
    const int constituent = fes::find_constituent(fes::kAtlasWaves[c]);
    if (constituent < 0)
      throw std::logic_error("no constituent " + std::string(fes::kAtlasWaves[c]));
    harmonics.push_back({columns.amplitude_m[c], columns.phase_deg[c], constituent});
  }
  return harmonics;
}

// The 14 waves and the 16 minors inferred from them: all 30, zero amplitudes included.
inline std::vector<fes::WaveConstant> atlas_harmonics_with_minors(const AtlasColumns& columns) {
  std::vector<fes::WaveConstant> harmonics = atlas_harmonics(columns);
  const std::vector<fes::WaveConstant> minors = fes::infer_minor_constituents(harmonics);
  harmonics.insert(harmonics.end(), minors.begin(), minors.end());
  return harmonics;
}
