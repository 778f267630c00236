// Harmonic constants of the waves of an open atlas at points: what the library's extraction
// entry points run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "entry_points/atlas_currents.hpp"
#include "job_reading/open_atlas.hpp"

namespace fes {

// What the extraction returns before the atlas is opened: 0 for n <= 0, 1 after an ERROR line
// for a missing array; nullopt when the atlas is to be read.
std::optional<int> extraction_early_result(int n, const double* lat_deg, const double* lon_deg,
                                           double** amplitude_m, double** phase_deg);

// Prints one WARNING line for each of the 14 atlas columns the atlas lacks, whose amplitude
// and phase the extraction gives as 0.
void warn_of_missing_columns(const OpenAtlas& atlas);

// The extraction of the 14 atlas columns: fills amplitude[i][c] (metres) and phase[i][c]
// (degrees in [0, 360)) of the columns the atlas holds at the n points; 0 for columns the
// atlas lacks; entries of points that cannot be interpolated are left as they are, or set to
// NaN with `unknown_as_nan`; `reach_km` as extract_points takes it. Returns 0, or 1 after an
// ERROR line when the atlas cannot be read. n <= 0 returns 0 at once.
int extract_constants(const OpenAtlas& atlas, int n, const double* lat_deg, const double* lon_deg,
                      double** amplitude_m, double** phase_deg, bool unknown_as_nan = false,
                      double reach_km = 0.0);

// The constants of `waves` (constituent-table indices, each held by the atlas) at the n
// points, row-major: amplitude_m[i * waves.size() + w] (in the unit of `quantity`: m, m/s or
// m^2/s). Entries of points that cannot be interpolated are left as they are, or set to NaN
// with `unknown_as_nan`; `reach_km` as extract_points takes it. Returns 0, or 1 after an ERROR
// line, before writing anything, when a wave is not held (or gives no currents, for a current)
// or the atlas cannot be read. n <= 0 returns 0 at once.
int wave_constants(const OpenAtlas& atlas, int n, const double* lat_deg, const double* lon_deg,
                   const std::vector<int>& waves, double* amplitude_m, double* phase_deg,
                   bool unknown_as_nan = false, double reach_km = 0.0,
                   Quantity quantity = Quantity::elevation);

// What is wrong with `waves` as constituent-table indices of waves the atlas holds, as an
// ERROR line says it; "" when nothing is.
std::string wave_list_problem(const OpenAtlas& atlas, const std::vector<int>& waves);

// The constants of chosen waves at points.
struct PointConstants {
  std::vector<bool> held;  // held[k]: whether the atlas holds wave k
  // values[i * wave count + k]: wave k at point i, nullopt where unknown or not held
  std::vector<std::optional<WaveConstant>> values;
};

// Reads `quantity` of those of `constituents` the atlas holds at the n points (lat_deg[i],
// lon_deg[i]). Returns 0, or 1 after an ERROR line.
int read_constants(const OpenAtlas& atlas, int n, const double* lat_deg, const double* lon_deg,
                   const std::vector<int>& constituents, PointConstants& read, bool unknown_as_nan,
                   double reach_km, Quantity quantity = Quantity::elevation);

}  // namespace fes
