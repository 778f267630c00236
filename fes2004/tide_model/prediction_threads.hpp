// The points of a prediction shared out among threads.
#pragma once

#include <cstddef>
#include <vector>

#include "tide_model/inference.hpp"

namespace fes {

// The samples `start` to `end` (exclusive) of the time and elevation arrays, all of one point.
struct PointSamples {
  int start;
  int end;
};

// The number of threads that predict_points is worth running on for `samples` samples in
// `points` runs: the machine's cores, at most 8 and at most one per run; 1 for small jobs.
int prediction_threads(long long samples, std::size_t points);

// predict_harmonics for every run of `points`, run i with the harmonics `*harmonics[i]`, on up
// to `threads` threads (the calling one included). Each run is predicted whole by one thread,
// exactly as predict_harmonics alone predicts it, so the elevations do not depend on
// `threads`. An exception of a prediction (out of memory) reaches the caller once every thread
// has stopped.
void predict_points(const std::vector<PointSamples>& points,
                    const std::vector<const std::vector<WaveConstant>*>& harmonics,
                    int date_reference_code, const double* time_hours, double* elevation_m,
                    int threads);

}  // namespace fes
