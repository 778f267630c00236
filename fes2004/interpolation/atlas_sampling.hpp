// The constants of one atlas wave at points, read from the nodes around them.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "interpolation/interpolation.hpp"
#include "reading/wave_field.hpp"

namespace fes {

// The constant of the wave at each point (lat_deg[i], lon_deg[i]): the four corners of the
// point's cell are read (one block, two across the seam of a global grid) and interpolated;
// when all are missing, the nodes within two cells are read and the nearest valid one taken.
// nullopt when there is none. On a map projection's grid (WaveField::projection) the points
// are taken to the grid's x and y first, and interpolated there alike. The field's reader decides
// how its file is read: the blocks every point may need are offered to it first (see
// WaveField::start_job). Throws AtlasError when the file cannot be read.
std::vector<std::optional<WaveConstant>> sample_wave_points(const WaveField& field,
                                                            const double* lat_deg,
                                                            const double* lon_deg, std::size_t n);

}  // namespace fes
