// The 14 constituents an atlas holds, in the column order of the tools' matrices, as the
// constituent table gives them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/constituents.hpp"

namespace fes {

constexpr int count_atlas_columns() {
  int count = 0;
  for (const Constituent& c : kConstituents) count += c.atlas_column >= 0;
  return count;
}

inline constexpr int kAtlasWaveCount = count_atlas_columns();

// Column c of an amplitude/phase row holds constituent kAtlasWaveConstituents[c] of the table.
inline constexpr std::array<int, kAtlasWaveCount> kAtlasWaveConstituents = [] {
  std::array<int, kAtlasWaveCount> index{};
  for (int& i : index) i = -1;
  for (std::size_t k = 0; k < kConstituents.size(); ++k)
    if (kConstituents[k].atlas_column >= 0)
      index[static_cast<std::size_t>(kConstituents[k].atlas_column)] = static_cast<int>(k);
  return index;
}();

// ... and its canonical name is kAtlasWaves[c].
inline constexpr std::array<std::string_view, kAtlasWaveCount> kAtlasWaves = [] {
  std::array<std::string_view, kAtlasWaveCount> names{};
  for (std::size_t c = 0; c < names.size(); ++c)
    names[c] = kConstituents[static_cast<std::size_t>(kAtlasWaveConstituents[c])].name;
  return names;
}();

static_assert(kAtlasWaveCount == 14, "the tools' matrices have 14 columns");

}  // namespace fes
