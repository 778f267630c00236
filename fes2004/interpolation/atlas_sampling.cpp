// Reading the grid nodes around a point and interpolating between them.
#include "interpolation/atlas_sampling.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "base/constants.hpp"
#include "interpolation/node_blocks.hpp"
#include "interpolation/reach_search.hpp"
#include "reading/polar/map_projection.hpp"

namespace fes {

namespace {

static_assert(NodeWindow::kWidth <= kMaxBlockSide, "a node window is read in blocks");

// Takes the blocks of nodes a read of the window needs: their constants go to the window.
using BlockRead = std::function<void(const NodeBlock& block, int window_di, int window_dj)>;

// Reads nodes (i0 + di, j0 + dj), di and dj from `low` to `high`, through `read`.
void read_window(const WaveField& field, const BlockRead& read, long i0, long j0, int low,
                 int high) {
  for_each_block(field, i0 + low, i0 + high, j0 + low, j0 + high,
                 [&](const NodeBlock& block, long i, long j) {
                   read(block, static_cast<int>(i - i0), static_cast<int>(j - j0));
                 });
}

// The cell holding a point: its first node (i0, j0) and the point's fractions (tx, ty) of it.
struct Cell {
  long i0, j0;
  double tx, ty;
};

using Cells = std::vector<std::optional<Cell>>;

std::optional<Cell> cell_at(std::optional<double> x, std::optional<double> y) {
  if (!x || !y) return std::nullopt;
  const long i0 = static_cast<long>(std::floor(*x));
  const long j0 = static_cast<long>(std::floor(*y));
  return Cell{i0, j0, *x - i0, *y - j0};
}

// The cell of each point, nullopt off the grid. On a map projection's grid the points are
// taken to x and y in km first, both straight axes (positioned as latitudes are).
Cells cells_of(const WaveField& field, const double* lat_deg, const double* lon_deg,
               std::size_t n) {
  Cells cells(n);
  if (const MapProjection* projection = field.projection()) {
    std::vector<double> x_km(n), y_km(n);
    projection->to_grid(lat_deg, lon_deg, n, x_km.data(), y_km.data());
    for (std::size_t i = 0; i < n; ++i)
      cells[i] =
          cell_at(latitude_position(field.lon(), x_km[i]), latitude_position(field.lat(), y_km[i]));
    return cells;
  }
  for (std::size_t i = 0; i < n; ++i)
    cells[i] = cell_at(longitude_position(field.lon(), lon_deg[i]),
                       latitude_position(field.lat(), lat_deg[i]));
  return cells;
}

// Reads nodes of the window through `values`.
BlockRead window_reader(NodeWindow& window, const NodeValues& values) {
  return [&window, &values](const NodeBlock& block, int window_di, int window_dj) {
    std::optional<WaveConstant> nodes[kMaxBlockSide * kMaxBlockSide];
    values.read(block, nodes);
    for (long j = 0; j < block.lat_count; ++j)
      for (long i = 0; i < block.lon_count; ++i)
        if (nodes[j * block.lon_count + i])
          window.at(window_di + static_cast<int>(i), window_dj + static_cast<int>(j)) =
              nodes[j * block.lon_count + i];
  };
}

// The constant at one point: the cell's corners, then if need be the nodes around them.
std::optional<WaveConstant> sample_wave(const WaveField& field, const NodeValues& values,
                                        const std::optional<Cell>& cell, double lat_deg) {
  if (!cell) return std::nullopt;

  NodeWindow window;
  const BlockRead read = window_reader(window, values);
  // The cell's corners first: at sea that is all there is to read.
  read_window(field, read, cell->i0, cell->j0, 0, 1);
  if (auto value = bilinear(window, cell->tx, cell->ty)) return value;

  read_window(field, read, cell->i0, cell->j0, -NodeWindow::kReach, NodeWindow::kReach);
  // East-west length of a cell shrinks with the cosine of the latitude on the sphere; a map
  // projection's x and y are both km.
  const double x_scale = field.projection() ? 1.0 : std::cos(lat_deg * kDegToRad);
  const double x_to_y = field.lon().step_deg * x_scale / field.lat().step_deg;
  return nearest(window, cell->tx, cell->ty, std::fabs(x_to_y));
}

// The constant at one point from the corners of its cell alone.
std::optional<WaveConstant> sample_corners(const WaveField& field, const NodeValues& values,
                                           const Cell& cell) {
  NodeWindow window;
  read_window(field, window_reader(window, values), cell.i0, cell.j0, 0, 1);
  return bilinear(window, cell.tx, cell.ty);
}

// Every block the points may read: with all nodes missing, sampling reads the corners and
// then the nodes around them (`window`), the most it ever reads.
void list_blocks(const WaveField& field, const Cells& cells, bool window,
                 const std::function<void(const NodeBlock&)>& note) {
  const BlockRead read = [&](const NodeBlock& block, int, int) { note(block); };
  for (const std::optional<Cell>& cell : cells) {
    if (!cell) continue;
    read_window(field, read, cell->i0, cell->j0, 0, 1);
    if (window)
      read_window(field, read, cell->i0, cell->j0, -NodeWindow::kReach, NodeWindow::kReach);
  }
}

// The points in the order their cells lie in the file (points off the grid last): read in
// that order, a large atlas not in the page cache is read from the disk in one sweep instead
// of at random, and the pages read stay few at a time.
std::vector<std::size_t> storage_order(const WaveField& field, const Cells& cells) {
  const GridAxis& lon = field.lon();
  const GridAxis& lat = field.lat();
  const std::size_t n = cells.size();
  std::vector<std::pair<std::uint64_t, std::size_t>> keyed(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t key = std::numeric_limits<std::uint64_t>::max();
    if (const auto& cell = cells[i]) {
      const auto x = static_cast<std::uint64_t>(lon.stored(std::max(lon.node(cell->i0), 0L)));
      const auto y = static_cast<std::uint64_t>(lat.stored(std::max(lat.node(cell->j0), 0L)));
      key = field.stored_lon_major() ? x * static_cast<std::uint64_t>(lat.count) + y
                                     : y * static_cast<std::uint64_t>(lon.count) + x;
    }
    keyed[i] = {key, i};
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = keyed[i].second;
  return order;
}

bool same_axis(const GridAxis& a, const GridAxis& b) {
  return a.first_deg == b.first_deg && a.step_deg == b.step_deg && a.count == b.count &&
         a.period == b.period && a.descending == b.descending;
}

}  // namespace

// The points on one grid: the grid as the fields on it give it, each point's cell, the order
// in which the points are read, and the blocks they may read (the corners and the window around
// them, or with a reach the corners alone), listed for the first wave whose reader asks for them
// and offered again to the others.
struct JobPoints::Placement {
  GridAxis lon, lat;
  const MapProjection* projection;
  bool stored_lon_major;
  Cells cells;
  std::vector<std::size_t> order;
  std::optional<std::vector<NodeBlock>> blocks[2];  // [with the window]

