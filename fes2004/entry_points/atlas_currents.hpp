// Tidal currents of an open atlas: which quantity a call asks for, whether the atlas gives it,
// and how it is read from the fields the atlas has (a transport, a velocity, the depth of
// their nodes).
#pragma once

#include <string>
#include <vector>

#include "job_reading/open_atlas.hpp"

namespace fes {

// What a call asks for, in the order of fes2004.h's enum fes2004_quantity.
enum class Quantity { elevation, velocity_east, velocity_north, transport_east, transport_north };

// The quantity of a C argument; false when it is none.
bool quantity_of(int code, Quantity& quantity);

// The constituents of the waves that give `quantity`, in the atlas's order: a velocity from a
// velocity field or from a transport and the depth of its nodes, a transport from a transport
// field or from a velocity and its depth.
std::vector<int> constituents_giving(const OpenAtlas& atlas, Quantity quantity);

// Whether the atlas gives `quantity` for any wave (the elevation always).
bool atlas_gives(const OpenAtlas& atlas, Quantity quantity);

// What is wrong with asking the atlas for `quantity` of `waves` (constituent-table indices), as
// an ERROR line says it; "" when nothing is.
std::string quantity_problem(const OpenAtlas& atlas, Quantity quantity,
                             const std::vector<int>& waves);

// Below this depth a velocity is the transport over it: a depth interpolated near a dry node
// would otherwise make a current out of nothing.
constexpr double kMinimumDepthM = 1.0;

// OpenAtlas::read of `quantity` for the waves `choice` picks (its own quantity unused), which
// quantity_problem has found the atlas gives. A velocity had from a transport is that
// transport divided by the depth interpolated at its point on the same nodes with the same
// weights (or taken from the same sea node the reach gave), never by less than kMinimumDepthM
// (one WARNING line names the points where the minimum was used); a transport had from a
// velocity is that velocity times the depth. Returns 0, or 1 after an ERROR line.
int read_quantity(const OpenAtlas& atlas, const WaveChoice& choice, Quantity quantity,
                  const double* lat_deg, const double* lon_deg, std::size_t n,
                  AtlasReading& reading, bool unknown_as_nan, double reach_km);

}  // namespace fes
