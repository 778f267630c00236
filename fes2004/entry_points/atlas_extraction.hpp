// Harmonic constants of the atlas waves at points: what the library's entry points run.
#pragma once

#include <cstddef>
#include <vector>

#include "reading/atlas.hpp"
#include "tide_model/inference.hpp"

namespace fes {

// The waves of an atlas at one point.
struct PointWaves {
  std::vector<Harmonic> known;  // interpolated from the atlas, in the order asked for
  std::vector<int> unknown;     // constituents asked for with no valid node near the point
};

// The constants at each of n points of the atlas waves `which` (indices into atlas.waves()),
// the whole job read at once (see sample_wave_points). A wave with no valid node near a point
// is left out of its `known`, after one WARNING line naming the point (and the waves, unless
// none is known) and what they are taken as: NaN with `unknown_as_nan`, else 0; these lines
// come in the order of the points.
std::vector<PointWaves> extract_points(const Atlas& atlas, const std::vector<std::size_t>& which,
                                       const double* lat_deg, const double* lon_deg, std::size_t n,
                                       bool unknown_as_nan = false);

// The extraction entry point: fills amplitude[i][c] (metres) and phase[i][c] (degrees in
// [0, 360)) of the 14 atlas columns the atlas holds at the n points; 0 for columns the atlas
// lacks; entries of points that cannot be interpolated are left as they are, or set to NaN
// with `unknown_as_nan`. Returns 0, or 1 after an ERROR line when the atlas cannot be used.
// n <= 0 returns 0 without opening the atlas.
int extract_constants(const char* atlas_path, int n, const double* lat_deg, const double* lon_deg,
                      double** amplitude_m, double** phase_deg, bool unknown_as_nan = false);

// The prediction entry point: elevations (metres) for count samples, interpolating every wave
// of the atlas once per distinct point and adding the minor constituents inferred from them.
// With `unknown_as_nan`, the samples of a point where any atlas wave has no value are NaN.
// Returns as extract_constants.
int predict_elevations(const char* atlas_path, int date_reference_code, int count,
                       const double* lat_deg, const double* lon_deg, const double* time_hours,
                       double* elevation_m, bool unknown_as_nan = false);

}  // namespace fes
