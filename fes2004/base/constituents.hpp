// The table of tidal constituents, the one place that says, for each: its names, Doodson numbers,
// phase offset, nodal correction, parents (compounds), equilibrium amplitude and role in the
// inference of minor constituents, and its column among the 14 atlas waves.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/names.hpp"

namespace fes {

// Which of Schureman's (1958) nodal-factor formulas applies to a constituent.
enum class NodalKind {
  none,      // solar and radiational tides: f = 1, u = 0
  mm,        // formula 73: Mm
  mf,        // formula 74: Mf, MSqm, Mtm
  o1,        // formula 75: O1, Q1, 2Q1, sigma1, rho1
  j1,        // formula 76: J1, chi1, theta1
  oo1,       // formula 77: OO1
  m2,        // formula 78: M2, N2, 2N2, mu2, nu2, lambda2, eps2, 3N2, MA2, MB2
  m3,        // formula 149: M3
  m1,        // formulas 206, 207: M1
  l2,        // formulas 215, 213: L2, 3L2
  k1,        // formula 227: K1
  k2,        // formula 235: K2
  compound,  // product of the parents' f, signed sum of their u
};

// The part a constituent plays in the inference of minor constituents (inference.cpp).
enum class Inference {
  none,
  node,           // an atlas wave whose admittance is interpolated
  minor,          // inferred where the atlas lacks it
  carried_minor,  // inferred, and also a wave of its own in atlases of one file per wave
};

// A parent of a compound (shallow-water) constituent: the constituent's argument is the sum of
// multiplier x parent argument.
struct CompoundTerm {
  std::string_view parent;
  int multiplier = 0;
  int constituent = -1;  // the parent's index in the table
};

inline constexpr std::size_t kMostAliases = 3;
inline constexpr std::size_t kMostParents = 3;

// Argument V = tau*d[0] + s*d[1] + h*d[2] + p*d[3] + N'*d[4] + p1*d[5] + 90 deg * phase_quarters,
// tau the mean lunar time (hour angle of the mean Moon), s, h, p, N' = -N, p1 the mean
// longitudes of Moon, Sun, lunar perigee, (negated) lunar node and solar perigee.
struct Constituent {
  std::string_view name;                                 // canonical name
  std::array<std::string_view, kMostAliases> aliases{};  // other spellings (empty: none)
  std::array<int, 6> doodson{};                          // multipliers of tau, s, h, p, N', p1
  int phase_quarters = 0;                                // phase offset in multiples of 90 degrees
  NodalKind nodal = NodalKind::none;
  std::array<CompoundTerm, kMostParents> parents{};  // compounds only
  int parent_count = 0;
  // |Cartwright & Edden (1973) amplitude| of a node or inferred minor (only ratios within a
  // species matter; the signs are carried by the phase offsets).
  double equilibrium_amplitude = 0.0;
  Inference inference = Inference::none;
  int atlas_column = -1;  // column among the 14 atlas waves, -1 for the others

  constexpr int species() const { return doodson[0]; }

