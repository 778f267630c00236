// Tidal currents of an open atlas: velocities from transports and depths.
#include "entry_points/atlas_currents.hpp"

#include <algorithm>
#include <cstdio>

#include "base/atlas_error.hpp"
#include "base/constituents.hpp"
#include "base/messages.hpp"
#include "job_reading/point_waves.hpp"

namespace fes {

bool quantity_of(int code, Quantity& quantity) {
  if (code < 0 || code > static_cast<int>(Quantity::transport_north)) return false;
  quantity = static_cast<Quantity>(code);
  return true;
}

FieldQuantity field_of(Quantity quantity) {
  switch (quantity) {
    case Quantity::elevation:
      return FieldQuantity::elevation;
    case Quantity::velocity_east:
    case Quantity::transport_east:
      return FieldQuantity::transport_east;
    case Quantity::velocity_north:
    case Quantity::transport_north:
      return FieldQuantity::transport_north;
  }
  return FieldQuantity::elevation;
}

bool atlas_gives(const OpenAtlas& atlas, Quantity quantity) {
  return quantity == Quantity::elevation ||
         !atlas.constituents_with(FieldQuantity::transport_east).empty();
}

std::string quantity_problem(const OpenAtlas& atlas, Quantity quantity,
                             const std::vector<int>& waves) {
  if (quantity == Quantity::elevation) return "";
  if (!atlas_gives(atlas, quantity))
    return atlas_message(atlas.path(),
                         "gives no tidal currents (its files hold elevations only, or currents "
                         "the library does not read: docs/atlases.md lists which models it reads "
                         "them from)");
  const std::vector<int>& held = atlas.constituents_with(FieldQuantity::transport_east);
  for (int wave : waves) {
    if (wave < 0 || static_cast<std::size_t>(wave) >= constituents().size())
      return atlas_message(atlas.path(), "no constituent has the index " + std::to_string(wave));
    if (std::find(held.begin(), held.end(), wave) == held.end())
      return atlas_message(atlas.path(),
                           "gives no currents of " +
                               std::string(constituents()[static_cast<std::size_t>(wave)].name));
  }
  return "";
}

int transports_to_velocities(const OpenAtlas& atlas, Quantity quantity, const double* lat_deg,
                             const double* lon_deg, std::size_t n, double reach_km,
                             AtlasReading& reading) {
  if (quantity != Quantity::velocity_east && quantity != Quantity::velocity_north) return 0;
  if (reading.constituents.empty()) return 0;
  // The depth on the nodes of the transport, at the points that have one: the same nodes are
  // wet for both, so the same corners and weights (or the same node within the reach) give it,
  // and the transports' read has said all there is to say of those points.
  std::vector<std::size_t> points;
  std::vector<double> lat, lon;
  for (std::size_t i = 0; i < n; ++i) {
    if (reading.first[i + 1] == reading.first[i]) continue;
    points.push_back(i);
    lat.push_back(lat_deg[i]);
    lon.push_back(lon_deg[i]);
  }
  const WaveChoice depth{
      std::vector<int>{reading.constituents.front()}, true,
      quantity == Quantity::velocity_east ? FieldQuantity::depth_east : FieldQuantity::depth_north,
      false};
  AtlasReading depths;
  if (atlas.read(depth, lat.data(), lon.data(), points.size(), depths, false, reach_km) != 0)
    return 1;
  std::vector<double> depth_m(n, 0.0);  // 0: no depth, the point's transports left out
  for (std::size_t k = 0; k < points.size(); ++k)
    if (depths.first[k + 1] > depths.first[k])
      depth_m[points[k]] = depths.known[depths.first[k]].amplitude_m;

  std::string shallow;
  AtlasReading velocities;
  velocities.constituents = reading.constituents;
  velocities.first.push_back(0);
  for (std::size_t i = 0; i < n; ++i) {
    if (depth_m[i] > 0.0) {
      if (depth_m[i] < kMinimumDepthM)
        shallow += (shallow.empty() ? "" : ", ") + point_text(lat_deg[i], lon_deg[i]);
      // Depth-averaged velocity = volume transport / depth (Egbert & Erofeeva 2002).
      const double divisor_m = std::max(depth_m[i], kMinimumDepthM);
      for (std::size_t v = reading.first[i]; v < reading.first[i + 1]; ++v) {
        WaveConstant velocity = reading.known[v];
        velocity.amplitude_m /= divisor_m;
        velocities.known.push_back(velocity);
      }
    }
    velocities.first.push_back(velocities.known.size());
  }
  if (!shallow.empty()) {
    char minimum[32];
    std::snprintf(minimum, sizeof minimum, "%g m", kMinimumDepthM);
    print_warning(atlas_message(
        atlas.path(), "depth below the minimum of " + std::string(minimum) + " at " + shallow +
                          ": the velocities there are the transports over " + minimum));
  }
  reading = std::move(velocities);
  return 0;
}

}  // namespace fes
