// Extraction of the atlas waves' harmonic constants at points.
#include "entry_points/atlas_extraction.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "base/atlas_error.hpp"
#include "base/atlas_waves.hpp"
#include "base/constituents.hpp"
#include "base/messages.hpp"

namespace fes {

// Turns what the atlas reading gives at points into tables indexed by point and wave, and writes
// them into the caller's arrays. Both extract_constants and wave_constants go through
// read_constants, which asks read_quantity for the values, then spreads each point's run of known
// waves over a full row of optional values. A missing value thus stays apart from a real zero
// until the writers choose between 0, NaN and leaving the entry untouched. Arguments are checked
// before the read, and results are written only after it succeeds, so a failed call leaves the
// arrays unchanged.
int read_constants(const OpenAtlas& atlas, int n, const double* lat_deg, const double* lon_deg,
                   const std::vector<int>& constituents, PointConstants& read, bool unknown_as_nan,
                   double reach_km, Quantity quantity) {
  const WaveChoice chosen{constituents, true};
  AtlasReading reading;
  if (read_quantity(atlas, chosen, quantity, lat_deg, lon_deg, static_cast<std::size_t>(n), reading,
                    unknown_as_nan, reach_km) != 0)
    return 1;
  read.held.assign(constituents.size(), false);
  // Taken from what was read, not from the points: a held wave may still have no value at some or
  // all points.
  for (std::size_t k = 0; k < constituents.size(); ++k)
    read.held[k] = std::find(reading.constituents.begin(), reading.constituents.end(),
                             constituents[k]) != reading.constituents.end();
  read.values.assign(static_cast<std::size_t>(n) * constituents.size(), std::nullopt);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    for (std::size_t k = 0; k < constituents.size(); ++k) {
      // The slice first[i] to first[i + 1] of `known` belongs to point i, so `first` needs n + 1
      // entries: with first = {0, 2, 3}, point 0 owns known[0] and known[1], point 1 owns
      // known[2]. Waves are matched by constituent, since a point lacking some has a shorter
      // slice. With 14 waves, wave 3 of point 2 lands at 2 * 14 + 3 = 31.
      for (std::size_t v = reading.first[i]; v < reading.first[i + 1]; ++v)
        if (reading.known[v].constituent == constituents[k])
          read.values[i * constituents.size() + k] = reading.known[v];
    }
  }
  return 0;
}

// Stops at the first bad wave; an empty list has no problem.
std::string wave_list_problem(const OpenAtlas& atlas, const std::vector<int>& waves) {
  const std::vector<Constituent>& table = constituents();
  for (int wave : waves) {
    // The range test must come before the name lookup below, which indexes the table with `wave`.
    if (wave < 0 || static_cast<std::size_t>(wave) >= table.size())
      return atlas_message(atlas.path(), "no constituent has the index " + std::to_string(wave));
    const std::vector<int>& held = atlas.constituents();
    if (std::find(held.begin(), held.end(), wave) == held.end())
      return atlas_named(atlas.path()) + " holds no wave " +
             std::string(table[static_cast<std::size_t>(wave)].name);
  }
  return "";
}

std::optional<int> extraction_early_result(int n, const double* lat_deg, const double* lon_deg,
                                           double** amplitude_m, double** phase_deg) {
  // Tested before the arrays, so a call with no points succeeds even with null pointers.
  if (n <= 0) return 0;
  if (!lat_deg || !lon_deg || !amplitude_m || !phase_deg) {
    print_error("tide atlas extraction called without its point or result arrays");
    return 1;
  }
  return std::nullopt;
}

void warn_of_missing_columns(const OpenAtlas& atlas) {
  const std::vector<int>& held = atlas.constituents();
  // The two tables run in parallel: entry c of one names entry c of the other.
  for (std::size_t c = 0; c < kAtlasWaveConstituents.size(); ++c) {
    if (std::find(held.begin(), held.end(), kAtlasWaveConstituents[c]) == held.end())
      print_warning(atlas_named(atlas.path()) + " has no " + std::string(kAtlasWaves[c]) +
                    "; its amplitude and phase are taken as 0");
  }
}

int extract_constants(const OpenAtlas& atlas, int n, const double* lat_deg, const double* lon_deg,
                      double** amplitude_m, double** phase_deg, bool unknown_as_nan,
                      double reach_km) {
  // Tests whether a result is present, not its value: an early 0 returns here too.
  if (const auto result = extraction_early_result(n, lat_deg, lon_deg, amplitude_m, phase_deg))
    return *result;
  const std::vector<int> columns(kAtlasWaveConstituents.begin(), kAtlasWaveConstituents.end());
  PointConstants read;
  if (read_constants(atlas, n, lat_deg, lon_deg, columns, read, unknown_as_nan, reach_km) != 0)
    return 1;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < n; ++i) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::optional<WaveConstant>& value =
          read.values[static_cast<std::size_t>(i) * columns.size() + c];
      // Must be tested before `value`, which is also empty for a wave the atlas lacks and would
      // give NaN or an untouched entry instead of 0.
      if (!read.held[c]) {  // a wave the atlas lacks is 0
        amplitude_m[i][c] = 0.0;
        phase_deg[i][c] = 0.0;
      } else if (value) {
        amplitude_m[i][c] = value->amplitude_m;
        phase_deg[i][c] = value->phase_deg;
      } else if (unknown_as_nan) {  // else it stays as the caller set it
        amplitude_m[i][c] = nan;
        phase_deg[i][c] = nan;
      }
    }
  }
  return 0;
}

int wave_constants(const OpenAtlas& atlas, int n, const double* lat_deg, const double* lon_deg,
                   const std::vector<int>& waves, double* amplitude_m, double* phase_deg,
                   bool unknown_as_nan, double reach_km, Quantity quantity) {
  if (n <= 0) return 0;
  if (!lat_deg || !lon_deg || !amplitude_m || !phase_deg) {
    print_error("tide atlas constants called without their point or result arrays");
    return 1;
  }
  if (const std::string problem = quantity == Quantity::elevation
                                      ? wave_list_problem(atlas, waves)
                                      : quantity_problem(atlas, quantity, waves);
      !problem.empty()) {
    print_error(problem);
    return 1;
  }
  PointConstants read;
  if (read_constants(atlas, n, lat_deg, lon_deg, waves, read, unknown_as_nan, reach_km, quantity) !=
      0)
    return 1;
  // The values have the layout of the output arrays, so one flat index serves both: with 3 waves,
  // at = 4 is wave 1 of point 1.
  for (std::size_t at = 0; at < read.values.size(); ++at) {
    if (read.values[at]) {
      amplitude_m[at] = read.values[at]->amplitude_m;
      phase_deg[at] = read.values[at]->phase_deg;
    } else if (unknown_as_nan) {
      amplitude_m[at] = phase_deg[at] = std::numeric_limits<double>::quiet_NaN();
    }
  }
  return 0;
}

}  // namespace fes
