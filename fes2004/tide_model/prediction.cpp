// Tide prediction: sum of f H cos(V + u - G) over the constituents, evaluated with phasors
// rotated from sample to sample along evenly spaced times.
#include "tide_model/prediction.hpp"

#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>
#include <unordered_map>

#include "base/constants.hpp"
#include "base/constituents.hpp"
#include "tide_model/astronomy.hpp"
#include "tide_model/epoch.hpp"
#include "tide_model/nodal.hpp"

namespace fes {
namespace {

// Nodal corrections are taken at the middle of each interval of this length, counted from
// 0h UT. Over half a day f drifts by at most 1e-4 and u by 0.01 degrees for the major waves
// (8e-4 and 0.08 degrees for L2): at most 0.05 mm of elevation at a strongly diurnal gauge.
constexpr double kNodalIntervalHours = 24.0;

// Two times lie on the same even grid when they differ from it by at most this (3.6 ms):
// the phase error is then below 2e-4 degrees for the fastest constituent.
constexpr double kGridToleranceHours = 1e-6;

// Phasors rotated over more than this restart from the exact arguments, so that neither rounding
// nor the quadratic terms of the mean longitudes (linear rates are used in between) accumulate.
constexpr double kLongestRotationHours = 30.0 * 24.0;

// Nodal intervals whose factors a thread keeps: eleven years of days.
constexpr std::size_t kMostKeptIntervals = 4096;

// The factors of nodal interval `interval` (counted from MJD 0). The points of a prediction
// mostly share their days, and these factors are most of the cost of a day of hourly samples,
// so each thread keeps those it has computed; a kept value is bit for bit the one computed anew.
const NodalFactors& interval_nodal_factors(double interval) {
  thread_local std::unordered_map<double, NodalFactors> kept;
  const auto found = kept.find(interval);
  if (found != kept.end()) return found->second;
  if (kept.size() >= kMostKeptIntervals) kept.clear();
  const double middle_mjd = (interval + 0.5) * kNodalIntervalHours / 24.0;
  const AstronomicalArguments a = astronomical_arguments(middle_mjd);
  return kept.emplace(interval, nodal_factors(nodal_angles(a.n_deg, a.p_deg))).first->second;
}

// Two phasors side by side, the width of the vector registers every x86-64 processor has, so
// that running sums stay in registers. The sum of a sample gathers four partial sums, one per
// harmonic index modulo 4: the even pairs hold indices 0 and 1 modulo 4, the odd pairs 2 and 3.
using Pair = double __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 2;
constexpr std::size_t kPairsPerBlock = 2;

class Predictor {
 public:
  Predictor(const std::vector<WaveConstant>& harmonics, int date_reference_code)
      : epoch_mjd_(epoch_mjd(date_reference_code)) {
    const std::vector<Constituent>& table = constituents();
    for (const WaveConstant& h : harmonics) {
      if (h.constituent < 0 || static_cast<std::size_t>(h.constituent) >= table.size()) continue;
      if (h.amplitude_m == 0.0) continue;
      const Constituent& c = table[static_cast<std::size_t>(h.constituent)];
      constituent_.push_back(&c);
      // H exp(-iG): the constant part of each phasor.
      constant_.push_back(std::polar(h.amplitude_m, -h.phase_deg * kDegToRad));
      speed_rad_per_hour_.push_back(speed_deg_per_hour(c) * kDegToRad);
    }
    const std::size_t blocks =
        (constituent_.size() + kLanes * kPairsPerBlock - 1) / (kLanes * kPairsPerBlock);
    const std::size_t pairs = blocks * kPairsPerBlock;
    re_.assign(pairs, Pair{});
    im_.assign(pairs, Pair{});
    step_re_.assign(pairs, Pair{1.0, 1.0});
    step_im_.assign(pairs, Pair{});
    nodal_.assign(constituent_.size(), 1.0);
  }

  void run(const double* time_hours, int count, double* elevation_m) {
    if (constituent_.empty()) {
      for (int k = 0; k < count; ++k)
        elevation_m[k] =
            std::isfinite(time_hours[k]) ? 0.0 : std::numeric_limits<double>::quiet_NaN();
      return;
    }
    bool on_grid = false;
    double anchor_hours = 0.0;
    double step_hours = 0.0;
    double steps_from_anchor = 0.0;
    int i = 0;
    while (i < count) {
      const double t = time_hours[i];
      // A time that is no time has no tide; the next sample starts anew.
      if (!std::isfinite(t)) {
        elevation_m[i++] = std::numeric_limits<double>::quiet_NaN();
        on_grid = false;
        continue;
      }
      const double interval = std::floor((epoch_mjd_ * 24.0 + t) / kNodalIntervalHours);
      const bool continues =
          on_grid &&
          std::fabs(t - (anchor_hours + steps_from_anchor * step_hours)) <= kGridToleranceHours &&
          std::fabs(t - anchor_hours) <= kLongestRotationHours;
      if (!continues) {
        start(t, interval);
        anchor_hours = t;
        steps_from_anchor = 0.0;
        on_grid = i + 1 < count && std::isfinite(time_hours[i + 1]);
        if (on_grid) {
          step_hours = time_hours[i + 1] - t;
          set_step(step_hours);
        }
      } else if (interval != nodal_interval_) {
        change_nodal_interval(interval);
      }
      // The samples that follow on the grid within the same nodal interval.
      const double interval_start_hours = interval * kNodalIntervalHours - epoch_mjd_ * 24.0;
      const double interval_end_hours = interval_start_hours + kNodalIntervalHours;
      int end = i + 1;
      while (on_grid && end < count) {
        const double next = time_hours[end];
        const double expected =
            anchor_hours + (steps_from_anchor + static_cast<double>(end - i)) * step_hours;
        if (!(next >= interval_start_hours && next < interval_end_hours) ||
            std::fabs(next - expected) > kGridToleranceHours)
          break;
        ++end;
      }
      rotate(end - i, elevation_m + i);
      steps_from_anchor += static_cast<double>(end - i);
      i = end;
    }
  }

