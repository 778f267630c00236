// Physical and astronomical constants of the tide engine.
#pragma once

#include "angles.h"

namespace fes {

using quelm::kDegToRad;
using quelm::kPi;
using quelm::kRadToDeg;
using quelm::wrap_deg;

// Metres per unit of the lengths atlases store amplitudes in.
inline constexpr double kMetresPerCentimetre = 0.01;
inline constexpr double kMetresPerMillimetre = 0.001;

// Mean radius of the Earth, km: the mean radius R1 = (2a + b) / 3 of the ellipsoid of the
// Geodetic Reference System 1980 (Moritz 2000, J. Geodesy 74, 128-133), the sphere on which
// distances to atlas nodes are measured.
inline constexpr double kEarthRadiusKm = 6371.0088;

// Modified Julian Day of J2000.0 (2000 January 1, 12h), the origin of Meeus' polynomials.
inline constexpr double kJ2000Mjd = 51544.5;
inline constexpr double kDaysPerJulianCentury = 36525.0;
inline constexpr double kHoursPerJulianCentury = kDaysPerJulianCentury * 24.0;

// Rotation of the mean Sun's hour angle (mean solar time), degrees per hour.
inline constexpr double kSolarHourAngleRateDegPerHour = 15.0;

// Linear rates of the mean longitudes, degrees per Julian century (Meeus 1998, eq. 47.1-47.7 and
// 22).
inline constexpr double kMoonLongitudeRateDegPerCentury = 481267.88123421;  // s = L'
inline constexpr double kSunLongitudeRateDegPerCentury = 36000.7698308;     // h = L' - D
inline constexpr double kLunarPerigeeRateDegPerCentury = 4069.0137287;      // p = L' - M'
inline constexpr double kLunarNodeRateDegPerCentury = -1934.1362891;        // N = Omega
inline constexpr double kSolarPerigeeRateDegPerCentury = 1.7195399;         // p1 = L' - D - M

// Inclination of the Moon's orbit to the ecliptic and obliquity of the ecliptic used by
// Schureman (1958, p. 156 and Table 1): i = 5 deg 8.72', omega = 23 deg 27.14' (epoch 1900).
inline constexpr double kLunarOrbitInclinationDeg = 5.145333333333333;
inline constexpr double kObliquityDeg = 23.452333333333333;

}  // namespace fes
