// Extraction of the atlas waves' harmonic constants at points.
#include "entry_points/atlas_extraction.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/atlas_error.hpp"
#include "base/atlas_waves.hpp"
#include "base/file_in_hand.hpp"
#include "base/messages.hpp"
#include "entry_points/atlas_reading.hpp"
#include "interpolation/atlas_sampling.hpp"
#include "tide_model/constituents.hpp"

namespace fes {

namespace {

std::string point_text(double lat_deg, double lon_deg) {
  char text[64];
  std::snprintf(text, sizeof text, "lat %g lon %g", lat_deg, lon_deg);
  return text;
}

}  // namespace

std::vector<PointWaves> extract_points(const Atlas& atlas, const std::vector<std::size_t>& which,
                                       const double* lat_deg, const double* lon_deg,
                                       std::size_t n) {
  std::vector<PointWaves> points(n);
  for (std::size_t w : which) {
    const AtlasWave& wave = atlas.waves()[w];
    note_file_in_hand(wave.field->path());
    const std::vector<std::optional<WaveConstant>> values =
        sample_wave_points(*wave.field, lat_deg, lon_deg, n);
    for (std::size_t i = 0; i < n; ++i) {
      if (values[i]) {
        points[i].known.push_back({wave.constituent, values[i]->amplitude_m, values[i]->phase_deg});
      } else {
        points[i].unknown.push_back(wave.constituent);
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const PointWaves& point = points[i];
    std::string unknown_waves;
    for (int constituent : point.unknown) {
      unknown_waves += ' ';
      unknown_waves += constituents()[static_cast<std::size_t>(constituent)].name;
    }
    if (point.known.empty() && !point.unknown.empty()) {
      print_warning("no tide atlas value at " + point_text(lat_deg[i], lon_deg[i]) +
                    " (land or off the grid); its constants are taken as 0");
    } else if (!unknown_waves.empty()) {
      print_warning("no tide atlas value for" + unknown_waves + " at " +
                    point_text(lat_deg[i], lon_deg[i]) + "; taken as 0");
    }
  }
  return points;
}

int extract_constants(const char* atlas_path, int n, const double* lat_deg, const double* lon_deg,
                      double** amplitude_m, double** phase_deg) {
  if (n <= 0) return 0;
  if (!lat_deg || !lon_deg || !amplitude_m || !phase_deg) {
    print_error("tide atlas extraction called without its point or result arrays");
    return 1;
  }
  // The atlas waves of the 14 columns, in column order.
  const WaveChoice columns = [](const Atlas& atlas) {
    std::vector<std::size_t> which;
    for (std::string_view name : kAtlasWaves) {
      if (const AtlasWave* wave = atlas.find(find_constituent(name)))
        which.push_back(static_cast<std::size_t>(wave - atlas.waves().data()));
    }
    return which;
  };
  AtlasReading reading;
  if (read_atlas(atlas_path, columns, lat_deg, lon_deg, static_cast<std::size_t>(n), reading) != 0)
    return 1;
  for (int c = 0; c < kAtlasWaveCount; ++c) {
    const int constituent = find_constituent(kAtlasWaves[static_cast<std::size_t>(c)]);
    const bool held = std::find(reading.constituents.begin(), reading.constituents.end(),
                                constituent) != reading.constituents.end();
    for (int i = 0; i < n; ++i) {
      if (!held) {  // a wave the atlas lacks is 0
        amplitude_m[i][c] = 0.0;
        phase_deg[i][c] = 0.0;
        continue;
      }
      // A wave with no value at the point stays as the caller set it.
      for (std::size_t k = reading.first[i]; k < reading.first[i + 1]; ++k) {
        const Harmonic& h = reading.known[k];
        if (h.constituent != constituent) continue;
        amplitude_m[i][c] = h.amplitude_m;
        phase_deg[i][c] = h.phase_deg;
      }
    }
  }
  return 0;
}

}  // namespace fes
