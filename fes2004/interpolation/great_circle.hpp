// Distances and caps on the sphere of the Earth's mean radius (kEarthRadiusKm), for the search
// of the nearest sea node within a reach.
#pragma once

namespace fes {

// Great-circle distance (km) between two points in degrees.
double great_circle_km(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg);

struct GeoPoint {
  double lat_deg, lon_deg;
};

// The point `distance_km` from (lat_deg, lon_deg) along the initial azimuth `azimuth_deg`
// (clockwise from north).
GeoPoint point_at(double lat_deg, double lon_deg, double distance_km, double azimuth_deg);

// The latitudes and longitudes of every point within `distance_km` of a point: between
// lat_min_deg and lat_max_deg, and within lon_half_width_deg east or west of the point's
// longitude (180 when the cap takes every longitude, over a pole).
struct CapBounds {
  double lat_min_deg, lat_max_deg, lon_half_width_deg;
};
CapBounds cap_bounds(double lat_deg, double distance_km);

}  // namespace fes
