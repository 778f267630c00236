// The library's one type of harmonic constant.
#pragma once

#include <cmath>

#include "base/constants.hpp"

namespace fes {

// The amplitude and Greenwich phase lag of one wave at one point, and which constituent of the
// constituent table (constituents.hpp) the wave is: -1 at a grid node, whose wave its grid says.
struct WaveConstant {
  double amplitude_m = 0.0;
  double phase_deg = 0.0;  // Greenwich phase lag
  int constituent = -1;
};

// Greenwich phase lag, in [0, 360), of the complex elevation re + i im: atan2(-im, re)
// (Egbert & Erofeeva 2002, OTIS); its amplitude is |re + i im|.
inline double phase_lag_deg(double re, double im) {
  return wrap_deg(std::atan2(-im, re) * kRadToDeg);
}

}  // namespace fes
