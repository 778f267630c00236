// Nodal corrections against published tables: Doodson's harmonic expansions of f and u in the
// longitude of the node N (Pugh 1987, Table 4.3; IHO list of constituents) and the extreme
// values of Schureman (1958, Table 6).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/constants.hpp"
#include "base/constituents.hpp"
#include "constituent_lookup.hpp"
#include "nodal_corrections.hpp"
#include "tide_model/astronomy.hpp"
#include "tide_model/nodal.hpp"

namespace {

double angle_difference_deg(double a, double b) { return std::remainder(a - b, 360.0); }

// f = f0 + f1 cos N + f2 cos 2N, u = u1 sin N + u2 sin 2N + u3 sin 3N (degrees).
struct DoodsonExpansion {
  const char* constituent;
  double f0, f1, f2;
  double u1, u2, u3;
};

class NodalFactors : public testing::TestWithParam<DoodsonExpansion> {};

TEST_P(NodalFactors, MatchDoodsonExpansionOverTheNodalCycle) {
  const DoodsonExpansion& e = GetParam();
  const fes::Constituent& c = lookup::named(e.constituent);
  for (double node_deg = 0.0; node_deg < 360.0; node_deg += 30.0) {
    const double n = node_deg * fes::kDegToRad;
    const fes::NodalCorrection nc =
        fes::nodal_correction(c.nodal, fes::nodal_angles(node_deg, 0.0));
    const double f = e.f0 + e.f1 * std::cos(n) + e.f2 * std::cos(2.0 * n);
    const double u = e.u1 * std::sin(n) + e.u2 * std::sin(2.0 * n) + e.u3 * std::sin(3.0 * n);
    // The expansions are rounded to three decimals of f and a tenth of a degree of u.
    EXPECT_NEAR(nc.f, f, 0.006) << e.constituent << " at N = " << node_deg;
    EXPECT_NEAR(angle_difference_deg(nc.u_deg, u), 0.0, 0.2)
        << e.constituent << " at N = " << node_deg;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pugh1987, NodalFactors,
    testing::Values(DoodsonExpansion{"Mm", 1.000, -0.130, 0.0, 0.0, 0.0, 0.0},
                    DoodsonExpansion{"Mf", 1.043, 0.414, 0.0, -23.7, 2.7, -0.4},
                    DoodsonExpansion{"O1", 1.009, 0.187, -0.015, 10.8, -1.3, 0.2},
                    DoodsonExpansion{"Q1", 1.009, 0.187, -0.015, 10.8, -1.3, 0.2},
                    DoodsonExpansion{"K1", 1.006, 0.115, -0.009, -8.9, 0.7, 0.0},
                    DoodsonExpansion{"M2", 1.000, -0.037, 0.0, -2.1, 0.0, 0.0},
                    DoodsonExpansion{"N2", 1.000, -0.037, 0.0, -2.1, 0.0, 0.0},
                    DoodsonExpansion{"K2", 1.024, 0.286, 0.008, -17.7, 0.7, 0.0}),
    [](const testing::TestParamInfo<DoodsonExpansion>& info) {
      return std::string(info.param.constituent);
    });

// L2 and M1 depend on the lunar perigee p as well. Doodson's expansions (IHO list of
// constituents): L2: f cos u = 1 - 0.2505 cos 2p - 0.1102 cos(2p - N) - 0.0156 cos(2p - 2N)
// - 0.037 cos N, f sin u = the same with sines; M1 (argument tau - 90 degrees, so its u carries p):
// f cos u = 2 cos p + 0.4 cos(p - N), f sin u = sin p + 0.2 sin(p - N). The table's M1 argument
// holds p itself, so its u is Doodson's minus p. Schureman's M1 f scales with O1's nodal factor
// where Doodson's carries the lines' own, so their f differ by up to 8%; the phase is the check.
struct PerigeeExpansion {
  const char* constituent;
  double f_tolerance;
  double u_tolerance_deg;
};

class PerigeeDependentFactors : public testing::TestWithParam<PerigeeExpansion> {};

TEST_P(PerigeeDependentFactors, MatchDoodsonExpansion) {
  const PerigeeExpansion& e = GetParam();
  const bool l2 = std::string(e.constituent) == "L2";
  const fes::Constituent& c = lookup::named(e.constituent);
  for (double node_deg = 0.0; node_deg < 360.0; node_deg += 30.0) {
    for (double perigee_deg = 0.0; perigee_deg < 360.0; perigee_deg += 30.0) {
      const double n = node_deg * fes::kDegToRad;
      const double p = perigee_deg * fes::kDegToRad;
      double x, y;
      if (l2) {
        x = 1.0 - 0.2505 * std::cos(2 * p) - 0.1102 * std::cos(2 * p - n) -
            0.0156 * std::cos(2 * p - 2 * n) - 0.037 * std::cos(n);
        y = -0.2505 * std::sin(2 * p) - 0.1102 * std::sin(2 * p - n) -
            0.0156 * std::sin(2 * p - 2 * n) - 0.037 * std::sin(n);
      } else {
        x = 2.0 * std::cos(p) + 0.4 * std::cos(p - n);
        y = std::sin(p) + 0.2 * std::sin(p - n);
      }
      const double u = std::atan2(y, x) * fes::kRadToDeg - (l2 ? 0.0 : perigee_deg);
      const fes::NodalCorrection nc =
          fes::nodal_correction(c.nodal, fes::nodal_angles(node_deg, perigee_deg));
      EXPECT_NEAR(nc.f, std::hypot(x, y), e.f_tolerance)
          << e.constituent << " at N = " << node_deg << ", p = " << perigee_deg;
      EXPECT_NEAR(angle_difference_deg(nc.u_deg, u), 0.0, e.u_tolerance_deg)
          << e.constituent << " at N = " << node_deg << ", p = " << perigee_deg;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Doodson, PerigeeDependentFactors,
                         testing::Values(PerigeeExpansion{"L2", 0.015, 1.0},
                                         PerigeeExpansion{"M1", 0.16, 3.0}),
                         [](const testing::TestParamInfo<PerigeeExpansion>& info) {
                           return std::string(info.param.constituent);
                         });

// Schureman Table 6 and p. 156: I ranges from i + omega (N = 0) to omega - i (N = 180) and
// nu reaches 13.02 degrees; solar constituents have no nodal correction.
TEST(NodalAngles, SpanSchuremansRange) {
  EXPECT_NEAR(fes::nodal_angles(0.0, 0.0).i_deg, 28.5977, 1e-3);
  EXPECT_NEAR(fes::nodal_angles(180.0, 0.0).i_deg, 18.3070, 1e-3);
  double largest_nu = 0.0;
  for (double n = 0.0; n < 360.0; n += 0.5)
    largest_nu = std::max(largest_nu, fes::nodal_angles(n, 0.0).nu_deg);
  EXPECT_NEAR(largest_nu, 13.02, 0.01);
  const fes::NodalCorrection s2 =
      fes::nodal_correction(lookup::named("S2").nodal, fes::nodal_angles(97.0, 10.0));
  EXPECT_EQ(s2.f, 1.0);
  EXPECT_EQ(s2.u_deg, 0.0);
}

// Compound tides by their definition: f the product of the parents' f, u the signed sum.
struct CompoundCase {
  const char* compound;
  std::vector<std::pair<const char*, int>> parents;
};

TEST(CompoundNodalFactors, FollowTheirParents) {
  const std::vector<CompoundCase> cases = {
      {"M4", {{"M2", 2}}},
      {"MS4", {{"M2", 1}, {"S2", 1}}},
      {"MN4", {{"M2", 1}, {"N2", 1}}},
      {"MK3", {{"M2", 1}, {"K1", 1}}},
      {"2MK3", {{"M2", 2}, {"K1", -1}}},
      {"MKS2", {{"M2", 1}, {"K2", 1}, {"S2", -1}}},
      {"MSf", {{"S2", 1}, {"M2", -1}}},
      {"2MO5", {{"M2", 2}, {"O1", 1}}},
      {"M8", {{"M2", 4}}},
  };
  // 2020 May 1: N near 92 degrees, where the phase corrections are largest.
  const fes::AstronomicalArguments a = fes::astronomical_arguments(58970.0);
  const std::vector<fes::NodalCorrection> all = nodal_corrections(a);
  for (const CompoundCase& c : cases) {
    double f = 1.0, u = 0.0;
    for (const auto& [name, multiplier] : c.parents) {
      const fes::NodalCorrection& p = all[static_cast<std::size_t>(lookup::index_of(name))];
      f *= std::pow(p.f, std::abs(multiplier));
      u += multiplier * p.u_deg;
    }
    const fes::NodalCorrection& got = all[static_cast<std::size_t>(lookup::index_of(c.compound))];
    EXPECT_NEAR(got.f, f, 1e-12) << c.compound;
    EXPECT_NEAR(angle_difference_deg(got.u_deg, u), 0.0, 1e-9) << c.compound;
  }
  // And the parents are not trivially 1 and 0 at this date.
  const fes::NodalCorrection& k1 = all[static_cast<std::size_t>(lookup::index_of("K1"))];
  EXPECT_GT(std::fabs(k1.u_deg), 5.0);
}

}  // namespace
