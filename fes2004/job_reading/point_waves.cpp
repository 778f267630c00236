// The constants of the atlas waves at the points of a job, with a WARNING per point short of some.
#include "job_reading/point_waves.hpp"

#include <algorithm>
#include <string>

#include "base/constituents.hpp"
#include "base/file_in_hand.hpp"
#include "base/messages.hpp"
#include "interpolation/atlas_sampling.hpp"

namespace fes {

// Reads the chosen waves one after another, each at the whole set of points, and sorts the results
// by point into constants known and constituents unknown. The warnings wait for a second pass, by
// point, since only after the last wave is it clear whether a point lacks some waves or all. No
// NaN or 0 is stored for a missing wave: the messages only say what it is taken as.
std::string point_text(double lat_deg, double lon_deg) {
  return number_text("lat %g", lat_deg) + number_text(" lon %g", lon_deg);
}

namespace {

// "...; the nearest sea node within the reach of 50 km is taken, 38.2 km away"
std::string reach_line(const PointWaves& point, double lat_deg, double lon_deg, double reach_km) {
  // Needs at least one distance, as both iterators are dereferenced; extract_points checks this
  // before calling.
  const auto [nearest, farthest] =
      std::minmax_element(point.reached_km.begin(), point.reached_km.end());
  const std::string near_km = number_text("%.1f", *nearest),
                    far_km = number_text("%.1f", *farthest);
  // Compared as printed, so 38.21 and 38.24 both read 38.2 and count as one node.
  const bool one = near_km == far_km;
  return "no sea node of the tide atlas at the corners of the cell of " +
         point_text(lat_deg, lon_deg) + "; the nearest sea " + (one ? "node" : "nodes") +
         " within the reach of " + number_text("%g", reach_km) + " km " + (one ? "is" : "are") +
         " taken, " + (one ? near_km : near_km + " to " + far_km) + " km away";
}

}  // namespace

std::vector<PointWaves> extract_points(const std::vector<AtlasWave>& waves,
                                       const std::vector<std::size_t>& which, const double* lat_deg,
                                       const double* lon_deg, std::size_t n, bool unknown_as_nan,
                                       double reach_km, bool point_lines) {
  std::vector<PointWaves> points(n);
  JobPoints placed(lat_deg, lon_deg, n);
  for (std::size_t w : which) {
    const AtlasWave& wave = waves[w];
    // Noted before the sampling, so that if a reader process crashes or runs out of time in it,
    // ReaderProcess::run can name this file.
    note_file_in_hand(wave.field->path());
    const std::vector<WaveSample> samples = sample_wave_points(*wave.field, placed, reach_km);
    for (std::size_t i = 0; i < n; ++i) {
      const std::optional<WaveConstant>& value = samples[i].value;
      if (value) {
        points[i].known.push_back({value->amplitude_m, value->phase_deg, wave.constituent});
      } else {
        points[i].unknown.push_back(wave.constituent);
      }
      if (samples[i].node_km) points[i].reached_km.push_back(*samples[i].node_km);
    }
  }
  const std::string taken_as = unknown_as_nan ? "NaN" : "0";
  for (std::size_t i = 0; i < n && point_lines; ++i) {
    const PointWaves& point = points[i];
    if (!point.reached_km.empty())
      print_warning(reach_line(point, lat_deg[i], lon_deg[i], reach_km));
    std::string unknown_waves;
    for (int constituent : point.unknown) {
      unknown_waves += ' ';
      unknown_waves += constituents()[static_cast<std::size_t>(constituent)].name;
    }
    // With 0 known and 3 unknown, one line covers the point without naming waves; with 5 known and
    // 2 unknown, the two are named. If no waves were asked for, both lists are empty and neither
    // line is printed.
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
