// Regular coordinate axes of an atlas grid and where a point falls on them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fes {

// A regular axis, taken in ascending order: node k lies at first_deg + k * step_deg. A file
// may store it the other way round; `stored` gives where node k lies in the file.
struct GridAxis {
  double first_deg = 0.0;
  double step_deg = 1.0;
  long count = 0;
  long period = 0;  // nodes in 360 degrees when a longitude axis wraps around the globe, else 0
  bool descending = false;  // stored from the last node to the first

  // Node index of integer position k (wrapped on a periodic axis), -1 when off the grid.
  long node(long k) const;
  // Index in the file of node k.
  long stored(long k) const { return descending ? count - 1 - k : k; }
};

// The axis of coordinate values, or nullopt with `problem` set when they are not
// at least two finite values, strictly ascending or strictly descending, and evenly spaced.
std::optional<GridAxis> make_axis(const std::vector<double>& stored_deg, bool longitude,
                                  std::string& problem);

// The axis of the `count` nodes node_deg(0), node_deg(1), ... as make_axis takes them; throws
// AtlasError with `fault` followed by the problem when they make none.
GridAxis axis_of_nodes(long count, const std::function<double(long)>& node_deg, bool longitude,
                       const std::string& fault);

// Fractional node position of a latitude; nullopt when not finite or far off the axis.
std::optional<double> latitude_position(const GridAxis& axis, double lat_deg);

// Fractional node position of a longitude, taken modulo 360 degrees to the side of the
// grid it is nearest to; nullopt when not finite or far off the axis.
std::optional<double> longitude_position(const GridAxis& axis, double lon_deg);

}  // namespace fes
