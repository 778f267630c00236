// The library's one type of harmonic constant.
#pragma once

namespace fes {

// The amplitude and Greenwich phase lag of one wave at one point, and which constituent of the
// constituent table (constituents.hpp) the wave is: -1 at a grid node, whose wave its grid says.
struct WaveConstant {
  double amplitude_m = 0.0;
  double phase_deg = 0.0;  // Greenwich phase lag
  int constituent = -1;
};

}  // namespace fes
