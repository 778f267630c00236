// Minor constituents inferred from the atlas waves.
#pragma once

#include <vector>

#include "base/wave_constant.hpp"

namespace fes {

// The minor constituents inferred from the waves `held` at one point (constants of distinct
// constituents): 2Q1, sigma1, rho1, chi1, pi1, phi1, theta1, J1, OO1 from the admittances of Q1,
// O1, K1 and eps2, mu2, nu2, lambda2, L2, T2, R2 from those of N2, M2, S2 (see inference.cpp).
// A minor is inferred only when `held` lacks it and holds both nodes its admittance comes
// from; in that fixed order.
std::vector<WaveConstant> infer_minor_constituents(const std::vector<WaveConstant>& held);

}  // namespace fes
