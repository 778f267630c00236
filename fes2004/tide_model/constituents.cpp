// The constituent table.  Arguments of the astronomical constituents after Schureman (1958,
// Table 2), rewritten from the mean solar hour angle T to the mean lunar time tau = T + h - s;
// shallow-water constituents from their parents.
#include "tide_model/constituents.hpp"

#include <cstddef>
#include <string>

#include "base/constants.hpp"
#include "base/names.hpp"

namespace fes {
namespace {

struct Alias {
  std::string_view alias;
  std::string_view canonical;
};

// Other spellings found in published constant sets.
constexpr Alias kAliases[] = {
    {"RHO", "RHO1"},     {"SGM", "SIGMA1"}, {"SIG1", "SIGMA1"},   {"LAM2", "LAMBDA2"},
    {"LDA2", "LAMBDA2"}, {"EP2", "EPS2"},   {"EPSILON2", "EPS2"}, {"ALPHA2", "MA2"},
    {"ALP2", "MA2"},     {"BETA2", "MB2"},  {"BET2", "MB2"},      {"THE1", "THETA1"},
    {"LA2", "LAMBDA2"},  {"E2", "EPS2"},    {"2N", "2N2"},
};

int find_canonical(const std::vector<Constituent>& table, std::string_view name) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (same_name(table[i].name, name)) return static_cast<int>(i);
  return -1;
}

struct Term {
  std::string_view parent;
  int multiplier;
};

// A compound constituent: its Doodson numbers and phase offset are the signed sums of its parents'.
Constituent compound(const std::vector<Constituent>& table, std::string_view name,
                     std::initializer_list<Term> terms) {
  Constituent c{name, {0, 0, 0, 0, 0, 0}, 0, NodalKind::compound, {}};
  for (const Term& t : terms) {
    const int index = find_canonical(table, t.parent);
    const Constituent& p = table[static_cast<std::size_t>(index)];
    for (std::size_t k = 0; k < 6; ++k) c.doodson[k] += t.multiplier * p.doodson[k];
    c.phase_quarters += t.multiplier * p.phase_quarters;
    c.parents.push_back({index, t.multiplier});
  }
  return c;
}

std::vector<Constituent> build_table() {
  using K = NodalKind;
  // Schureman's V in T, s, h, p, p1 becomes tau, s, h, p, N', p1 with T = tau - h + s.
  std::vector<Constituent> t = {
      // Long-period.
      {"Sa", {0, 0, 1, 0, 0, 0}, 0, K::none, {}},   // h
      {"Ssa", {0, 0, 2, 0, 0, 0}, 0, K::none, {}},  // 2h
      {"Mm", {0, 1, 0, -1, 0, 0}, 0, K::mm, {}},    // s - p
      {"Mf", {0, 2, 0, 0, 0, 0}, 0, K::mf, {}},     // 2s
      {"Mtm", {0, 3, 0, -1, 0, 0}, 0, K::mf, {}},   // 3s - p
      {"MSqm", {0, 4, -2, 0, 0, 0}, 0, K::mf, {}},  // 4s - 2h
      // Diurnal.
      {"2Q1", {1, -3, 0, 2, 0, 0}, 1, K::o1, {}},      // T - 4s + h + 2p + 90
      {"SIGMA1", {1, -3, 2, 0, 0, 0}, 1, K::o1, {}},   // T - 4s + 3h + 90
      {"Q1", {1, -2, 0, 1, 0, 0}, 1, K::o1, {}},       // T - 3s + h + p + 90
      {"RHO1", {1, -2, 2, -1, 0, 0}, 1, K::o1, {}},    // T - 3s + 3h - p + 90
      {"O1", {1, -1, 0, 0, 0, 0}, 1, K::o1, {}},       // T - 2s + h + 90
      {"M1", {1, 0, 0, 1, 0, 0}, -1, K::m1, {}},       // T - s + h + p - 90
      {"CHI1", {1, 0, 2, -1, 0, 0}, -1, K::j1, {}},    // T - s + 3h - p - 90
      {"PI1", {1, 1, -3, 0, 0, 1}, 1, K::none, {}},    // T - 2h + p1 + 90
      {"P1", {1, 1, -2, 0, 0, 0}, 1, K::none, {}},     // T - h + 90
      {"S1", {1, 1, -1, 0, 0, 0}, 0, K::none, {}},     // T
      {"K1", {1, 1, 0, 0, 0, 0}, -1, K::k1, {}},       // T + h - 90
      {"PSI1", {1, 1, 1, 0, 0, -1}, -1, K::none, {}},  // T + 2h - p1 - 90
      {"PHI1", {1, 1, 2, 0, 0, 0}, -1, K::none, {}},   // T + 3h - 90
      {"THETA1", {1, 2, -2, 1, 0, 0}, -1, K::j1, {}},  // T + s - h + p - 90
      {"J1", {1, 2, 0, -1, 0, 0}, -1, K::j1, {}},      // T + s + h - p - 90
      {"OO1", {1, 3, 0, 0, 0, 0}, -1, K::oo1, {}},     // T + 2s + h - 90
      // Semidiurnal.
      {"EPS2", {2, -3, 2, 1, 0, 0}, 0, K::m2, {}},     // 2T - 5s + 4h + p
      {"2N2", {2, -2, 0, 2, 0, 0}, 0, K::m2, {}},      // 2T - 4s + 2h + 2p
      {"MU2", {2, -2, 2, 0, 0, 0}, 0, K::m2, {}},      // 2T - 4s + 4h
      {"N2", {2, -1, 0, 1, 0, 0}, 0, K::m2, {}},       // 2T - 3s + 2h + p
      {"NU2", {2, -1, 2, -1, 0, 0}, 0, K::m2, {}},     // 2T - 3s + 4h - p
      {"3N2", {2, -1, 0, 0, 0, 0}, 0, K::m2, {}},      // third-degree line beside N2
      {"MA2", {2, 0, -1, 0, 0, 0}, 0, K::m2, {}},      // 2T - 2s + h
      {"M2", {2, 0, 0, 0, 0, 0}, 0, K::m2, {}},        // 2T - 2s + 2h
      {"MB2", {2, 0, 1, 0, 0, 0}, 0, K::m2, {}},       // 2T - 2s + 3h
      {"LAMBDA2", {2, 1, -2, 1, 0, 0}, 2, K::m2, {}},  // 2T - s + p + 180
      {"3L2", {2, 1, 0, 0, 0, 0}, 0, K::m2, {}},       // third-degree line beside L2
      {"L2", {2, 1, 0, -1, 0, 0}, 2, K::l2, {}},       // 2T - s + 2h - p + 180
      {"T2", {2, 2, -3, 0, 0, 1}, 0, K::none, {}},     // 2T - h + p1
      {"S2", {2, 2, -2, 0, 0, 0}, 0, K::none, {}},     // 2T
      {"R2", {2, 2, -1, 0, 0, -1}, 2, K::none, {}},    // 2T + h - p1 + 180
      {"K2", {2, 2, 0, 0, 0, 0}, 0, K::k2, {}},        // 2T + 2h
      // Terdiurnal.
      {"M3", {3, 0, 0, 0, 0, 0}, 0, K::m3, {}},      // 3T - 3s + 3h
      {"T3", {3, 3, -4, 0, 0, 1}, 0, K::none, {}},   // 3T - h + p1
      {"S3", {3, 3, -3, 0, 0, 0}, 0, K::none, {}},   // 3T
      {"R3", {3, 3, -2, 0, 0, -1}, 0, K::none, {}},  // 3T + h - p1
  };
  // Shallow-water and compound constituents.
  t.push_back(compound(t, "MKS2", {{"M2", 1}, {"K2", 1}, {"S2", -1}}));
  t.push_back(compound(t, "2SM2", {{"S2", 2}, {"M2", -1}}));
  t.push_back(compound(t, "MO3", {{"M2", 1}, {"O1", 1}}));
  t.push_back(compound(t, "2MK3", {{"M2", 2}, {"K1", -1}}));
  t.push_back(compound(t, "MK3", {{"M2", 1}, {"K1", 1}}));
  t.push_back(compound(t, "N4", {{"N2", 2}}));
  t.push_back(compound(t, "MN4", {{"M2", 1}, {"N2", 1}}));
  t.push_back(compound(t, "M4", {{"M2", 2}}));
  t.push_back(compound(t, "MS4", {{"M2", 1}, {"S2", 1}}));
  t.push_back(compound(t, "MK4", {{"M2", 1}, {"K2", 1}}));
  t.push_back(compound(t, "S4", {{"S2", 2}}));
  t.push_back(compound(t, "2MO5", {{"M2", 2}, {"O1", 1}}));
  t.push_back(compound(t, "2MK5", {{"M2", 2}, {"K1", 1}}));
  t.push_back(compound(t, "2MN6", {{"M2", 2}, {"N2", 1}}));
  t.push_back(compound(t, "M6", {{"M2", 3}}));
  t.push_back(compound(t, "2MS6", {{"M2", 2}, {"S2", 1}}));
  t.push_back(compound(t, "S6", {{"S2", 3}}));
  t.push_back(compound(t, "M8", {{"M2", 4}}));
  t.push_back(compound(t, "MSf", {{"S2", 1}, {"M2", -1}}));  // 2s - 2h, the nodal terms of M2
  return t;
}

}  // namespace

const std::vector<Constituent>& constituents() {
  static const std::vector<Constituent> table = build_table();
  return table;
}

int find_constituent(std::string_view name) {
  const std::vector<Constituent>& table = constituents();
  const int index = find_canonical(table, name);
  if (index >= 0) return index;
  for (const Alias& a : kAliases)
    if (same_name(a.alias, name)) return find_canonical(table, a.canonical);
  return -1;
}

double speed_deg_per_hour(const Constituent& c) {
  constexpr double s = kMoonLongitudeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double h = kSunLongitudeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double p = kLunarPerigeeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double n_prime = -kLunarNodeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double p1 = kSolarPerigeeRateDegPerCentury / kHoursPerJulianCentury;
  constexpr double tau = kSolarHourAngleRateDegPerHour + h - s;
  const std::array<double, 6> rates = {tau, s, h, p, n_prime, p1};
  double speed = 0.0;
  for (std::size_t k = 0; k < 6; ++k) speed += c.doodson[k] * rates[k];
  return speed;
}

}  // namespace fes
