// The amplitudes of waves in an assumed unit, checked on a sample of their grids.
#include "reading/unit_check.hpp"

#include <algorithm>
#include <optional>

#include "base/atlas_error.hpp"
#include "base/constants.hpp"
#include "base/messages.hpp"

namespace fes {

namespace {

// The sample: lines of the grid, and nodes along each.
constexpr long kSampleLines = 16;
constexpr long kSampleNodesPerLine = 1024;

// The blocks of the sample of a field: lines of the nodes the file stores together (rows of
// one latitude, or columns of one longitude), evenly spread, each node of a line or one in
// `stride` of them.
std::vector<NodeBlock> sample_blocks(const WaveField& field) {
  const bool columns = field.stored_lon_major();
  const long along = columns ? field.lat().count : field.lon().count;
  const long across = columns ? field.lon().count : field.lat().count;
  const long lines = std::min(kSampleLines, across);
  const long stride = (along + kSampleNodesPerLine - 1) / kSampleNodesPerLine;
  const long run = stride == 1 ? kMaxBlockSide : 1;
  std::vector<NodeBlock> blocks;
  for (long l = 0; l < lines; ++l) {
    const long line = lines == 1 ? 0 : l * (across - 1) / (lines - 1);
    for (long k = 0; k < along; k += stride * run) {
      const long count = std::min(run, along - k);
      blocks.push_back(columns ? NodeBlock{line, 1, k, count} : NodeBlock{k, count, line, 1});
    }
  }
  return blocks;
}

// The largest amplitude (m) at the sea nodes of the sample; nullopt when it holds none.
std::optional<double> largest_sampled(const WaveField& field) {
  const std::vector<NodeBlock> blocks = sample_blocks(field);
  const std::unique_ptr<NodeValues> values =
      field.start_job([&blocks](const std::function<void(const NodeBlock&)>& note) {
        for (const NodeBlock& block : blocks) note(block);
      });
  std::optional<double> largest;
  std::optional<WaveConstant> nodes[kMaxBlockSide * kMaxBlockSide];
  for (const NodeBlock& block : blocks) {
    values->read(block, nodes);
    for (long n = 0; n < block.lon_count * block.lat_count; ++n)
      if (nodes[n]) largest = std::max(largest.value_or(0.0), nodes[n]->amplitude_m);
  }
  return largest;
}

std::string unit_name(double metres_per_unit) {
  if (metres_per_unit == 1.0) return "metres";
  if (metres_per_unit == kMetresPerCentimetre) return "centimetres";
  if (metres_per_unit == kMetresPerMillimetre) return "millimetres";
  return number_text("units of %g m", metres_per_unit);
}

// The waves read under one assumption.
struct Assumption {
  AssumedUnit unit;
  std::vector<const AtlasWave*> waves;
};

}  // namespace

void check_assumed_units(const std::vector<AtlasWave>& waves, int m2,
                         std::vector<std::string>& warnings) {
  std::vector<Assumption> assumptions;
  for (const AtlasWave& wave : waves) {
    const std::optional<AssumedUnit> unit = wave.field->assumed_unit();
    if (!unit) continue;
    auto same = std::find_if(assumptions.begin(), assumptions.end(), [&](const Assumption& a) {
      return a.unit.metres_per_unit == unit->metres_per_unit && a.unit.why == unit->why;
    });
    if (same == assumptions.end()) same = assumptions.insert(assumptions.end(), {*unit, {}});
    same->waves.push_back(&wave);
  }
  for (const Assumption& assumption : assumptions) {
    const auto m2_wave =
        std::find_if(assumption.waves.begin(), assumption.waves.end(),
                     [m2](const AtlasWave* wave) { return wave->constituent == m2; });
    const bool has_m2 = m2_wave != assumption.waves.end();
    const std::vector<const AtlasWave*> sampled =
        has_m2 ? std::vector<const AtlasWave*>{*m2_wave} : assumption.waves;
    std::optional<double> largest_m;
    const AtlasWave* largest_in = sampled.front();
    try {
      for (const AtlasWave* wave : sampled) {
        const std::optional<double> wave_m = largest_sampled(*wave->field);
        if (wave_m && (!largest_m || *wave_m > *largest_m)) largest_m = wave_m, largest_in = wave;
      }
    } catch (const AtlasError&) {
      continue;
    }
    if (!largest_m) continue;
    std::string fault;
    if (has_m2 && *largest_m > kLargestPlausibleM2_m)
      fault = "its M2 reaches " + number_text("%.3g m", *largest_m) +
              ", more than any ocean tide (" + number_text("%.3g m", kLargestPlausibleM2_m) + ")";
    else if (*largest_m < kSmallestPlausibleLargestWave_m)
      fault = "no wave of it reaches " + number_text("%.3g m", kSmallestPlausibleLargestWave_m) +
              " at sea (" + number_text("%.3g m", *largest_m) + " at most)";
    if (fault.empty()) continue;
    warnings.push_back(atlas_message(
        largest_in->field->path(),
        "its amplitudes are read as " + unit_name(assumption.unit.metres_per_unit) + ", " +
            assumption.unit.why + "; but " + fault +
            ": the unit is likely wrong, and with it every amplitude and elevation of the atlas"));
  }
}

}  // namespace fes
