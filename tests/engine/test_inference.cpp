// Minor constituents inferred from the atlas waves: cases whose answer follows from the
// definition of admittance interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "atlas_columns.hpp"
#include "base/atlas_waves.hpp"
#include "base/constituents.hpp"
#include "tide_model/inference.hpp"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Equilibrium amplitudes (Cartwright & Edden 1973, absolute values) and speeds in degrees per
// hour (Schureman 1958, Table 2 / Doodson numbers) of the constituents the cases use.
struct Published {
  const char* name;
  int species;  // 1 diurnal, 2 semidiurnal
  double equilibrium_amplitude;
  double speed_deg_per_hour;
};

const std::vector<Published> kMinors = {
    {"2Q1", 1, 0.006644, 12.8542862},     {"SIGMA1", 1, 0.008012, 12.9271398},
    {"RHO1", 1, 0.009530, 13.4715145},    {"CHI1", 1, 0.003944, 14.5695476},
    {"PI1", 1, 0.007131, 14.9178647},     {"PHI1", 1, 0.005249, 15.1232059},
    {"THETA1", 1, 0.003943, 15.5125897},  {"J1", 1, 0.020620, 15.5854433},
    {"OO1", 1, 0.011279, 16.1391017},     {"EPS2", 2, 0.004671, 27.4238337},
    {"MU2", 2, 0.019333, 27.9682084},     {"NU2", 2, 0.022994, 28.5125831},
    {"LAMBDA2", 2, 0.004662, 29.4556253}, {"L2", 2, 0.017871, 29.5284789},
    {"T2", 2, 0.017192, 29.9589333},      {"R2", 2, 0.002455, 30.0410667},
};

// The atlas waves with their equilibrium amplitudes and speeds (same sources).
const std::map<std::string, Published> kMajors = {
    {"Q1", {"Q1", 1, 0.050208, 13.3986609}},   {"O1", {"O1", 1, 0.262232, 13.9430356}},
    {"P1", {"P1", 1, 0.121995, 14.9589314}},   {"K1", {"K1", 1, 0.368645, 15.0410686}},
    {"2N2", {"2N2", 2, 0.016018, 27.8953548}}, {"N2", {"N2", 2, 0.121046, 28.4397295}},
    {"M2", {"M2", 2, 0.632208, 28.9841042}},   {"S2", {"S2", 2, 0.294107, 30.0}},
    {"K2", {"K2", 2, 0.079915, 30.0821373}},
};

int column(const std::string& wave) {
  for (int c = 0; c < fes::kAtlasWaveCount; ++c)
    if (fes::kAtlasWaves[static_cast<std::size_t>(c)] == wave) return c;
  return -1;
}

void set_wave(AtlasColumns& atlas, const std::string& wave, std::complex<double> constant) {
  const auto c = static_cast<std::size_t>(column(wave));
  atlas.amplitude_m[c] = std::abs(constant);
  atlas.phase_deg[c] = std::fmod(360.0 - std::arg(constant) / kDeg, 360.0);
}

// Admittance Z (a complex number) set on every atlas wave of a species: constant = A_eq * Z.
void set_species(AtlasColumns& atlas, int species, std::complex<double> admittance) {
  for (const auto& [name, wave] : kMajors)
    if (wave.species == species) set_wave(atlas, name, wave.equilibrium_amplitude * admittance);
}

std::complex<double> as_complex(double amplitude_m, double phase_deg) {
  return std::polar(amplitude_m, -phase_deg * kDeg);
}

std::map<std::string, fes::WaveConstant> by_name(const std::vector<fes::WaveConstant>& minors) {
  std::map<std::string, fes::WaveConstant> out;
  for (const fes::WaveConstant& h : minors)
    out[std::string(fes::constituents()[static_cast<std::size_t>(h.constituent)].name)] = h;
  return out;
}

double wrapped_difference_deg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

TEST(Inference, InfersEveryDocumentedMinorOnce) {
  AtlasColumns atlas;
  set_species(atlas, 1, {0.5, 0.0});
  set_species(atlas, 2, {0.5, 0.0});
  const std::vector<fes::WaveConstant> minors =
      fes::infer_minor_constituents(atlas_harmonics(atlas));
  const auto named = by_name(minors);
  EXPECT_EQ(named.size(), minors.size()) << "a constituent inferred twice";
  for (const Published& p : kMinors) EXPECT_EQ(named.count(p.name), 1u) << p.name;
}

// Majors proportional to the equilibrium tide: every minor gets its own equilibrium amplitude
// times the same factor, at the same phase lag, whatever the phase.
struct EquilibriumCase {
  double scale;  // metres per unit of equilibrium amplitude
  double diurnal_phase_deg;
  double semidiurnal_phase_deg;
};

class EquilibriumTide : public ::testing::TestWithParam<EquilibriumCase> {};

