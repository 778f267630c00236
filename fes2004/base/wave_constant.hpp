// The harmonic constant of one wave at one place.
#pragma once

namespace fes {

struct WaveConstant {
  double amplitude_m = 0.0;
  double phase_deg = 0.0;  // Greenwich phase lag
};

}  // namespace fes
