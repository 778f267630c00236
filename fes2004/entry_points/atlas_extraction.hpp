// WaveConstant constants of the atlas waves at points: what the library's extraction entry point
// runs.
#pragma once

namespace fes {

// The extraction entry point: fills amplitude[i][c] (metres) and phase[i][c] (degrees in
// [0, 360)) of the 14 atlas columns the atlas holds at the n points; 0 for columns the atlas
// lacks; entries of points that cannot be interpolated are left as they are, or set to NaN
// with `unknown_as_nan`. Returns 0, or 1 after an ERROR line when the atlas cannot be used.
// n <= 0 returns 0 without opening the atlas.
int extract_constants(const char* atlas_path, int n, const double* lat_deg, const double* lon_deg,
                      double** amplitude_m, double** phase_deg, bool unknown_as_nan = false);

}  // namespace fes
