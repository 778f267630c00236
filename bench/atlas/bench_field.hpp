// The field both benchmark atlases hold: per wave, smooth functions of a point's unit vector
// p on the sphere (amplitude scale_w (0.6 + 0.4 p.d_w) in cm, Greenwich lag B_w + 150 p.e_w in
// degrees), on the land of the synthetic atlas.
#pragma once

#include <cmath>
#include <iterator>

#include "angles.h"

namespace bench {

struct Vec {
  double x, y, z;
  double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
};

inline Vec unit_vector(double lon_deg, double lat_deg) {
  const double lon = lon_deg * quelm::kDegToRad, lat = lat_deg * quelm::kDegToRad;
  return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

struct Wave {
  const char* name;
  double scale_cm;  // largest amplitude
};

// The waves of the newer global atlases, with amplitude scales of realistic ratios.
inline constexpr Wave kWaves[] = {
    {"2n2", 8},  {"eps2", 2}, {"j1", 3},   {"k1", 50}, {"k2", 30},  {"l2", 8},  {"la2", 2},
    {"m2", 300}, {"m3", 2},   {"m4", 10},  {"m6", 4},  {"m8", 1},   {"mf", 4},  {"mks2", 1},
    {"mm", 3},   {"mn4", 4},  {"ms4", 6},  {"msf", 1}, {"msqm", 1}, {"mtm", 1}, {"mu2", 7},
    {"n2", 60},  {"n4", 1},   {"nu2", 12}, {"o1", 35}, {"p1", 16},  {"q1", 7},  {"r2", 1},
    {"s1", 1},   {"s2", 110}, {"s4", 1},   {"sa", 5},  {"ssa", 3},  {"t2", 6}};
inline constexpr int kWaveCount = static_cast<int>(std::size(kWaves));

// The field of wave w of kWaves.
class WaveField {
 public:
  explicit WaveField(int w)
      : d_(unit_vector(25.0 * w, 30.0 - 3.0 * w)),
        e_(unit_vector(200.0 - 17.0 * w, -20.0 + 2.0 * w)),
        scale_cm_(kWaves[w].scale_cm),
        base_deg_(40.0 + 23.0 * w) {}

  double amplitude_cm(const Vec& p) const { return scale_cm_ * (0.6 + 0.4 * p.dot(d_)); }

  double phase_deg(const Vec& p) const {
    const double g = std::fmod(base_deg_ + 150.0 * p.dot(e_), 360.0);
    return g < 0.0 ? g + 360.0 : g;
  }

 private:
  Vec d_, e_;
  double scale_cm_, base_deg_;
};

}  // namespace bench