  constexpr Constituent also_named(std::initializer_list<std::string_view> names) const {
    Constituent c = *this;
    std::size_t k = 0;
    for (std::string_view n : names) c.aliases[k++] = n;
    return c;
  }
  constexpr Constituent in_column(int column) const {
    Constituent c = *this;
    c.atlas_column = column;
    return c;
  }
  constexpr Constituent inferring(Inference role, double amplitude) const {
    Constituent c = *this;
    c.inference = role;
    c.equilibrium_amplitude = amplitude;
    return c;
  }
};

namespace table {

constexpr Constituent wave(std::string_view name, std::array<int, 6> doodson, int phase_quarters,
                           NodalKind nodal) {
  Constituent c;
  c.name = name;
  c.doodson = doodson;
  c.phase_quarters = phase_quarters;
  c.nodal = nodal;
  return c;
}

// Doodson numbers and phase offset are filled in from the parents by resolved().
constexpr Constituent compound(std::string_view name, std::initializer_list<CompoundTerm> terms) {
  Constituent c;
  c.name = name;
  c.nodal = NodalKind::compound;
  for (const CompoundTerm& t : terms) c.parents[static_cast<std::size_t>(c.parent_count++)] = t;
  return c;
}

constexpr bool same_name_or_alias(const Constituent& c, std::string_view name) {
  if (same_name(c.name, name)) return true;
  for (std::string_view alias : c.aliases)
    if (!alias.empty() && same_name(alias, name)) return true;
  return false;
}

template <std::size_t N>
constexpr int index_of(const std::array<Constituent, N>& rows, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (same_name_or_alias(rows[i], name)) return static_cast<int>(i);
  return -1;
}

// The compounds' Doodson numbers and phase offsets: the signed sums of their parents'.
template <std::size_t N>
constexpr std::array<Constituent, N> resolved(std::array<Constituent, N> rows) {
  for (Constituent& c : rows) {
    for (int k = 0; k < c.parent_count; ++k) {
      CompoundTerm& term = c.parents[static_cast<std::size_t>(k)];
      term.constituent = index_of(rows, term.parent);
      const Constituent& p = rows[static_cast<std::size_t>(term.constituent)];
      for (std::size_t d = 0; d < 6; ++d) c.doodson[d] += term.multiplier * p.doodson[d];
      c.phase_quarters += term.multiplier * p.phase_quarters;
    }
  }
  return rows;
}

using K = NodalKind;
using I = Inference;

// Arguments of the astronomical constituents after Schureman (1958, Table 2), rewritten from the
// mean solar hour angle T to the mean lunar time tau = T + h - s, with the conventions of the
// gauge analyses where sources differ (docs/tide-model.md); shallow-water constituents from
// their parents (Schureman 1958, Table 2a). Equilibrium amplitudes: Cartwright & Tayler (1971) as
// corrected by Cartwright & Edden (1973), as tabulated in the IERS Conventions (2010, ch. 7).
inline constexpr std::array<Constituent, 61> kRows = {{
    // Long-period.
    wave("Sa", {0, 0, 1, 0, 0, 0}, 0, K::none),                // h
    wave("Ssa", {0, 0, 2, 0, 0, 0}, 0, K::none),               // 2h
    wave("Mm", {0, 1, 0, -1, 0, 0}, 0, K::mm).in_column(6),    // s - p
    wave("Mf", {0, 2, 0, 0, 0, 0}, 0, K::mf).in_column(5),     // 2s
    wave("Mtm", {0, 3, 0, -1, 0, 0}, 0, K::mf).in_column(8),   // 3s - p
    wave("MSqm", {0, 4, -2, 0, 0, 0}, 0, K::mf).in_column(7),  // 4s - 2h
    // Diurnal.
    wave("2Q1", {1, -3, 0, 2, 0, 0}, 1, K::o1)
        .inferring(I::minor, 0.006644),            // T - 4s + h + 2p + 90
    wave("SIGMA1", {1, -3, 2, 0, 0, 0}, 1, K::o1)  // T - 4s + 3h + 90
        .also_named({"SIG1", "SGM"})
        .inferring(I::minor, 0.008012),
    wave("Q1", {1, -2, 0, 1, 0, 0}, 1, K::o1)  // T - 3s + h + p + 90
        .in_column(11)
        .inferring(I::node, 0.050208),
    wave("RHO1", {1, -2, 2, -1, 0, 0}, 1, K::o1)  // T - 3s + 3h - p + 90
        .also_named({"RHO"})
        .inferring(I::minor, 0.009530),
    wave("O1", {1, -1, 0, 0, 0, 0}, 1, K::o1)  // T - 2s + h + 90
        .in_column(10)
        .inferring(I::node, 0.262232),
    wave("M1", {1, 0, 0, 1, 0, 0}, -1, K::m1),  // T - s + h + p - 90
    wave("CHI1", {1, 0, 2, -1, 0, 0}, -1, K::j1)
        .inferring(I::minor, 0.003944),  // T - s + 3h - p - 90
    wave("PI1", {1, 1, -3, 0, 0, 1}, 1, K::none).inferring(I::minor, 0.007131),  // T - 2h + p1 + 90
    wave("P1", {1, 1, -2, 0, 0, 0}, 1, K::none).in_column(12),                   // T - h + 90
    wave("S1", {1, 1, -1, 0, 0, 0}, 0, K::none),                                 // T
    wave("K1", {1, 1, 0, 0, 0, 0}, -1, K::k1)                                    // T + h - 90
        .in_column(1)
        .inferring(I::node, 0.368645),
    wave("PSI1", {1, 1, 1, 0, 0, -1}, -1, K::none),  // T + 2h - p1 - 90
    wave("PHI1", {1, 1, 2, 0, 0, 0}, -1, K::none).inferring(I::minor, 0.005249),  // T + 3h - 90
    wave("THETA1", {1, 2, -2, 1, 0, 0}, -1, K::j1)  // T + s - h + p - 90
        .also_named({"THE1"})
        .inferring(I::minor, 0.003943),
    wave("J1", {1, 2, 0, -1, 0, 0}, -1, K::j1)
        .inferring(I::carried_minor, 0.020620),  // T + s + h - p - 90
    wave("OO1", {1, 3, 0, 0, 0, 0}, -1, K::oo1).inferring(I::minor, 0.011279),  // T + 2s + h - 90
    // Semidiurnal.
    wave("EPS2", {2, -3, 2, 1, 0, 0}, 0, K::m2)  // 2T - 5s + 4h + p
        .also_named({"EP2", "EPSILON2", "E2"})
        .inferring(I::carried_minor, 0.004671),
    wave("2N2", {2, -2, 0, 2, 0, 0}, 0, K::m2)  // 2T - 4s + 2h + 2p
        .also_named({"2N"})
        .in_column(0),
    wave("MU2", {2, -2, 2, 0, 0, 0}, 0, K::m2)
        .inferring(I::carried_minor, 0.019333),  // 2T - 4s + 4h
    wave("N2", {2, -1, 0, 1, 0, 0}, 0, K::m2)    // 2T - 3s + 2h + p
        .in_column(9)
        .inferring(I::node, 0.121046),
    wave("NU2", {2, -1, 2, -1, 0, 0}, 0, K::m2)
        .inferring(I::carried_minor, 0.022994),  // 2T - 3s + 4h - p
    wave("3N2", {2, -1, 0, 0, 0, 0}, 0, K::m2),  // third-degree line beside N2
    wave("MA2", {2, 0, -1, 0, 0, 0}, 0, K::m2).also_named({"ALPHA2", "ALP2"}),  // 2T - 2s + h
    wave("M2", {2, 0, 0, 0, 0, 0}, 0, K::m2)                                    // 2T - 2s + 2h
        .in_column(3)
        .inferring(I::node, 0.632208),
    wave("MB2", {2, 0, 1, 0, 0, 0}, 0, K::m2).also_named({"BETA2", "BET2"}),  // 2T - 2s + 3h
    wave("LAMBDA2", {2, 1, -2, 1, 0, 0}, 2, K::m2)                            // 2T - s + p + 180
        .also_named({"LAM2", "LDA2", "LA2"})
        .inferring(I::carried_minor, 0.004662),
    wave("3L2", {2, 1, 0, 0, 0, 0}, 0, K::l2),  // third-degree line beside L2
    wave("L2", {2, 1, 0, -1, 0, 0}, 2, K::l2)
        .inferring(I::carried_minor, 0.017871),  // 2T - s + 2h - p + 180
    wave("T2", {2, 2, -3, 0, 0, 1}, 0, K::none)
        .inferring(I::carried_minor, 0.017192),  // 2T - h + p1
    wave("S2", {2, 2, -2, 0, 0, 0}, 0, K::none)  // 2T
        .in_column(13)
        .inferring(I::node, 0.294107),
    wave("R2", {2, 2, -1, 0, 0, -1}, 2, K::none)
        .inferring(I::carried_minor, 0.002455),             // 2T + h - p1 + 180
    wave("K2", {2, 2, 0, 0, 0, 0}, 0, K::k2).in_column(2),  // 2T + 2h
    // Terdiurnal.
    wave("M3", {3, 0, 0, 0, 0, 0}, 2, K::m3),     // 3T - 3s + 3h + 180
    wave("T3", {3, 3, -4, 0, 0, 0}, 0, K::none),  // 3T - h
    wave("S3", {3, 3, -3, 0, 0, 0}, 2, K::none),  // 3T + 180
    // Shallow-water and compound constituents.
    compound("MKS2", {{"M2", 1}, {"K2", 1}, {"S2", -1}}), compound("2SM2", {{"S2", 2}, {"M2", -1}}),
    compound("MO3", {{"M2", 1}, {"O1", 1}}), compound("2MK3", {{"M2", 2}, {"K1", -1}}),
    compound("MK3", {{"M2", 1}, {"K1", 1}}), compound("N4", {{"N2", 2}}),
    compound("MN4", {{"M2", 1}, {"N2", 1}}), compound("M4", {{"M2", 2}}).in_column(4),
    compound("MS4", {{"M2", 1}, {"S2", 1}}), compound("MK4", {{"M2", 1}, {"K2", 1}}),
    compound("S4", {{"S2", 2}}), compound("2MO5", {{"M2", 2}, {"O1", 1}}),
    compound("2MK5", {{"M2", 2}, {"K1", 1}}), compound("2MN6", {{"M2", 2}, {"N2", 1}}),
    compound("M6", {{"M2", 3}}), compound("2MS6", {{"M2", 2}, {"S2", 1}}),
    compound("S6", {{"S2", 3}}), compound("M8", {{"M2", 4}}),
    compound("MSf", {{"S2", 1}, {"M2", -1}}),                    // 2s - 2h, the nodal terms of M2
    compound("R3", {{"S2", 1}, {"K1", 1}}).also_named({"SK3"}),  // 3T + h - 90
}};

}  // namespace table

// Every constituent the engine knows, in a fixed order (indices are stable within a build).
inline constexpr std::array<Constituent, table::kRows.size()> kConstituents =
    table::resolved(table::kRows);

// The same, as the engine's functions take it.
const std::vector<Constituent>& constituents();

// Index of a constituent in the table from its canonical name or an alias (RHO = RHO1,
// SGM = SIG1 = SIGMA1, LAM2 = LA2 = LAMBDA2, EP2 = E2 = EPS2, 2N = 2N2, ALPHA2 = MA2, SK3 = R3,
// ...), without regard to case; -1 when unknown.
constexpr int find_constituent(std::string_view name) {
  return table::index_of(kConstituents, name);
}

// Angular speed in degrees per hour from the Doodson numbers (mean rates of Meeus' polynomials).
double speed_deg_per_hour(const Constituent& constituent);

}  // namespace fes
