// Every wave an atlas holds is predicted, each with its own nodal correction, and minors are
// inferred only where the atlas lacks them and holds the waves they come from: the prediction
// entry point against an independent term-by-term sum (term_by_term.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/names.hpp"
#include "fes2004.h"
#include "netcdf_fixture.hpp"
#include "term_by_term.hpp"
#include "test_data.hpp"

namespace {

using term_by_term::Constant;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Hobart's constants (TICON-4, gauges-full.csv) by the lower-case names of per-wave atlases.
const std::map<std::string, Constant>& hobart() {
  static const std::map<std::string, Constant> constants = [] {
    const std::map<std::string, std::string> atlas_name = {
        {"ep2", "eps2"}, {"lambda2", "la2"}, {"sgm", "sigma1"}};
    std::map<std::string, Constant> found;
    for (const test_data::GaugeRow& row : test_data::gauge_rows("gauges-full.csv")) {
      if (row.station != "ticon-hobart-61220-aus-bom") continue;
      std::string name = lower(row.constituent);
      if (atlas_name.count(name)) name = atlas_name.at(name);
      found[name] = {name, row.amplitude_m, row.phase_deg};
    }
    return found;
  }();
  return constants;
}

const std::vector<std::string> kThirtyFour = {
    "2n2", "eps2", "j1", "k1",  "k2",  "l2",  "la2",  "m2",  "m3",  "m4", "m6", "m8",
    "mf",  "mks2", "mm", "mn4", "ms4", "msf", "msqm", "mtm", "mu2", "n2", "n4", "nu2",
    "o1",  "p1",   "q1", "r2",  "s1",  "s2",  "s4",   "sa",  "ssa", "t2"};

// The names the library gives the 14 extraction columns, in column order.
const std::vector<std::string> kColumnNames = {"2N2",  "K1",  "K2", "M2", "M4", "Mf", "Mm",
                                               "MSqm", "Mtm", "N2", "O1", "Q1", "P1", "S2"};

// The same as per-wave atlases name their files.
const std::vector<std::string> kFourteen = [] {
  std::vector<std::string> names;
  for (const std::string& name : kColumnNames) names.push_back(fes::lowercase(name));
  return names;
}();

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> without(std::vector<std::string> a, const std::string& name) {
  a.erase(std::remove(a.begin(), a.end(), name), a.end());
  return a;
}

// A minor and the two waves its admittance comes from.
struct Minor {
  std::string name, lower_node, upper_node;
};

const std::vector<Minor> kDiurnalFromQ1O1K1 = {
    {"2q1", "q1", "o1"},    {"sigma1", "q1", "o1"}, {"rho1", "q1", "o1"},
    {"chi1", "o1", "k1"},   {"pi1", "o1", "k1"},    {"phi1", "o1", "k1"},
    {"theta1", "o1", "k1"}, {"j1", "o1", "k1"},     {"oo1", "o1", "k1"}};
const std::vector<Minor> kDiurnalFromO1K1 = {{"chi1", "o1", "k1"}, {"pi1", "o1", "k1"},
                                             {"phi1", "o1", "k1"}, {"theta1", "o1", "k1"},
                                             {"j1", "o1", "k1"},   {"oo1", "o1", "k1"}};
const std::vector<Minor> kSemidiurnalFromM2S2 = {
    {"la2", "m2", "s2"}, {"l2", "m2", "s2"}, {"t2", "m2", "s2"}, {"r2", "m2", "s2"}};
const std::vector<Minor> kSemidiurnalFromN2M2 = {
    {"eps2", "n2", "m2"}, {"mu2", "n2", "m2"}, {"nu2", "n2", "m2"}};

std::vector<Minor> plus(std::vector<Minor> a, const std::vector<Minor>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Minor> except(std::vector<Minor> a, const std::vector<std::string>& held) {
  a.erase(std::remove_if(a.begin(), a.end(),
                         [&](const Minor& m) {
                           return std::find(held.begin(), held.end(), m.name) != held.end();
                         }),
          a.end());
  return a;
}

const std::vector<Minor> kEveryMinor =
    plus(plus(kDiurnalFromQ1O1K1, kSemidiurnalFromN2M2), kSemidiurnalFromM2S2);

// The waves of two released global atlases, as their makers list them.
const std::vector<std::string> kEot20 = {"2n2", "j1", "k1", "k2", "m2", "m4", "mf",  "mm", "n2",
                                         "o1",  "p1", "q1", "s1", "s2", "sa", "ssa", "t2"};
const std::vector<std::string> kGot55 = {"2n2", "j1", "k1",  "k2", "m2", "m4", "ms4", "mu2",
                                         "n2",  "o1", "oo1", "p1", "q1", "s1", "s2",  "sigma1"};

struct AtlasCase {
  const char* name;
  bool per_wave_folder;            // else a single file
  std::vector<std::string> waves;  // held, constants from Hobart
  std::string unknown_wave;        // a wave no table knows, also in the atlas ("" for none)
  std::vector<Minor> minors;       // the minors that may be inferred from the waves held
};

void PrintTo(const AtlasCase& c, std::ostream* os) { *os << c.name; }

// The file name of wave k in a per-wave folder, in the styles such folders use.
std::string wave_file_name(const std::string& wave, std::size_t k) {
  if (k % 3 == 0) return wave + ".nc";
  if (k % 3 == 1) return wave + "_fes2022.nc";
  std::string upper = wave;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper + "_v2.NC";
}

// Writes the atlas of a case on a 4 x 4 grid around (43 S, 147 E), every wave constant over the
// grid: in centimetres, one file per wave, or in metres, one file for all.
std::string write_atlas(const fixture::TempDir& dir, const AtlasCase& c) {
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(146.0, 1.0, 4);
  grid.lat_deg = fixture::axis(-44.0, 1.0, 4);
  std::vector<std::string> names = c.waves;
  if (!c.unknown_wave.empty()) names.push_back(c.unknown_wave);
  std::vector<fixture::Variable> single;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const bool known = hobart().count(names[k]) != 0;
    const Constant constant = known ? hobart().at(names[k]) : Constant{names[k], 0.5, 10.0};
    const double scale = c.per_wave_folder ? 100.0 : 1.0;
    auto pair = fixture::wave_pair(
        c.per_wave_folder ? "" : names[k], std::vector<double>(16, constant.amplitude_m * scale),
        std::vector<double>(16, constant.phase_deg), c.per_wave_folder ? "cm" : "m");
    for (auto& v : pair) v.type = NC_DOUBLE;
    if (c.per_wave_folder) {
      pair[0].name = "amplitude";
      pair[1].name = "phase";
      fixture::write_netcdf(dir.file(wave_file_name(names[k], k)), grid, pair);
    } else {
      single.insert(single.end(), pair.begin(), pair.end());
    }
  }
  if (c.per_wave_folder) return dir.path();
  fixture::write_netcdf(dir.file("atlas.nc"), grid, single);
  return dir.file("atlas.nc");
}

class AtlasWaves : public ::testing::TestWithParam<AtlasCase> {};

// 20 days of hourly samples from 2024-03-01 00:00 UT (MJD 60370; the times count hours from
// 1985-01-01, MJD 46066): within a micrometre of the independent sum of the waves held and
// the minors that may be inferred from them (what is left is rounding: about 0.01 um). A wave
// left out or added, or a wrong nodal correction, is millimetres to decimetres at Hobart.
TEST_P(AtlasWaves, PredictionIsTheSumOfTheWavesHeldAndTheirInferredMinors) {
  const AtlasCase& c = GetParam();
  fixture::TempDir dir;
  const std::string path = write_atlas(dir, c);

  std::vector<Constant> expected;
  for (const std::string& wave : c.waves) expected.push_back(hobart().at(wave));
  for (const Minor& m : c.minors)
    expected.push_back(
        term_by_term::infer(m.name, hobart().at(m.lower_node), hobart().at(m.upper_node)));

  constexpr double kFirstMjd = 60370.0, kEpochMjd = 46066.0;
  // TT - UTC in 2024: 32.184 s + 37 s of TAI - UTC (IERS Bulletin C); UT1 - UTC stayed within
  // 0.03 s of 0 that year (IERS Bulletin A).
  constexpr double kDeltaT2024Seconds = 69.18;
  const int count = 20 * 24;
  std::vector<double> lat(count, -43.1), lon(count, 147.3), hours(count);
  std::vector<double> elevation_m(count, -99.0);
  for (int k = 0; k < count; ++k) hours[k] = (kFirstMjd - kEpochMjd) * 24.0 + k;
  ::testing::internal::CaptureStdout();
  const int status = fes2004_prediction(path.c_str(), 2, count, lat.data(), lon.data(),
                                        hours.data(), elevation_m.data(), 1);
  const auto lines = fixture::split_lines(::testing::internal::GetCapturedStdout());
  ASSERT_EQ(status, 0);

  double worst_m = 0.0, largest_m = 0.0;
  for (int k = 0; k < count; ++k) {
    const double independent =
        term_by_term::elevation_m(expected, kFirstMjd + k / 24.0, kDeltaT2024Seconds);
    worst_m = std::max(worst_m, std::fabs(elevation_m[k] - independent));
    largest_m = std::max(largest_m, std::fabs(independent));
  }
  EXPECT_LT(worst_m, 1e-6) << "largest elevation " << largest_m << " m";

  // One WARNING for a wave no table knows, naming its file or variable; one for each of the
  // 14 extraction waves the atlas lacks.
  std::vector<std::string> warnings;
  if (!c.unknown_wave.empty()) {
    const std::string where =
        c.per_wave_folder ? "file " + dir.file(wave_file_name(c.unknown_wave, c.waves.size()))
                          : "variable " + c.unknown_wave + "_amplitude";
    warnings.push_back("WARNING: tide atlas " + path + ": " + where + " holds wave " +
                       c.unknown_wave +
                       ", which the constituent table does not know; it is left out");
  }
  for (std::size_t column = 0; column < kFourteen.size(); ++column)
    if (std::find(c.waves.begin(), c.waves.end(), kFourteen[column]) == c.waves.end())
      warnings.push_back("WARNING: tide atlas " + path + " has no " + kColumnNames[column] +
                         "; its amplitude and phase are taken as 0");
  EXPECT_EQ(lines, warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Atlases, AtlasWaves,
    ::testing::Values(
        // The waves of the newer global atlases, one file each in cm: exactly the minors they
        // lack are inferred (the diurnal ones beside Q1, O1 and K1).
        AtlasCase{"thirty_four_waves_per_wave_folder_in_cm", true, kThirtyFour, "",
                  except(kEveryMinor, kThirtyFour)},
        // The 14 waves and six more, none of them a minor the inference gives: every minor.
        AtlasCase{"twenty_waves_single_file", false,
                  plus(kFourteen, {"s1", "sa", "ssa", "m6", "ms4", "mn4"}), "", kEveryMinor},
        // M2 alone: exactly M2, nothing made up from waves the atlas lacks.
        AtlasCase{"m2_only", false, {"m2"}, "", {}},
        // Without N2: no minor whose admittance needs N2.
        AtlasCase{"fourteen_without_n2", false, without(kFourteen, "n2"), "",
                  plus(kDiurnalFromQ1O1K1, kSemidiurnalFromM2S2)},
        AtlasCase{"thirty_four_without_n2_per_wave_folder", true, without(kThirtyFour, "n2"), "",
                  except(kEveryMinor, kThirtyFour)},
        // Atlases that hold a few minors of their own get every other one inferred.
        AtlasCase{"eot20_waves_per_wave_folder", true, kEot20, "", except(kEveryMinor, kEot20)},
        AtlasCase{"got55_waves_single_file", false, kGot55, "", except(kEveryMinor, kGot55)},
        AtlasCase{"fourteen_with_nu2_and_l2", false, plus(kFourteen, {"nu2", "l2", "m6"}), "",
                  except(kEveryMinor, {"nu2", "l2"})},
        // A wave no table knows is left out, with one WARNING; the rest is predicted.
        AtlasCase{"unknown_wave_per_wave_folder",
                  true,
                  {"m2", "s2", "k1", "o1"},
                  "xyz9",
                  plus(kDiurnalFromO1K1, kSemidiurnalFromM2S2)},
        AtlasCase{"unknown_wave_single_file",
                  false,
                  {"m2", "s2", "k1", "o1"},
                  "XYZ9",
                  plus(kDiurnalFromO1K1, kSemidiurnalFromM2S2)}),
    [](const ::testing::TestParamInfo<AtlasCase>& info) { return std::string(info.param.name); });

// The extraction of a 34-wave atlas gives the 14 columns as before, the other waves unread.
TEST(AtlasWavesExtraction, ThirtyFourWaveFolderFillsTheFourteenColumns) {
  fixture::TempDir dir;
  const AtlasCase c{"thirty_four", true, kThirtyFour, "", {}};
  const std::string path = write_atlas(dir, c);
  const auto run = fixture::run_extraction(path, {{-43.1, 147.3}}, -1.0);
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.lines.empty());
  for (std::size_t column = 0; column < kFourteen.size(); ++column) {
    const Constant& expected = hobart().at(kFourteen[column]);
    EXPECT_NEAR(run.amplitude_m[0][column], expected.amplitude_m, 1e-12) << kColumnNames[column];
    EXPECT_NEAR(run.phase_deg[0][column], expected.phase_deg, 1e-9) << kColumnNames[column];
  }
}

}  // namespace
