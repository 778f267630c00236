// The nearest sea node within a reach, searched ring by ring outwards from a point's cell.
#include "interpolation/reach_search.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>

#include "base/constants.hpp"
#include "interpolation/great_circle.hpp"
#include "interpolation/node_blocks.hpp"
#include "reading/polar/map_projection.hpp"

namespace fes {

namespace {

// Rings of the first band (0 to 2); each band after it reaches about twice as far.
constexpr long kFirstBandRings = 2;
// Nodes one job of the field is asked for at most: the points still searching are read in
// several jobs beyond it, so that a gathering reader holds a bounded number of cells.
constexpr double kMaxNodesPerJob = 1 << 22;
// Azimuths at which a cap's edge is taken to a map projection's grid, and the share of the
// span they give added on each side: between two of them the edge of a cap of radius r bulges
// out by r (1 - cos(pi / 64)) = 0.0012 r at most, well within the 0.02 r added.
constexpr int kCapAzimuths = 64;
constexpr double kCapMargin = 0.01;

// A rectangle of grid positions, ends included; empty when an end passes the other.
struct Box {
  long i_first, i_last, j_first, j_last;
  bool empty() const { return i_first > i_last || j_first > j_last; }
  double nodes() const {
    return empty() ? 0.0 : double(i_last - i_first + 1) * double(j_last - j_first + 1);
  }
};

Box intersect(const Box& a, const Box& b) {
  return {std::max(a.i_first, b.i_first), std::min(a.i_last, b.i_last),
          std::max(a.j_first, b.j_first), std::min(a.j_last, b.j_last)};
}

// Position `value` rounded down (`up`: up), kept within [first, last] (so that it fits a long).
long clamped(double value, bool up, long first, long last) {
  const double rounded = up ? std::ceil(value) : std::floor(value);
  if (!(rounded > first)) return first;  // NaN too
  return rounded < last ? static_cast<long>(rounded) : last;
}

// Ring r about the cell of south-west corner (i0, j0) holds the nodes r cells from its corners
// (ring 0: the corners); rings 0 to r fill this square.
Box rings_square(long i0, long j0, long r) { return {i0 - r, i0 + 1 + r, j0 - r, j0 + 1 + r}; }

// The last ring holding a node of `box`.
long outermost_ring(const Box& box, long i0, long j0) {
  return std::max(
      {i0 - box.i_first, box.i_last - i0 - 1, j0 - box.j_first, box.j_last - j0 - 1, 0L});
}

// The rectangles of the nodes of rings `low` to `high` inside `box`.
std::vector<Box> band(long i0, long j0, long low, long high, const Box& box) {
  const Box outer = rings_square(i0, j0, high);
  const Box inner = rings_square(i0, j0, low - 1);  // empty for low = 0
  const Box pieces[] = {{outer.i_first, outer.i_last, outer.j_first, inner.j_first - 1},
                        {outer.i_first, outer.i_last, inner.j_last + 1, outer.j_last},
                        {outer.i_first, inner.i_first - 1, inner.j_first, inner.j_last},
                        {inner.i_last + 1, outer.i_last, inner.j_first, inner.j_last}};
  std::vector<Box> rectangles;
  for (const Box& piece : pieces) {
    const Box kept = intersect(piece, box);
    if (!kept.empty()) rectangles.push_back(kept);
  }
  return rectangles;
}

// Grid positions holding every node within `distance_km` of the point (and a few more).
Box cap_box(const WaveField& field, const SearchPoint& point, double distance_km) {
  const GridAxis& lon = field.lon();
  const GridAxis& lat = field.lat();
  const Box grid{0, lon.count - 1, 0, lat.count - 1};
  if (const MapProjection* projection = field.projection()) {
    // A cap past a quarter of a great circle may hold the point a projection cannot take.
    if (distance_km >= 0.5 * kPi * kEarthRadiusKm) return grid;
    // The cap's image is the inside of its edge's: the span of points along the edge.
    double edge_lat[kCapAzimuths], edge_lon[kCapAzimuths], x_km[kCapAzimuths], y_km[kCapAzimuths];
    for (int k = 0; k < kCapAzimuths; ++k) {
      const GeoPoint edge =
          point_at(point.lat_deg, point.lon_deg, distance_km, 360.0 * k / kCapAzimuths);
      edge_lat[k] = edge.lat_deg;
      edge_lon[k] = edge.lon_deg;
    }
    projection->to_grid(edge_lat, edge_lon, kCapAzimuths, x_km, y_km);
    double x_min = point.x, x_max = point.x, y_min = point.y, y_max = point.y;
    for (int k = 0; k < kCapAzimuths; ++k) {
      const double x = (x_km[k] - lon.first_deg) / lon.step_deg;
      const double y = (y_km[k] - lat.first_deg) / lat.step_deg;
      if (!std::isfinite(x) || !std::isfinite(y)) return grid;
      x_min = std::min(x_min, x), x_max = std::max(x_max, x);
      y_min = std::min(y_min, y), y_max = std::max(y_max, y);
    }
    const double margin = 1.0 + kCapMargin * std::max(x_max - x_min, y_max - y_min);
    return intersect(grid, {clamped(x_min - margin, false, -1, lon.count),
                            clamped(x_max + margin, true, -1, lon.count),
                            clamped(y_min - margin, false, -1, lat.count),
                            clamped(y_max + margin, true, -1, lat.count)});
  }
  const CapBounds cap = cap_bounds(point.lat_deg, distance_km);
  Box box{0, 0, clamped((cap.lat_min_deg - lat.first_deg) / lat.step_deg, false, -1, lat.count),
          clamped((cap.lat_max_deg - lat.first_deg) / lat.step_deg, true, -1, lat.count)};
  // Longitude positions are taken unwrapped about the point's, one turn at most.
  const double half = cap.lon_half_width_deg / lon.step_deg;
  const long turn = lon.period > 0 ? lon.period : 2 * lon.count + 2;
  const long around = static_cast<long>(std::floor(point.x));
  box.i_first = clamped(point.x - half, false, around - turn, around + turn);
  box.i_last = clamped(point.x + half, true, around - turn, around + turn);
  if (lon.period > 0 && box.i_last - box.i_first + 1 >= lon.period) {
    box.i_first = around - lon.period / 2;
    box.i_last = box.i_first + lon.period - 1;
  } else if (lon.period == 0) {
    box.i_first = std::max(box.i_first, grid.i_first);
    box.i_last = std::min(box.i_last, grid.i_last);
  }
  box.j_first = std::max(box.j_first, grid.j_first);
  box.j_last = std::min(box.j_last, grid.j_last);
  return box;
}

// Where each node lies: latitude and longitude of the nodes at positions (i[k], j[k]).
void node_places(const WaveField& field, const std::vector<long>& i, const std::vector<long>& j,
                 std::vector<double>& lat_deg, std::vector<double>& lon_deg) {
  const std::size_t n = i.size();
  std::vector<double> x(n), y(n);
  for (std::size_t k = 0; k < n; ++k) {
    x[k] = field.lon().first_deg + static_cast<double>(i[k]) * field.lon().step_deg;
    y[k] = field.lat().first_deg + static_cast<double>(j[k]) * field.lat().step_deg;
  }
  lat_deg.resize(n);
  lon_deg.resize(n);
  if (const MapProjection* projection = field.projection()) {
    projection->to_geographic(x.data(), y.data(), n, lat_deg.data(), lon_deg.data());
    return;
  }
  // A grid of cell centres may put its last rows half a cell past a pole: taken at the pole.
  for (std::size_t k = 0; k < n; ++k) lat_deg[k] = std::clamp(y[k], -90.0, 90.0);
  lon_deg = std::move(x);
}

// One point's search.
struct Search {
  long i0, j0;  // the south-west corner of its cell
  Box box;      // the positions still worth reading
  long outermost;
  bool done;
  std::optional<ReachedNode> best;
};

// Reads rings `low` to `high` of the searches `batch` in one job of the field, and keeps each
// one's nearest sea node within the reach.
void read_band(const WaveField& field, const std::vector<SearchPoint>& points,
               std::vector<Search>& searches, const std::vector<std::size_t>& batch, long low,
               long high, double reach_km) {
  auto each_block = [&](const Search& search, const BlockAt& take) {
    for (const Box& r : band(search.i0, search.j0, low, high, search.box))
      for_each_block(field, r.i_first, r.i_last, r.j_first, r.j_last, take);
  };
  const std::unique_ptr<NodeValues> values =
      field.start_job([&](const std::function<void(const NodeBlock&)>& note) {
        for (std::size_t k : batch)
          each_block(searches[k], [&](const NodeBlock& block, long, long) { note(block); });
      });
  for (std::size_t k : batch) {
    Search& search = searches[k];
    std::vector<long> node_i, node_j;
    std::vector<WaveConstant> sea;
    each_block(search, [&](const NodeBlock& block, long i, long j) {
      std::optional<WaveConstant> nodes[kMaxBlockSide * kMaxBlockSide];
      values->read(block, nodes);
      for (long dj = 0; dj < block.lat_count; ++dj) {
        for (long di = 0; di < block.lon_count; ++di) {
          const std::optional<WaveConstant>& node = nodes[dj * block.lon_count + di];
          if (!node) continue;
          node_i.push_back(i + di);
          node_j.push_back(j + dj);
          sea.push_back(*node);
        }
      }
    });
    std::vector<double> lat_deg, lon_deg;
    node_places(field, node_i, node_j, lat_deg, lon_deg);
    const SearchPoint& point = points[k];
    for (std::size_t n = 0; n < sea.size(); ++n) {
      const double distance_km =
          great_circle_km(point.lat_deg, point.lon_deg, lat_deg[n], lon_deg[n]);
      if (!(distance_km <= reach_km) || (search.best && distance_km >= search.best->distance_km))
        continue;
      search.best = ReachedNode{sea[n], distance_km};
      search.best->value.phase_deg = wrap_deg(sea[n].phase_deg);
    }
  }
}

}  // namespace

std::vector<std::optional<ReachedNode>> nearest_within_reach(const WaveField& field,
                                                             const std::vector<SearchPoint>& points,
                                                             double reach_km) {
  std::vector<Search> searches;
  for (const SearchPoint& point : points) {
    Search search;
    search.i0 = static_cast<long>(std::floor(point.x));
    search.j0 = static_cast<long>(std::floor(point.y));
    search.box = cap_box(field, point, reach_km);
    search.outermost = outermost_ring(search.box, search.i0, search.j0);
    search.done = search.box.empty();
    searches.push_back(search);
  }
  for (long low = 0, high = kFirstBandRings;; low = high + 1, high = 2 * high + 1) {
    std::vector<std::size_t> searching;
    for (std::size_t k = 0; k < searches.size(); ++k)
      if (!searches[k].done) searching.push_back(k);
    if (searching.empty()) break;
    // Jobs of a bounded number of nodes (at least one point each).
    std::vector<std::size_t> batch;
    double batch_nodes = 0.0;
    for (std::size_t at = 0; at < searching.size(); ++at) {
      const Search& search = searches[searching[at]];
      double nodes = 0.0;
      for (const Box& r : band(search.i0, search.j0, low, high, search.box)) nodes += r.nodes();
      if (!batch.empty() && batch_nodes + nodes > kMaxNodesPerJob) {
        read_band(field, points, searches, batch, low, high, reach_km);
        batch.clear();
        batch_nodes = 0.0;
      }
      batch.push_back(searching[at]);
      batch_nodes += nodes;
    }
    read_band(field, points, searches, batch, low, high, reach_km);
    // A search ends past the last ring of its box, or once every farther ring lies outside the
    // cap of its nearest sea node.
    for (std::size_t k : searching) {
      Search& search = searches[k];
      if (search.best)
        search.box = intersect(search.box, cap_box(field, points[k], search.best->distance_km));
      search.outermost = outermost_ring(search.box, search.i0, search.j0);
      search.done = high >= search.outermost;
    }
  }
  std::vector<std::optional<ReachedNode>> found;
  for (const Search& search : searches) found.push_back(search.best);
  return found;
}

}  // namespace fes
