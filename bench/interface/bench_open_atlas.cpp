// One-point calls on an open atlas, as a program that asks for one place at a time makes them:
// the constants of every held wave, or a day of hourly elevations, at one point per call, the
// point moving through a ring of sea points around Iberia. Atlases: the TPXO layout of
// tests/tools/library-atlases (classic NetCDF, read from its memory map) and the sample atlas
// (NetCDF-4, read by the reader process the open atlas keeps); for comparison, the extraction
// that opens the atlas for each call. Threads share one open atlas.
//   bench-open-atlas [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fes2004.h"

namespace {

const std::string kClassic = QUELM_SOURCE_DIR "/tests/tools/library-atlases/tpxo";
const std::string kNetcdf4 = QUELM_SOURCE_DIR "/data/iberia-sample.nc";

constexpr int kRing = 16;

void ring_point(int k, double& lat_deg, double& lon_deg) {
  lat_deg = 37.2 + 0.2 * (k % kRing);
  lon_deg = -10.9 + 0.1 * (k % kRing);
}

void quiet(int, const char*, void*) {}

// The atlas every thread of a benchmark shares, opened by its first thread.
fes2004_atlas* shared = nullptr;

void open_shared(benchmark::State& state, const std::string& path) {
  fes2004_set_message_handler(quiet, nullptr);
  if (state.thread_index() == 0) shared = fes2004_atlas_open(path.c_str(), 1);
}

void close_shared(benchmark::State& state) {
  if (state.thread_index() != 0) return;
  fes2004_atlas_close(shared);
  shared = nullptr;
}

void BM_OnePointConstants(benchmark::State& state, const std::string& path) {
  open_shared(state, path);
  std::vector<double> amplitude(64), phase(64);
  int k = state.thread_index();
  for (auto _ : state) {
    double lat, lon;
    ring_point(k++, lat, lon);
    if (fes2004_atlas_constants(shared, 1, &lat, &lon, 0, nullptr, amplitude.data(), phase.data(),
                                1) != 0)
      state.SkipWithError("constants failed");
    benchmark::DoNotOptimize(amplitude.data());
  }
  close_shared(state);
}

void BM_OnePointDay(benchmark::State& state, const std::string& path) {
  open_shared(state, path);
  std::vector<double> lat(24), lon(24), hours(24), elevation(24);
  int k = state.thread_index();
  for (auto _ : state) {
    ring_point(k++, lat[0], lon[0]);
    for (int h = 0; h < 24; ++h) {
      lat[h] = lat[0];
      lon[h] = lon[0];
      hours[h] = 341856.0 + h;
    }
    if (fes2004_atlas_prediction(shared, 2, 24, lat.data(), lon.data(), hours.data(), 0, nullptr,
                                 elevation.data(), 1) != 0)
      state.SkipWithError("prediction failed");
    benchmark::DoNotOptimize(elevation.data());
  }
  close_shared(state);
}

// The extraction of the 14 columns at one point, the atlas opened for the call.
void BM_OnePointCallFunction(benchmark::State& state, const std::string& path) {
  fes2004_set_message_handler(quiet, nullptr);
  double amplitude[FES2004_WAVE_COUNT], phase[FES2004_WAVE_COUNT];
  double* amplitude_rows[1] = {amplitude};
  double* phase_rows[1] = {phase};
  int k = 0;
  for (auto _ : state) {
    double lat, lon;
    ring_point(k++, lat, lon);
    if (fes2004_extraction(path.c_str(), 1, &lat, &lon, amplitude_rows, phase_rows, 1) != 0)
      state.SkipWithError("extraction failed");
    benchmark::DoNotOptimize(amplitude);
  }
}

// The same calls on each atlas; `call_function_calls` of the extraction that opens the atlas
// each time, in `call_function_unit`.
void register_atlas(const std::string& name, const std::string& path, int call_function_calls,
                    benchmark::TimeUnit call_function_unit) {
  benchmark::RegisterBenchmark(("BM_OnePointConstants/" + name).c_str(), BM_OnePointConstants, path)
      ->Iterations(10000)
      ->Threads(1)
      ->Threads(2)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("BM_OnePointDay/" + name).c_str(), BM_OnePointDay, path)
      ->Iterations(10000)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("BM_OnePointCallFunction/" + name).c_str(), BM_OnePointCallFunction,
                               path)
      ->Iterations(call_function_calls)
      ->Unit(call_function_unit)
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  register_atlas("classic", kClassic, 1000, benchmark::kMicrosecond);
  register_atlas("netcdf4", kNetcdf4, 100, benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
