// The map projection of a tide model's grid in km: longitude and latitude to the grid's x and y.
#pragma once

#include <cstddef>
#include <string>

namespace fes {

// A projection given as a PROJ string whose x and y come out in km. PROJ's objects serve one
// thread at a time: every conversion makes its own context and operation and frees them
// before it returns, so one MapProjection serves any number of threads at once.
class MapProjection {
 public:
  // Throws AtlasError when PROJ does not accept `definition`.
  explicit MapProjection(std::string definition);

  const std::string& definition() const { return definition_; }

  // x_km[i] and y_km[i] of the point (lat_deg[i], lon_deg[i]); NaN where the projection has
  // no value there (the opposite pole of a stereographic projection, a coordinate not finite).
  void to_grid(const double* lat_deg, const double* lon_deg, std::size_t n, double* x_km,
               double* y_km) const;

 private:
  std::string definition_;
};

}  // namespace fes