TEST_P(EquilibriumTide, MinorsAreEquilibriumProportional) {
  const EquilibriumCase c = GetParam();
  AtlasColumns atlas;
  set_species(atlas, 1, as_complex(c.scale, c.diurnal_phase_deg));
  set_species(atlas, 2, as_complex(c.scale, c.semidiurnal_phase_deg));
  const auto named = by_name(fes::infer_minor_constituents(atlas_harmonics(atlas)));
  for (const Published& p : kMinors) {
    SCOPED_TRACE(p.name);
    const fes::WaveConstant& h = named.at(p.name);
    EXPECT_NEAR(h.amplitude_m, c.scale * p.equilibrium_amplitude, 1e-12);
    const double phase = p.species == 1 ? c.diurnal_phase_deg : c.semidiurnal_phase_deg;
    EXPECT_NEAR(wrapped_difference_deg(h.phase_deg, phase), 0.0, 1e-9);
    EXPECT_GE(h.phase_deg, 0.0);
    EXPECT_LT(h.phase_deg, 360.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EquilibriumTide,
                         ::testing::Values(EquilibriumCase{1.0, 0.0, 0.0},
                                           EquilibriumCase{2.7, 359.5, 0.25},
                                           EquilibriumCase{0.35, 181.0, 93.0}));

TEST(Inference, SpeciesWithoutTideGivesZeroMinors) {
  for (int silent : {1, 2}) {
    SCOPED_TRACE(silent);
    AtlasColumns atlas;
    set_species(atlas, 3 - silent, as_complex(1.5, 120.0));
    // Waves outside the species have no say: long-period and M4 set large.
    for (const char* wave : {"M4", "Mf", "Mm", "MSqm", "Mtm"}) set_wave(atlas, wave, {0.3, 0.2});
    for (const auto& [name, h] : by_name(fes::infer_minor_constituents(atlas_harmonics(atlas)))) {
      const bool in_silent_species =
          fes::constituents()[static_cast<std::size_t>(h.constituent)].doodson[0] == silent;
      if (in_silent_species)
        EXPECT_EQ(h.amplitude_m, 0.0) << name;
      else
        EXPECT_GT(h.amplitude_m, 0.0) << name;
    }
  }
}

// Admittances set on the nodes (Q1, O1, K1 and N2, M2, S2), other atlas waves set off any line
// through them: minors between two nodes get the straight line between their admittances;
// minors beyond the outer nodes keep the outer node's magnitude while the phase goes on along the
// line through the two outer nodes.
TEST(Inference, AdmittanceIsInterpolatedAndOnlyItsPhaseExtrapolated) {
  struct Node {
    const char* name;
    double magnitude;
    double phase_lag_deg;
  };
  const std::vector<Node> nodes = {
      {"Q1", 0.3, 20.0},  {"O1", 0.9, 50.0}, {"K1", 0.6, 70.0},   // diurnal
      {"N2", 1.1, 350.0}, {"M2", 0.7, 10.0}, {"S2", 0.2, 320.0},  // semidiurnal, across 0/360
  };
  AtlasColumns atlas;
  // P1, 2N2 and K2 deliberately off the line: they must not be used.
  set_species(atlas, 1, as_complex(5.0, 200.0));
  set_species(atlas, 2, as_complex(4.0, 100.0));
  for (const Node& n : nodes)
    set_wave(atlas, n.name,
             kMajors.at(n.name).equilibrium_amplitude * as_complex(n.magnitude, n.phase_lag_deg));

  auto expected_admittance = [&](int species, double speed) {
    const std::size_t first = species == 1 ? 0 : 3;
    const auto speed_of = [&](std::size_t i) {
      return kMajors.at(nodes[i].name).speed_deg_per_hour;
    };
    const auto z = [&](std::size_t i) {
      return as_complex(nodes[i].magnitude, nodes[i].phase_lag_deg);
    };
    const std::size_t lower = speed < speed_of(first + 1) ? first : first + 1;
    const double x = (speed - speed_of(lower)) / (speed_of(lower + 1) - speed_of(lower));
    if (x >= 0.0 && x <= 1.0) return (1.0 - x) * z(lower) + x * z(lower + 1);
    // Phase lags across the pair, unwrapped by hand: O1->K1 +20, Q1->O1 +30, M2->S2 -50, N2->M2
    // +20.
    const std::size_t nearest = x < 0.0 ? lower : lower + 1;
    const double beyond = x < 0.0 ? x : x - 1.0;
    const double step_deg = nodes[lower + 1].phase_lag_deg - nodes[lower].phase_lag_deg;
    const double unwrapped =
        step_deg > 180.0 ? step_deg - 360.0 : (step_deg < -180.0 ? step_deg + 360.0 : step_deg);
    return as_complex(nodes[nearest].magnitude, nodes[nearest].phase_lag_deg + unwrapped * beyond);
  };

  const auto named = by_name(fes::infer_minor_constituents(atlas_harmonics(atlas)));
  for (const Published& p : kMinors) {
    SCOPED_TRACE(p.name);
    const fes::WaveConstant& h = named.at(p.name);
    const std::complex<double> want =
        p.equilibrium_amplitude * expected_admittance(p.species, p.speed_deg_per_hour);
    // The engine's speeds agree with Schureman's to about 1e-6 deg/h.
    EXPECT_LT(std::abs(as_complex(h.amplitude_m, h.phase_deg) - want),
              1e-5 * p.equilibrium_amplitude);
  }
}

// A single node far off (a poorly determined wave) moves the minors beyond it in phase only:
// their amplitudes stay bounded by the nearest node's admittance.
TEST(Inference, ExtrapolationNeverInflatesAmplitudes) {
  AtlasColumns atlas;
  set_species(atlas, 1, as_complex(1.0, 0.0));
  set_species(atlas, 2, as_complex(1.0, 0.0));
  set_wave(atlas, "O1", kMajors.at("O1").equilibrium_amplitude * as_complex(30.0, 170.0));
  set_wave(atlas, "M2", kMajors.at("M2").equilibrium_amplitude * as_complex(30.0, 170.0));
  const auto named = by_name(fes::infer_minor_constituents(atlas_harmonics(atlas)));
  for (const char* beyond : {"2Q1", "SIGMA1", "PHI1", "THETA1", "J1", "OO1", "EPS2", "MU2"}) {
    SCOPED_TRACE(beyond);
    const Published& p = *std::find_if(kMinors.begin(), kMinors.end(), [&](const Published& m) {
      return std::string(m.name) == beyond;
    });
    EXPECT_NEAR(named.at(beyond).amplitude_m, p.equilibrium_amplitude, 1e-12);
  }
}

}  // namespace
