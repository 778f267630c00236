// Astronomical arguments of the tide: mean longitudes and the mean lunar time.
#pragma once

#include "base/constituents.hpp"

namespace fes {

// Mean longitudes (degrees, in [0, 360)) at one instant.
struct AstronomicalArguments {
  double tau_deg;  // mean lunar time: hour angle of the mean Moon, 15 deg/h * UT + 180 + h - s
  double s_deg;    // mean longitude of the Moon
  double h_deg;    // mean longitude of the Sun
  double p_deg;    // longitude of the lunar perigee
  double n_deg;    // longitude of the Moon's ascending node N (the Doodson argument is N' = -N)
  double p1_deg;   // longitude of the solar perigee
};

// Mean longitudes after Meeus (1998), chapter 47, at a Modified Julian Day (UT, no delta-T).
AstronomicalArguments astronomical_arguments(double mjd);

// Equilibrium argument V (degrees, in [0, 360)) of a constituent: its Doodson numbers applied
// to tau, s, h, p, N', p1 plus its phase offset.
double equilibrium_argument_deg(const Constituent& constituent, const AstronomicalArguments& a);

}  // namespace fes
