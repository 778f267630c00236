// The constants of the atlas waves at the points of a job, with a WARNING per point short of some.
#include "job_reading/point_waves.hpp"

#include <cstdio>
#include <string>

#include "base/constituents.hpp"
#include "base/file_in_hand.hpp"
#include "base/messages.hpp"
#include "interpolation/atlas_sampling.hpp"

namespace fes {

std::string point_text(double lat_deg, double lon_deg) {
  char text[64];
  std::snprintf(text, sizeof text, "lat %g lon %g", lat_deg, lon_deg);
  return text;
}

std::vector<PointWaves> extract_points(const std::vector<AtlasWave>& waves,
                                       const std::vector<std::size_t>& which, const double* lat_deg,
                                       const double* lon_deg, std::size_t n, bool unknown_as_nan) {
  std::vector<PointWaves> points(n);
  JobPoints placed(lat_deg, lon_deg, n);
  for (std::size_t w : which) {
    const AtlasWave& wave = waves[w];
    note_file_in_hand(wave.field->path());
    const std::vector<std::optional<WaveConstant>> values = sample_wave_points(*wave.field, placed);
    for (std::size_t i = 0; i < n; ++i) {
      if (values[i]) {
        points[i].known.push_back({values[i]->amplitude_m, values[i]->phase_deg, wave.constituent});
      } else {
        points[i].unknown.push_back(wave.constituent);
      }
    }
  }
  const std::string taken_as = unknown_as_nan ? "NaN" : "0";
  for (std::size_t i = 0; i < n; ++i) {
    const PointWaves& point = points[i];
    std::string unknown_waves;
    for (int constituent : point.unknown) {
      unknown_waves += ' ';
      unknown_waves += constituents()[static_cast<std::size_t>(constituent)].name;
    }
    if (point.known.empty() && !point.unknown.empty()) {
      print_warning("no tide atlas value at " + point_text(lat_deg[i], lon_deg[i]) +
                    " (land or off the grid); its constants are taken as " + taken_as);
    } else if (!unknown_waves.empty()) {
      print_warning("no tide atlas value for" + unknown_waves + " at " +
                    point_text(lat_deg[i], lon_deg[i]) + "; taken as " + taken_as);
    }
  }
  return points;
}

}  // namespace fes
