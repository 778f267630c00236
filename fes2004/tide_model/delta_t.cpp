// Delta T from a yearly table, extrapolated by polynomials outside it.
#include "tide_model/delta_t.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace fes {
namespace {

constexpr int kFirstYear = 1950;

// TT - UT1 (s) on 1 January of each year from 1950 (IERS Rapid Service / Prediction Centre,
// USNO: the historic values of McCarthy & Babcock (1986) before 1973, the monthly
// determinations since; from 1972, 32.184 s + (TAI - UTC) - (UT1 - UTC)).
constexpr std::array<double, 76> kDeltaTSeconds = {
    29.15, 29.57, 29.97, 30.36, 30.72, 31.07, 31.35, 31.68, 32.18, 32.68,  // 1950
    33.15, 33.59, 34.00, 34.47, 35.03, 35.73, 36.54, 37.43, 38.29, 39.20,  // 1960
    40.18, 41.17, 42.23, 43.37, 44.49, 45.48, 46.46, 47.52, 48.53, 49.59,  // 1970
    50.54, 51.38, 52.17, 52.96, 53.79, 54.34, 54.87, 55.32, 55.82, 56.30,  // 1980
    56.86, 57.57, 58.31, 59.12, 59.98, 60.78, 61.63, 62.29, 62.97, 63.47,  // 1990
    63.83, 64.09, 64.30, 64.47, 64.57, 64.69, 64.85, 65.15, 65.46, 65.78,  // 2000
    66.07, 66.32, 66.60, 66.91, 67.28, 67.64, 68.10, 68.59, 68.97, 69.22,  // 2010
    69.36, 69.36, 69.29, 69.20, 69.18, 69.13,                              // 2020
};
constexpr double kLastYear = kFirstYear + static_cast<double>(kDeltaTSeconds.size()) - 1.0;

// Morrison & Stephenson (2004): -20 + 32 u^2 s, u in centuries from 1820.
double long_term_parabola(double year) {
  const double u = (year - 1820.0) / 100.0;
  return -20.0 + 32.0 * u * u;
}

// Espenak & Meeus (2006), NASA/TP-2006-214141: 2005-2050, 2050-2150, then the parabola.
double future_polynomial(double year) {
  if (year < 2050.0) {
    const double t = year - 2000.0;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  if (year < 2150.0) return long_term_parabola(year) - 0.5628 * (2150.0 - year);
  return long_term_parabola(year);
}

}  // namespace

double delta_t_seconds(double mjd_ut) {
  // Decimal year: MJD 51544 is 2000 January 1, 0h.
  const double year = 2000.0 + (mjd_ut - 51544.0) / 365.25;
  if (std::isnan(year)) return year;
  if (year < kFirstYear)
    return long_term_parabola(year) - long_term_parabola(kFirstYear) + kDeltaTSeconds.front();
  if (year >= kLastYear)
    return future_polynomial(year) - future_polynomial(kLastYear) + kDeltaTSeconds.back();
  const double position = year - kFirstYear;
  const auto k = static_cast<std::size_t>(position);
  const double fraction = position - static_cast<double>(k);
  return (1.0 - fraction) * kDeltaTSeconds[k] + fraction * kDeltaTSeconds[k + 1];
}

}  // namespace fes
