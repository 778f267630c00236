// Tide prediction at one point from the harmonic constants of its constituents.
#pragma once

#include <vector>

#include "tide_model/inference.hpp"

namespace fes {

// Elevation (metres) = sum of f H cos(V + u - G) over any constituents of the table, at `count`
// times in hours since the epoch of `date_reference_code`. f and u are taken at 12:00 UT of each
// sample's day; evenly spaced times are evaluated by rotating phasors, others one by one.
void predict_harmonics(const std::vector<WaveConstant>& harmonics, int date_reference_code,
                       const double* time_hours, int count, double* elevation_m);

}  // namespace fes
