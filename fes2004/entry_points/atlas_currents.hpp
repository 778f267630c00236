// Tidal currents of an open atlas: which quantity a call asks for, whether the atlas gives it,
// and velocities from the transports and depths the atlas gives.
#pragma once

#include <string>
#include <vector>

#include "job_reading/open_atlas.hpp"

namespace fes {

// What a call asks for, in the order of fes2004.h's enum fes2004_quantity.
enum class Quantity { elevation, velocity_east, velocity_north, transport_east, transport_north };

// The quantity of a C argument; false when it is none.
bool quantity_of(int code, Quantity& quantity);

// The field a quantity is read from: a velocity from its transport.
FieldQuantity field_of(Quantity quantity);

// Whether the atlas gives `quantity` (the elevation always; the currents for its waves in
// OpenAtlas::current_constituents).
bool atlas_gives(const OpenAtlas& atlas, Quantity quantity);

// What is wrong with asking the atlas for `quantity` of `waves` (constituent-table indices), as
// an ERROR line says it; "" when nothing is.
std::string quantity_problem(const OpenAtlas& atlas, Quantity quantity,
                             const std::vector<int>& waves);

// Below this depth a velocity is the transport over it: a depth interpolated near a dry node
// would otherwise make a current out of nothing.
constexpr double kMinimumDepthM = 1.0;

// Turns the transports of `reading` (read at the n points with the field of a velocity
// `quantity` and `reach_km`) into velocities: each divided by the depth interpolated at its
// point on the nodes of that transport, with the same weights (or taken from the same sea node
// the reach gave), never by less than kMinimumDepthM (one WARNING line names the points where
// the minimum was used). Returns 0, or 1 after an ERROR line.
int transports_to_velocities(const OpenAtlas& atlas, Quantity quantity, const double* lat_deg,
                             const double* lon_deg, std::size_t n, double reach_km,
                             AtlasReading& reading);

}  // namespace fes
