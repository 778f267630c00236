// Mean longitudes against the worked examples of Meeus (1998) and the epoch values of
// Schureman (1958, Table 1).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/constituents.hpp"
#include "constituent_lookup.hpp"
#include "tide_model/astronomy.hpp"

namespace {

// Difference of two angles in degrees, wrapped into [-180, 180).
double angle_difference_deg(double a, double b) { return std::remainder(a - b, 360.0); }

struct LongitudeCase {
  const char* source;
  double mjd;                                 // the example's instant, used as UT (no delta-T)
  double s_deg, h_deg, p_deg, n_deg, p1_deg;  // NaN where the source gives no value
  double tolerance_deg;
};

class MeanLongitudes : public testing::TestWithParam<LongitudeCase> {};

TEST_P(MeanLongitudes, MatchPublishedValues) {
  const LongitudeCase& c = GetParam();
  const fes::AstronomicalArguments a = fes::astronomical_arguments(c.mjd);
  const struct {
    const char* name;
    double computed, expected;
  } checks[] = {{"s", a.s_deg, c.s_deg},
                {"h", a.h_deg, c.h_deg},
                {"p", a.p_deg, c.p_deg},
                {"N", a.n_deg, c.n_deg},
                {"p1", a.p1_deg, c.p1_deg}};
  for (const auto& check : checks) {
    if (std::isnan(check.expected)) continue;
    EXPECT_NEAR(angle_difference_deg(check.computed, check.expected), 0.0, c.tolerance_deg)
        << c.source << ": " << check.name;
  }
}

constexpr double kNone = NAN;

INSTANTIATE_TEST_SUITE_P(
    PublishedExamples, MeanLongitudes,
    testing::Values(
        // Meeus example 47.a, 1992 April 12 0h: L' = 134.290182, D = 113.842304,
        // M = 97.643514, M' = 5.150833, so h = L' - D, p = L' - M', p1 = h - M; printed to
        // 1e-6 degrees, so p1, from three of them, is known to 1.5e-6.
        LongitudeCase{"Meeus 47.a", 48724.0, 134.290182, 20.447878, 129.139349, kNone, 282.804364,
                      1.5e-6},
        // Meeus example 22.a, 1987 April 10 0h: Omega = 11.2531, from the series of chapter 22
        // (which differs from eq. 47.7 by 2e-5 degrees there); half a unit of its last place.
        LongitudeCase{"Meeus 22.a", 46895.0, kNone, kNone, kNone, 11.2531, kNone, 5e-5},
        // Meeus example 25.a, 1992 October 13 0h: L0 = 201.80720, M = 278.99397, from the
        // lower-precision solar series of chapter 25 (its L0 differs by 2e-4 degrees).
        LongitudeCase{"Meeus 25.a", 48908.0, kNone, 201.80720, kNone, kNone, 201.80720 - 278.99397,
                      5e-4},
        // Schureman Table 1: the elements at 1900 January 0.5 (Greenwich mean noon), from
        // older lunar and solar theories, so agreement to a few thousandths of a degree.
        LongitudeCase{"Schureman Table 1", 15019.5, 270.434164, 279.696678, 334.329556, 259.183275,
                      281.220844, 5e-3}));

// Meeus (1998) eq. 47.1-47.4 and 47.7, written out here with his printed coefficients, at
// dates across the range of the tools and beyond (T = -2 to +2 Julian centuries from J2000, where
// the T^2 to T^4 terms weigh most). Both sides evaluate the same polynomials in double precision
// (rounding about 2e-10 degrees at T = 2), so 1e-9 degrees catches a wrong digit in any
// coefficient that moves the longitudes by more than that within two centuries of J2000.
struct MeeusLongitudes {
  double moon, elongation, sun_anomaly, moon_anomaly, node;  // L', D, M, M', Omega
};

MeeusLongitudes meeus_longitudes(double t) {
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  return {218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841.0 - t4 / 65194000.0,
          297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868.0 - t4 / 113065000.0,
          357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000.0,
          134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699.0 - t4 / 14712000.0,
          125.0445479 - 1934.1362891 * t + 0.0020754 * t2 + t3 / 467441.0 - t4 / 60616000.0};
}

TEST(MeanLongitudes, FollowMeeusPolynomials) {
  // 1799 December 30.5 (T = -2), 1900 January 0.5 (T = -1), 1950 January 1, 2024 January 1 6h,
  // 2100 January 1.5 (T = 1), 2200 January 2.5 (T = 2): MJD.
  for (const double mjd : {-21505.5, 15019.5, 33282.0, 60310.25, 88069.5, 124594.5}) {
    SCOPED_TRACE("MJD " + std::to_string(mjd));
    const double t = (mjd - 51544.5) / 36525.0;  // Julian centuries from J2000.0 (Meeus 22.1)
    const MeeusLongitudes m = meeus_longitudes(t);
    const fes::AstronomicalArguments a = fes::astronomical_arguments(mjd);
    EXPECT_NEAR(angle_difference_deg(a.s_deg, m.moon), 0.0, 1e-9);
    EXPECT_NEAR(angle_difference_deg(a.h_deg, m.moon - m.elongation), 0.0, 1e-9);
    EXPECT_NEAR(angle_difference_deg(a.p_deg, m.moon - m.moon_anomaly), 0.0, 1e-9);
    EXPECT_NEAR(angle_difference_deg(a.n_deg, m.node), 0.0, 1e-9);
    EXPECT_NEAR(angle_difference_deg(a.p1_deg, m.moon - m.elongation - m.sun_anomaly), 0.0, 1e-9);
  }
}

// The speed of each constituent is the rate of its argument: the mean longitudes' rates of
// Meeus' polynomials at J2000.0, where their T^2 terms have no slope. Measured over 22 hours
// around J2000.0 (within one UT day), centred so that the T^2 terms cancel; the argument is
// rounded to about 3e-9 degrees (the day fraction of the MJD), so 1e-9 deg/h, against 5e-7 deg/h
// for the seven-decimal published speeds.
TEST(ConstituentSpeeds, AreTheRatesOfTheirArguments) {
  constexpr double kHalfSpanHours = 11.0;
  const fes::AstronomicalArguments before =
      fes::astronomical_arguments(51544.5 - kHalfSpanHours / 24.0);
  const fes::AstronomicalArguments after =
      fes::astronomical_arguments(51544.5 + kHalfSpanHours / 24.0);
  for (const fes::Constituent& c : fes::constituents()) {
    const double speed = fes::speed_deg_per_hour(c);
    const double turned =
        fes::equilibrium_argument_deg(c, after) - fes::equilibrium_argument_deg(c, before);
    // Whole turns from the speed itself (it is right to far better than a turn per 22 hours).
    const double turns = std::round((speed * 2.0 * kHalfSpanHours - turned) / 360.0);
    EXPECT_NEAR((turned + 360.0 * turns) / (2.0 * kHalfSpanHours), speed, 1e-9) << c.name;
  }
}

// Schureman Table 2: S2 has the argument 2T, twice the hour angle of the mean Sun, which is
// 180 degrees at 0h UT and turns 15 degrees per hour on any date.
TEST(LunarTime, SolarSemidiurnalArgumentFollowsMeanSolarTime) {
  const fes::Constituent& s2 = lookup::named("S2");
  const fes::Constituent& s1 = lookup::named("S1");
  for (double day : {33282.0, 46066.0, 60310.0}) {
    for (double hour : {0.0, 5.5, 13.0, 23.75}) {
      const fes::AstronomicalArguments a = fes::astronomical_arguments(day + hour / 24.0);
      EXPECT_NEAR(angle_difference_deg(fes::equilibrium_argument_deg(s2, a), 30.0 * hour), 0.0,
                  1e-6)
          << day << " " << hour;
      EXPECT_NEAR(angle_difference_deg(fes::equilibrium_argument_deg(s1, a), 180.0 + 15.0 * hour),
                  0.0, 1e-6)
          << day << " " << hour;
    }
  }
}

// The mean Moon crosses the Greenwich meridian when tau = 0: tau runs from 180 + h - s at 0h UT.
TEST(LunarTime, StartsAtMidnightFromMeanLongitudes) {
  const fes::AstronomicalArguments a = fes::astronomical_arguments(48724.0);
  EXPECT_NEAR(angle_difference_deg(a.tau_deg, 180.0 + 20.447878 - 134.290182), 0.0, 1e-5);
}

}  // namespace
