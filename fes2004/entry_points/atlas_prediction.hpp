// Tide prediction at samples from an open atlas: what the library's prediction entry points run.
#pragma once

#include <optional>
#include <vector>

#include "entry_points/atlas_currents.hpp"
#include "job_reading/open_atlas.hpp"

namespace fes {

// What the prediction returns before the atlas is opened: 0 for count <= 0, 1 after an ERROR
// line for a missing array; nullopt when the atlas is to be read.
std::optional<int> prediction_early_result(int count, const double* lat_deg, const double* lon_deg,
                                           const double* time_hours, const double* elevation_m);

// Elevations (metres) for count samples, interpolating the atlas waves once per distinct point:
// every wave, or those of `waves` (constituent-table indices, each held by the atlas), and,
// `with_minors`, the minor constituents inferred from them. With `unknown_as_nan`, the samples
// of a point where any of those waves has no value are NaN; `reach_km` as extract_points takes
// it. Returns 0, or 1 after an ERROR line when a wave is not held or the atlas cannot be read.
// count <= 0 returns 0 at once.
// Another `quantity` is predicted alike from its own constants (a current: the waves that give
// it, and the minors inferred from them), in its unit (m/s, m^2/s).
int predict_elevations(const OpenAtlas& atlas, int date_reference_code, int count,
                       const double* lat_deg, const double* lon_deg, const double* time_hours,
                       const std::vector<int>* waves, double* elevation_m,
                       bool unknown_as_nan = false, bool with_minors = true, double reach_km = 0.0,
                       Quantity quantity = Quantity::elevation);

}  // namespace fes
