// Tide prediction at samples: the atlas is interpolated once per distinct point.
#include "entry_points/atlas_prediction.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/atlas_error.hpp"
#include "base/messages.hpp"
#include "entry_points/atlas_extraction.hpp"
#include "tide_model/prediction_threads.hpp"

namespace fes {

namespace {

// A point compared by its bits, so that even NaN coordinates group and order.
using PointKey = std::pair<std::uint64_t, std::uint64_t>;

PointKey point_key(double lat_deg, double lon_deg) {
  PointKey key;
  std::memcpy(&key.first, &lat_deg, sizeof lat_deg);
  std::memcpy(&key.second, &lon_deg, sizeof lon_deg);
  return key;
}

}  // namespace

std::optional<int> prediction_early_result(int count, const double* lat_deg, const double* lon_deg,
                                           const double* time_hours, const double* elevation_m) {
  if (count <= 0) return 0;
  if (!lat_deg || !lon_deg || !time_hours || !elevation_m) {
    print_error("tide prediction called without its sample arrays");
    return 1;
  }
  return std::nullopt;
}

int predict_elevations(const OpenAtlas& atlas, int date_reference_code, int count,
                       const double* lat_deg, const double* lon_deg, const double* time_hours,
                       const std::vector<int>* waves, double* elevation_m, bool unknown_as_nan,
                       bool with_minors, double reach_km, Quantity quantity) {
  if (const auto result = prediction_early_result(count, lat_deg, lon_deg, time_hours, elevation_m))
    return *result;
  if (waves || quantity != Quantity::elevation) {
    const std::vector<int> none;
    if (const std::string problem = quantity == Quantity::elevation
                                        ? wave_list_problem(atlas, *waves)
                                        : quantity_problem(atlas, quantity, waves ? *waves : none);
        !problem.empty()) {
      print_error(problem);
      return 1;
    }
  }
  // Callers pass the samples of a point in a row: each run is predicted at once.
  std::vector<PointSamples> runs;
  int run_start = 0;
  while (run_start < count) {
    const PointKey key = point_key(lat_deg[run_start], lon_deg[run_start]);
    int run_end = run_start + 1;
    while (run_end < count && point_key(lat_deg[run_end], lon_deg[run_end]) == key) ++run_end;
    runs.push_back({run_start, run_end});
    run_start = run_end;
  }
  // The atlas is read once for the distinct points, in the order they first come (so are
  // their WARNING lines), every wave of it, before other threads start on the harmonic sums.
  std::map<PointKey, std::size_t> index_of;
  std::vector<std::size_t> point_of_run(runs.size());
  std::vector<double> point_lat, point_lon;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const double lat = lat_deg[runs[i].start], lon = lon_deg[runs[i].start];
    const auto [known, added] = index_of.emplace(point_key(lat, lon), point_lat.size());
    if (added) {
      point_lat.push_back(lat);
      point_lon.push_back(lon);
    }
    point_of_run[i] = known->second;
  }
  WaveChoice chosen;
  if (waves) chosen.constituents = *waves;
  AtlasReading reading;
  if (read_quantity(atlas, chosen, quantity, point_lat.data(), point_lon.data(), point_lat.size(),
                    reading, unknown_as_nan, reach_km) != 0)
    return 1;
  try {
    // The waves known at each point, and the minors inferred from them alone.
    std::vector<std::vector<WaveConstant>> harmonics(point_lat.size());
    for (std::size_t p = 0; p < harmonics.size(); ++p) {
      harmonics[p].assign(reading.known.begin() + reading.first[p],
                          reading.known.begin() + reading.first[p + 1]);
      if (!with_minors) continue;
      const std::vector<WaveConstant> minors = infer_minor_constituents(harmonics[p]);
      harmonics[p].insert(harmonics[p].end(), minors.begin(), minors.end());
    }
    std::vector<const std::vector<WaveConstant>*> harmonics_of_run(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) harmonics_of_run[i] = &harmonics[point_of_run[i]];
    predict_points(runs, harmonics_of_run, date_reference_code, time_hours, elevation_m,
                   prediction_threads(count, runs.size()));
    // A point that lacks any atlas wave.
    for (std::size_t i = 0; unknown_as_nan && i < runs.size(); ++i) {
      const std::size_t p = point_of_run[i];
      if (reading.first[p + 1] - reading.first[p] == reading.constituents.size()) continue;
      std::fill(elevation_m + runs[i].start, elevation_m + runs[i].end,
                std::numeric_limits<double>::quiet_NaN());
    }
  } catch (const std::exception& error) {  // out of memory and the like
    print_error(atlas_message(atlas.path(), error.what()));
    return 1;
  }
  return 0;
}

}  // namespace fes
