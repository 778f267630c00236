// Prediction against an independent predictor's series, and the phasor rotation against
// sample-by-sample evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "atlas_columns.hpp"
#include "base/constants.hpp"
#include "base/constituents.hpp"
#include "constituent_lookup.hpp"
#include "nodal_corrections.hpp"
#include "reference_time_scale.hpp"
#include "test_data.hpp"
#include "tide_model/astronomy.hpp"
#include "tide_model/epoch.hpp"
#include "tide_model/nodal.hpp"
#include "tide_model/prediction.hpp"

namespace {

// The 14 constants of one station of iberia-gauges.csv, in atlas column order.
AtlasColumns station_constants(const std::string& station) {
  AtlasColumns constants;
  int found = 0;
  for (const test_data::GaugeRow& row : test_data::gauge_rows("iberia-gauges.csv")) {
    if (row.station != station) continue;
    for (int c = 0; c < fes::kAtlasWaveCount; ++c) {
      if (row.constituent != fes::kAtlasWaves[static_cast<std::size_t>(c)]) continue;
      constants.amplitude_m[static_cast<std::size_t>(c)] = row.amplitude_m;
      constants.phase_deg[static_cast<std::size_t>(c)] = row.phase_deg;
      ++found;
    }
  }
  EXPECT_EQ(found, fes::kAtlasWaveCount);
  return constants;
}

using test_data::Series;

Series reference_series() { return test_data::reference_series("reference/cascais-2024-01.csv"); }

constexpr int kCodeFrom1985 = 2;

// The reference series (tests/data/reference/README.md) follows the same conventions as the
// engine: over this month the engine agrees with it to 0.009 mm RMS and 0.031 mm at worst, the
// worst from taking f and u once a day (up to 0.05 mm, see prediction.cpp) and the series'
// printed micrometre. Tolerances: 0.02 mm RMS, about twice the agreement, and 0.06 mm at any
// hour, the daily-nodal bound plus rounding. Either a 0.1 % error in M2's nodal factor (0.7 mm
// RMS) or a 0.01 degree error in the argument of M2 (0.12 mm RMS) exceeds them.
TEST(PredictionReference, CascaisJanuary2024WithoutMinorsMatchesIndependentPredictor) {
  const AtlasColumns constants = station_constants("cascais-209-prt-uhslc_fd");
  const Series reference = reference_series();
  ASSERT_EQ(reference.time_hours.size(), 744u);  // January, hourly
  std::vector<double> predicted(reference.time_hours.size());
  fes::predict_harmonics(
      reference_time_scale::as_predicted_without_delta_t(
          atlas_harmonics(constants), reference_time_scale::kDeltaTJanuary2024Seconds),
      kCodeFrom1985, reference.time_hours.data(), static_cast<int>(predicted.size()),
      predicted.data());
  double sum_squares = 0.0;
  double worst = 0.0;
  for (std::size_t k = 0; k < predicted.size(); ++k) {
    const double difference = predicted[k] - reference.elevation_m[k];
    sum_squares += difference * difference;
    worst = std::max(worst, std::fabs(difference));
  }
  const double rms = std::sqrt(sum_squares / static_cast<double>(predicted.size()));
  std::printf("Cascais: RMS %.3f mm, max %.3f mm\n", rms * 1e3, worst * 1e3);
  EXPECT_LT(rms, 0.02e-3);
  EXPECT_LT(worst, 0.06e-3);
}

// Every constant of one station of gauges-full.csv as harmonics of the table.
std::vector<fes::WaveConstant> full_gauge_harmonics(const std::string& station) {
  std::vector<fes::WaveConstant> harmonics;
  for (const test_data::GaugeRow& row : test_data::gauge_rows("gauges-full.csv"))
    if (row.station == station)
      harmonics.push_back({row.amplitude_m, row.phase_deg, lookup::index_of(row.constituent)});
  EXPECT_FALSE(harmonics.empty()) << station;
  return harmonics;
}

// The sum f H cos(V + u - G) evaluated term by term at one instant, with f and u taken at
// the instant nodal_mjd.
double direct_elevation_m(const std::vector<fes::WaveConstant>& harmonics, double mjd,
                          double nodal_mjd) {
  const fes::AstronomicalArguments a = fes::astronomical_arguments(mjd);
  const std::vector<fes::NodalCorrection> nodal =
      nodal_corrections(fes::astronomical_arguments(nodal_mjd));
  double sum = 0.0;
  for (const fes::WaveConstant& h : harmonics) {
    const std::size_t c = static_cast<std::size_t>(h.constituent);
    const double v = fes::equilibrium_argument_deg(fes::constituents()[c], a);
    sum +=
        nodal[c].f * h.amplitude_m * std::cos((v + nodal[c].u_deg - h.phase_deg) * fes::kDegToRad);
  }
  return sum;
}

struct EvenSeries {
  const char* label;
  double start_hours;  // since 1985
  double step_hours;
  int count;
};

class EvenlySpacedTimes : public testing::TestWithParam<EvenSeries> {};

// Rotated phasors against evaluating every term at every sample, over a year of a gauge with
// 50 constituents: with the same f and u (those of 12:00 UT of the sample's day) they agree to
// a micrometre (the mean longitudes' quadratic terms, rounding); against f and u of the sample's
// own instant, the daily nodal update costs well under a tenth of a millimetre.
TEST_P(EvenlySpacedTimes, MatchTermByTermEvaluation) {
  const EvenSeries& s = GetParam();
  const std::vector<fes::WaveConstant> harmonics =
      full_gauge_harmonics("ticon-hobart-61220-aus-bom");
  ASSERT_EQ(harmonics.size(), 50u);
  std::vector<double> times(static_cast<std::size_t>(s.count));
  for (int k = 0; k < s.count; ++k)
    times[static_cast<std::size_t>(k)] = s.start_hours + k * s.step_hours;
  std::vector<double> predicted(times.size());
  fes::predict_harmonics(harmonics, kCodeFrom1985, times.data(), s.count, predicted.data());
  double worst_same_nodal = 0.0;
  double worst_instant_nodal = 0.0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double mjd = fes::epoch_mjd(kCodeFrom1985) + times[k] / 24.0;
    const double noon = std::floor(mjd) + 0.5;
    worst_same_nodal = std::max(worst_same_nodal,
                                std::fabs(predicted[k] - direct_elevation_m(harmonics, mjd, noon)));
    worst_instant_nodal = std::max(
        worst_instant_nodal, std::fabs(predicted[k] - direct_elevation_m(harmonics, mjd, mjd)));
  }
  EXPECT_LT(worst_same_nodal, 1e-6) << s.label;
  EXPECT_LT(worst_instant_nodal, 0.06e-3) << s.label;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EvenlySpacedTimes,
    testing::Values(EvenSeries{"2024 hourly", 341856.0, 1.0, 8784},
                    EvenSeries{"ten minutes across days", 341856.0 - 5.0, 1.0 / 6.0, 2000},
                    EvenSeries{"odd step", 341856.3, 0.37, 3000},
                    EvenSeries{"more than a day", 341856.0, 25.0, 400},
                    EvenSeries{"backwards", 350640.0, -1.0, 1000},
                    EvenSeries{"every ten days from 1985 to 2035", 0.0, 240.0, 1827}),
    [](const testing::TestParamInfo<EvenSeries>& info) {
      std::string name = info.param.label;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Times in any order give what each time gives alone, and what the evenly spaced run gives. The
// run turns its phasors at constant speeds from its first time, where a time alone takes delta T
// at that time: over these 250 hours of 2019 delta T drifts by 0.004 s, which turns M2 (0.5 m at
// La Jolla) by 1e-6 degrees, 1e-8 m. Hence 3e-8 m.
TEST(UnevenTimes, GiveTheSameElevationsAsEvenlySpacedOnes) {
  const std::vector<fes::WaveConstant> harmonics = full_gauge_harmonics("noaa-9410230");
  const int count = 500;
  std::vector<double> even(count);
  for (int k = 0; k < count; ++k) even[static_cast<std::size_t>(k)] = 300000.0 + 0.5 * k;
  std::vector<double> shuffled;
  for (int k = 0; k < count; ++k)
    shuffled.push_back(even[static_cast<std::size_t>((k * 7919) % count)]);
  std::vector<double> from_even(count), from_shuffled(count);
  fes::predict_harmonics(harmonics, kCodeFrom1985, even.data(), count, from_even.data());
  fes::predict_harmonics(harmonics, kCodeFrom1985, shuffled.data(), count, from_shuffled.data());
  for (int k = 0; k < count; ++k) {
    const std::size_t position = static_cast<std::size_t>((k * 7919) % count);
    EXPECT_NEAR(from_shuffled[static_cast<std::size_t>(k)], from_even[position], 3e-8) << k;
    double alone = 0.0;
    fes::predict_harmonics(harmonics, kCodeFrom1985, &shuffled[static_cast<std::size_t>(k)], 1,
                           &alone);
    EXPECT_NEAR(alone, from_shuffled[static_cast<std::size_t>(k)], 3e-8) << k;
  }
}

// The epochs of the date-reference codes: the same instant in each code's hours gives the same
// tide.
TEST(DateReferenceCodes, CountHoursFromTheirEpochs) {
  const AtlasColumns constants = station_constants("cascais-209-prt-uhslc_fd");
  // 2024-01-01 00:00 UT in hours since 1950, 1958, 1985, 2000 and 1985 again for an unknown code.
  const std::pair<int, double> instants[] = {{0, 24.0 * (60310 - 33282)},
                                             {1, 24.0 * (60310 - 36204)},
                                             {2, 341856.0},
                                             {3, 24.0 * (60310 - 51544)},
                                             {7, 341856.0}};
  double expected = 0.0;
  fes::predict_harmonics(atlas_harmonics(constants), 2, &instants[2].second, 1, &expected);
  // The independent predictor's first value, within the hourly bound of the reference test.
  EXPECT_NEAR(expected, -0.751413, 0.06e-3);
  for (const auto& [code, hours] : instants) {
    double elevation = 0.0;
    fes::predict_harmonics(atlas_harmonics(constants), code, &hours, 1, &elevation);
    EXPECT_NEAR(elevation, expected, 1e-9) << code;
  }
}

TEST(Prediction, EmptyAndZeroInputs) {
  const double time = 1000.0;
  double elevation = 42.0;
  fes::predict_harmonics({}, 2, &time, 1, &elevation);
  EXPECT_EQ(elevation, 0.0);
  fes::predict_harmonics({{1.0, 0.0, lookup::index_of("M2")}}, 2, &time, 0, &elevation);
  EXPECT_EQ(elevation, 0.0);  // count 0 writes nothing
  fes::predict_harmonics(atlas_harmonics_with_minors(AtlasColumns{}), 2, &time, 1, &elevation);
  EXPECT_EQ(elevation, 0.0);
}

// A time that is not a number or infinite gives NaN for its own sample and leaves the others
// as each time alone gives them, wherever it falls in an evenly spaced run; a prediction of no
// wave is NaN there too.
TEST(Prediction, NonFiniteTimesGiveNanForTheirSamplesAlone) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<double>> runs = {
      {nan, 341856.0, 341857.0},
      {341856.0, nan, 341858.0, 341859.0},
      {341856.0, 341857.0, inf},
      {-inf, 341856.0, nan, nan, 341860.0},
  };
  const std::vector<fes::WaveConstant> harmonics = full_gauge_harmonics("noaa-9410230");
  for (const std::vector<double>& times : runs) {
    for (const auto& waves : {harmonics, std::vector<fes::WaveConstant>{}}) {
      std::vector<double> elevations(times.size());
      fes::predict_harmonics(waves, kCodeFrom1985, times.data(), static_cast<int>(times.size()),
                             elevations.data());
      for (std::size_t k = 0; k < times.size(); ++k) {
        if (!std::isfinite(times[k])) {
          EXPECT_TRUE(std::isnan(elevations[k])) << k;
          continue;
        }
        double alone = nan;
        fes::predict_harmonics(waves, kCodeFrom1985, &times[k], 1, &alone);
        EXPECT_NEAR(elevations[k], alone, 1e-9) << k;
      }
    }
  }
}

}  // namespace
