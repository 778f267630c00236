// Reading one wave from a NetCDF file, block by block or gathered.
#include "reading/netcdf/netcdf_wave_field.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include "base/atlas_error.hpp"
#include "reading/netcdf/netcdf_types.hpp"
#include "reading/netcdf/stored_cells.hpp"

namespace fes {

namespace {

// The capacity of the stack arrays in read_variable and DecodedNodes::read: a block passed to them
// may have no more nodes than this, whichever way its sides are split.
constexpr long kMaxBlockNodes = kMaxBlockSide * kMaxBlockSide;

// A coordinate axis longer than this is a broken header, not a grid (1/30 degree has 10800).
constexpr std::size_t kMaxAxisNodes = 4'000'000;

// Reads the stored numbers of one variable (of its plane `plane` when 0 or more) over
// (start, count) in the file's own order.
using StoredReader = std::function<void(int varid, long plane, const std::size_t start[2],
                                        const std::size_t count[2], double* out)>;

// The stored numbers of one variable over a block, in ascending node order
// values[j * lon_count + i], whatever the stored order and direction of the axes.
void read_variable(const WaveGrid& grid, const StoredReader& read, int varid, long plane,
                   const NodeBlock& block, double* values) {
  // The block is read in one piece in file order, then rearranged into `values`, so the two arrays
  // must be distinct.
  std::array<double, kMaxBlockNodes> stored;
  // The block as stored: it starts at the node of the range that comes first in the file.
  const long lon_start = grid.lon.stored(grid.lon.descending ? block.lon_first + block.lon_count - 1
                                                             : block.lon_first);
  // On a descending axis the highest node of the range lies first in the file. For lat_first 10
  // and lat_count 4 the read starts at the stored index of node 13, and the loop below then takes
  // j = 0 (node 10) from stored row 3.
  const long lat_start = grid.lat.stored(grid.lat.descending ? block.lat_first + block.lat_count - 1
                                                             : block.lat_first);
  // `start` and `count` follow the order of the variable's dimensions, slowest first, leaving out
  // the plane, which goes to the reader on its own.
  std::size_t start[2], count[2];
  if (grid.lon_major) {
    start[0] = lon_start;
    count[0] = block.lon_count;
    start[1] = lat_start;
    count[1] = block.lat_count;
  } else {
    start[0] = lat_start;
    count[0] = block.lat_count;
    start[1] = lon_start;
    count[1] = block.lon_count;
  }
  read(varid, plane, start, count, stored.data());
  for (long j = 0; j < block.lat_count; ++j) {
    const long sj = grid.lat.descending ? block.lat_count - 1 - j : j;
    for (long i = 0; i < block.lon_count; ++i) {
      const long si = grid.lon.descending ? block.lon_count - 1 - i : i;
      // Only the index into `stored` depends on the file's layout. In an ascending block of 3
      // longitudes by 2 latitudes, node j = 0, i = 1 is stored[2] when longitude varies slowest
      // and stored[1] otherwise; it goes to values[1] either way.
      values[j * block.lon_count + i] =
          grid.lon_major ? stored[si * block.lat_count + sj] : stored[sj * block.lon_count + si];
    }
  }
}

// The constant of a node from its two decoded values.
WaveConstant constant_of(Pairing pairing, double first, double second) {
  // An amplitude and phase pair passes through unchanged, so its phase keeps whatever range the
  // file uses.
  if (pairing == Pairing::amplitude_phase) return {first, second};
  if (pairing == Pairing::magnitude) return {first, 0.0};
  // Negating the imaginary part turns the conjugate convention into the other one, so a single
  // phase function serves both. Parts 3 and 4 give amplitude 5 in either convention; under the
  // conjugate one the lag is atan2(4, 3), about 53.13 degrees.
  const double imaginary = pairing == Pairing::real_imaginary_conjugate ? -second : second;
  return {std::hypot(first, second), phase_lag_deg(first, imaginary)};
}

// A job's nodes, decoded from the stored numbers `read_wave` (the wave's file) and
// `read_land` (the land mark's file) give.
class DecodedNodes : public NodeValues {
 public:
  // The grid is held by reference, so the wave field that owns it must outlive this job.
  DecodedNodes(const WaveGrid& grid, StoredReader read_wave, StoredReader read_land)
      : grid_(grid), read_wave_(std::move(read_wave)), read_land_(std::move(read_land)) {}

