// Reading the grid nodes around a point and interpolating between them.
#include "interpolation/atlas_sampling.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "base/constants.hpp"
#include "reading/polar/map_projection.hpp"

namespace fes {

namespace {

static_assert(NodeWindow::kWidth <= kMaxBlockSide, "a node window is read in blocks");

// Takes the blocks of nodes a read of the window needs: their constants go to the window.
using BlockRead = std::function<void(const NodeBlock& block, int window_di, int window_dj)>;

// Reads nodes (i0 + di, j0 + dj), di and dj from `low` to `high`, through `read`.
void read_window(const WaveField& field, const BlockRead& read, long i0, long j0, int low,
                 int high) {
  const GridAxis& lon = field.lon();
  const GridAxis& lat = field.lat();
  // Rows that exist: one contiguous range.
  long lat_first = -1, lat_count = 0;
  for (long dj = low; dj <= high; ++dj) {
    if (lat.node(j0 + dj) < 0) continue;
    if (lat_first < 0) lat_first = j0 + dj;
    ++lat_count;
  }
  if (lat_count == 0) return;
  // Columns: runs of consecutive nodes (split at the seam of a global grid).
  long di = low;
  while (di <= high) {
    const long first_node = lon.node(i0 + di);
    if (first_node < 0) {
      ++di;
      continue;
    }
    const long run_start = di;
    while (di + 1 <= high && lon.node(i0 + di + 1) == lon.node(i0 + di) + 1) ++di;
    const long run_count = di - run_start + 1;
    ++di;
    read({first_node, run_count, lat_first, lat_count}, static_cast<int>(run_start),
         static_cast<int>(lat_first - j0));
  }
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

// The constant at one point: the cell's corners, then if need be the nodes around them.
std::optional<WaveConstant> sample_wave(const WaveField& field, const NodeValues& values,
                                        const std::optional<Cell>& cell, double lat_deg) {
  if (!cell) return std::nullopt;

  NodeWindow window;
  const BlockRead read = [&](const NodeBlock& block, int window_di, int window_dj) {
    std::optional<WaveConstant> nodes[kMaxBlockSide * kMaxBlockSide];
    values.read(block, nodes);
    for (long j = 0; j < block.lat_count; ++j)
      for (long i = 0; i < block.lon_count; ++i)
        if (nodes[j * block.lon_count + i])
          window.at(window_di + static_cast<int>(i), window_dj + static_cast<int>(j)) =
              nodes[j * block.lon_count + i];
  };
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

// Every block the points may read: with all nodes missing, sampling reads the corners and
// then the nodes around them, the most it ever reads.
void list_blocks(const WaveField& field, const Cells& cells,
                 const std::function<void(const NodeBlock&)>& note) {
  const BlockRead read = [&](const NodeBlock& block, int, int) { note(block); };
  for (const std::optional<Cell>& cell : cells) {
    if (!cell) continue;
    read_window(field, read, cell->i0, cell->j0, 0, 1);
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
// in which the points are read, and the blocks they may read, listed for the first wave whose
// reader asks for them and offered again to the others.
struct JobPoints::Placement {
  GridAxis lon, lat;
  const MapProjection* projection;
  bool stored_lon_major;
  Cells cells;
  std::vector<std::size_t> order;
  std::optional<std::vector<NodeBlock>> blocks;

  const std::vector<NodeBlock>& listed_blocks(const WaveField& field) {
    if (!blocks) {
      blocks.emplace();
      list_blocks(field, cells, [this](const NodeBlock& block) { blocks->push_back(block); });
    }
    return *blocks;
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

std::vector<std::optional<WaveConstant>> sample_wave_points(const WaveField& field,
                                                            JobPoints& points) {
  JobPoints::Placement& placement = points.on_grid_of(field);
  const Cells& cells = placement.cells;
  const std::unique_ptr<NodeValues> values =
      field.start_job([&](const std::function<void(const NodeBlock&)>& note) {
        for (const NodeBlock& block : placement.listed_blocks(field)) note(block);
      });
  std::vector<std::optional<WaveConstant>> results(points.size());
  for (std::size_t i : placement.order)
    results[i] = sample_wave(field, *values, cells[i], points.lat_deg(i));
  return results;
}

}  // namespace fes
