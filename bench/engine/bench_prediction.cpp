// Elevations per second of the tide prediction at one point: the 14 atlas waves, with and
// without the inferred minor constituents, for evenly spaced and for scattered times; and the
// 34 waves of a per-wave atlas with the minors still inferred from them (as the prediction tool
// sums such an atlas: 42 constituents).
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "atlas_columns.hpp"
#include "base/constituents.hpp"
#include "tide_model/prediction.hpp"

namespace {

// Cascais (Portugal) harmonic constants, TICON-4 (Hart-Davis, Dettmering, Seitz 2025,
// https://doi.org/10.17882/109129, CC BY 4.0), in atlas column order
// 2N2 K1 K2 M2 M4 Mf Mm MSqm Mtm N2 O1 Q1 P1 S2.
AtlasColumns cascais() {
  AtlasColumns c;
  c.amplitude_m = {0.029864, 0.068523, 0.097028, 0.965204, 0.010942, 0.004388, 0.003098,
                   0.000951, 0.000423, 0.208438, 0.059022, 0.018020, 0.021116, 0.344470};
  c.phase_deg = {30.0677,  54.8830,  88.8974, 65.4011,  181.7002, 126.6842, 288.1656,
                 277.7197, 253.8341, 48.0685, 314.7259, 260.9192, 44.5354,  91.9762};
  return c;
}

// Hobart (Australia) harmonic constants of the 34 waves of per-wave atlases, TICON-4 (as above).
std::vector<fes::WaveConstant> hobart_34_waves() {
  struct Row {
    const char* name;
    double amplitude_m, phase_deg;
  };
  const Row rows[] = {
      {"M2", 0.247284, 314.0982},   {"N2", 0.077475, 297.7538},  {"S2", 0.010819, 245.9344},
      {"K2", 0.006964, 236.9304},   {"2N2", 0.014598, 264.5825}, {"S1", 0.005362, 351.3049},
      {"K1", 0.218419, 292.5198},   {"P1", 0.065245, 288.2892},  {"O1", 0.146820, 270.6513},
      {"Q1", 0.035114, 253.4085},   {"M4", 0.006266, 253.1462},  {"MM", 0.002748, 223.4748},
      {"MF", 0.009871, 175.2466},   {"SA", 0.045426, 112.7177},  {"SSA", 0.016552, 173.5430},
      {"T2", 0.001543, 101.8299},   {"J1", 0.012434, 313.7570},  {"L2", 0.004733, 285.9904},
      {"R2", 0.001211, 201.9294},   {"MSF", 0.001595, 28.5299},  {"MSQM", 0.001137, 197.1215},
      {"EPS2", 0.004503, 258.8198}, {"M3", 0.001996, 11.6246},   {"MU2", 0.016298, 279.0929},
      {"MTM", 0.002515, 138.4272},  {"NU2", 0.013313, 300.2899}, {"LA2", 0.002968, 257.6053},
      {"MN4", 0.001655, 213.4501},  {"MS4", 0.003389, 289.2882}, {"MKS2", 0.001592, 26.3579},
      {"N4", 0.000166, 252.5757},   {"M6", 0.002015, 303.6750},  {"M8", 0.000218, 116.5881},
      {"S4", 0.002048, 210.2151}};
  std::vector<fes::WaveConstant> held;
  for (const Row& row : rows) {
    const int constituent = fes::find_constituent(row.name);
    if (constituent < 0) throw std::logic_error(std::string("no constituent named ") + row.name);
    held.push_back({row.amplitude_m, row.phase_deg, constituent});
  }
  return held;
}

constexpr int kCodeFrom1985 = 2;
constexpr double kStartOf2024Hours = 341856.0;

// Times from the start of 2024 with a fixed step.
std::vector<double> even_times(int count, double step_hours) {
  std::vector<double> times(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k)
    times[static_cast<std::size_t>(k)] = kStartOf2024Hours + k * step_hours;
  return times;
}

// Times `predict` (which fills the elevations at `times`) and counts elevations per second.
template <typename Predict>
void measure(benchmark::State& state, const std::vector<double>& times, Predict predict) {
  std::vector<double> elevations(times.size());
  for (auto _ : state) {
    predict(times.data(), static_cast<int>(times.size()), elevations.data());
    benchmark::DoNotOptimize(elevations.data());
    benchmark::ClobberMemory();
  }
  state.counters["elevations_per_s"] = benchmark::Counter(
      static_cast<double>(times.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void run(benchmark::State& state, const std::vector<double>& times, bool infer_minors) {
  const AtlasColumns constants = cascais();
  measure(state, times, [&](const double* t, int count, double* elevations) {
    if (infer_minors) {
      fes::predict_harmonics(atlas_harmonics_with_minors(constants), kCodeFrom1985, t, count,
                             elevations);
    } else {
      fes::predict_harmonics(atlas_harmonics(constants), kCodeFrom1985, t, count, elevations);
    }
  });
}

// One point over a leap year, hourly, from the 34 waves and the minors inferred from them
// (2Q1, sigma1, rho1, chi1, pi1, phi1, theta1, OO1: 42 constituents), the inference included in
// the time, as the prediction tool sums a 34-wave atlas at a point.
void BM_YearHourly34WavesWithMinors(benchmark::State& state) {
  const std::vector<fes::WaveConstant> held = hobart_34_waves();
  measure(state, even_times(8784, 1.0), [&](const double* t, int count, double* elevations) {
    std::vector<fes::WaveConstant> harmonics = held;
    const std::vector<fes::WaveConstant> minors = fes::infer_minor_constituents(held);
    harmonics.insert(harmonics.end(), minors.begin(), minors.end());
    fes::predict_harmonics(harmonics, kCodeFrom1985, t, count, elevations);
  });
}

// One point over a leap year, hourly, as the prediction tool calls it.
void BM_YearHourlyWithMinors(benchmark::State& state) { run(state, even_times(8784, 1.0), true); }
void BM_YearHourly14Waves(benchmark::State& state) { run(state, even_times(8784, 1.0), false); }
// One month every minute.
void BM_MonthEveryMinuteWithMinors(benchmark::State& state) {
  run(state, even_times(31 * 1440, 1.0 / 60.0), true);
}
// Scattered times: each one evaluated on its own.
void BM_ScatteredTimesWithMinors(benchmark::State& state) {
  std::vector<double> times = even_times(8784, 1.0);
  for (std::size_t k = 0; k < times.size(); ++k) times[k] += 0.001 * static_cast<double>(k % 7);
  run(state, times, true);
}

BENCHMARK(BM_YearHourlyWithMinors);
BENCHMARK(BM_YearHourly34WavesWithMinors);
BENCHMARK(BM_YearHourly14Waves);
BENCHMARK(BM_MonthEveryMinuteWithMinors);
BENCHMARK(BM_ScatteredTimesWithMinors);

}  // namespace

BENCHMARK_MAIN();