  // Fills out[0] to out[lon_count * lat_count - 1] in ascending node order, longitude fastest. A
  // node becomes empty when either of its values is missing, when the land variable marks it, or
  // when zero_is_land is set and both decoded values are exactly 0.
  void read(const NodeBlock& block, std::optional<WaveConstant>* out) const override {
    std::array<double, kMaxBlockNodes> first, second, land;
    read_variable(grid_, read_wave_, grid_.first_varid, grid_.plane, block, first.data());
    read_variable(grid_, read_wave_, grid_.second_varid, grid_.plane, block, second.data());
    // The land variable is read with plane -1 even when the wave lies in a plane of 3-D variables:
    // one 2-D mark serves all of them. Its numbers are compared as the reader gives them, without
    // a FieldCoding.
    if (grid_.land.file) read_variable(grid_, read_land_, grid_.land.varid, -1, block, land.data());
    for (long k = 0; k < block.lon_count * block.lat_count; ++k) {
      const auto a = grid_.first.decode(first[k]);
      const auto b = grid_.second.decode(second[k]);
      const bool sea = grid_.land.sea_is_one ? land[k] == 1.0 : land[k] > 0;
      const bool wet = (!grid_.land.file || sea) &&  // NaN compares false: land
                       !(grid_.zero_is_land && a && b && *a == 0.0 && *b == 0.0);
      out[k] = a && b && wet ? std::optional<WaveConstant>(constant_of(grid_.pairing, *a, *b))
                             : std::nullopt;
    }
  }

 private:
  const WaveGrid& grid_;
  StoredReader read_wave_;
  StoredReader read_land_;
};

// The reader holds only a reference to the file; the shared_ptr in the job's WaveGrid is what
// keeps the file open.
StoredReader block_reader(const NetcdfFile& file) {
  return [&file](int varid, long plane, const std::size_t* start, const std::size_t* count,
                 double* out) { file.read_block(varid, start, count, out, plane); };
}

// The shared_ptr itself is captured by reference, not copied. GatheredNodes builds its readers
// before it has gathered any cells, and they see the pointers it assigns afterwards; a copy taken
// here would stay empty.
StoredReader cells_reader(const std::shared_ptr<const StoredCells>& cells) {
  return [&cells](int varid, long plane, const std::size_t* start, const std::size_t* count,
                  double* out) { cells->read_block(varid, start, count, out, plane); };
}

// The cells of NetCDF-4 variables a job may read, gathered and read tile by tile.
class GatheredNodes : public DecodedNodes {
 public:
  // The lister runs once, here, and must name every block that read will later be asked for,
  // because only the cells of those blocks are gathered.
  GatheredNodes(const WaveGrid& grid, const BlockLister& list)
      : DecodedNodes(grid, cells_reader(wave_cells_), cells_reader(land_cells_)) {
    // The length of the dimension that varies fastest in the file, which turns a stored row and
    // column into one cell number: with 360 columns, row 2 and column 5 make cell 725. Stored
    // indices are used, so the direction of each axis is already accounted for.
    const std::size_t columns =
        static_cast<std::size_t>(grid.lon_major ? grid.lat.count : grid.lon.count);
    std::vector<std::uint64_t> cells;
    list([&](const NodeBlock& block) {
      for (long j = block.lat_first; j < block.lat_first + block.lat_count; ++j) {
        for (long i = block.lon_first; i < block.lon_first + block.lon_count; ++i) {
          const std::uint64_t row = grid.lon_major ? grid.lon.stored(i) : grid.lat.stored(j);
          const std::uint64_t column = grid.lon_major ? grid.lat.stored(j) : grid.lon.stored(i);
          cells.push_back(row * columns + column);
        }
      }
    });
    // The land cells are built first because the last branch below moves `cells` away. Without a
    // land file land_cells_ stays null, which is harmless as read calls the land reader only when
    // there is one.
    if (grid.land.file)
      land_cells_ = std::make_shared<const StoredCells>(
          *grid.land.file, std::vector<int>{grid.land.varid}, columns, cells);
    const std::vector<int> varids = {grid.first_varid, grid.second_varid};
    // Waves that are planes of the same 3-D variables go through one SharedPlaneCells, so that a
    // chunk spanning several planes can serve more than one wave. Other waves gather cells of
    // their own, both variables together.
    if (grid.plane >= 0 && grid.shared_planes)
      wave_cells_ = grid.shared_planes->cells(*grid.file, varids, columns, cells, grid.plane);
    else
      wave_cells_ = std::make_shared<const StoredCells>(*grid.file, varids, columns,
                                                        std::move(cells), grid.plane);
  }

