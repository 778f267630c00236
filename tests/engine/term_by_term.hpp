// An independent tide predictor for tests, written from the published formulas and not from the
// engine: the elevation as the sum of f H cos(V + u - G) term by term, with V from Schureman's
// (1958) Table 2 in T, s, h, p, p1, the mean longitudes of Meeus (1998, ch. 47), f and u from
// Schureman's formulas, and minor constituents by admittance interpolation (Munk & Cartwright
// 1966) over the equilibrium amplitudes of Cartwright & Edden (1973).
#pragma once

#include <cmath>
#include <complex>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace term_by_term {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

// Mean longitudes (degrees) and Greenwich mean solar hour angle T at a Modified Julian Day (UT):
// the longitudes run on Terrestrial Time, TT = UT + delta T.
struct Longitudes {
  double T, s, h, p, N, p1;
};

inline double poly(double t, double c0, double c1, double c2, double c3, double c4) {
  return c0 + c1 * t + c2 * t * t + c3 * t * t * t + c4 * t * t * t * t;
}

inline Longitudes longitudes(double mjd, double delta_t_s) {
  const double t = (mjd + delta_t_s / 86400.0 - 51544.5) / 36525.0;  // centuries of TT from J2000
  // Meeus (1998) eq. 47.1-47.4 and 47.7.
  const double moon =
      poly(t, 218.3164477, 481267.88123421, -0.0015786, 1 / 538841.0, -1 / 65194000.0);
  const double d = poly(t, 297.8501921, 445267.1114034, -0.0018819, 1 / 545868.0, -1 / 113065000.0);
  const double m = poly(t, 357.5291092, 35999.0502909, -0.0001536, 1 / 24490000.0, 0.0);
  const double m_moon =
      poly(t, 134.9633964, 477198.8675055, 0.0087414, 1 / 69699.0, -1 / 14712000.0);
  const double node = poly(t, 125.0445479, -1934.1362891, 0.0020754, 1 / 467441.0, -1 / 60616000.0);
  const double sun = moon - d;
  return {180.0 + 360.0 * (mjd - std::floor(mjd)), moon, sun, moon - m_moon, node, sun - m};
}

// Schureman's nodal groups.
enum class Group { none, mm, mf, o1, j1, oo1, m2, m3, l2, k1, k2 };

// One astronomical constituent: V = nT T + ns s + nh h + np p + np1 p1 + offset (Schureman 1958,
// Table 2), its nodal group and, for minors, its speed (deg/h, Schureman Table 2) and
// |Cartwright & Edden 1973 amplitude|.
struct Wave {
  int nT, ns, nh, np, np1;
  double offset_deg;
  Group group;
  double speed_deg_per_h = 0.0;
  double equilibrium = 0.0;
};

inline const std::map<std::string, Wave>& waves() {
  using G = Group;
  static const std::map<std::string, Wave> table = {
      {"sa", {0, 0, 1, 0, 0, 0, G::none}},
      {"ssa", {0, 0, 2, 0, 0, 0, G::none}},
      {"mm", {0, 1, 0, -1, 0, 0, G::mm}},
      {"mf", {0, 2, 0, 0, 0, 0, G::mf}},
      {"mtm", {0, 3, 0, -1, 0, 0, G::mf}},
      {"msqm", {0, 4, -2, 0, 0, 0, G::mf}},
      {"2q1", {1, -4, 1, 2, 0, 90, G::o1, 12.8542862, 0.006644}},
      {"sigma1", {1, -4, 3, 0, 0, 90, G::o1, 12.9271398, 0.008012}},
      {"q1", {1, -3, 1, 1, 0, 90, G::o1, 13.3986609, 0.050208}},
      {"rho1", {1, -3, 3, -1, 0, 90, G::o1, 13.4715145, 0.009530}},
      {"o1", {1, -2, 1, 0, 0, 90, G::o1, 13.9430356, 0.262232}},
      {"chi1", {1, -1, 3, -1, 0, -90, G::j1, 14.5695476, 0.003944}},
      {"pi1", {1, 0, -2, 0, 1, 90, G::none, 14.9178647, 0.007131}},
      {"p1", {1, 0, -1, 0, 0, 90, G::none}},
      {"s1", {1, 0, 0, 0, 0, 0, G::none}},
      {"k1", {1, 0, 1, 0, 0, -90, G::k1, 15.0410686, 0.368645}},
      {"phi1", {1, 0, 3, 0, 0, -90, G::none, 15.1232059, 0.005249}},
      {"theta1", {1, 1, -1, 1, 0, -90, G::j1, 15.5125897, 0.003943}},
      {"j1", {1, 1, 1, -1, 0, -90, G::j1, 15.5854433, 0.020620}},
      {"oo1", {1, 2, 1, 0, 0, -90, G::oo1, 16.1391017, 0.011279}},
      {"eps2", {2, -5, 4, 1, 0, 0, G::m2, 27.4238337, 0.004671}},
      {"2n2", {2, -4, 2, 2, 0, 0, G::m2}},
      {"mu2", {2, -4, 4, 0, 0, 0, G::m2, 27.9682084, 0.019333}},
      {"n2", {2, -3, 2, 1, 0, 0, G::m2, 28.4397295, 0.121046}},
      {"nu2", {2, -3, 4, -1, 0, 0, G::m2, 28.5125831, 0.022994}},
      {"m2", {2, -2, 2, 0, 0, 0, G::m2, 28.9841042, 0.632208}},
      {"la2", {2, -1, 0, 1, 0, 180, G::m2, 29.4556253, 0.004662}},
      {"l2", {2, -1, 2, -1, 0, 180, G::l2, 29.5284789, 0.017871}},
      {"t2", {2, 0, -1, 0, 1, 0, G::none, 29.9589333, 0.017192}},
      {"s2", {2, 0, 0, 0, 0, 0, G::none, 30.0, 0.294107}},
      {"r2", {2, 0, 1, 0, -1, 180, G::none, 30.0410667, 0.002455}},
      {"k2", {2, 0, 2, 0, 0, 0, G::k2}},
      // Schureman writes M3 without the half turn that Foreman (1977) and the IHO list give it.
      {"m3", {3, -3, 3, 0, 0, 180, G::m3}},
  };
  return table;
}

