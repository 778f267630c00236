// The independent predictor of tests/data/reference took the times as UT for the mean
// longitudes too (no delta T). The engine takes them on Terrestrial Time, TT = UT + delta T, so
// each argument runs ahead by the rate of its lunar and solar part (its speed less 15 deg/h per
// cycle a day of the hour angle) times delta T. Advancing each phase lag by as much makes the
// engine reproduce such a series, and leaves every other difference to be seen.
#pragma once

#include <cstddef>
#include <vector>

#include "base/constituents.hpp"

namespace reference_time_scale {

// TT - UTC in January 2024: 32.184 s + 37 s of TAI - UTC (IERS Bulletin C); UT1 - UTC was then
// within 0.02 s of 0 (IERS Bulletin A).
inline constexpr double kDeltaTJanuary2024Seconds = 69.18;

inline std::vector<fes::WaveConstant> as_predicted_without_delta_t(
    std::vector<fes::WaveConstant> harmonics, double delta_t_seconds) {
  for (fes::WaveConstant& h : harmonics) {
    const fes::Constituent& c = fes::constituents()[static_cast<std::size_t>(h.constituent)];
    const double astronomical_rate_deg_per_hour = fes::speed_deg_per_hour(c) - 15.0 * c.doodson[0];
    h.phase_deg += astronomical_rate_deg_per_hour * delta_t_seconds / 3600.0;
  }
  return harmonics;
}

}  // namespace reference_time_scale
