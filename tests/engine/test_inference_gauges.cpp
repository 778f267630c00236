// Minor constituents inferred from the atlas waves of two real tide gauges, against the
// constants the gauges' own harmonic analyses found.
//
// Constants from tests/data/gauges-full.csv: La Jolla, NOAA station 9410230 (public domain);
// Port Hardy, TICON-4 (Hart-Davis, Dettmering & Seitz 2025, https://doi.org/10.17882/109129,
// CC BY 4.0), both relayed by the Neaps tide database.
//
// Checked: the minors that are mostly gravitational and at least 3 mm at the gauge. Not checked:
// mu2 and eps2 (they share their speeds with the shallow-water compounds 2MS2 and MNS2) and R2
// (mostly radiational).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "atlas_columns.hpp"
#include "base/atlas_waves.hpp"
#include "base/constituents.hpp"
#include "tide_model/inference.hpp"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Constant {
  const char* name;
  double amplitude_m;
  double phase_deg;
};

struct GaugeCase {
  const char* station;
  std::vector<Constant> atlas_waves;  // the waves the inference reads
  std::vector<Constant> observed_minors;
};

void PrintTo(const GaugeCase& gauge, std::ostream* os) { *os << gauge.station; }

// An inference error of a few millimetres: 30 % of the observed amplitude plus 2 mm.
double tolerance_m(double observed_amplitude_m) { return 0.3 * observed_amplitude_m + 0.002; }

std::complex<double> as_complex(double amplitude_m, double phase_deg) {
  return std::polar(amplitude_m, -phase_deg * kDeg);
}

class RealGauge : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(RealGauge, InferredMinorsMatchObservedConstants) {
  const GaugeCase& gauge = GetParam();
  AtlasColumns atlas;
  for (const Constant& c : gauge.atlas_waves)
    for (int col = 0; col < fes::kAtlasWaveCount; ++col)
      if (fes::kAtlasWaves[static_cast<std::size_t>(col)] == c.name) {
        atlas.amplitude_m[static_cast<std::size_t>(col)] = c.amplitude_m;
        atlas.phase_deg[static_cast<std::size_t>(col)] = c.phase_deg;
      }
  const std::vector<fes::WaveConstant> inferred =
      fes::infer_minor_constituents(atlas_harmonics(atlas));
  for (const Constant& observed : gauge.observed_minors) {
    SCOPED_TRACE(std::string(gauge.station) + " " + observed.name);
    const int index = fes::find_constituent(observed.name);
    ASSERT_GE(index, 0);
    int found = 0;
    for (const fes::WaveConstant& h : inferred) {
      if (h.constituent != index) continue;
      ++found;
      const double difference_m = std::abs(as_complex(h.amplitude_m, h.phase_deg) -
                                           as_complex(observed.amplitude_m, observed.phase_deg));
      EXPECT_LT(difference_m, tolerance_m(observed.amplitude_m))
          << "inferred " << h.amplitude_m << " m " << h.phase_deg << " deg";
    }
    EXPECT_EQ(found, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Gauges, RealGauge,
                         ::testing::Values(GaugeCase{"La Jolla",
                                                     {{"Q1", 0.038, 184.4},
                                                      {"O1", 0.213, 191.8},
                                                      {"P1", 0.105, 203.1},
                                                      {"K1", 0.332, 207.0},
                                                      {"2N2", 0.015, 94.2},
                                                      {"N2", 0.117, 121.7},
                                                      {"M2", 0.500, 142.0},
                                                      {"S2", 0.204, 138.6},
                                                      {"K2", 0.058, 130.4}},
                                                     {{"2Q1", 0.005, 177.1},
                                                      {"RHO1", 0.007, 180.6},
                                                      {"J1", 0.020, 221.0},
                                                      {"OO1", 0.010, 244.2},
                                                      {"NU2", 0.023, 126.5},
                                                      {"LAMBDA2", 0.003, 141.5},
                                                      {"L2", 0.010, 132.0},
                                                      {"T2", 0.011, 131.9}}},
                                           GaugeCase{"Port Hardy",
                                                     {{"Q1", 0.05202, 227.11},
                                                      {"O1", 0.30073, 234.56},
                                                      {"P1", 0.15738, 247.50},
                                                      {"K1", 0.49975, 250.75},
                                                      {"2N2", 0.03187, 203.96},
                                                      {"N2", 0.27471, 229.42},
                                                      {"M2", 1.33313, 253.50},
                                                      {"S2", 0.42259, 283.52},
                                                      {"K2", 0.11253, 275.95}},
                                                     {{"2Q1", 0.00607, 227.28},
                                                      {"RHO1", 0.01055, 227.11},
                                                      {"J1", 0.02736, 264.54},
                                                      {"OO1", 0.01810, 284.64},
                                                      {"NU2", 0.05296, 231.93},
                                                      {"LAMBDA2", 0.00543, 260.88},
                                                      {"L2", 0.02503, 265.45},
                                                      {"T2", 0.02768, 270.63}}}),
                         [](const ::testing::TestParamInfo<GaugeCase>& info) {
                           std::string name = info.param.station;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
