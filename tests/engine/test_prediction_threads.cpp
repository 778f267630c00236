// Prediction of several points on several threads: every elevation bit for bit as one thread
// gives it, whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "atlas_columns.hpp"
#include "tide_model/prediction.hpp"
#include "tide_model/prediction_threads.hpp"

namespace {

constexpr int kCodeFrom1985 = 2;

// Distinct constants for point `p`: every wave present, amplitudes and phases differing by
// wave and by point.
AtlasColumns point_constants(int p) {
  AtlasColumns constants;
  for (std::size_t c = 0; c < constants.amplitude_m.size(); ++c) {
    constants.amplitude_m[c] = 0.01 * static_cast<double>((c + 1) * (p + 1));
    constants.phase_deg[c] = std::fmod(37.0 * static_cast<double>(c) + 101.0 * p, 360.0);
  }
  return constants;
}

std::uint64_t bits(double value) {
  std::uint64_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

// Seven runs of unequal lengths (seven divides evenly by none of the thread counts below):
// point A twice, apart; a land point whose constants are all 0; one sample alone; a run
// with gaps in its times; a run of 83 days, over which the phasors restart.
class PredictionThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int p = 0; p < 4; ++p) constants_.push_back(point_constants(p));
    const AtlasColumns* a = &constants_[0];
    const AtlasColumns* b = &constants_[1];
    const AtlasColumns* c = &constants_[2];
    const AtlasColumns* d = &constants_[3];
    add_hourly(a, 8000.0, 500);
    add_hourly(&land_, 8000.0, 37);
    add_hourly(b, 123.5, 1);
    add_hourly(a, 9000.0, 200);  // A again, with other times
    const int gappy = static_cast<int>(time_hours_.size());
    for (double h : {0.0, 1.0, 2.0, 10.0, 10.5, 11.0, 500.0, 501.0, 1000.25})
      time_hours_.push_back(h);
    add_run(gappy, c);
    add_hourly(d, -30000.0, 2000);  // before the epoch, over 80 days
    add_hourly(b, 20000.0, 3);
    // The 14 waves, then the minors inferred from them.
    for (const AtlasColumns* constants : run_constants_)
      run_harmonics_.push_back(atlas_harmonics_with_minors(*constants));
    for (const std::vector<fes::WaveConstant>& h : run_harmonics_) harmonics_of_run_.push_back(&h);
  }

  void add_hourly(const AtlasColumns* constants, double first_hours, int count) {
    const int start = static_cast<int>(time_hours_.size());
    for (int i = 0; i < count; ++i) time_hours_.push_back(first_hours + i);
    add_run(start, constants);
  }

  void add_run(int start, const AtlasColumns* constants) {
    runs_.push_back({start, static_cast<int>(time_hours_.size())});
    run_constants_.push_back(constants);
  }

  std::vector<AtlasColumns> constants_;
  AtlasColumns land_;  // all 0
  std::vector<double> time_hours_;
  std::vector<fes::PointSamples> runs_;
  std::vector<const AtlasColumns*> run_constants_;             // of each run
  std::vector<std::vector<fes::WaveConstant>> run_harmonics_;  // of each run
  std::vector<const std::vector<fes::WaveConstant>*> harmonics_of_run_;
};

TEST_F(PredictionThreads, EveryThreadCountGivesTheElevationsOfOneThreadBitForBit) {
  // The reference: predict_harmonics on each run in turn.
  std::vector<double> expected(time_hours_.size());
  for (std::size_t i = 0; i < runs_.size(); ++i)
    fes::predict_harmonics(run_harmonics_[i], kCodeFrom1985, time_hours_.data() + runs_[i].start,
                           runs_[i].end - runs_[i].start, expected.data() + runs_[i].start);
  // The runs of A share their constants but not their times, and the land point is flat.
  ASSERT_NE(bits(expected[runs_[0].start]), bits(expected[runs_[3].start]));
  for (int k = runs_[1].start; k < runs_[1].end; ++k) ASSERT_EQ(bits(expected[k]), bits(0.0));

  for (int threads : {1, 2, 3, 4, 8, 16}) {
    std::vector<double> elevation_m(time_hours_.size(), std::numeric_limits<double>::quiet_NaN());
    fes::predict_points(runs_, harmonics_of_run_, kCodeFrom1985, time_hours_.data(),
                        elevation_m.data(), threads);
    for (std::size_t k = 0; k < expected.size(); ++k)
      ASSERT_EQ(bits(elevation_m[k]), bits(expected[k]))
          << threads << " threads, sample " << k << ": " << elevation_m[k] << " instead of "
          << expected[k];
  }
}

// A thread keeps the nodal factors of the days it has met. A point predicted after others,
// by a thread that has kept factors of the same days, of other days, and more days than it
// keeps (13 years), gets the elevations a fresh thread computes.
TEST(PredictionThreadMemory, PointsPredictedBeforeChangeNoBit) {
  const AtlasColumns constants = point_constants(5);
  std::vector<double> year_hours;  // 2023, hourly, from 1985
  for (int i = 0; i < 8761; ++i) year_hours.push_back(333096.0 + i);
  std::vector<double> decade_hours;  // every 6 hours from 2010 to 2023, backwards
  for (double h = 333096.0; h > 219144.0; h -= 6.0) decade_hours.push_back(h);

  const auto predict = [&](const std::vector<double>& hours) {
    std::vector<double> elevation_m(hours.size());
    fes::predict_harmonics(atlas_harmonics_with_minors(constants), kCodeFrom1985, hours.data(),
                           static_cast<int>(hours.size()), elevation_m.data());
    return elevation_m;
  };
  std::vector<double> fresh;
  std::thread([&] { fresh = predict(year_hours); }).join();

  const std::vector<std::vector<double>> before[] = {
      {}, {year_hours}, {decade_hours}, {year_hours, decade_hours}};
  for (std::size_t c = 0; c < std::size(before); ++c) {
    std::vector<double> again;
    std::thread([&] {
      for (const std::vector<double>& hours : before[c]) predict(hours);
      again = predict(year_hours);
    }).join();
    ASSERT_EQ(again.size(), fresh.size());
    for (std::size_t k = 0; k < fresh.size(); ++k)
      ASSERT_EQ(bits(again[k]), bits(fresh[k])) << "case " << c << ", sample " << k;
  }
}

TEST(PredictionThreadCount, OneThreadForSmallJobsAndNeverMoreThanRunsOrEight) {
  const long long cores = std::max(1u, std::thread::hardware_concurrency());
  struct Case {
    long long samples;
    std::size_t points;
    long long threads;
  };
  const Case cases[] = {
      {0, 0, 1},
      {50000, 1000, 1},                       // small: not worth a second thread
      {100000000, 1, 1},                      // one point is one run
      {100000000, 3, std::min(3LL, cores)},   // no more threads than runs
      {8761000, 1000, std::min(8LL, cores)},  // a year of hourly samples at 1,000 points
      {1000000000000LL, 100000, std::min(8LL, cores)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fes::prediction_threads(c.samples, c.points), c.threads)
        << c.samples << " samples, " << c.points << " points";
}

}  // namespace
