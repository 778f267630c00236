// What every atlas reader hands the layers above: one wave's field on a regular grid, and the
// constants of the nodes asked for, land marked. Each atlas family (NetCDF layouts, binary
// records, text grids) implements WaveField in a file of its own in reading/; interpolation,
// inference and prediction see only this header.
//
// Nodes are named by their indices along two ascending axes (GridAxis): node (i, j) lies at
// longitude lon.first_deg + i * lon.step_deg and latitude lat.first_deg + j * lat.step_deg,
// whatever order the file stores them in. On the grid of a map projection (a polar model) the
// axes hold x and y in km instead, and the field gives the projection that takes a point there.
// Turning stored cells into this order, decoding (units, scale, fill values, the complex pair of a
// family that stores one) and marking land are the reader's work; values come out in metres and
// degrees of Greenwich phase lag.
//
// A job (the points of one call) is read in two steps:
//  1. start_job(list): the reader learns, if it wants to, every block the job may read, by
//     calling `list` once with a function that receives each block. A reader with random
//     access to its file through a memory map (classic NetCDF) does not call it and reads each
//     block when asked. A reader that must take its file in large pieces (NetCDF-4 chunks, a
//     text grid read from its start) or by system calls (OTIS records) calls it, gathers the
//     cells of all the blocks, then reads each piece of the file holding some of them once,
//     keeping only those cells: memory in proportion to the cells, never to the grid.
//  2. NodeValues::read(block, out) for each block the job reads, in any order, any number of
//     times. With a gathering reader every block read must have been listed.
// Errors (a read that fails, a file cut short) throw AtlasError naming the file.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/wave_constant.hpp"
#include "reading/atlas_grid.hpp"

namespace fes {

class MapProjection;

// A rectangle of nodes: lon_count columns from node lon_first, lat_count rows from node
// lat_first, all on the grid (a block never crosses the seam of a global axis: the caller
// splits it there). Counts are at least 1 and at most kMaxBlockSide.
inline constexpr long kMaxBlockSide = 5;
struct NodeBlock {
  long lon_first = 0;
  long lon_count = 0;
  long lat_first = 0;
  long lat_count = 0;
};

// The constants of the nodes of one job.
class NodeValues {
 public:
  virtual ~NodeValues() = default;
  // Writes node (lon_first + i, lat_first + j) of the block to out[j * lon_count + i]:
  // its constant, or nullopt for land or a missing value.
  virtual void read(const NodeBlock& block, std::optional<WaveConstant>* out) const = 0;
};

// What a field gives at its nodes: the elevation (m), the eastward and northward volume
// transports (m^2/s, each on its own nodes: a model on a C-grid places them on the faces of its
// cells), the depth (m) at the nodes of each transport, through which a velocity is had from a
// transport or a transport from a velocity, and the eastward and northward depth-averaged
// velocities (m/s) of a model that ships velocities. The amplitude of a WaveConstant is in the
// unit of its quantity. East and north are geographic on every grid, a map projection's too (the
// makers of the polar models give their currents so).
enum class FieldQuantity {
  elevation,
  transport_east,
  transport_north,
  depth_east,
  depth_north,
  velocity_east,
  velocity_north
};

// The fields of one wave's currents, indexed by current_index: null where the wave does not
// give that quantity.
inline constexpr std::size_t kCurrentFieldCount = 6;
class WaveField;
using CurrentFields = std::array<std::unique_ptr<WaveField>, kCurrentFieldCount>;
constexpr std::size_t current_index(FieldQuantity quantity) {
  return static_cast<std::size_t>(quantity) - 1;
}

// An amplitude unit a reader took from a file's name or its family's convention, the file
// itself stating none: metres per stored unit, and why (as a WARNING line would say it, after
// the unit: "the unit of OTIS binary files, as the makers' README gives it").
struct AssumedUnit {
  double metres_per_unit = 1.0;
  std::string why;
};

// Calls its argument once with every block a job may read.
using BlockLister = std::function<void(const std::function<void(const NodeBlock&)>& note)>;

// One wave of an atlas: its grid and a way to read its nodes.
class WaveField {
 public:
  virtual ~WaveField() = default;
  // The file the values come from, as messages name it.
  virtual const std::string& path() const = 0;
  // The grid's axes, ascending; a longitude axis that wraps around has its period set.
  virtual const GridAxis& lon() const = 0;
  virtual const GridAxis& lat() const = 0;
  // The projection of a grid whose axes are x (lon) and y (lat) in km; nullptr when they are
  // longitude and latitude in degrees.
  virtual const MapProjection* projection() const { return nullptr; }
  // Whether the file stores the nodes longitude first, (lon, lat): then the nodes of one
  // longitude lie together, else those of one latitude. Only the order in which a job's
  // points are read depends on it.
  virtual bool stored_lon_major() const { return false; }
  // Begins a job (see above). `list` may be called at once or not at all; it is not kept.
  virtual std::unique_ptr<NodeValues> start_job(const BlockLister& list) const = 0;
  // The field of the same wave giving `quantity`: this one for the elevation; nullptr when the
  // atlas does not give it for this wave.
  virtual const WaveField* quantity_field(FieldQuantity quantity) const {
    return quantity == FieldQuantity::elevation ? this : nullptr;
  }
  // The amplitude unit, when the reader assumed it; nullopt when the file states it.
  virtual std::optional<AssumedUnit> assumed_unit() const { return std::nullopt; }
};

}  // namespace fes
