// Nodal corrections against Schureman's (1958) formulas written out here term by term, with his
// printed constants: the angles of the lunar orbit from the spherical triangle of the equator,
// the ecliptic and the orbit, solved by the sine and cosine rules (the engine takes Napier's
// analogies), and f and u of every formula of his Table 2 the engine uses. Both sides evaluate
// the same published expressions in double precision, so they agree to rounding (about 1e-13);
// the tolerances, 1e-9 in f and 1e-7 degrees in angles, are far below the change from one unit
// in the last printed place of any constant (1e-4 in f for 0.9154 -> 0.9155, 1.7e-4 degrees for
// 0.01' of i or omega).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/constituents.hpp"
#include "constituent_lookup.hpp"
#include "tide_model/nodal.hpp"

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

double angle_difference_deg(double a, double b) { return std::remainder(a - b, 360.0); }
double sq(double x) { return x * x; }

// Schureman (1958), p. 156 and Table 1: inclination of the lunar orbit to the ecliptic
// i = 5 deg 8.72' and obliquity of the ecliptic omega = 23 deg 27.14' (1900; Meeus 1998,
// eq. 22.2, gives 23 deg 27' 08.26" = 23 deg 27.138' at 1900).
constexpr double kI = (5.0 + 8.72 / 60.0) * kRad;
constexpr double kOmega = (23.0 + 27.14 / 60.0) * kRad;

// Angles in radians at a longitude of the node N and of the lunar perigee p.
struct Angles {
  double inclination;                // I
  double nu;                         // right ascension of the intersection A of orbit and equator
  double xi;                         // N minus the arc from the node to A along the orbit
  double nu_prime;                   // formula 224
  double two_nu_second;              // formula 232
  double perigee_from_intersection;  // P = p - xi
};

Angles schureman_angles(double node_deg, double perigee_deg) {
  const double n = node_deg * kRad;
  Angles a{};
  // Triangle equinox - node - intersection: sides N (ecliptic), nu (equator), N - xi (orbit);
  // angles omega at the equinox, i at the node, 180 - I at the intersection.
  a.inclination = std::acos(std::cos(kI) * std::cos(kOmega) -
                            std::sin(kI) * std::sin(kOmega) * std::cos(n));  // cosine rule
  a.nu = std::asin(std::sin(kI) * std::sin(n) / std::sin(a.inclination));    // sine rule
  const double node_to_intersection =
      std::atan2(std::sin(kOmega) * std::sin(n) / std::sin(a.inclination),  // sine rule
                 std::cos(n) * std::cos(a.nu) +
                     std::sin(n) * std::sin(a.nu) * std::cos(kOmega));  // cosine rule
  a.xi = std::remainder(n - node_to_intersection, 2.0 * 3.14159265358979323846);
  const double sin_2i = std::sin(2.0 * a.inclination);
  a.nu_prime = std::atan2(sin_2i * std::sin(a.nu), sin_2i * std::cos(a.nu) + 0.3347);
  a.two_nu_second = std::atan2(sq(std::sin(a.inclination)) * std::sin(2.0 * a.nu),
                               sq(std::sin(a.inclination)) * std::cos(2.0 * a.nu) + 0.0727);
  a.perigee_from_intersection = perigee_deg * kRad - a.xi;
  return a;
}

struct Expected {
  double f;
  double u_deg;
};

// f and u by one of Schureman's formulas, named by the constituent it is first given for; u for
// the argument the engine's table gives the constituent.
Expected schureman_correction(const std::string& formula, const Angles& a, double perigee_deg) {
  const double ci = std::cos(a.inclination), si = std::sin(a.inclination);
  const double ch = std::cos(a.inclination / 2.0), sh = std::sin(a.inclination / 2.0);
  const double nu = a.nu / kRad, xi = a.xi / kRad;
  const double two_p = 2.0 * a.perigee_from_intersection;
  const double f_o1 = si * sq(ch) / 0.3800;                                     // formula 75
  const double f_m2 = sq(sq(ch)) / 0.9154;                                      // formula 78
  if (formula == "Mm") return {(2.0 / 3.0 - sq(si)) / 0.5021, 0.0};             // formula 73
  if (formula == "Mf") return {sq(si) / 0.1578, -2.0 * xi};                     // formula 74
  if (formula == "O1") return {f_o1, 2.0 * xi - nu};                            // formula 75
  if (formula == "J1") return {std::sin(2.0 * a.inclination) / 0.7214, -nu};    // formula 76
  if (formula == "OO1") return {si * sq(sh) / 0.0164, -2.0 * xi - nu};          // formula 77
  if (formula == "M2") return {f_m2, 2.0 * xi - 2.0 * nu};                      // formula 78
  if (formula == "M3") return {std::pow(ch, 6) / 0.8758, 3.0 * xi - 3.0 * nu};  // formula 149
  if (formula == "K1")  // formula 227, u = -nu'
    return {std::sqrt(0.8965 * sq(std::sin(2.0 * a.inclination)) +
                      0.6001 * std::sin(2.0 * a.inclination) * std::cos(a.nu) + 0.1006),
            -a.nu_prime / kRad};
  if (formula == "K2")  // formula 235, u = -2nu''
    return {std::sqrt(19.0444 * sq(sq(si)) + 2.7702 * sq(si) * std::cos(2.0 * a.nu) + 0.0981),
            -a.two_nu_second / kRad};
  if (formula == "L2") {  // formulas 213-215
    const double t2 = sq(sh / ch);
    const double inverse_ra = std::sqrt(1.0 - 12.0 * t2 * std::cos(two_p) + 36.0 * sq(t2));
    const double r = std::atan2(std::sin(two_p), 1.0 / (6.0 * t2) - std::cos(two_p)) / kRad;
    return {f_m2 * inverse_ra, 2.0 * xi - 2.0 * nu - r};
  }
  if (formula == "M1") {  // formulas 197, 203, 206, 207
    const double x = ci / sq(ch);
    const double inverse_qa = std::sqrt(0.25 + 1.5 * x * std::cos(two_p) + 2.25 * sq(x));
    const double q = std::atan2((5.0 * ci - 1.0) * std::sin(a.perigee_from_intersection),
                                (7.0 * ci + 1.0) * std::cos(a.perigee_from_intersection)) /
                     kRad;
    // Schureman's u = xi - nu + Q belongs to the argument T - s + h - 90; the table's argument
    // T - s + h + p - 90 carries p, so its u is p less.
    return {f_o1 * inverse_qa, xi - nu + q - perigee_deg};
  }
  return {1.0, 0.0};  // solar constituents ("none"): Table 2 gives no nodal correction
}

