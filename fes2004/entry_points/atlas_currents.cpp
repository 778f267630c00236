// Tidal currents of an open atlas: the route to each quantity, velocities and transports
// through the depth.
#include "entry_points/atlas_currents.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/atlas_error.hpp"
#include "base/constituents.hpp"
#include "base/messages.hpp"
#include "job_reading/point_waves.hpp"

namespace fes {

namespace {

bool is_velocity(Quantity quantity) {
  return quantity == Quantity::velocity_east || quantity == Quantity::velocity_north;
}

bool is_east(Quantity quantity) {
  return quantity == Quantity::velocity_east || quantity == Quantity::transport_east;
}

bool has_field(const OpenAtlas& atlas, FieldQuantity field, int constituent) {
  const std::vector<int>& with = atlas.constituents_with(field);
  return std::find(with.begin(), with.end(), constituent) != with.end();
}

// How one component of a current is had for one wave: the field read and, when that field is
// the other kind (a transport for a velocity, or a velocity for a transport), the depth of its
// nodes it is divided or multiplied by.
struct Route {
  FieldQuantity field = FieldQuantity::transport_east;
  std::optional<FieldQuantity> depth;
  bool operator==(const Route& other) const { return field == other.field && depth == other.depth; }
};

std::optional<Route> route_of(const OpenAtlas& atlas, bool velocity, bool east, int constituent) {
  const FieldQuantity transport =
      east ? FieldQuantity::transport_east : FieldQuantity::transport_north;
  const FieldQuantity speed = east ? FieldQuantity::velocity_east : FieldQuantity::velocity_north;
  const FieldQuantity depth = east ? FieldQuantity::depth_east : FieldQuantity::depth_north;
  const FieldQuantity direct = velocity ? speed : transport;
  const FieldQuantity other = velocity ? transport : speed;
  if (has_field(atlas, direct, constituent)) return Route{direct, std::nullopt};
  if (has_field(atlas, other, constituent) && has_field(atlas, depth, constituent))
    return Route{other, depth};
  return std::nullopt;
}

bool wave_gives(const OpenAtlas& atlas, Quantity quantity, int constituent) {
  return route_of(atlas, is_velocity(quantity), is_east(quantity), constituent).has_value();
}

// Divides (a velocity from a transport) or multiplies (a transport from a velocity) the values
// of `reading` by the depth `depth` interpolated at their points. The same nodes are wet for
// both, so the same corners and weights (or the same node within the reach) give it, and the
// first read has said all there is to say of those points.
int apply_depths(const OpenAtlas& atlas, FieldQuantity depth, bool divide, const double* lat_deg,
                 const double* lon_deg, std::size_t n, double reach_km, AtlasReading& reading) {
  if (reading.constituents.empty()) return 0;
  std::vector<std::size_t> points;
  std::vector<double> lat, lon;
  for (std::size_t i = 0; i < n; ++i) {
    if (reading.first[i + 1] == reading.first[i]) continue;
    points.push_back(i);
    lat.push_back(lat_deg[i]);
    lon.push_back(lon_deg[i]);
  }
  const WaveChoice depths_choice{std::vector<int>{reading.constituents.front()}, true, depth,
                                 false};
  AtlasReading depths;
  if (atlas.read(depths_choice, lat.data(), lon.data(), points.size(), depths, false, reach_km) !=
      0)
    return 1;
  std::vector<double> depth_m(n, 0.0);  // 0: no depth, the point's values left out
  for (std::size_t k = 0; k < points.size(); ++k)
    if (depths.first[k + 1] > depths.first[k])
      depth_m[points[k]] = depths.known[depths.first[k]].amplitude_m;

  std::string shallow;
  AtlasReading scaled;
  scaled.constituents = reading.constituents;
  scaled.first.push_back(0);
  for (std::size_t i = 0; i < n; ++i) {
    if (depth_m[i] > 0.0) {
      if (divide && depth_m[i] < kMinimumDepthM)
        shallow += (shallow.empty() ? "" : ", ") + point_text(lat_deg[i], lon_deg[i]);
      // Depth-averaged velocity = volume transport / depth (Egbert & Erofeeva 2002).
      const double factor = divide ? 1.0 / std::max(depth_m[i], kMinimumDepthM) : depth_m[i];
      for (std::size_t v = reading.first[i]; v < reading.first[i + 1]; ++v) {
        WaveConstant value = reading.known[v];
        value.amplitude_m *= factor;
        scaled.known.push_back(value);
      }
    }
    scaled.first.push_back(scaled.known.size());
  }
  if (!shallow.empty()) {
    const std::string minimum = number_text("%g m", kMinimumDepthM);
    print_warning(atlas_message(atlas.path(),
                                "depth below the minimum of " + minimum + " at " + shallow +
                                    ": the velocities there are the transports over " + minimum));
  }
  reading = std::move(scaled);
  return 0;
}

// Appends the waves of `part` at each point to those of `reading`.
void append_reading(AtlasReading& reading, const AtlasReading& part, std::size_t n) {
  if (reading.first.empty()) {
    reading = part;
    return;
  }
  AtlasReading joined;
  joined.constituents = reading.constituents;
  joined.constituents.insert(joined.constituents.end(), part.constituents.begin(),
                             part.constituents.end());
  joined.first.push_back(0);
  for (std::size_t i = 0; i < n; ++i) {
    joined.known.insert(joined.known.end(), reading.known.begin() + reading.first[i],
                        reading.known.begin() + reading.first[i + 1]);
    joined.known.insert(joined.known.end(), part.known.begin() + part.first[i],
                        part.known.begin() + part.first[i + 1]);
    joined.first.push_back(joined.known.size());
  }
  reading = std::move(joined);
}

// One component (east or north) of a velocity or a transport of `waves`.
int read_component(const OpenAtlas& atlas, const std::vector<int>& waves, bool velocity, bool east,
                   const double* lat_deg, const double* lon_deg, std::size_t n, bool point_lines,
                   AtlasReading& reading, bool unknown_as_nan, double reach_km) {
  // The waves by route, in order; an atlas's waves share one route but need not.
  std::vector<std::pair<Route, std::vector<int>>> groups;
  for (int wave : waves) {
    const Route route = *route_of(atlas, velocity, east, wave);
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& known) { return known.first == route; });
    if (group == groups.end()) group = groups.insert(groups.end(), {route, {}});
    group->second.push_back(wave);
  }
  reading = AtlasReading{};
  for (const auto& [route, group_waves] : groups) {
    const WaveChoice choice{group_waves, true, route.field, point_lines};
    AtlasReading part;
    if (atlas.read(choice, lat_deg, lon_deg, n, part, unknown_as_nan, reach_km) != 0) return 1;
    if (route.depth &&
        apply_depths(atlas, *route.depth, velocity, lat_deg, lon_deg, n, reach_km, part) != 0)
      return 1;
    append_reading(reading, part, n);
    point_lines = false;  // a point's lines are said once
  }
  if (reading.first.empty()) reading.first.assign(n + 1, 0);
  return 0;
}

}  // namespace