 private:
  // f exp(iu) of every harmonic at the middle of a nodal interval.
  void compute_nodal(double interval, std::vector<std::complex<double>>& factors) {
    const NodalFactors& by_kind = interval_nodal_factors(interval);
    factors.resize(constituent_.size());
    for (std::size_t h = 0; h < constituent_.size(); ++h)
      factors[h] = constituent_nodal_factor(*constituent_[h], by_kind);
  }

  void set_phasor(std::size_t h, std::complex<double> z) {
    re_[h / kLanes][h % kLanes] = z.real();
    im_[h / kLanes][h % kLanes] = z.imag();
  }

  std::complex<double> phasor(std::size_t h) const {
    return {re_[h / kLanes][h % kLanes], im_[h / kLanes][h % kLanes]};
  }

  // Phasors at time t (hours since the epoch), from the equilibrium arguments.
  void start(double t, double interval) {
    if (interval != nodal_interval_) {
      compute_nodal(interval, nodal_);
      nodal_interval_ = interval;
    }
    const AstronomicalArguments a = astronomical_arguments(epoch_mjd_ + t / 24.0);
    for (std::size_t h = 0; h < constituent_.size(); ++h) {
      const double v = equilibrium_argument_deg(*constituent_[h], a) * kDegToRad;
      set_phasor(h, constant_[h] * nodal_[h] * std::polar(1.0, v));
    }
  }

  // Keeps the running phasors and replaces the nodal factors of the old interval by the new one's.
  void change_nodal_interval(double interval) {
    compute_nodal(interval, next_nodal_);
    for (std::size_t h = 0; h < constituent_.size(); ++h) {
      // next / old, written out: the library's complex division guards against overflow slowly.
      const std::complex<double> old = nodal_[h];
      set_phasor(h, phasor(h) * next_nodal_[h] * std::conj(old) / std::norm(old));
    }
    nodal_.swap(next_nodal_);
    nodal_interval_ = interval;
  }

  void set_step(double step_hours) {
    if (step_hours == cached_step_hours_) return;
    cached_step_hours_ = step_hours;
    for (std::size_t h = 0; h < constituent_.size(); ++h) {
      const double angle = speed_rad_per_hour_[h] * step_hours;
      step_re_[h / kLanes][h % kLanes] = std::cos(angle);
      step_im_[h / kLanes][h % kLanes] = std::sin(angle);
    }
  }

  // Writes the real part of the sum of the phasors for n samples, rotating them by one step each.
  void rotate(int n, double* out) {
    const std::size_t pairs = re_.size();
    Pair* re = re_.data();
    Pair* im = im_.data();
    const Pair* cr = step_re_.data();
    const Pair* ci = step_im_.data();
    for (int j = 0; j < n; ++j) {
      Pair even{};
      Pair odd{};
      for (std::size_t b = 0; b < pairs; b += kPairsPerBlock) {
        const Pair x0 = re[b];
        const Pair y0 = im[b];
        const Pair x1 = re[b + 1];
        const Pair y1 = im[b + 1];
        even += x0;
        odd += x1;
        re[b] = x0 * cr[b] - y0 * ci[b];
        im[b] = x0 * ci[b] + y0 * cr[b];
        re[b + 1] = x1 * cr[b + 1] - y1 * ci[b + 1];
        im[b + 1] = x1 * ci[b + 1] + y1 * cr[b + 1];
      }
      out[j] = (even[0] + even[1]) + (odd[0] + odd[1]);
    }
  }

  double epoch_mjd_;
  std::vector<const Constituent*> constituent_;
  std::vector<std::complex<double>> constant_;
  std::vector<double> speed_rad_per_hour_;
  std::vector<Pair> re_, im_;            // f H exp(i (V + u - G)) at the next sample
  std::vector<Pair> step_re_, step_im_;  // exp(i omega dt)
  std::vector<std::complex<double>> nodal_, next_nodal_;
  double nodal_interval_ = std::nan("");
  double cached_step_hours_ = std::nan("");
};

}  // namespace

void predict_harmonics(const std::vector<WaveConstant>& harmonics, int date_reference_code,
                       const double* time_hours, int count, double* elevation_m) {
  if (count <= 0) return;
  Predictor predictor(harmonics, date_reference_code);
  predictor.run(time_hours, count, elevation_m);
}

}  // namespace fes
