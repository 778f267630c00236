// The land of the engine benchmarks' global grids: smooth "continents", about a quarter of the
// globe.
#pragma once

#include <cmath>

namespace bench {

inline constexpr double kPi = 3.14159265358979323846;

inline bool is_land(double lat_deg, double lon_deg) {
  const double lat = lat_deg * kPi / 180, lon = lon_deg * kPi / 180;
  return std::sin(3 * lat) * std::cos(2 * lon) + 0.3 * std::sin(5 * lon) > 0.75 || lat_deg < -78;
}

}  // namespace bench
