// Nodal factors of the Moon's 18.6-year nodal cycle (Schureman 1958, formulas 73-78, 149,
// 197-215, 227, 235).
#include "tide_model/nodal.hpp"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "base/constants.hpp"

namespace fes {
namespace {

double squared(double x) { return x * x; }

// Angle in degrees brought into [-180, 180).
double centred_deg(double angle_deg) { return wrap_deg(angle_deg + 180.0) - 180.0; }

}  // namespace

NodalAngles nodal_angles(double node_deg, double perigee_deg) {
  const double n = node_deg * kDegToRad;
  const double i = kLunarOrbitInclinationDeg * kDegToRad;
  const double w = kObliquityDeg * kDegToRad;
  NodalAngles a{};
  // Schureman p. 156: cos I = cos i cos w - sin i sin w cos N.
  const double cos_i = std::cos(i) * std::cos(w) - std::sin(i) * std::sin(w) * std::cos(n);
  const double inclination = std::acos(cos_i);
  // Schureman p. 156: Napier's analogies for N - xi + nu and N - xi - nu.
  const double half_n = 0.5 * n;
  const double sum = std::atan2(std::cos(0.5 * (w - i)) * std::sin(half_n),
                                std::cos(0.5 * (w + i)) * std::cos(half_n));
  const double difference = std::atan2(std::sin(0.5 * (w - i)) * std::sin(half_n),
                                       std::sin(0.5 * (w + i)) * std::cos(half_n));
  const double nu = sum - difference;
  const double xi = n - (sum + difference);
  a.i_deg = inclination * kRadToDeg;
  a.nu_deg = centred_deg(nu * kRadToDeg);
  a.xi_deg = centred_deg(xi * kRadToDeg);
  const double sin_2i = std::sin(2.0 * inclination);
  const double sin2_i = squared(std::sin(inclination));
  // Schureman formula 224: tan nu' = sin 2I sin nu / (sin 2I cos nu + 0.3347).
  a.nu_prime_deg = std::atan2(sin_2i * std::sin(nu), sin_2i * std::cos(nu) + 0.3347) * kRadToDeg;
  // Schureman formula 232: tan 2nu'' = sin^2 I sin 2nu / (sin^2 I cos 2nu + 0.0727).
  a.two_nu_second_deg =
      std::atan2(sin2_i * std::sin(2.0 * nu), sin2_i * std::cos(2.0 * nu) + 0.0727) * kRadToDeg;
  a.perigee_from_intersection_deg = wrap_deg(perigee_deg - a.xi_deg);
  return a;
}

NodalCorrection nodal_correction(NodalKind kind, const NodalAngles& a) {
  const double inclination = a.i_deg * kDegToRad;
  const double sin_i = std::sin(inclination);
  const double cos_i = std::cos(inclination);
  const double cos_half = std::cos(0.5 * inclination);
  const double sin_half = std::sin(0.5 * inclination);
  const double nu = a.nu_deg;
  const double xi = a.xi_deg;
  const double two_p = 2.0 * a.perigee_from_intersection_deg * kDegToRad;
  switch (kind) {
    case NodalKind::none:
      return {1.0, 0.0};
    case NodalKind::mm:  // formula 73
      return {(2.0 / 3.0 - squared(sin_i)) / 0.5021, 0.0};
    case NodalKind::mf:  // formula 74
      return {squared(sin_i) / 0.1578, -2.0 * xi};
    case NodalKind::o1:  // formula 75
      return {sin_i * squared(cos_half) / 0.3800, 2.0 * xi - nu};
    case NodalKind::j1:  // formula 76
      return {std::sin(2.0 * inclination) / 0.7214, -nu};
    case NodalKind::oo1:  // formula 77
      return {sin_i * squared(sin_half) / 0.0164, -2.0 * xi - nu};
    case NodalKind::m2:  // formula 78
      return {squared(squared(cos_half)) / 0.9154, 2.0 * xi - 2.0 * nu};
    case NodalKind::m3:  // formula 149
      return {std::pow(cos_half, 6) / 0.8758, 3.0 * xi - 3.0 * nu};
    case NodalKind::m1: {
      // Formulas 197 and 206: f = f(O1) / Qa, 1/Qa = (0.25 + 1.5 X cos 2P + 2.25 X^2)^1/2
      // with X = cos I / cos^2(I/2).
      const double x = cos_i / squared(cos_half);
      const double inverse_qa = std::sqrt(0.25 + 1.5 * x * std::cos(two_p) + 2.25 * x * x);
      // Formula 203: tan Q = (5 cos I - 1) / (7 cos I + 1) tan P, Q in the quadrant of P.
      const double p = a.perigee_from_intersection_deg * kDegToRad;
      const double q_deg =
          std::atan2((5.0 * cos_i - 1.0) * std::sin(p), (7.0 * cos_i + 1.0) * std::cos(p)) *
          kRadToDeg;
      // Formula 207 gives u = xi - nu + Q for the argument T - s + h - 90; the table's argument
      // carries the perigee p = P + xi, so u = Q - P - nu here.
      const double f_o1 = sin_i * squared(cos_half) / 0.3800;
      return {f_o1 * inverse_qa, centred_deg(q_deg - a.perigee_from_intersection_deg) - nu};
    }
    case NodalKind::l2: {
      // Formulas 213-215: 1/Ra = (1 - 12 tan^2(I/2) cos 2P + 36 tan^4(I/2))^1/2,
      // tan R = sin 2P / (1 / (6 tan^2(I/2)) - cos 2P), f = f(M2) / Ra, u = 2xi - 2nu - R.
      const double tan2_half = squared(sin_half / cos_half);
      const double inverse_ra =
          std::sqrt(1.0 - 12.0 * tan2_half * std::cos(two_p) + 36.0 * squared(tan2_half));
      const double r_deg =
          std::atan2(std::sin(two_p), 1.0 / (6.0 * tan2_half) - std::cos(two_p)) * kRadToDeg;
      return {squared(squared(cos_half)) / 0.9154 * inverse_ra, 2.0 * xi - 2.0 * nu - r_deg};
    }
    case NodalKind::k1: {
      // Formula 227.
      const double sin_2i = std::sin(2.0 * inclination);
      return {
          std::sqrt(0.8965 * squared(sin_2i) + 0.6001 * sin_2i * std::cos(nu * kDegToRad) + 0.1006),
          -a.nu_prime_deg};
    }
    case NodalKind::k2:  // formula 235
      return {std::sqrt(19.0444 * squared(squared(sin_i)) +
                        2.7702 * squared(sin_i) * std::cos(2.0 * nu * kDegToRad) + 0.0981),
              -a.two_nu_second_deg};
    case NodalKind::compound:
      break;
  }
  return {1.0, 0.0};
}

NodalFactors nodal_factors(const NodalAngles& angles) {
  NodalFactors factors{};
  for (std::size_t k = 0; k < kNodalKindCount; ++k) {
    const NodalCorrection c = nodal_correction(static_cast<NodalKind>(k), angles);
    factors[k] = std::polar(c.f, c.u_deg * kDegToRad);
  }
  return factors;
}

std::complex<double> constituent_nodal_factor(const Constituent& constituent,
                                              const NodalFactors& by_kind) {
  if (constituent.nodal != NodalKind::compound)
    return by_kind[static_cast<std::size_t>(constituent.nodal)];
  const std::vector<Constituent>& table = constituents();
  std::complex<double> product = 1.0;
  for (int k = 0; k < constituent.parent_count; ++k) {
    const CompoundTerm& term = constituent.parents[static_cast<std::size_t>(k)];
    const NodalKind parent = table[static_cast<std::size_t>(term.constituent)].nodal;
    const std::complex<double> factor = by_kind[static_cast<std::size_t>(parent)];
    const std::complex<double> signed_factor = term.multiplier < 0 ? std::conj(factor) : factor;
    for (int m = 0; m < std::abs(term.multiplier); ++m) product *= signed_factor;
  }
  return product;
}

}  // namespace fes
