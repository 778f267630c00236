// The constants of one atlas wave at points, read from the nodes around them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "interpolation/interpolation.hpp"
#include "reading/wave_field.hpp"

namespace fes {

// The points of one job (lat_deg[i], lon_deg[i]) and where they lie on the grids of its waves.
// The waves of one model share a grid: the points are placed on each distinct grid (same axes,
// same map projection, same storage order) once per job, not once per wave, so a map
// projection's conversions run once, and so does the listing of the blocks they may read
// (WaveField::start_job). One object serves one job on one thread.
class JobPoints {
 public:
  JobPoints(const double* lat_deg, const double* lon_deg, std::size_t n);
  ~JobPoints();
  JobPoints(const JobPoints&) = delete;
  JobPoints& operator=(const JobPoints&) = delete;

  std::size_t size() const { return n_; }
  double lat_deg(std::size_t i) const { return lat_deg_[i]; }
  double lon_deg(std::size_t i) const { return lon_deg_[i]; }

  struct Placement;
  // The points placed on the grid of `field`: computed at the first wave on that grid.
  Placement& on_grid_of(const WaveField& field);

 private:
  const double* lat_deg_;
  const double* lon_deg_;
  std::size_t n_;
  std::vector<std::unique_ptr<Placement>> placements_;
};

// The constant of one wave at one point, nullopt when there is none; with a reach, the
// great-circle distance (km) of the sea node it was taken from when no corner of the point's
// cell is at sea.
struct WaveSample {
  std::optional<WaveConstant> value;
  std::optional<double> node_km;
};

// The constant of the wave at each point of `points`: the four corners of the point's cell are
// read (one block, two across the seam of a global grid) and interpolated. When all are
// missing: with `reach_km` 0, the nodes within two cells are read and the nearest valid one
// taken; with a reach (km, above 0), the nearest sea node within that great-circle distance
// (nearest_within_reach). Its value is nullopt when there is none. On a map projection's grid
// (WaveField::projection) the points are taken to the grid's x and y first, and interpolated
// there alike. The field's reader decides how its file is read: the blocks every point may need
// are offered to it first (see WaveField::start_job). Throws AtlasError when the file cannot be
// read.
std::vector<WaveSample> sample_wave_points(const WaveField& field, JobPoints& points,
                                           double reach_km = 0.0);

}  // namespace fes