// Shallow-water and compound constituents: their parents and multipliers (Schureman 1958,
// Table 2a; MSf = S2 - M2 as in Table 2).
inline const std::map<std::string, std::vector<std::pair<std::string, int>>>& compounds() {
  static const std::map<std::string, std::vector<std::pair<std::string, int>>> table = {
      {"msf", {{"s2", 1}, {"m2", -1}}},
      {"mks2", {{"m2", 1}, {"k2", 1}, {"s2", -1}}},
      {"m4", {{"m2", 2}}},
      {"mn4", {{"m2", 1}, {"n2", 1}}},
      {"ms4", {{"m2", 1}, {"s2", 1}}},
      {"n4", {{"n2", 2}}},
      {"s4", {{"s2", 2}}},
      {"m6", {{"m2", 3}}},
      {"m8", {{"m2", 4}}},
  };
  return table;
}

// f and u (degrees) of a nodal group for a longitude of the lunar node N and perigee p.
inline std::pair<double, double> nodal(Group group, double n_deg, double p_deg) {
  const double i = 5.145333333333333 * kRad, w = 23.452333333333333 * kRad;  // Schureman Table 1
  const double n = n_deg * kRad;
  // The spherical triangle of equinox, lunar node and lunar intersection (Schureman p. 156).
  const double I = std::acos(std::cos(i) * std::cos(w) - std::sin(i) * std::sin(w) * std::cos(n));
  const double nu = std::asin(std::sin(i) * std::sin(n) / std::sin(I));
  const double n_minus_xi =
      std::atan2(std::sin(w) * std::sin(n) / std::sin(I),
                 std::cos(n) * std::cos(nu) + std::sin(n) * std::sin(nu) * std::cos(w));
  const double xi = n - n_minus_xi;
  const double sI = std::sin(I), cH = std::cos(I / 2), sH = std::sin(I / 2);
  const double deg = 1 / kRad;
  switch (group) {
    case Group::none:
      return {1.0, 0.0};
    case Group::mm:  // formula 73
      return {(2.0 / 3.0 - sI * sI) / 0.5021, 0.0};
    case Group::mf:  // formula 74
      return {sI * sI / 0.1578, -2 * xi * deg};
    case Group::o1:  // formula 75
      return {sI * cH * cH / 0.3800, (2 * xi - nu) * deg};
    case Group::j1:  // formula 76
      return {std::sin(2 * I) / 0.7214, -nu * deg};
    case Group::oo1:  // formula 77
      return {sI * sH * sH / 0.0164, (-2 * xi - nu) * deg};
    case Group::m2:  // formula 78
      return {std::pow(cH, 4) / 0.9154, (2 * xi - 2 * nu) * deg};
    case Group::m3:  // formula 149
      return {std::pow(cH, 6) / 0.8758, (3 * xi - 3 * nu) * deg};
    case Group::l2: {  // formulas 213-215, P = p - xi
      const double two_p = 2 * (p_deg * kRad - xi);
      const double t2 = std::pow(std::tan(I / 2), 2);
      const double inverse_ra = std::sqrt(1 - 12 * t2 * std::cos(two_p) + 36 * t2 * t2);
      const double r = std::atan2(std::sin(two_p), 1 / (6 * t2) - std::cos(two_p));
      return {std::pow(cH, 4) / 0.9154 * inverse_ra, (2 * xi - 2 * nu - r) * deg};
    }
    case Group::k1: {  // formulas 224 and 227
      const double s2I = std::sin(2 * I);
      const double nu_prime = std::atan2(s2I * std::sin(nu), s2I * std::cos(nu) + 0.3347);
      return {std::sqrt(0.8965 * s2I * s2I + 0.6001 * s2I * std::cos(nu) + 0.1006),
              -nu_prime * deg};
    }
    case Group::k2: {  // formulas 232 and 235
      const double two_nu2 =
          std::atan2(sI * sI * std::sin(2 * nu), sI * sI * std::cos(2 * nu) + 0.0727);
      return {std::sqrt(19.0444 * std::pow(sI, 4) + 2.7702 * sI * sI * std::cos(2 * nu) + 0.0981),
              -two_nu2 * deg};
    }
  }
  return {1.0, 0.0};
}

