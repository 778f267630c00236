// The harmonic sums of a prediction's points on several threads.
#include "tide_model/prediction_threads.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "tide_model/prediction.hpp"

namespace fes {

int prediction_threads(long long samples, std::size_t points) {
  // Starting a thread costs about as much as predicting a few hundred samples: below this
  // many samples per thread the extra threads hardly shorten the run.
  constexpr long long kLeastSamplesPerThread = 100000;
  constexpr long long kMostThreads = 8;
  const long long cores = std::max(1u, std::thread::hardware_concurrency());
  const long long threads = std::min(
      {cores, kMostThreads, static_cast<long long>(points), samples / kLeastSamplesPerThread});
  return static_cast<int>(std::max(1LL, threads));
}

void predict_points(const std::vector<PointSamples>& points,
                    const std::vector<const std::vector<WaveConstant>*>& harmonics,
                    int date_reference_code, const double* time_hours, double* elevation_m,
                    int threads) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex lock;  // guards failure
  std::exception_ptr failure;
  // Each thread takes the next run not yet taken until none is left, or one has failed.
  const auto predict = [&] {
    try {
      for (std::size_t i = next++; i < points.size() && !stop; i = next++) {
        const PointSamples& p = points[i];
        predict_harmonics(*harmonics[i], date_reference_code, time_hours + p.start, p.end - p.start,
                          elevation_m + p.start);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(lock);
      if (!failure) failure = std::current_exception();
      stop = true;
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (int t = 1; t < threads; ++t) helpers.emplace_back(predict);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started and this one share the runs.
  }
  predict();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace fes
