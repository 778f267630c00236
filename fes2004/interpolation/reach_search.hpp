// The nearest sea node within a distance on the sphere, for points whose grid cell has none at
// its corners (a point the atlas's coastline puts on land).
#pragma once

#include <optional>
#include <vector>

#include "base/wave_constant.hpp"
#include "reading/wave_field.hpp"

namespace fes {

// A point to search from: where it is, and where it lies on the field's grid (its fractional
// node position, x along the longitude axis, y along the latitude axis).
struct SearchPoint {
  double lat_deg, lon_deg;
  double x, y;
};

// The node taken, and its great-circle distance from the point.
struct ReachedNode {
  WaveConstant value;
  double distance_km;
};

// For each point, the sea node of `field` nearest to it within `reach_km` (great-circle
// distance, kEarthRadiusKm), nullopt when none is that near. The nodes are read in rings of
// grid cells around the point's cell, outwards, each ring band read for every point still
// searching in one job of the field; a point's search stops at the ring past which every node
// lies farther than the reach (or than the nearest sea node found). Throws AtlasError when the
// file cannot be read.
std::vector<std::optional<ReachedNode>> nearest_within_reach(const WaveField& field,
                                                             const std::vector<SearchPoint>& points,
                                                             double reach_km);

}  // namespace fes
