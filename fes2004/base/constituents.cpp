// The constituent table as the engine's functions take it, and the speeds of its constituents.
#include "base/constituents.hpp"

#include <cstddef>

#include "base/constants.hpp"

namespace fes {

const std::vector<Constituent>& constituents() {
  static const std::vector<Constituent> table(kConstituents.begin(), kConstituents.end());
  return table;
}

double speed_deg_per_hour(const Constituent& c) {
  constexpr double s = kMoonLongitudeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double h = kSunLongitudeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double p = kLunarPerigeeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double n_prime = -kLunarNodeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double p1 = kSolarPerigeeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double tau = kSolarHourAngleRateDegPerHour + h - s;
  const std::array<double, 6> rates = {tau, s, h, p, n_prime, p1};
  double speed = 0.0;
  for (std::size_t k = 0; k < 6; ++k) speed += c.doodson[k] * rates[k];
  return speed;
}

}  // namespace fes