// V (degrees), f and u of a constituent by its lower-case name at `at`, f and u taken at
// `nodal_at`.
struct Term {
  double v_deg, f, u_deg;
};

inline Term term(const std::string& name, const Longitudes& at, const Longitudes& nodal_at) {
  const auto simple = waves().find(name);
  if (simple != waves().end()) {
    const Wave& w = simple->second;
    const auto [f, u] = nodal(w.group, nodal_at.N, nodal_at.p);
    return {w.nT * at.T + w.ns * at.s + w.nh * at.h + w.np * at.p + w.np1 * at.p1 + w.offset_deg, f,
            u};
  }
  const auto compound = compounds().find(name);
  if (compound == compounds().end()) throw std::runtime_error("no constituent " + name);
  Term sum{0.0, 1.0, 0.0};
  for (const auto& [parent, multiplier] : compound->second) {
    const Term p = term(parent, at, nodal_at);
    sum.v_deg += multiplier * p.v_deg;
    sum.f *= std::pow(p.f, std::abs(multiplier));
    sum.u_deg += multiplier * p.u_deg;
  }
  return sum;
}

// A constituent's constant: lower-case name, amplitude (m), Greenwich phase lag (degrees).
struct Constant {
  std::string name;
  double amplitude_m;
  double phase_deg;
};

// The constant of minor `name` inferred from nodes `lower` and `upper` (Munk & Cartwright 1966):
// admittance Z = H exp(-iG) / A linear in frequency between them; beyond them the nearer node's
// |Z| and the phase of Z extrapolated along the line through both (phase step wrapped to
// (-180, 180]).
inline Constant infer(const std::string& name, const Constant& lower, const Constant& upper) {
  const Wave& m = waves().at(name);
  const Wave& a = waves().at(lower.name);
  const Wave& b = waves().at(upper.name);
  const std::complex<double> za =
      std::polar(lower.amplitude_m, -lower.phase_deg * kRad) / a.equilibrium;
  const std::complex<double> zb =
      std::polar(upper.amplitude_m, -upper.phase_deg * kRad) / b.equilibrium;
  const double x =
      (m.speed_deg_per_h - a.speed_deg_per_h) / (b.speed_deg_per_h - a.speed_deg_per_h);
  std::complex<double> z;
  if (x >= 0 && x <= 1) {
    z = (1 - x) * za + x * zb;
  } else {
    double step = std::arg(zb) - std::arg(za);
    if (step > kPi) step -= 2 * kPi;
    if (step <= -kPi) step += 2 * kPi;
    z = x < 0 ? std::polar(std::abs(za), std::arg(za) + step * x)
              : std::polar(std::abs(zb), std::arg(zb) + step * (x - 1));
  }
  const std::complex<double> h = m.equilibrium * z;
  return {name, std::abs(h), -std::arg(h) / kRad};
}

// The elevation (m) at a Modified Julian Day (UT) of the constants, delta T = TT - UT given, f
// and u taken at 12:00 UT of the day (as tide predictions hold them over a day).
inline double elevation_m(const std::vector<Constant>& constants, double mjd, double delta_t_s) {
  const Longitudes at = longitudes(mjd, delta_t_s);
  const Longitudes noon = longitudes(std::floor(mjd) + 0.5, delta_t_s);
  double sum = 0.0;
  for (const Constant& c : constants) {
    const Term t = term(c.name, at, noon);
    sum += t.f * c.amplitude_m * std::cos((t.v_deg + t.u_deg - c.phase_deg) * kRad);
  }
  return sum;
}

}  // namespace term_by_term
