// Great-circle distances, points at a distance and azimuth, and the bounds of a cap.
#include "interpolation/great_circle.hpp"

#include <algorithm>
#include <cmath>

#include "base/constants.hpp"

namespace fes {

double great_circle_km(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg) {
  const double lat1 = lat1_deg * kDegToRad, lat2 = lat2_deg * kDegToRad;
  const double half_dlat = 0.5 * (lat2 - lat1);
  const double half_dlon = 0.5 * (lon2_deg - lon1_deg) * kDegToRad;
  // The haversine formula (Sinnott 1984, "Virtues of the haversine", Sky and Telescope 68, 159).
  const double h = std::sin(half_dlat) * std::sin(half_dlat) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(half_dlon) * std::sin(half_dlon);
  return 2.0 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

GeoPoint point_at(double lat_deg, double lon_deg, double distance_km, double azimuth_deg) {
  const double lat = lat_deg * kDegToRad, azimuth = azimuth_deg * kDegToRad;
  const double c = distance_km / kEarthRadiusKm;
  // Latitude and longitude at distance c and azimuth Az from a point (Snyder 1987, Map
  // Projections: A Working Manual, eq. 5-5 and 5-6).
  const double sin_lat =
      std::sin(lat) * std::cos(c) + std::cos(lat) * std::sin(c) * std::cos(azimuth);
  const double lat_to = std::asin(std::clamp(sin_lat, -1.0, 1.0));
  const double dlon =
      std::atan2(std::sin(c) * std::sin(azimuth),
                 std::cos(lat) * std::cos(c) - std::sin(lat) * std::sin(c) * std::cos(azimuth));
  return {lat_to * kRadToDeg, lon_deg + dlon * kRadToDeg};
}

CapBounds cap_bounds(double lat_deg, double distance_km) {
  const double radius_deg = distance_km / kEarthRadiusKm * kRadToDeg;
  CapBounds cap{lat_deg - radius_deg, lat_deg + radius_deg, 180.0};
  if (cap.lat_min_deg <= -90.0 || cap.lat_max_deg >= 90.0) return cap;  // a pole inside
  // A cap not over a pole lies between the two meridians tangent to it, asin(sin r / cos lat)
  // either side of the centre's: the right spherical triangle of the pole, the centre and the
  // point of tangency (Napier's rules).
  const double ratio = std::sin(distance_km / kEarthRadiusKm) / std::cos(lat_deg * kDegToRad);
  if (ratio < 1.0) cap.lon_half_width_deg = std::asin(ratio) * kRadToDeg;
  return cap;
}

}  // namespace fes