 private:
  std::shared_ptr<const StoredCells> wave_cells_;
  std::shared_ptr<const StoredCells> land_cells_;
};

// The values of a coordinate variable along its dimension `along` (0 or 1 of a 2-D one), at
// index 0 or the last index of the other.
std::vector<double> coordinate_line(const NetcdfFile& file, int varid, const std::vector<int>& dims,
                                    int along, bool last) {
  const std::size_t length = file.dimension_length(dims[along]);
  const std::size_t other = file.dimension_length(dims[1 - along]);
  std::vector<double> values(length);
  std::size_t start[2] = {0, 0}, count[2] = {1, 1};
  count[along] = length;
  // The test on `other` keeps an empty dimension from wrapping the unsigned index round to a huge
  // value.
  start[1 - along] = last && other > 0 ? other - 1 : 0;
  file.read_block(varid, start, count, values.data());
  return values;
}

// make_axis describes in `problem` why the values form no regular axis, and that text completes
// the error message. The dereference below relies on fail throwing.
Coordinate axis_of(const NetcdfFile& file, const std::string& name, std::vector<double> values,
                   bool longitude, int dimid) {
  std::string problem;
  auto axis = make_axis(values, longitude, problem);
  if (!axis) file.fail("coordinate " + name + " " + problem);
  return {*axis, dimid};
}

}  // namespace

Coordinate read_coordinate(const NetcdfFile& file, bool longitude) {
  static const std::vector<std::string> kLonNames = {"lon", "longitude"};
  static const std::vector<std::string> kLatNames = {"lat", "latitude"};
  return read_coordinate(file, longitude ? kLonNames : kLatNames, longitude);
}

// The order of `names` is the order of preference: the first one the file holds is used, even if a
// later one is there too.
Coordinate read_coordinate(const NetcdfFile& file, const std::vector<std::string>& names,
                           bool longitude, bool two_d) {
  std::optional<int> varid;
  for (const std::string& name : names) {
    if ((varid = file.find_variable(name))) break;
  }
  if (!varid) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : " or ") + name;
    file.fail("has no coordinate variable " + list);
  }
  const std::string name = file.variable_name(*varid);
  const std::vector<int> dims = file.variable_dimensions(*varid);
  // The lengths are checked before any values are read, so a damaged header cannot cause a huge
  // allocation.
  for (int dim : dims)
    if (file.dimension_length(dim) > kMaxAxisNodes)
      file.fail("coordinate " + name + " is implausibly long");
  if (dims.size() == 1) return axis_of(file, name, file.read_vector(*varid), longitude, dims[0]);
  if (dims.size() != 2 || !two_d) file.fail("coordinate " + name + " is not 1-D");
  // A 2-D coordinate of a regular grid varies along one dimension only.
  for (int along = 0; along < 2; ++along) {
    std::vector<double> first = coordinate_line(file, *varid, dims, along, false);
    // A line whose ends are equal does not vary along this dimension, so the other one is tried.
    // For a longitude over (y, x), along = 0 gives a constant column and is skipped; along = 1
    // gives the row at y = 0, which must equal the row at the last y.
    if (first.size() < 2 || first.front() == first.back()) continue;
    if (coordinate_line(file, *varid, dims, along, true) != first)
      file.fail("coordinate " + name + " is 2-D and not the coordinate of a regular grid");
    return axis_of(file, name, std::move(first), longitude, dims[along]);
  }
  file.fail("coordinate " + name + " is 2-D and does not vary along either dimension");
}

bool stored_lon_major(const NetcdfFile& file, int varid, const Coordinate& lon,
                      const Coordinate& lat, long plane) {
  const std::string name = file.variable_name(varid);
  const NetcdfType* type = find_netcdf_type(file.variable_type(varid));
  if (!type || !type->number) file.fail("variable " + name + " is not numeric");
  std::vector<int> dims = file.variable_dimensions(varid);
  // `plane` counts from 0, so plane 7 needs a first dimension of at least 8. Once checked, that
  // dimension is dropped and the remaining two are judged like those of a 2-D variable.
  if (plane >= 0) {
    if (dims.size() != 3 || static_cast<std::size_t>(plane) >= file.dimension_length(dims[0]))
      file.fail("variable " + name + " is not 3-D over a dimension of " +
                std::to_string(plane + 1) + " or more, and the lat and lon coordinates");
    dims.erase(dims.begin());
  }
  // Coordinates that share one dimension span no grid, and the order of a variable over them could
  // not be told.
  if (lon.dimid != lat.dimid && dims.size() == 2) {
    if (dims[0] == lat.dimid && dims[1] == lon.dimid) return false;
    if (dims[0] == lon.dimid && dims[1] == lat.dimid) return true;
  }
  file.fail("variable " + name + " is not 2-D over the lat and lon coordinates");
}

