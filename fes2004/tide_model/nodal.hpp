// Nodal corrections f and u after Schureman (1958).
#pragma once

#include <array>
#include <complex>
#include <cstddef>

#include "base/constituents.hpp"
#include "tide_model/astronomy.hpp"

namespace fes {

// Angles of the Moon's orbit relative to the equator for a longitude of the node N
// (Schureman 1958, pp. 156-158), all in degrees.
struct NodalAngles {
  double i_deg;              // I: inclination of the lunar orbit to the equator
  double nu_deg;             // nu: right ascension of the lunar intersection
  double xi_deg;             // xi: longitude in the lunar orbit of the lunar intersection
  double nu_prime_deg;       // nu': term in the argument of K1 (formula 224)
  double two_nu_second_deg;  // 2nu'': term in the argument of K2 (formula 232)
  double perigee_from_intersection_deg;  // P = p - xi
};

// Nodal amplitude factor f and phase correction u (degrees) of one constituent.
struct NodalCorrection {
  double f;
  double u_deg;
};

inline constexpr std::size_t kNodalKindCount = static_cast<std::size_t>(NodalKind::compound) + 1;

NodalAngles nodal_angles(double node_deg, double perigee_deg);

// f and u of an astronomical constituent group (not NodalKind::compound).
NodalCorrection nodal_correction(NodalKind kind, const NodalAngles& angles);

// f exp(iu) of every nodal group, indexed by NodalKind (1 for NodalKind::compound).
using NodalFactors = std::array<std::complex<double>, kNodalKindCount>;

NodalFactors nodal_factors(const NodalAngles& angles);

// f exp(iu) of a constituent from the factors of the nodal groups. A compound constituent takes
// the product of (f exp(iu))^multiplier over its parents, the complex conjugate standing in for
// a negative multiplier: its f is the product of the parents' f, its u the signed sum of their u.
std::complex<double> constituent_nodal_factor(const Constituent& constituent,
                                              const NodalFactors& by_kind);

}  // namespace fes
