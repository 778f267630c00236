// The atlas waves, in the column order of the tide-atlas library.
#pragma once

#include <array>
#include <string_view>

#include "fes2004.h"

namespace atlas {

inline constexpr int kWaveCount = FES2004_WAVE_COUNT;

// Name of wave c, 0 <= c < kWaveCount ("2N2", "K1", ...), as the library lists it.
inline std::string_view wave_name(int c) { return fes2004_wave_name(c); }

// Amplitude (metres) and Greenwich phase lag (degrees) of every wave at one point. The builder
// is a program of its own that sees only the library's C interface, whose constants come as
// these amplitude and phase rows of the 14 columns: the library's C++ types are not its to use.
struct WaveConstants {
  std::array<double, kWaveCount> amplitude_m{};
  std::array<double, kWaveCount> phase_deg{};
};

}  // namespace atlas
