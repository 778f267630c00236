// The 14 constituents an atlas holds, in the column order of the tools' matrices.
#pragma once

#include <array>
#include <string_view>

namespace fes {

inline constexpr int kAtlasWaveCount = 14;

// Column c of an amplitude/phase row holds kAtlasWaves[c].
inline constexpr std::array<std::string_view, kAtlasWaveCount> kAtlasWaves = {
    "2N2", "K1", "K2", "M2", "M4", "Mf", "Mm", "MSqm", "Mtm", "N2", "O1", "Q1", "P1", "S2"};

}  // namespace fes