std::unique_ptr<WaveField> make_wave_field(const std::shared_ptr<const NetcdfFile>& shared,
                                           const WaveVariables& variables, const Coordinate& lon,
                                           const Coordinate& lat, LandMark land,
                                           std::shared_ptr<const MapProjection> projection) {
  const NetcdfFile& file = *shared;
  WaveGrid grid;
  grid.file = shared;
  grid.first_varid = variables.first_varid;
  grid.second_varid = variables.second_varid;
  grid.pairing = variables.pairing;
  grid.zero_is_land = variables.zero_is_land;
  grid.lon = lon.axis;
  grid.lat = lat.axis;
  grid.plane = variables.plane;
  grid.shared_planes = variables.shared_planes;
  grid.projection = std::move(projection);
  // A single lon_major flag steers the reading of both variables, so they must be stored in the
  // same dimension order.
  grid.lon_major = stored_lon_major(file, grid.first_varid, lon, lat, grid.plane);
  if (stored_lon_major(file, grid.second_varid, lon, lat, grid.plane) != grid.lon_major)
    file.fail("variables " + file.variable_name(grid.first_varid) + " and " +
              file.variable_name(grid.second_varid) + " differ in dimension order");
  // The second variable is in the units of the first unless it is a phase, which is in degrees.
  // This also covers a magnitude, where both ids name the same variable.
  const bool complex = grid.pairing != Pairing::amplitude_phase;
  const bool transport = variables.quantity == FieldQuantity::transport_east ||
                         variables.quantity == FieldQuantity::transport_north;
  const bool velocity = variables.quantity == FieldQuantity::velocity_east ||
                        variables.quantity == FieldQuantity::velocity_north;
  // The quantity selects how units are read: a length for elevations and depths, otherwise a
  // transport or a velocity. Both variables go through the same function.
  const auto coding = transport  ? read_transport_coding
                      : velocity ? read_velocity_coding
                                 : read_field_coding;
  grid.first = coding(file, grid.first_varid, true, variables.default_metres_per_unit);
  grid.second = coding(file, grid.second_varid, complex, variables.default_metres_per_unit);
  grid.land = std::move(land);
  return std::make_unique<NetcdfWaveField>(std::move(grid));
}

// If either file is read by tile, the wave and its land mark are both gathered; otherwise blocks
// are read directly and `list` is never called. The job refers to this field's grid, so it must
// not outlive the field.
std::unique_ptr<NodeValues> NetcdfWaveField::start_job(const BlockLister& list) const {
  const bool land_by_tile = grid_.land.file && grid_.land.file->reads_by_tile();
  if (grid_.file->reads_by_tile() || land_by_tile)
    return std::make_unique<GatheredNodes>(grid_, list);
  return std::make_unique<DecodedNodes>(
      grid_, block_reader(*grid_.file),
      grid_.land.file ? block_reader(*grid_.land.file) : StoredReader());
}

// Duplicates are found by constituent number, not by name, so two spellings of one constituent
// count as the same wave. The caller must add each taken wave to `waves` before asking about the
// next, or a repeat goes unnoticed.
bool take_wave(const std::string& path, const std::string& name, int constituent,
               const std::vector<AtlasWave>& waves, std::vector<std::string>& warnings) {
  bool held = false;
  for (const AtlasWave& wave : waves) held = held || wave.constituent == constituent;
  if (constituent >= 0 && !held) return true;
  warnings.push_back(
      atlas_message(path, "constituent " + name +
                              (held ? " is given twice; the second is left out"
                                    : ", which the constituent table does not know, is left out")));
  return false;
}

// Only the first variable is consulted. An empty result means that the file states its unit and
// nothing was assumed.
std::optional<AssumedUnit> NetcdfWaveField::assumed_unit() const {
  if (grid_.first.unit_stated) return std::nullopt;
  return AssumedUnit{grid_.first.to_unit,
                     "the unit of its atlas family, the amplitude variable having no units "
                     "attribute"};
}

}  // namespace fes
