// The constants of the atlas waves at the points of a job: the worker of the job reader.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/wave_constant.hpp"
#include "reading/atlas.hpp"

namespace fes {

// A point as messages name it: "lat 37.3 lon -9.5".
std::string point_text(double lat_deg, double lon_deg);

// The waves of an atlas at one point.
struct PointWaves {
  std::vector<WaveConstant> known;  // interpolated from the atlas, in the order asked for
  std::vector<int> unknown;         // constituents asked for with no valid node near the point
  std::vector<double> reached_km;   // distances of the sea nodes a reach gave waves from
};

// The constants at each of n points of the atlas waves `which` (indices into `waves`, an
// atlas's waves), the whole job read at once (see sample_wave_points; `reach_km` 0 for the
// nearest valid node within two cells, else the nearest sea node within that distance). A point
// given waves from the nearest sea node within a reach gets one WARNING line saying how far it
// is. A wave with no valid node near a point is left out of its `known`, after one WARNING line
// naming the point (and the waves, unless none is known) and what they are taken as: NaN with
// `unknown_as_nan`, else 0. These lines come in the order of the points, unless `point_lines`
// is false.
std::vector<PointWaves> extract_points(const std::vector<AtlasWave>& waves,
                                       const std::vector<std::size_t>& which, const double* lat_deg,
                                       const double* lon_deg, std::size_t n,
                                       bool unknown_as_nan = false, double reach_km = 0.0,
                                       bool point_lines = true);

}  // namespace fes
