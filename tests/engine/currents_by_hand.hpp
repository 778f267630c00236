// The check of M2 currents worked by hand: for each of U, V, u and v, what the library gives at
// points against the transport, its Greenwich lag and the depth of its nodes interpolated there
// by hand (the velocity is the transport over that depth). Shared by the tests of the OTIS and
// TPXO currents.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fes2004.h"
#include "library_calls.hpp"

namespace currents_by_hand {

inline double phase_gap_deg(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

// fes2004_atlas_quantity_constants of M2 at `points` (structs of lat_deg, lon_deg,
// transport_east_m2_per_s, transport_east_phase_deg, depth_east_m and the same of north) on
// `atlas`, for U, V, u and v, each call saying no line. Within 1e-4 of the size: a transport half
// a cell off, with the other sign of phase, or scaled by 100 misses by far more.
template <typename Point>
void expect_m2_currents(fes2004_atlas* atlas, const std::vector<Point>& points) {
  struct Quantity {
    int quantity;
    double Point::*amplitude;
    double Point::*phase_deg;
    double Point::*depth_m;  // a velocity: the transport over this depth
  };
  const Quantity quantities[] = {
      {FES2004_TRANSPORT_EAST, &Point::transport_east_m2_per_s, &Point::transport_east_phase_deg,
       nullptr},
      {FES2004_TRANSPORT_NORTH, &Point::transport_north_m2_per_s, &Point::transport_north_phase_deg,
       nullptr},
      {FES2004_VELOCITY_EAST, &Point::transport_east_m2_per_s, &Point::transport_east_phase_deg,
       &Point::depth_east_m},
      {FES2004_VELOCITY_NORTH, &Point::transport_north_m2_per_s, &Point::transport_north_phase_deg,
       &Point::depth_north_m},
  };
  for (const Quantity& q : quantities) {
    std::vector<double> lat, lon;
    for (const Point& p : points) {
      lat.push_back(p.lat_deg);
      lon.push_back(p.lon_deg);
    }
    std::vector<double> amplitude(points.size(), -1.0), phase_deg(points.size(), -1.0);
    const int m2 = fes2004_constituent_index("M2");
    std::vector<std::string> lines;
    fes2004_set_message_handler(library_calls::collect, &lines);
    const int status = fes2004_atlas_quantity_constants(
        atlas, q.quantity, static_cast<int>(points.size()), lat.data(), lon.data(), 1, &m2,
        amplitude.data(), phase_deg.data(), 1);
    fes2004_set_message_handler(nullptr, nullptr);
    ASSERT_EQ(status, 0) << q.quantity;
    EXPECT_TRUE(lines.empty()) << lines.front();
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Point& p = points[i];
      SCOPED_TRACE("quantity " + std::to_string(q.quantity) + " at lat " +
                   std::to_string(p.lat_deg) + " lon " + std::to_string(p.lon_deg));
      const double expected = p.*q.amplitude / (q.depth_m ? p.*q.depth_m : 1.0);
      EXPECT_NEAR(amplitude[i], expected, 1e-4 * expected);
      // 1e-4 of the size, in degrees: the phase's part of the same vector error
      EXPECT_LT(phase_gap_deg(phase_deg[i], p.*q.phase_deg), 1e-4 * 57.3);
    }
  }
}

}  // namespace currents_by_hand
