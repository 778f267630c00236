// Tide prediction at one point from its atlas constants.
#pragma once

#include <vector>

#include "base/atlas_waves.hpp"
#include "tide_model/inference.hpp"

namespace fes {

// Elevation (metres) at `count` times given in hours since the epoch of `date_reference_code`:
// the atlas waves and the minor constituents inferred from them. Times need not be sorted or
// evenly spaced.
void predict_point(const AtlasConstants& constants, int date_reference_code,
                   const double* time_hours, int count, double* elevation_m);

// Elevation (metres) = sum of f H cos(V + u - G) over any constituents of the table, at `count`
// times in hours since the epoch of `date_reference_code`. f and u are taken at 12:00 UT of each
// sample's day; evenly spaced times are evaluated by rotating phasors, others one by one.
void predict_harmonics(const std::vector<Harmonic>& harmonics, int date_reference_code,
                       const double* time_hours, int count, double* elevation_m);

}  // namespace fes
