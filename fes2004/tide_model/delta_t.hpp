// Delta T: the difference TT - UT between Terrestrial Time, on which the mean longitudes of the
// Moon and Sun run, and Universal Time, in which the times of a prediction are given.
#pragma once

namespace fes {

// TT - UT1 in seconds at a Modified Julian Day (UT). Within the years of the yearly table
// (1950 to 2025, values of 1 January from the IERS Rapid Service / Prediction Centre at the US
// Naval Observatory) it is interpolated linearly; outside it, Espenak & Meeus's (2006)
// polynomials, shifted to meet the table at its ends. UTC, which leap seconds keep within
// 0.9 s of UT1, is taken as UT1.
double delta_t_seconds(double mjd_ut);

}  // namespace fes
