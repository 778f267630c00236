// Whether the amplitudes of waves read in a unit their reader assumed (WaveField::assumed_unit)
// are those of an ocean tide in that unit: a wrong unit would scale every constant and elevation
// by 10 to 1000 without a word.
#pragma once

#include <string>
#include <vector>

#include "reading/atlas_family.hpp"

namespace fes {

// No ocean tide has an M2 of 20 m (the largest, in the Bay of Fundy, is about 6 m), and every
// ocean atlas has a wave above 1 mm somewhere at sea.
inline constexpr double kLargestPlausibleM2_m = 20.0;
inline constexpr double kSmallestPlausibleLargestWave_m = 0.001;

// Checks the waves of each assumption (one unit for one reason) on a sample of their grid: M2,
// or every wave of the assumption when M2 is not one, read along 16 lines of its grid (lines the
// file stores together, up to 1024 nodes a line). Adds one WARNING line (without prefix) to
// `warnings` for each assumption under which M2 exceeds kLargestPlausibleM2_m, or no wave
// sampled reaches kSmallestPlausibleLargestWave_m at any sea node: it names the file, the unit
// assumed and why. A sample of no sea node, or a file that cannot be read, says nothing (the
// jobs report such a file). `m2` is M2's index in the constituent table.
void check_assumed_units(const std::vector<AtlasWave>& waves, int m2,
                         std::vector<std::string>& warnings);

}  // namespace fes
