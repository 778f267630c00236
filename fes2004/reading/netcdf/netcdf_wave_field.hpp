// One wave stored in a NetCDF file as two variables (amplitude and phase, or the real and
// imaginary parts) over the (lat, lon) or (lon, lat) grid of two coordinates, with land marked
// by fill values or by a depth or mask variable. Classic files are read block by block as
// asked, from their memory map; NetCDF-4 files gather the cells of the whole job first and
// inflate each chunk holding some once (reading/netcdf/stored_cells.hpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reading/atlas_family.hpp"
#include "reading/netcdf/atlas_field.hpp"
#include "reading/netcdf/netcdf_file.hpp"
#include "reading/netcdf/stored_cells.hpp"
#include "reading/polar/map_projection.hpp"
#include "reading/wave_field.hpp"

namespace fes {

// How the two variables of a wave hold its constant.
enum class Pairing {
  amplitude_phase,           // amplitude, and Greenwich phase lag in degrees
  real_imaginary,            // parts of amplitude * exp(-i * lag): lag = atan2(-imaginary, real)
  real_imaginary_conjugate,  // parts of amplitude * exp(+i * lag): lag = atan2(imaginary, real)
  magnitude,                 // one variable (a depth, both varids): the value, phase 0
};

// A variable marking land over the same grid as a wave, in its file or in a grid file:
// a depth or a 0/1 mask, land where it is 0 or below (or missing).
struct LandMark {
  std::shared_ptr<const NetcdfFile> file;  // none when fill values alone mark land
  int varid = -1;
  bool sea_is_one = false;  // a mask of flags: sea where it is 1 only, land at any other value
};

// Where and how one wave is stored.
struct WaveGrid {
  std::shared_ptr<const NetcdfFile> file;
  int first_varid = -1;   // amplitude, or real part
  int second_varid = -1;  // phase, or imaginary part
  Pairing pairing = Pairing::amplitude_phase;
  FieldCoding first;   // decodes to metres
  FieldCoding second;  // decodes to degrees, or metres for an imaginary part
  LandMark land;
  bool zero_is_land = false;  // amplitude = phase = 0 marks land too
  GridAxis lon;
  GridAxis lat;
  bool lon_major = false;  // stored over (lon, lat) rather than (lat, lon)
  long plane = -1;         // the variables' index along their first of three dimensions, if any
  std::shared_ptr<SharedPlaneCells> shared_planes;  // the cells of the planes chunks share
  std::shared_ptr<const MapProjection> projection;  // axes of x and y in km when set
};

// The variables of one wave in a file.
struct WaveVariables {
  int first_varid = -1;
  int second_varid = -1;
  Pairing pairing = Pairing::amplitude_phase;
  double default_metres_per_unit = 1.0;  // when the amplitude variables have no units
  bool zero_is_land = false;  // a node of amplitude and phase both 0 is land (no real sea node
                              // has them: some makers mark land so)
  // What the amplitude variables hold, and so their units: an elevation or depth (a length),
  // a volume transport (m^2/s or cm^2/s) or a velocity (m/s or cm/s; without units, metres a
  // second times default_metres_per_unit).
  FieldQuantity quantity = FieldQuantity::elevation;
  long plane = -1;  // 3-D variables of all waves: this wave's index along their first dimension
  std::shared_ptr<SharedPlaneCells> shared_planes = nullptr;  // with a plane: one for all the waves
};

// One wave's volume transport `quantity` (transport_east or transport_north) stored as its real
// and imaginary parts, `pairing` telling their convention, at `plane` of 3-D variables holding
// every wave.
inline WaveVariables transport_parts(int real_varid, int imaginary_varid, Pairing pairing,
                                     FieldQuantity quantity, long plane,
                                     std::shared_ptr<SharedPlaneCells> shared_planes) {
  WaveVariables parts{real_varid, imaginary_varid, pairing};
  parts.quantity = quantity;
  parts.plane = plane;
  parts.shared_planes = std::move(shared_planes);
  return parts;
}

// A coordinate variable of a file read as a regular axis, and the dimension it runs along.
struct Coordinate {
  GridAxis axis;
  int dimid = -1;
};

// The coordinate lon or longitude (lat or latitude when not `longitude`), any case. Throws
// AtlasError naming the file when it is absent, not 1-D, or not a regular axis.
Coordinate read_coordinate(const NetcdfFile& file, bool longitude);

// The first of the variables `names` (any case) as a coordinate: 1-D, or with `two_d` also
// 2-D holding a regular grid (the axis is read along the dimension it varies on, and must be
// the same along the other). Throws AtlasError naming the file when none is there or it is
// no axis.
Coordinate read_coordinate(const NetcdfFile& file, const std::vector<std::string>& names,
                           bool longitude, bool two_d = false);

// Whether `varid` is stored over (lon, lat) rather than (lat, lon); throws AtlasError naming
// the file unless it is a 2-D numeric variable over the two coordinates' dimensions (with a
// `plane`, 3-D, that index lying along its first dimension).
bool stored_lon_major(const NetcdfFile& file, int varid, const Coordinate& lon,
                      const Coordinate& lat, long plane = -1);

// The field of a wave held by `variables` of `file`, over the coordinates (either order),
// with their units, scale and fill values, land marked also by `land` when it names a
// variable (over the same grid, in the same dimension order: the caller checks), on the grid
// of `projection` when given (the coordinates are then x and y in km). Throws AtlasError
// naming the file when the variables are not 2-D numeric variables over lon and lat, or their
// units are not a length.
std::unique_ptr<WaveField> make_wave_field(
    const std::shared_ptr<const NetcdfFile>& file, const WaveVariables& variables,
    const Coordinate& lon, const Coordinate& lat, LandMark land = {},
    std::shared_ptr<const MapProjection> projection = nullptr);

// Whether wave `name` (constituent `constituent`, -1 when the table does not know it) of a file
// of several waves is taken: not when unknown or already in `waves`, after a WARNING line
// added to `warnings`.
bool take_wave(const std::string& path, const std::string& name, int constituent,
               const std::vector<AtlasWave>& waves, std::vector<std::string>& warnings);

class NetcdfWaveField : public WaveField {
 public:
  explicit NetcdfWaveField(WaveGrid grid) : grid_(std::move(grid)) {}
  const std::string& path() const override { return grid_.file->path(); }
  const GridAxis& lon() const override { return grid_.lon; }
  const GridAxis& lat() const override { return grid_.lat; }
  const MapProjection* projection() const override { return grid_.projection.get(); }
  bool stored_lon_major() const override { return grid_.lon_major; }
  std::unique_ptr<NodeValues> start_job(const BlockLister& list) const override;
  std::optional<AssumedUnit> assumed_unit() const override;

 private:
  WaveGrid grid_;
};

}  // namespace fes
