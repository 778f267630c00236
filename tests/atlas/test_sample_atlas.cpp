// The bundled sample atlas read through the library at the Cascais gauge: the extracted
// constants are the gauge's, and a prediction from them matches an independent predictor.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>
#include <vector>

#include "atlas_columns.hpp"
#include "fes2004.h"
#include "gauge_table.hpp"
#include "reference_time_scale.hpp"
#include "test_data.hpp"
#include "tide_model/prediction.hpp"

namespace {

constexpr double kCascaisLon = -9.417, kCascaisLat = 38.692;
const std::string kSampleAtlas = QUELM_SOURCE_DIR "/data/iberia-sample.nc";

AtlasColumns extract_cascais() {
  AtlasColumns constants;
  double* amplitude[1] = {constants.amplitude_m.data()};
  double* phase[1] = {constants.phase_deg.data()};
  fes2004_extraction(kSampleAtlas.c_str(), 1, &kCascaisLat, &kCascaisLon, amplitude, phase, 1);
  return constants;
}

const atlas::GaugeTable& iberia_table() {
  static const atlas::GaugeTable table =
      atlas::read_gauge_table(QUELM_SOURCE_DIR "/data/iberia-gauges.csv");
  return table;
}

const atlas::Gauge& cascais_gauge() {
  for (const atlas::Gauge& gauge : iberia_table().gauges) {
    if (gauge.station == "cascais-209-prt-uhslc_fd") return gauge;
  }
  throw std::runtime_error("no Cascais gauge in the table");
}

// The gauge's constant of atlas column c; throws when the table lacks it.
std::complex<double> gauge_constant(const atlas::Gauge& gauge, int c) {
  const int w = atlas::wave_index(iberia_table(), std::string(fes::kAtlasWaves[c]));
  if (w < 0 || !gauge.constants_m[static_cast<std::size_t>(w)])
    throw std::runtime_error("the gauge lacks " + std::string(fes::kAtlasWaves[c]));
  return *gauge.constants_m[static_cast<std::size_t>(w)];
}

// The atlas holds the gauge's own constants at the gauge, as single-precision floats (relative
// rounding 6e-8: 0.06 um on the 1 m M2). Each constituent within 1 um of amplitude and 1 um as a
// complex constant a exp(ig), which bounds the phase error whatever the amplitude.
TEST(SampleAtlas, CascaisConstantsAreTheGauges) {
  const AtlasColumns extracted = extract_cascais();
  const atlas::Gauge& gauge = cascais_gauge();
  for (int c = 0; c < fes::kAtlasWaveCount; ++c) {
    SCOPED_TRACE(std::string(fes::kAtlasWaves[c]));
    const std::complex<double> expected = gauge_constant(gauge, c);
    EXPECT_LT(std::fabs(extracted.amplitude_m[c] - std::abs(expected)), 1e-6);
    EXPECT_LT(std::abs(atlas::complex_constant(extracted.amplitude_m[c], extracted.phase_deg[c]) -
                       expected),
              1e-6);
  }
}

// January 2024, hourly, the 14 waves alone (no inferred minors), against an independent
// predictor fed with the gauge's constants (tests/data/reference/README.md). From the gauge's
// constants the engine agrees with it to 0.009 mm RMS (test_prediction.cpp); the atlas's float
// rounding adds under 0.001 mm. 0.02 mm RMS is about twice that agreement, while a 0.1 % error in
// M2's nodal factor alone is 0.7 mm RMS here.
TEST(SampleAtlas, CascaisPredictionMatchesIndependentPredictor) {
  const test_data::Series reference = test_data::reference_series("reference/cascais-2024-01.csv");
  const std::vector<double>& hours = reference.time_hours;
  const std::vector<double>& expected_m = reference.elevation_m;
  ASSERT_EQ(hours.size(), 744u);  // 31 days of hourly samples

  std::vector<double> predicted_m(hours.size());
  fes::predict_harmonics(
      reference_time_scale::as_predicted_without_delta_t(
          atlas_harmonics(extract_cascais()), reference_time_scale::kDeltaTJanuary2024Seconds),
      2, hours.data(), static_cast<int>(hours.size()), predicted_m.data());
  double sum_sq = 0.0;
  for (std::size_t k = 0; k < hours.size(); ++k)
    sum_sq += std::pow(predicted_m[k] - expected_m[k], 2);
  const double rms_m = std::sqrt(sum_sq / hours.size());
  EXPECT_LT(rms_m, 0.02e-3);
  RecordProperty("rms_mm", std::to_string(rms_m * 1000.0));
}

}  // namespace
