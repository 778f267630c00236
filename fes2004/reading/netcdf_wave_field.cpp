// Reading the amplitude and phase of a wave from a NetCDF file, block by block or gathered.
#include "reading/netcdf_wave_field.hpp"

#include <array>
#include <cstdint>
#include <functional>

#include "reading/netcdf_types.hpp"
#include "reading/stored_cells.hpp"

namespace fes {

namespace {

constexpr long kMaxBlockNodes = kMaxBlockSide * kMaxBlockSide;

// Reads the stored numbers of one variable over (start, count) in the file's own order.
using StoredReader = std::function<void(int varid, const std::size_t start[2],
                                        const std::size_t count[2], double* out)>;

// The stored numbers of one variable over a block, in ascending node order
// values[j * lon_count + i], whatever the stored order and direction of the axes.
void read_variable(const WaveGrid& grid, const StoredReader& read, int varid,
                   const NodeBlock& block, double* values) {
  std::array<double, kMaxBlockNodes> stored;
  // The block as stored: it starts at the node of the range that comes first in the file.
  const long lon_start = grid.lon.stored(grid.lon.descending ? block.lon_first + block.lon_count - 1
                                                             : block.lon_first);
  const long lat_start = grid.lat.stored(grid.lat.descending ? block.lat_first + block.lat_count - 1
                                                             : block.lat_first);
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
  read(varid, start, count, stored.data());
  for (long j = 0; j < block.lat_count; ++j) {
    const long sj = grid.lat.descending ? block.lat_count - 1 - j : j;
    for (long i = 0; i < block.lon_count; ++i) {
      const long si = grid.lon.descending ? block.lon_count - 1 - i : i;
      values[j * block.lon_count + i] =
          grid.lon_major ? stored[si * block.lat_count + sj] : stored[sj * block.lon_count + si];
    }
  }
}

// A job's nodes, decoded from the stored numbers `read` gives.
class DecodedNodes : public NodeValues {
 public:
  DecodedNodes(const WaveGrid& grid, StoredReader read) : grid_(grid), read_(std::move(read)) {}

  void read(const NodeBlock& block, std::optional<WaveConstant>* out) const override {
    std::array<double, kMaxBlockNodes> amplitude, phase;
    read_variable(grid_, read_, grid_.amplitude_varid, block, amplitude.data());
    read_variable(grid_, read_, grid_.phase_varid, block, phase.data());
    for (long k = 0; k < block.lon_count * block.lat_count; ++k) {
      const auto a = grid_.amplitude.decode(amplitude[k]);
      const auto g = grid_.phase.decode(phase[k]);
      out[k] = a && g ? std::optional<WaveConstant>(WaveConstant{*a, *g}) : std::nullopt;
    }
  }

 private:
  const WaveGrid& grid_;
  StoredReader read_;
};

// The cells of a NetCDF-4 variable a job may read, gathered and read tile by tile.
class GatheredNodes : public DecodedNodes {
 public:
  GatheredNodes(const WaveGrid& grid, const BlockLister& list)
      : DecodedNodes(grid, [this](int varid, const std::size_t* start, const std::size_t* count,
                                  double* out) { cells_->read_block(varid, start, count, out); }) {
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
    cells_ = std::make_unique<StoredCells>(*grid.file,
                                           std::vector<int>{grid.amplitude_varid, grid.phase_varid},
                                           columns, std::move(cells));
  }

 private:
  std::unique_ptr<StoredCells> cells_;
};

// A coordinate axis longer than this is a broken header, not a grid (1/30 degree has 10800).
constexpr std::size_t kMaxAxisNodes = 4'000'000;

}  // namespace

Coordinate read_coordinate(const NetcdfFile& file, bool longitude) {
  static constexpr std::string_view kLonNames[] = {"lon", "longitude"};
  static constexpr std::string_view kLatNames[] = {"lat", "latitude"};
  std::optional<int> varid;
  for (std::string_view name : longitude ? kLonNames : kLatNames) {
    if ((varid = file.find_variable(name))) break;
  }
  if (!varid)
    file.fail(std::string("has no coordinate variable ") +
              (longitude ? "lon or longitude" : "lat or latitude"));
  const std::string name = file.variable_name(*varid);
  const std::vector<int> dims = file.variable_dimensions(*varid);
  if (dims.size() != 1) file.fail("coordinate " + name + " is not 1-D");
  if (file.dimension_length(dims[0]) > kMaxAxisNodes)
    file.fail("coordinate " + name + " is implausibly long");
  std::string problem;
  auto axis = make_axis(file.read_vector(*varid), longitude, problem);
  if (!axis) file.fail("coordinate " + name + " " + problem);
  return {*axis, dims[0]};
}

namespace {

// Whether `varid` is stored over (lon, lat); throws unless it is 2-D over the coordinates.
bool lon_major(const NetcdfFile& file, int varid, const Coordinate& lon, const Coordinate& lat) {
  const std::string name = file.variable_name(varid);
  const NetcdfType* type = find_netcdf_type(file.variable_type(varid));
  if (!type || !type->number) file.fail("variable " + name + " is not numeric");
  const std::vector<int> dims = file.variable_dimensions(varid);
  if (lon.dimid != lat.dimid && dims.size() == 2) {
    if (dims[0] == lat.dimid && dims[1] == lon.dimid) return false;
    if (dims[0] == lon.dimid && dims[1] == lat.dimid) return true;
  }
  file.fail("variable " + name + " is not 2-D over the lat and lon coordinates");
}

}  // namespace

std::unique_ptr<WaveField> make_wave_field(const std::shared_ptr<const NetcdfFile>& shared,
                                           int amplitude_varid, int phase_varid,
                                           const Coordinate& lon, const Coordinate& lat) {
  const NetcdfFile& file = *shared;
  WaveGrid grid;
  grid.file = shared;
  grid.amplitude_varid = amplitude_varid;
  grid.phase_varid = phase_varid;
  grid.lon = lon.axis;
  grid.lat = lat.axis;
  grid.lon_major = lon_major(file, amplitude_varid, lon, lat);
  if (lon_major(file, phase_varid, lon, lat) != grid.lon_major)
    file.fail("variables " + file.variable_name(amplitude_varid) + " and " +
              file.variable_name(phase_varid) + " differ in dimension order");
  grid.amplitude = read_field_coding(file, amplitude_varid, true);
  grid.phase = read_field_coding(file, phase_varid, false);
  file.drop_chunk_cache(amplitude_varid);
  file.drop_chunk_cache(phase_varid);
  return std::make_unique<NetcdfWaveField>(std::move(grid));
}

std::unique_ptr<NodeValues> NetcdfWaveField::start_job(const BlockLister& list) const {
  if (grid_.file->reads_by_tile()) return std::make_unique<GatheredNodes>(grid_, list);
  const NetcdfFile& file = *grid_.file;
  return std::make_unique<DecodedNodes>(
      grid_, [&file](int varid, const std::size_t* start, const std::size_t* count, double* out) {
        file.read_block(varid, start, count, out);
      });
}

}  // namespace fes