struct Orbit {
  double node_deg;
  double perigee_deg;
};

// Longitudes of the node across the cycle, each with a different perigee.
constexpr Orbit kOrbits[] = {{0.0, 0.0},     {13.7, 101.0}, {45.0, 250.0},  {90.0, 30.0},
                             {135.0, 320.0}, {180.0, 77.0}, {225.0, 190.0}, {270.0, 145.0},
                             {303.3, 5.0},   {345.0, 210.0}};

TEST(SchuremanFormulas, AnglesOfTheLunarOrbit) {
  for (const Orbit& o : kOrbits) {
    SCOPED_TRACE("N = " + std::to_string(o.node_deg));
    const Angles want = schureman_angles(o.node_deg, o.perigee_deg);
    const fes::NodalAngles got = fes::nodal_angles(o.node_deg, o.perigee_deg);
    EXPECT_NEAR(got.i_deg, want.inclination / kRad, 1e-7);
    EXPECT_NEAR(angle_difference_deg(got.nu_deg, want.nu / kRad), 0.0, 1e-7);
    EXPECT_NEAR(angle_difference_deg(got.xi_deg, want.xi / kRad), 0.0, 1e-7);
    EXPECT_NEAR(angle_difference_deg(got.nu_prime_deg, want.nu_prime / kRad), 0.0, 1e-7);
    EXPECT_NEAR(angle_difference_deg(got.two_nu_second_deg, want.two_nu_second / kRad), 0.0, 1e-7);
  }
}

// A constituent and the formula of Table 2 that applies to it.
struct Assignment {
  const char* constituent;
  const char* formula;
};

class SchuremanNodalFactor : public testing::TestWithParam<Assignment> {};

TEST_P(SchuremanNodalFactor, MatchesTable2) {
  const Assignment& assignment = GetParam();
  const fes::Constituent& c = lookup::named(assignment.constituent);
  for (const Orbit& o : kOrbits) {
    SCOPED_TRACE("N = " + std::to_string(o.node_deg) + ", p = " + std::to_string(o.perigee_deg));
    const Expected want = schureman_correction(
        assignment.formula, schureman_angles(o.node_deg, o.perigee_deg), o.perigee_deg);
    const fes::NodalCorrection got =
        fes::nodal_correction(c.nodal, fes::nodal_angles(o.node_deg, o.perigee_deg));
    EXPECT_NEAR(got.f, want.f, 1e-9);
    EXPECT_NEAR(angle_difference_deg(got.u_deg, want.u_deg), 0.0, 1e-7);
  }
}

// Every formula, and constituents that share one (Schureman 1958, Table 2), so that a constituent
// filed under the wrong formula fails too.
INSTANTIATE_TEST_SUITE_P(
    Constituents, SchuremanNodalFactor,
    testing::Values(Assignment{"Mm", "Mm"}, Assignment{"Mf", "Mf"}, Assignment{"MSqm", "Mf"},
                    Assignment{"Mtm", "Mf"}, Assignment{"O1", "O1"}, Assignment{"Q1", "O1"},
                    Assignment{"2Q1", "O1"}, Assignment{"SIGMA1", "O1"}, Assignment{"RHO1", "O1"},
                    Assignment{"J1", "J1"}, Assignment{"CHI1", "J1"}, Assignment{"THETA1", "J1"},
                    Assignment{"OO1", "OO1"}, Assignment{"M2", "M2"}, Assignment{"N2", "M2"},
                    Assignment{"2N2", "M2"}, Assignment{"MU2", "M2"}, Assignment{"NU2", "M2"},
                    Assignment{"LAMBDA2", "M2"}, Assignment{"M3", "M3"}, Assignment{"K1", "K1"},
                    Assignment{"K2", "K2"}, Assignment{"L2", "L2"}, Assignment{"M1", "M1"},
                    Assignment{"S2", "none"}, Assignment{"P1", "none"}, Assignment{"S1", "none"},
                    Assignment{"T2", "none"}, Assignment{"Sa", "none"}),
    [](const testing::TestParamInfo<Assignment>& info) {
      return std::string(info.param.constituent);
    });

}  // namespace
