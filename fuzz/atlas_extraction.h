// The check two fuzz targets make of an atlas they wrote: opened and extracted at three
// points, it either gives constants (0) or refuses with an ERROR line (1), nothing else.
#ifndef QUELM_FUZZ_ATLAS_EXTRACTION_H
#define QUELM_FUZZ_ATLAS_EXTRACTION_H

#include <string>

#include "base/atlas_waves.hpp"
#include "entry_points/atlas_extraction.hpp"
#include "support.h"

inline void require_extraction_or_refusal(const std::string& atlas_path, const double (&lat_deg)[3],
                                          const double (&lon_deg)[3]) {
  constexpr int n = 3;
  double amplitude[n][fes::kAtlasWaveCount] = {}, phase[n][fes::kAtlasWaveCount] = {};
  double* amplitude_rows[n] = {amplitude[0], amplitude[1], amplitude[2]};
  double* phase_rows[n] = {phase[0], phase[1], phase[2]};
  const auto atlas = fes::OpenAtlas::open(atlas_path.c_str());
  const int result =
      atlas ? fes::extract_constants(*atlas, n, lat_deg, lon_deg, amplitude_rows, phase_rows) : 1;
  require(result == 0 || result == 1);
}

#endif
