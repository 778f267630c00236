// Tide prediction at samples from an atlas: what the library's prediction entry point runs.
#pragma once

namespace fes {

// The prediction entry point: elevations (metres) for count samples, interpolating every wave
// of the atlas once per distinct point and adding the minor constituents inferred from them.
// With `unknown_as_nan`, the samples of a point where any atlas wave has no value are NaN.
// Returns 0, or 1 after an ERROR line when the atlas cannot be used. count <= 0 returns 0
// without opening the atlas.
int predict_elevations(const char* atlas_path, int date_reference_code, int count,
                       const double* lat_deg, const double* lon_deg, const double* time_hours,
                       double* elevation_m, bool unknown_as_nan = false);

}  // namespace fes
