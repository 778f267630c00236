// What a program computes through the library's C interface on an atlas: the constants of
// every held wave, the 14 extraction columns and a day of hourly elevations at a few points,
// and the lines its handler is told. Shared by the tests of threads and of host programs.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fes2004.h"

namespace library_calls {

// Sea points of the atlases around Iberia, and one off every grid (a WARNING line each call)
// but that of the global Tide Model Driver 3.0 file.
inline const std::vector<double> kLat = {38.5, 41.2, 37.0, 39.7, 60.0};
inline const std::vector<double> kLon = {-10.2, -12.3, -9.5, -11.4, 20.0};

// Lines a thread's handler received.
inline void collect(int level, const char* text, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(
      (level == FES2004_ERROR ? "ERROR: " : "WARNING: ") + std::string(text));
}

// What one thread computes on an open atlas, and the lines it is told.
struct Results {
  std::vector<double> amplitude_m, phase_deg;  // every held wave at every point
  std::vector<double> column_amplitude_m;      // the 14 extraction columns
  std::vector<double> elevation_m;             // 24 hourly samples at every point
  std::vector<std::string> lines;
  int status = 0;

  bool operator==(const Results& other) const {
    auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
      return a.size() == b.size() &&
             (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
    };
    return same(amplitude_m, other.amplitude_m) && same(phase_deg, other.phase_deg) &&
           same(column_amplitude_m, other.column_amplitude_m) &&
           same(elevation_m, other.elevation_m) && lines == other.lines && status == other.status;
  }
};

// Constants, extraction and prediction at the points (lats, lons) on `atlas`; with a null
// atlas, the functions that open `path` for the call.
inline Results compute(fes2004_atlas* atlas, const std::string& path,
                       const std::vector<double>& lats = kLat,
                       const std::vector<double>& lons = kLon) {
  Results r;
  fes2004_set_message_handler(collect, &r.lines);
  const int n = static_cast<int>(lats.size());
  if (atlas) {
    const int waves = fes2004_atlas_wave_count(atlas);
    r.amplitude_m.assign(static_cast<std::size_t>(n * waves), -1.0);
    r.phase_deg.assign(r.amplitude_m.size(), -1.0);
    r.status |= fes2004_atlas_constants(atlas, n, lats.data(), lons.data(), waves, nullptr,
                                        r.amplitude_m.data(), r.phase_deg.data(),
                                        1 | FES2004_UNKNOWN_AS_NAN);
  }
  std::vector<double> amplitude(static_cast<std::size_t>(n * FES2004_WAVE_COUNT), -1.0);
  std::vector<double> phase(amplitude.size(), -1.0);
  std::vector<double*> amplitude_rows, phase_rows;
  for (int i = 0; i < n; ++i) {
    amplitude_rows.push_back(&amplitude[static_cast<std::size_t>(i * FES2004_WAVE_COUNT)]);
    phase_rows.push_back(&phase[static_cast<std::size_t>(i * FES2004_WAVE_COUNT)]);
  }
  r.status |= atlas ? fes2004_atlas_extraction(atlas, n, lats.data(), lons.data(),
                                               amplitude_rows.data(), phase_rows.data(), 1)
                    : fes2004_extraction(path.c_str(), n, lats.data(), lons.data(),
                                         amplitude_rows.data(), phase_rows.data(), 1);
  r.column_amplitude_m = amplitude;
  std::vector<double> lat, lon, hours;
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < 24; ++h) {
      lat.push_back(lats[static_cast<std::size_t>(i)]);
      lon.push_back(lons[static_cast<std::size_t>(i)]);
      hours.push_back(8760.0 * 3 + h);
    }
  }
  r.elevation_m.assign(hours.size(), -1.0);
  const int count = static_cast<int>(hours.size());
  r.status |= atlas ? fes2004_atlas_prediction(atlas, 2, count, lat.data(), lon.data(),
                                               hours.data(), 0, nullptr, r.elevation_m.data(), 1)
                    : fes2004_prediction(path.c_str(), 2, count, lat.data(), lon.data(),
                                         hours.data(), r.elevation_m.data(), 1);
  fes2004_set_message_handler(nullptr, nullptr);
  return r;
}

}  // namespace library_calls