bool quantity_of(int code, Quantity& quantity) {
  if (code < 0 || code > static_cast<int>(Quantity::transport_north)) return false;
  quantity = static_cast<Quantity>(code);
  return true;
}

std::vector<int> constituents_giving(const OpenAtlas& atlas, Quantity quantity) {
  if (quantity == Quantity::elevation) return atlas.constituents();
  std::vector<int> giving;
  for (int constituent : atlas.constituents())
    if (wave_gives(atlas, quantity, constituent)) giving.push_back(constituent);
  return giving;
}

bool atlas_gives(const OpenAtlas& atlas, Quantity quantity) {
  return !constituents_giving(atlas, quantity).empty();
}

std::string quantity_problem(const OpenAtlas& atlas, Quantity quantity,
                             const std::vector<int>& waves) {
  if (quantity == Quantity::elevation) return "";
  if (!atlas_gives(atlas, quantity)) {
    if (!is_velocity(quantity) && atlas_gives(atlas, Quantity::velocity_east))
      return atlas_message(atlas.path(),
                           "gives velocities but no volume transports (its files hold no depth "
                           "to make them of the velocities)");
    return atlas_message(atlas.path(),
                         "gives no tidal currents (its files hold elevations only, or currents "
                         "the library does not read: docs/atlases.md lists which models it reads "
                         "them from)");
  }
  for (int wave : waves) {
    if (wave < 0 || static_cast<std::size_t>(wave) >= constituents().size())
      return atlas_message(atlas.path(), "no constituent has the index " + std::to_string(wave));
    const std::vector<int>& held = atlas.constituents();
    if (std::find(held.begin(), held.end(), wave) == held.end() ||
        !wave_gives(atlas, quantity, wave))
      return atlas_message(atlas.path(),
                           "gives no currents of " +
                               std::string(constituents()[static_cast<std::size_t>(wave)].name));
  }
  return "";
}

int read_quantity(const OpenAtlas& atlas, const WaveChoice& choice, Quantity quantity,
                  const double* lat_deg, const double* lon_deg, std::size_t n,
                  AtlasReading& reading, bool unknown_as_nan, double reach_km) {
  if (quantity == Quantity::elevation) {
    WaveChoice elevation = choice;
    elevation.quantity = FieldQuantity::elevation;
    return atlas.read(elevation, lat_deg, lon_deg, n, reading, unknown_as_nan, reach_km);
  }
  const std::vector<int> waves =
      choice.constituents ? *choice.constituents : constituents_giving(atlas, quantity);
  return read_component(atlas, waves, is_velocity(quantity), is_east(quantity), lat_deg, lon_deg, n,
                        choice.point_lines, reading, unknown_as_nan, reach_km);
}

}  // namespace fes
