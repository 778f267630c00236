// The map projection of a tide model's grid in km: longitude and latitude to the grid's x and y,
// and back.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace fes {

// A projection given as a PROJ string whose x and y come out in km. PROJ's objects serve one
// thread at a time: the projection's PROJ context and operation, made once (making them reads
// PROJ's database), serve one conversion at a time, the others waiting.
class MapProjection {
 public:
  // Throws AtlasError when PROJ does not accept `definition`.
  explicit MapProjection(std::string definition);
  ~MapProjection();
  MapProjection(const MapProjection&) = delete;
  MapProjection& operator=(const MapProjection&) = delete;

  const std::string& definition() const { return definition_; }

  // x_km[i] and y_km[i] of the point (lat_deg[i], lon_deg[i]); NaN where the projection has
  // no value there (the opposite pole of a stereographic projection, a coordinate not finite).
  void to_grid(const double* lat_deg, const double* lon_deg, std::size_t n, double* x_km,
               double* y_km) const;
  // lat_deg[i] and lon_deg[i] of the grid point (x_km[i], y_km[i]); NaN where the projection
  // has none.
  void to_geographic(const double* x_km, const double* y_km, std::size_t n, double* lat_deg,
                     double* lon_deg) const;

 private:
  struct Conversion;

  std::string definition_;
  std::unique_ptr<Conversion> conversion_;
  mutable std::mutex converting_;
};

}  // namespace fes
