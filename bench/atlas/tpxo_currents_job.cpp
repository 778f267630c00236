// One job of scripts/bench-tpxo on the TPXO bench atlas through the C interface, for the
// elevations and the depth-averaged velocities u, v alike:
//   bench-tpxo-currents JOB ATLAS POINTS
// JOB: elevation (the constants of every wave the atlas holds at the points), currents (those of
// u, then of v), elevation-month and currents-month (the hourly prediction of January 2024 at
// the points: the elevation, or u then v; minors inferred). POINTS: "lon lat 0" lines as
// scripts/bench-timing.sh writes them (other lines passed over). Prints a checksum of the
// values and the count of the library's lines, so that the work is not optimised away.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fes2004.h"

namespace {

constexpr int kMonthHours = 31 * 24;
constexpr double kStart2024Hours = 8766.0 * 24.0;  // since 2000-01-01 00:00 UT
constexpr int kPointsPerCall = 100;                // of the predictions: 74,400 samples a call

long messages = 0;
void count_message(int, const char*, void*) { ++messages; }

double sum_finite(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values)
    if (std::isfinite(v)) sum += std::fabs(v);
  return sum;
}

// The constants of `quantity` of every wave at the points.
double constants(fes2004_atlas* atlas, int quantity, const std::vector<double>& lat,
                 const std::vector<double>& lon) {
  const int n = static_cast<int>(lat.size());
  std::vector<int> waves;
  for (int i = 0; i < fes2004_atlas_wave_count(atlas); ++i)
    waves.push_back(fes2004_atlas_wave(atlas, i));
  std::vector<double> amplitude(static_cast<std::size_t>(n) * waves.size()),
      phase_deg(amplitude.size());
  const int count = static_cast<int>(waves.size());
  if (fes2004_atlas_quantity_constants(atlas, quantity, n, lat.data(), lon.data(), count,
                                       waves.data(), amplitude.data(), phase_deg.data(),
                                       1 | FES2004_UNKNOWN_AS_NAN) != 0)
    std::exit(1);
  return sum_finite(amplitude);
}

// The hourly prediction of `quantity` over January 2024 at the points, kPointsPerCall at a time.
double month(fes2004_atlas* atlas, int quantity, const std::vector<double>& lat,
             const std::vector<double>& lon) {
  double sum = 0.0;
  std::vector<double> lats, lons, hours, values;
  for (std::size_t first = 0; first < lat.size(); first += kPointsPerCall) {
    lats.clear(), lons.clear(), hours.clear();
    for (std::size_t p = first; p < lat.size() && p < first + kPointsPerCall; ++p)
      for (int h = 0; h < kMonthHours; ++h) {
        lats.push_back(lat[p]);
        lons.push_back(lon[p]);
        hours.push_back(kStart2024Hours + h);
      }
    values.assign(lats.size(), 0.0);
    if (fes2004_atlas_quantity_prediction(atlas, quantity, 3, static_cast<int>(lats.size()),
                                          lats.data(), lons.data(), hours.data(), 0, nullptr,
                                          values.data(), 1 | FES2004_UNKNOWN_AS_NAN) != 0)
      std::exit(1);
    sum += sum_finite(values);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string job = argc == 4 ? argv[1] : "";
  if (job != "elevation" && job != "currents" && job != "elevation-month" &&
      job != "currents-month") {
    std::fprintf(stderr,
                 "usage: bench-tpxo-currents elevation|currents|elevation-month|currents-month "
                 "ATLAS POINTS\n");
    return 2;
  }
  std::vector<double> lat, lon;
  std::ifstream in(argv[3]);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    double x = 0.0, y = 0.0;
    if (fields >> x >> y) lon.push_back(x), lat.push_back(y);
  }
  fes2004_set_message_handler(count_message, nullptr);
  fes2004_atlas* atlas = fes2004_atlas_open(argv[2], 1);
  if (!atlas) return 1;
  const bool currents = job.rfind("currents", 0) == 0;
  const bool by_month = job.find("month") != std::string::npos;
  double sum = 0.0;
  for (int quantity : currents ? std::vector<int>{FES2004_VELOCITY_EAST, FES2004_VELOCITY_NORTH}
                               : std::vector<int>{FES2004_ELEVATION})
    sum += by_month ? month(atlas, quantity, lat, lon) : constants(atlas, quantity, lat, lon);
  fes2004_atlas_close(atlas);
  std::printf("%s: %zu points, checksum %.6g, %ld library lines\n", job.c_str(), lat.size(), sum,
              messages);
  return 0;
}
