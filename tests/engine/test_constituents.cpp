// The constituent table against published speeds (Schureman 1958, Table 2; the IHO standard
// list of tidal constituents) and arguments (Schureman 1958, Table 2), and its names.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "base/constituents.hpp"
#include "constituent_lookup.hpp"
#include "test_data.hpp"

namespace {

struct PublishedSpeed {
  const char* name;
  double speed_deg_per_hour;
};

// Published speeds in degrees per solar hour, to seven decimals.
constexpr PublishedSpeed kPublishedSpeeds[] = {
    {"Sa", 0.0410686},      {"Ssa", 0.0821373},   {"Mm", 0.5443747},       {"MSf", 1.0158958},
    {"Mf", 1.0980331},      {"Mtm", 1.6424078},   {"MSqm", 2.1139288},     {"2Q1", 12.8542862},
    {"SIGMA1", 12.9271398}, {"Q1", 13.3986609},   {"RHO1", 13.4715145},    {"O1", 13.9430356},
    {"M1", 14.4966939},     {"CHI1", 14.5695476}, {"PI1", 14.9178647},     {"P1", 14.9589314},
    {"S1", 15.0000000},     {"K1", 15.0410686},   {"PSI1", 15.0821353},    {"PHI1", 15.1232059},
    {"THETA1", 15.5125897}, {"J1", 15.5854433},   {"OO1", 16.1391017},     {"EPS2", 27.4238337},
    {"2N2", 27.8953548},    {"MU2", 27.9682084},  {"N2", 28.4397295},      {"NU2", 28.5125831},
    {"M2", 28.9841042},     {"MKS2", 29.0662415}, {"LAMBDA2", 29.4556253}, {"L2", 29.5284789},
    {"T2", 29.9589333},     {"S2", 30.0000000},   {"R2", 30.0410667},      {"K2", 30.0821373},
    {"2SM2", 31.0158958},   {"MO3", 42.9271398},  {"2MK3", 42.9271398},    {"M3", 43.4761563},
    {"MK3", 44.0251729},    {"S3", 45.0000000},   {"N4", 56.8794590},      {"MN4", 57.4238337},
    {"M4", 57.9682084},     {"MS4", 58.9841042},  {"MK4", 59.0662415},     {"S4", 60.0000000},
    {"2MO5", 71.9112440},   {"2MK5", 73.0092771}, {"2MN6", 86.4079380},    {"M6", 86.9523127},
    {"2MS6", 87.9682084},   {"S6", 90.0000000},   {"M8", 115.9364166},
};

TEST(ConstituentSpeeds, MatchPublishedSpeeds) {
  for (const PublishedSpeed& p : kPublishedSpeeds) {
    // 5e-7 deg/h: below the rate of the solar perigee (2e-6 deg/h), above the rounding of the
    // published figures and the difference between Meeus' and Newcomb's rates.
    EXPECT_NEAR(fes::speed_deg_per_hour(lookup::named(p.name)), p.speed_deg_per_hour, 5e-7)
        << p.name;
  }
}

// The speeds from the linear rates of Meeus' (1998) polynomials, written out here: s = L'
// (eq. 47.1), h = L' - D (47.2), p = L' - M' (47.4), N' = -Omega (47.7), p1 = L' - D - M (47.3),
// the lunar time tau = 15 deg/h + h - s. Rounding is about 1e-13 deg/h; 1e-11 deg/h catches any
// rate wrong by 1e-5 degrees per century or more.
TEST(ConstituentSpeeds, FollowMeeusRates) {
  constexpr double kHoursPerCentury = 36525.0 * 24.0;
  const double s = 481267.88123421 / kHoursPerCentury;
  const double h = (481267.88123421 - 445267.1114034) / kHoursPerCentury;
  const double p = (481267.88123421 - 477198.8675055) / kHoursPerCentury;
  const double n_prime = 1934.1362891 / kHoursPerCentury;
  const double p1 = (481267.88123421 - 445267.1114034 - 35999.0502909) / kHoursPerCentury;
  const double rates[6] = {15.0 + h - s, s, h, p, n_prime, p1};
  for (const fes::Constituent& c : fes::constituents()) {
    double speed = 0.0;
    for (std::size_t k = 0; k < 6; ++k) speed += c.doodson[k] * rates[k];
    EXPECT_NEAR(fes::speed_deg_per_hour(c), speed, 1e-11) << c.name;
  }
}

// Schureman's argument a T + b s + c h + d p + e p1 + k degrees, T the hour angle of the
// mean Sun; in the table's terms T = tau - h + s. M3 takes the half turn of Foreman (1977) and
// the IHO list, which Schureman's Table 2 lacks.
struct SchuremanArgument {
  const char* name;
  int t, s, h, p, p1;
  int offset_deg;
};

constexpr SchuremanArgument kSchuremanArguments[] = {
    {"Mm", 0, 1, 0, -1, 0, 0},        {"Mf", 0, 2, 0, 0, 0, 0},
    {"Q1", 1, -3, 1, 1, 0, 90},       {"O1", 1, -2, 1, 0, 0, 90},
    {"P1", 1, 0, -1, 0, 0, 90},       {"K1", 1, 0, 1, 0, 0, -90},
    {"J1", 1, 1, 1, -1, 0, -90},      {"OO1", 1, 2, 1, 0, 0, -90},
    {"RHO1", 1, -3, 3, -1, 0, 90},    {"2N2", 2, -4, 2, 2, 0, 0},
    {"N2", 2, -3, 2, 1, 0, 0},        {"M2", 2, -2, 2, 0, 0, 0},
    {"LAMBDA2", 2, -1, 0, 1, 0, 180}, {"L2", 2, -1, 2, -1, 0, 180},
    {"T2", 2, 0, -1, 0, 1, 0},        {"R2", 2, 0, 1, 0, -1, 180},
    {"K2", 2, 0, 2, 0, 0, 0},         {"2MK3", 3, -4, 3, 0, 0, 90},
    {"MK3", 3, -2, 3, 0, 0, -90},     {"M3", 3, -3, 3, 0, 0, 180},
    {"MSf", 0, 2, -2, 0, 0, 0},       {"Sa", 0, 0, 1, 0, 0, 0},
    {"Ssa", 0, 0, 2, 0, 0, 0},        {"2Q1", 1, -4, 1, 2, 0, 90},
    {"SIGMA1", 1, -4, 3, 0, 0, 90},   {"CHI1", 1, -1, 3, -1, 0, -90},
    {"PI1", 1, 0, -2, 0, 1, 90},      {"PSI1", 1, 0, 2, 0, -1, -90},
    {"PHI1", 1, 0, 3, 0, 0, -90},     {"THETA1", 1, 1, -1, 1, 0, -90},
    {"MU2", 2, -4, 4, 0, 0, 0},       {"NU2", 2, -3, 4, -1, 0, 0},
    {"S2", 2, 0, 0, 0, 0, 0},
};

TEST(ConstituentArguments, MatchSchuremanTable2) {
  for (const SchuremanArgument& a : kSchuremanArguments) {
    const fes::Constituent& c = lookup::named(a.name);
    const std::array<int, 6> expected = {a.t, a.s + a.t, a.h - a.t, a.p, 0, a.p1};
    EXPECT_EQ(c.doodson, expected) << a.name;
    EXPECT_EQ(((90 * c.phase_quarters - a.offset_deg) % 360 + 360) % 360, 0) << a.name;
  }
}

TEST(ConstituentNames, AliasesAndCaseResolveToTheCanonicalEntry) {
  const std::pair<const char*, const char*> same[] = {
      {"RHO", "RHO1"},
      {"rho1", "RHO1"},
      {"SGM", "SIGMA1"},
      {"LAM2", "LAMBDA2"},
      {"EP2", "EPS2"},
      {"ALPHA2", "MA2"},
      {"BETA2", "MB2"},
      {"MF", "Mf"},
      {"MM", "Mm"},
      {"MSQM", "MSqm"},
      {"MTM", "Mtm"},
      {"msf", "MSf"},
      {"m2", "M2"},
      {"SA", "Sa"},
      {"SSA", "Ssa"},
      {"la2", "LAMBDA2"},
      {"epsilon2", "EPS2"},
      {"eps2", "EPS2"},
      // Spellings of the atlas families' file and variable names.
      {"sig1", "SIGMA1"},
      {"2n", "2N2"},
      {"e2", "EPS2"},
      {"lam2", "LAMBDA2"},
      {"mu2", "MU2"},
      {"nu2", "NU2"},
      {"Nu2", "NU2"},
      {"MF", "Mf"},
      {"t2", "T2"},
      {"r2", "R2"},
      {"l2", "L2"},
      {"msqm", "MSqm"},
      {"mtm", "Mtm"},
      {"sk3", "R3"},
      {"the1", "THETA1"},
  };
  for (const auto& [alias, canonical] : same) {
    EXPECT_GE(fes::find_constituent(canonical), 0) << canonical;
    EXPECT_EQ(fes::find_constituent(alias), fes::find_constituent(canonical)) << alias;
  }
  for (const char* unknown : {"", "M", "M22", "XYZ1", "RHO12"})
    EXPECT_EQ(fes::find_constituent(unknown), -1) << unknown;
}

TEST(ConstituentNames, CanonicalNamesAndAliasesAreUnique) {
  std::set<std::string> upper;
  const auto add = [&upper](std::string_view spelling) {
    std::string name(spelling);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(upper.insert(name).second) << name;
  };
  for (const fes::Constituent& c : fes::constituents()) {
    add(c.name);
    for (std::string_view alias : c.aliases)
      if (!alias.empty()) add(alias);
  }
}

// Every constituent that the full gauge constant sets spell must be predictable.
TEST(ConstituentNames, CoverEveryConstituentOfTheFullGaugeSets) {
  const std::vector<test_data::GaugeRow> rows = test_data::gauge_rows("gauges-full.csv");
  ASSERT_FALSE(rows.empty());
  std::set<std::string> names;
  for (const test_data::GaugeRow& row : rows) names.insert(row.constituent);
  EXPECT_GE(names.size(), 50u);
  for (const std::string& name : names) EXPECT_GE(fes::find_constituent(name), 0) << name;
}

}  // namespace
