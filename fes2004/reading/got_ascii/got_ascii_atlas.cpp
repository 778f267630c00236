// Opening GOT ASCII grids as atlas waves.
#include "reading/got_ascii/got_ascii_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "base/atlas_error.hpp"
#include "base/constants.hpp"
#include "base/names.hpp"
#include "reading/got_ascii/got_ascii_grid.hpp"

namespace fes {

namespace {

// Turns the header's limits into an axis by asking it for the coordinate of each node. With 361
// latitudes from 90 to -90, node_deg(1) is 89.5 and the values fall, so the axis is descending and
// its node 0 (-90) is stored as row 360.
GridAxis node_axis(const GotAsciiHeader& header, bool longitude, const std::string& path) {
  return axis_of_nodes(
      longitude ? header.nlon : header.nlat,
      [&](long k) { return longitude ? header.lon_deg(k) : header.lat_deg(k); }, longitude,
      atlas_message(path, std::string("its ") + (longitude ? "longitude" : "latitude") + " axis "));
}

// The constants of the cells of one job, gathered in one pass over the file.
class GatheredGotNodes : public NodeValues {
 public:
  // Does all the file reading of a job: the blocks are listed first, then their cells are fetched
  // together, so read() later works from memory alone.
  GatheredGotNodes(const GotAsciiGrid& grid, const GridAxis& lon, const GridAxis& lat,
                   double metres_per_unit, const BlockLister& list)
      : lon_(lon),
        lat_(lat),
        nlon_(static_cast<std::uint64_t>(grid.header().nlon)),
        metres_per_unit_(metres_per_unit) {
    list([this](const NodeBlock& block) {
      for (long j = 0; j < block.lat_count; ++j)
        for (long i = 0; i < block.lon_count; ++i)
          cells_.push_back(cell(block.lon_first + i, block.lat_first + j));
    });
    // read_cells throws unless the cells are strictly ascending, and read() searches them by
    // bisection. Blocks may share nodes, so 7, 3, 7 has to become 3, 7.
    std::sort(cells_.begin(), cells_.end());
    cells_.erase(std::unique(cells_.begin(), cells_.end()), cells_.end());
    grid.read_cells(cells_, amplitude_, phase_deg_);
  }

  // Fills `out` row by row, longitude varying fastest, so it needs room for lat_count * lon_count
  // entries. A node on land and a node that was not gathered both come out empty.
  void read(const NodeBlock& block, std::optional<WaveConstant>* out) const override {
    for (long j = 0; j < block.lat_count; ++j) {
      for (long i = 0; i < block.lon_count; ++i) {
        const std::uint64_t wanted = cell(block.lon_first + i, block.lat_first + j);
        const auto at = std::lower_bound(cells_.begin(), cells_.end(), wanted);
        std::optional<WaveConstant>& node = out[j * block.lon_count + i];
        node.reset();
        if (at == cells_.end() || *at != wanted) continue;
        const std::size_t n = static_cast<std::size_t>(at - cells_.begin());
        // Land is NaN here; a mark in either the amplitude or the phase block is enough to leave
        // the node without a constant.
        if (std::isnan(amplitude_[n]) || std::isnan(phase_deg_[n])) continue;
        node = WaveConstant{amplitude_[n] * metres_per_unit_, wrap_deg(phase_deg_[n])};
      }
    }
  }

 private:
  // Position of a node's value within a block of the file, counted from 0. With nlon 720 and 361
  // descending latitudes, i = 2, j = 0 gives 360 * 720 + 2 = 259202. The widening comes before the
  // product because a 32-bit long could overflow on a large grid.
  std::uint64_t cell(long i, long j) const {
    return static_cast<std::uint64_t>(lat_.stored(j)) * nlon_ +
           static_cast<std::uint64_t>(lon_.stored(i));
  }

  // The axes belong to the wave field that started the job, which must outlive this object.
  const GridAxis& lon_;
  const GridAxis& lat_;
  std::uint64_t nlon_;
  double metres_per_unit_;
  std::vector<std::uint64_t> cells_;  // sorted, distinct
  // Parallel to cells_: entry n of each belongs to cells_[n].
  std::vector<double> amplitude_, phase_deg_;
};

// Keeps only the header and axes between jobs; each job reads the values from the file again.
class GotAsciiWaveField : public WaveField {
 public:
  GotAsciiWaveField(const std::string& path, AssumedUnit unit)
      : grid_(path),
        lon_(node_axis(grid_.header(), true, path)),
        lat_(node_axis(grid_.header(), false, path)),
        unit_(std::move(unit)) {}

  const std::string& path() const override { return grid_.path(); }
  const GridAxis& lon() const override { return lon_; }
  const GridAxis& lat() const override { return lat_; }
  std::unique_ptr<NodeValues> start_job(const BlockLister& list) const override {
    return std::make_unique<GatheredGotNodes>(grid_, lon_, lat_, unit_.metres_per_unit, list);
  }
  // The grids state no unit.
  std::optional<AssumedUnit> assumed_unit() const override { return unit_; }

 private:
  // Declared before the axes because they are built from its header, and members are initialised
  // in this order.
  GotAsciiGrid grid_;
  GridAxis lon_, lat_;
  AssumedUnit unit_;
};

}  // namespace

std::vector<FamilyFile> find_got_ascii(const AtlasFiles& /*all*/,
                                       const std::vector<std::string>& offered) {
  std::vector<FamilyFile> found;
  for (const std::string& path : offered) {
    std::string name = std::filesystem::path(path).filename().string();
    // Only gzip is stripped, the compression the grid reader inflates itself: m2.d.gz gives m2.d,
    // then wave m2.
    if (ends_with(name, ".gz")) name.resize(name.size() - 3);
    if (name.size() < 3 || !ends_with(name, ".d")) continue;
    std::string wave = name.substr(0, name.size() - 2);
    std::string set;
    // No constituent name ends in "load": the load tides, m2load.d.
    if (wave.size() > 4 && ends_with(wave, "load")) {
      wave.resize(wave.size() - 4);
      set = "load";
    }
    found.push_back({path, wave, set, false});
  }
  return found;
}

std::vector<AtlasWave> open_got_ascii(const std::vector<FamilyFile>& chosen,
                                      const AtlasFiles& /*all*/, const WaveLookup& lookup,
                                      std::vector<std::string>& /*warnings*/) {
  std::vector<AtlasWave> waves;
  // The ocean tides are in cm, the load tides in mm (the GOT 4.x model definitions of the
  // independent Python reader, pyTMD: a scale of 1/100 and 1/1000 to metres).
  const AssumedUnit ocean{kMetresPerCentimetre,
                          "the unit of GOT 4.x ocean tide grids, as the model definitions of an "
                          "independent reader (pyTMD) give it"};
  const AssumedUnit load{
      kMetresPerMillimetre,
      "the unit of GOT 4.x load tide grids, which its name <wave>load.d "
      "marks, as the model definitions of an independent reader (pyTMD) give it"};
  // Building a field reads its header, so one damaged file throws and no waves are returned.
  for (const FamilyFile& found : chosen)
    waves.push_back(
        {lookup(found.wave), found.wave,
         std::make_unique<GotAsciiWaveField>(found.path, found.set == "load" ? load : ocean)});
  return waves;
}

}  // namespace fes
