// Mean longitudes of Moon, Sun, lunar perigee, lunar node and solar perigee.
#include "tide_model/astronomy.hpp"

#include <cmath>

#include "base/constants.hpp"
#include "tide_model/delta_t.hpp"

namespace fes {
namespace {

// c0 + c1 T + c2 T^2 + c3 T^3 + c4 T^4.
double polynomial(double t, double c0, double c1, double c2, double c3, double c4) {
  return c0 + t * (c1 + t * (c2 + t * (c3 + t * c4)));
}

// Julian centuries of Terrestrial Time since J2000.0 at a Modified Julian Day of UT.
double julian_centuries_tt(double mjd_ut) {
  const double mjd_tt = mjd_ut + delta_t_seconds(mjd_ut) / 86400.0;
  return (mjd_tt - kJ2000Mjd) / kDaysPerJulianCentury;
}

}  // namespace

AstronomicalArguments astronomical_arguments(double mjd) {
  const double t = julian_centuries_tt(mjd);
  // Meeus (1998) eq. 47.1: mean longitude of the Moon L'.
  const double moon = polynomial(t, 218.3164477, kMoonLongitudeRateDegPerCentury, -0.0015786,
                                 1.0 / 538841.0, -1.0 / 65194000.0);
  // Meeus (1998) eq. 47.2: mean elongation of the Moon D.
  const double elongation =
      polynomial(t, 297.8501921, 445267.1114034, -0.0018819, 1.0 / 545868.0, -1.0 / 113065000.0);
  // Meeus (1998) eq. 47.3: mean anomaly of the Sun M.
  const double sun_anomaly =
      polynomial(t, 357.5291092, 35999.0502909, -0.0001536, 1.0 / 24490000.0, 0.0);
  // Meeus (1998) eq. 47.4: mean anomaly of the Moon M'.
  const double moon_anomaly =
      polynomial(t, 134.9633964, 477198.8675055, 0.0087414, 1.0 / 69699.0, -1.0 / 14712000.0);
  // Meeus (1998) eq. 47.7: longitude of the Moon's mean ascending node Omega.
  const double node = polynomial(t, 125.0445479, kLunarNodeRateDegPerCentury, 0.0020754,
                                 1.0 / 467441.0, -1.0 / 60616000.0);
  const double sun = moon - elongation;  // mean longitude of the Sun: L' - D
  AstronomicalArguments a{};
  a.s_deg = wrap_deg(moon);
  a.h_deg = wrap_deg(sun);
  a.p_deg = wrap_deg(moon - moon_anomaly);  // perigee: L' - M'
  a.n_deg = wrap_deg(node);
  a.p1_deg = wrap_deg(sun - sun_anomaly);  // solar perigee: L - M
  // Mean solar time at Greenwich is 180 deg at 0h UT; lunar time adds h - s.
  const double ut_day_fraction = mjd - std::floor(mjd);
  a.tau_deg = wrap_deg(360.0 * ut_day_fraction + 180.0 + a.h_deg - a.s_deg);
  return a;
}

double equilibrium_argument_deg(const Constituent& c, const AstronomicalArguments& a) {
  const double v = c.doodson[0] * a.tau_deg + c.doodson[1] * a.s_deg + c.doodson[2] * a.h_deg +
                   c.doodson[3] * a.p_deg - c.doodson[4] * a.n_deg + c.doodson[5] * a.p1_deg +
                   90.0 * c.phase_quarters;
  return wrap_deg(v);
}

}  // namespace fes
