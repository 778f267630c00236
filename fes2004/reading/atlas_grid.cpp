// Regular coordinate axes of an atlas grid.
#include "reading/atlas_grid.hpp"

#include <algorithm>
#include <cmath>

#include "base/atlas_error.hpp"

namespace fes {

namespace {

// Spacing may deviate this much (fraction of a step) from a perfectly regular axis:
// coordinates stored as 32-bit floats on a 1/30-degree grid are off by about 0.1 %.
constexpr double kSpacingTolerance = 0.05;

// Positions further than this many nodes outside the axis are off the grid for sure.
constexpr double kFarOutsideNodes = 8.0;

std::optional<double> bounded(const GridAxis& axis, double position) {
  if (!std::isfinite(position)) return std::nullopt;
  if (position < -kFarOutsideNodes || position > axis.count - 1 + kFarOutsideNodes)
    return std::nullopt;
  return position;
}

}  // namespace

long GridAxis::node(long k) const {
  if (period > 0) return ((k % period) + period) % period;
  return (k >= 0 && k < count) ? k : -1;
}

std::optional<GridAxis> make_axis(const std::vector<double>& stored_deg, bool longitude,
                                  std::string& problem) {
  const std::size_t n = stored_deg.size();
  if (n < 2) {
    problem = "has fewer than two values";
    return std::nullopt;
  }
  for (double value : stored_deg) {
    if (!std::isfinite(value)) {
      problem = "has a value that is not a finite number";
      return std::nullopt;
    }
  }
  // Rasters stored north-up run from north to south: the same grid, read in reverse.
  const bool descending = stored_deg[1] < stored_deg[0];
  std::vector<double> values_deg = stored_deg;
  if (descending) std::reverse(values_deg.begin(), values_deg.end());
  for (std::size_t k = 1; k < n; ++k) {
    if (!(values_deg[k] > values_deg[k - 1])) {
      problem = "is neither strictly ascending nor strictly descending";
      return std::nullopt;
    }
  }
  GridAxis axis;
  axis.first_deg = values_deg.front();
  axis.step_deg = (values_deg.back() - values_deg.front()) / static_cast<double>(n - 1);
  axis.count = static_cast<long>(n);
  axis.descending = descending;
  for (std::size_t k = 0; k < n; ++k) {
    double expected = axis.first_deg + static_cast<double>(k) * axis.step_deg;
    if (std::fabs(values_deg[k] - expected) > kSpacingTolerance * axis.step_deg) {
      problem = "is not evenly spaced";
      return std::nullopt;
    }
  }
  if (longitude) {
    double nodes_per_turn = 360.0 / axis.step_deg;
    long period = std::lround(nodes_per_turn);
    if (period >= 2 && std::fabs(nodes_per_turn - period) < 0.01 && axis.count >= period)
      axis.period = period;
  }
  return axis;
}

std::optional<double> latitude_position(const GridAxis& axis, double lat_deg) {
  return bounded(axis, (lat_deg - axis.first_deg) / axis.step_deg);
}

std::optional<double> longitude_position(const GridAxis& axis, double lon_deg) {
  if (!std::isfinite(lon_deg)) return std::nullopt;
  double east_deg = std::fmod(lon_deg - axis.first_deg, 360.0);  // in (-360, 360)
  if (east_deg < 0.0) east_deg += 360.0;
  if (axis.period == 0) {
    // A regional grid: a point west of its first node is nearer as a negative offset.
    double beyond_last_deg = east_deg - (axis.count - 1) * axis.step_deg;
    if (beyond_last_deg > 0.0 && beyond_last_deg > 360.0 - east_deg) east_deg -= 360.0;
  }
  return bounded(axis, east_deg / axis.step_deg);
}

GridAxis axis_of_nodes(long count, const std::function<double(long)>& node_deg, bool longitude,
                       const std::string& fault) {
  std::vector<double> nodes_deg(static_cast<std::size_t>(count));
  for (long k = 0; k < count; ++k) nodes_deg[static_cast<std::size_t>(k)] = node_deg(k);
  std::string problem;
  std::optional<GridAxis> axis = make_axis(nodes_deg, longitude, problem);
  if (!axis) throw AtlasError(fault + problem);
  return *axis;
}

}  // namespace fes