  const std::vector<NodeBlock>& listed_blocks(const WaveField& field, bool window) {
    std::optional<std::vector<NodeBlock>>& listed = blocks[window ? 1 : 0];
    if (!listed) {
      listed.emplace();
      list_blocks(field, cells, window,
                  [&listed](const NodeBlock& block) { listed->push_back(block); });
    }
    return *listed;
  }

  bool fits(const WaveField& field) const {
    return same_axis(lon, field.lon()) && same_axis(lat, field.lat()) &&
           projection == field.projection() && stored_lon_major == field.stored_lon_major();
  }
};

JobPoints::JobPoints(const double* lat_deg, const double* lon_deg, std::size_t n)
    : lat_deg_(lat_deg), lon_deg_(lon_deg), n_(n) {}

JobPoints::~JobPoints() = default;

JobPoints::Placement& JobPoints::on_grid_of(const WaveField& field) {
  for (const auto& placement : placements_) {
    if (placement->fits(field)) return *placement;
  }
  auto placement = std::make_unique<Placement>();
  placement->lon = field.lon();
  placement->lat = field.lat();
  placement->projection = field.projection();
  placement->stored_lon_major = field.stored_lon_major();
  placement->cells = cells_of(field, lat_deg_, lon_deg_, n_);
  placement->order = storage_order(field, placement->cells);
  placements_.push_back(std::move(placement));
  return *placements_.back();
}

std::vector<WaveSample> sample_wave_points(const WaveField& field, JobPoints& points,
                                           double reach_km) {
  JobPoints::Placement& placement = points.on_grid_of(field);
  const Cells& cells = placement.cells;
  const bool window = !(reach_km > 0.0);
  const std::unique_ptr<NodeValues> values =
      field.start_job([&](const std::function<void(const NodeBlock&)>& note) {
        for (const NodeBlock& block : placement.listed_blocks(field, window)) note(block);
      });
  std::vector<WaveSample> results(points.size());
  if (window) {
    for (std::size_t i : placement.order)
      results[i].value = sample_wave(field, *values, cells[i], points.lat_deg(i));
    return results;
  }
  // With a reach: the corners, then for the points with none at sea the nearest sea node.
  std::vector<SearchPoint> landlocked;
  std::vector<std::size_t> landlocked_index;
  for (std::size_t i : placement.order) {
    if (!cells[i]) continue;
    results[i].value = sample_corners(field, *values, *cells[i]);
    if (results[i].value) continue;
    landlocked.push_back({points.lat_deg(i), points.lon_deg(i),
                          static_cast<double>(cells[i]->i0) + cells[i]->tx,
                          static_cast<double>(cells[i]->j0) + cells[i]->ty});
    landlocked_index.push_back(i);
  }
  const std::vector<std::optional<ReachedNode>> reached =
      nearest_within_reach(field, landlocked, reach_km);
  for (std::size_t k = 0; k < reached.size(); ++k) {
    if (!reached[k]) continue;
    results[landlocked_index[k]] = {reached[k]->value, reached[k]->distance_km};
  }
  return results;
}

}  // namespace fes
