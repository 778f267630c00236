// Extraction of the atlas waves' harmonic constants at points.
#include "entry_points/atlas_extraction.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "base/atlas_error.hpp"
#include "base/atlas_waves.hpp"
#include "base/constituents.hpp"
#include "base/messages.hpp"
#include "job_reading/atlas_reading.hpp"

namespace fes {

int extract_constants(const char* atlas_path, int n, const double* lat_deg, const double* lon_deg,
                      double** amplitude_m, double** phase_deg, bool unknown_as_nan) {
  if (n <= 0) return 0;
  if (!lat_deg || !lon_deg || !amplitude_m || !phase_deg) {
    print_error("tide atlas extraction called without its point or result arrays");
    return 1;
  }
  // The atlas waves of the 14 columns, in column order.
  const WaveChoice columns = [](const Atlas& atlas) {
    std::vector<std::size_t> which;
    for (int constituent : kAtlasWaveConstituents) {
      if (const AtlasWave* wave = atlas.find(constituent))
        which.push_back(static_cast<std::size_t>(wave - atlas.waves().data()));
    }
    return which;
  };
  AtlasReading reading;
  if (read_atlas(atlas_path, columns, lat_deg, lon_deg, static_cast<std::size_t>(n), reading,
                 unknown_as_nan) != 0)
    return 1;
  for (int c = 0; c < kAtlasWaveCount; ++c) {
    const int constituent = kAtlasWaveConstituents[static_cast<std::size_t>(c)];
    const bool held = std::find(reading.constituents.begin(), reading.constituents.end(),
                                constituent) != reading.constituents.end();
    for (int i = 0; i < n; ++i) {
      if (!held) {  // a wave the atlas lacks is 0
        amplitude_m[i][c] = 0.0;
        phase_deg[i][c] = 0.0;
        continue;
      }
      // A wave with no value at the point stays as the caller set it, or becomes NaN.
      if (unknown_as_nan) {
        amplitude_m[i][c] = std::numeric_limits<double>::quiet_NaN();
        phase_deg[i][c] = std::numeric_limits<double>::quiet_NaN();
      }
      for (std::size_t k = reading.first[i]; k < reading.first[i + 1]; ++k) {
        const WaveConstant& h = reading.known[k];
        if (h.constituent != constituent) continue;
        amplitude_m[i][c] = h.amplitude_m;
        phase_deg[i][c] = h.phase_deg;
      }
    }
  }
  return 0;
}

}  // namespace fes
