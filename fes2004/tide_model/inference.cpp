// Minor constituents inferred from the atlas waves by admittance interpolation.
//
// Within a species the ocean's response to the tide-generating potential (its admittance: the
// complex constant divided by the equilibrium amplitude of the constituent) varies slowly and
// smoothly with frequency (Munk & Cartwright 1966). The admittance of three strong atlas waves
// per species is interpolated linearly in frequency to each minor constituent, and the minor's
// constant is its own equilibrium amplitude times that admittance. Outside the frequency range of
// the three waves only the phase of the admittance is extrapolated, linearly in frequency from the
// two nearest waves (a constant age of the tide); its magnitude stays that of the nearest wave,
// so a poorly determined wave cannot inflate the minors beyond it.
//
// Equilibrium amplitudes: Cartwright & Tayler (1971) as corrected by Cartwright & Edden (1973),
// as tabulated in the IERS Conventions (2010, ch. 7), absolute values; only ratios within a
// species matter. The signs of those amplitudes are carried by the constituents' phase offsets
// (Schureman 1958, Table 2), so the equilibrium tide has the same Greenwich phase lag for every
// constituent of a species.
#include "tide_model/inference.hpp"

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/constants.hpp"
#include "tide_model/constituents.hpp"

namespace fes {
namespace {

struct Line {
  std::string_view name;
  double equilibrium_amplitude;  // |Cartwright & Edden 1973 amplitude|, Doodson number beside it
};

// Admittance nodes: three strong, well separated atlas waves per species, ascending speed.
// Not nodes: P1 and K2 lie within 0.09 deg/h of K1 and S2 (a slope between them is
// ill-conditioned); 2N2 is weak and shares its speed with the shallow-water compound 2NM2 (2 N2 -
// M2).
constexpr std::array<Line, 3> kDiurnalNodes = {{
    {"Q1", 0.050208},  // 135.655
    {"O1", 0.262232},  // 145.555
    {"K1", 0.368645},  // 165.555
}};
constexpr std::array<Line, 3> kSemidiurnalNodes = {{
    {"N2", 0.121046},  // 245.655
    {"M2", 0.632208},  // 255.555
    {"S2", 0.294107},  // 273.555
}};

// Inferred constituents. Not inferred: M1 (two lines, 155.655 and 155.455, beating with the
// 8.85-year perigee, defined differently by different analyses), psi1 (its admittance is
// disturbed by the free-core-nutation resonance of the body tide), S1 and the long-period minors
// (mostly radiational, meteorological or shallow-water at real gauges).
constexpr std::array<Line, 9> kDiurnalMinors = {{
    {"2Q1", 0.006644},     // 125.755
    {"SIGMA1", 0.008012},  // 127.555
    {"RHO1", 0.009530},    // 137.455
    {"CHI1", 0.003944},    // 157.455
    {"PI1", 0.007131},     // 162.556
    {"PHI1", 0.005249},    // 167.555
    {"THETA1", 0.003943},  // 173.655
    {"J1", 0.020620},      // 175.455
    {"OO1", 0.011279},     // 185.555
}};
constexpr std::array<Line, 7> kSemidiurnalMinors = {{
    {"EPS2", 0.004671},     // 227.655
    {"MU2", 0.019333},      // 237.555
    {"NU2", 0.022994},      // 247.455
    {"LAMBDA2", 0.004662},  // 263.655
    {"L2", 0.017871},       // 265.455
    {"T2", 0.017192},       // 272.556
    {"R2", 0.002455},       // 274.554
}};

// The inferred minors that atlases distributed as one file per wave also carry as waves of
// their own. An atlas that holds some of them but not all comes from an analysis that chose its
// own constituents: a record too short to separate a minor from its neighbour folds the minor
// into that neighbour, so adding it again would count it twice. Such an atlas is summed as it
// is; one that holds none of them (the classic 14 waves) or all of them gets the minors it lacks.
constexpr std::array<std::string_view, 8> kCarriedMinors = {"EPS2", "MU2", "NU2", "LAMBDA2",
                                                            "L2",   "T2",  "R2",  "J1"};

// One minor constituent: where it sits relative to two adjacent nodes of its species.
struct Recipe {
  int constituent;
  double equilibrium_amplitude;
  int lower_node;   // index into the species' nodes; upper node = lower_node + 1
  double position;  // (speed - lower speed) / (upper speed - lower speed): in [0, 1] between them
};

struct Species {
  std::array<int, 3> node_constituents{};  // constituent-table indices of the nodes
  std::array<double, 3> node_equilibrium{};
  std::vector<Recipe> recipes;
};

double speed_of(std::string_view name) {
  return speed_deg_per_hour(constituents()[static_cast<std::size_t>(find_constituent(name))]);
}

template <std::size_t NMinors>
Species make_species(const std::array<Line, 3>& nodes, const std::array<Line, NMinors>& minors) {
  Species species;
  std::array<double, 3> node_speed{};
  for (std::size_t n = 0; n < 3; ++n) {
    species.node_constituents[n] = find_constituent(nodes[n].name);
    species.node_equilibrium[n] = nodes[n].equilibrium_amplitude;
    node_speed[n] = speed_of(nodes[n].name);
  }
  for (const Line& minor : minors) {
    const int index = find_constituent(minor.name);
    if (index < 0) continue;
    const double speed = speed_deg_per_hour(constituents()[static_cast<std::size_t>(index)]);
    // The two adjacent nodes around the minor, or the outer two beyond the range.
    const std::size_t lower = speed < node_speed[1] ? 0 : 1;
    const double position =
        (speed - node_speed[lower]) / (node_speed[lower + 1] - node_speed[lower]);
    const Recipe r{index, minor.equilibrium_amplitude, static_cast<int>(lower), position};
    species.recipes.push_back(r);
  }
  return species;
}

const std::array<Species, 2>& species_table() {
  static const std::array<Species, 2> table = {make_species(kDiurnalNodes, kDiurnalMinors),
                                               make_species(kSemidiurnalNodes, kSemidiurnalMinors)};
  return table;
}

}  // namespace

std::vector<WaveConstant> infer_minor_constituents(const std::vector<WaveConstant>& held) {
  const auto find_held = [&held](int constituent) -> const WaveConstant* {
    for (const WaveConstant& h : held)
      if (h.constituent == constituent) return &h;
    return nullptr;
  };
  std::vector<WaveConstant> minors;
  std::size_t carried = 0;
  for (std::string_view name : kCarriedMinors)
    carried += find_held(find_constituent(name)) != nullptr;
  if (carried > 0 && carried < kCarriedMinors.size()) return minors;
  for (const Species& species : species_table()) {
    // Admittance of each node held: Z = a exp(-i g) / A (Munk & Cartwright 1966).
    std::array<std::optional<std::complex<double>>, 3> admittance{};
    for (std::size_t n = 0; n < 3; ++n) {
      if (const WaveConstant* node = find_held(species.node_constituents[n]))
        admittance[n] = std::polar(node->amplitude_m, -node->phase_deg * kDegToRad) /
                        species.node_equilibrium[n];
    }
    for (const Recipe& r : species.recipes) {
      const auto& lower_node = admittance[static_cast<std::size_t>(r.lower_node)];
      const auto& upper_node = admittance[static_cast<std::size_t>(r.lower_node) + 1];
      // Never from a node the point lacks, never over a minor it holds.
      if (!lower_node || !upper_node || find_held(r.constituent)) continue;
      const std::complex<double> lower = *lower_node;
      const std::complex<double> upper = *upper_node;
      std::complex<double> z;
      if (r.position >= 0.0 && r.position <= 1.0) {
        // Admittance linear in frequency between adjacent nodes (Munk & Cartwright 1966).
        z = (1.0 - r.position) * lower + r.position * upper;
      } else {
        // Beyond the nodes: magnitude of the nearest node, phase lag linear in frequency (constant
        // age of the tide, Garrett & Munk 1971) along the line through the two nodes, the phase
        // step between them wrapped to (-180, 180] degrees.
        const bool below = r.position < 0.0;
        const std::complex<double> nearest = below ? lower : upper;
        const double beyond = below ? r.position : r.position - 1.0;
        const double phase_step = std::arg(upper * std::conj(lower));
        z = std::polar(std::abs(nearest), std::arg(nearest) + phase_step * beyond);
      }
      // The minor's constant: its equilibrium amplitude times the admittance.
      const std::complex<double> constant = r.equilibrium_amplitude * z;
      const double phase_deg = wrap_deg(360.0 - std::arg(constant) * kRadToDeg);
      minors.push_back({std::abs(constant), phase_deg, r.constituent});
    }
  }
  return minors;
}

}  // namespace fes
