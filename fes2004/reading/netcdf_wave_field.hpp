// One wave stored in a NetCDF file as an amplitude variable and a phase variable over the
// (lat, lon) or (lon, lat) grid of two 1-D coordinates. Classic files are read block by block
// as asked, from their memory map; NetCDF-4 files gather the cells of the whole job first and
// inflate each chunk holding some once (reading/stored_cells.hpp).
#pragma once

#include <memory>

#include "reading/atlas_field.hpp"
#include "reading/netcdf_file.hpp"
#include "reading/wave_field.hpp"

namespace fes {

// Where and how one wave's amplitude and phase are stored.
struct WaveGrid {
  std::shared_ptr<const NetcdfFile> file;
  int amplitude_varid = -1;
  int phase_varid = -1;
  FieldCoding amplitude;  // decodes to metres
  FieldCoding phase;      // decodes to degrees
  GridAxis lon;
  GridAxis lat;
  bool lon_major = false;  // stored over (lon, lat) rather than (lat, lon)
};

// A 1-D coordinate variable of a file read as a regular axis, and its dimension.
struct Coordinate {
  GridAxis axis;
  int dimid = -1;
};

// The coordinate lon or longitude (lat or latitude when not `longitude`), any case. Throws
// AtlasError naming the file when it is absent, not 1-D, or not a regular axis.
Coordinate read_coordinate(const NetcdfFile& file, bool longitude);

// The field of a wave whose amplitude and phase are the variables `amplitude_varid` and
// `phase_varid` of `file`, over the coordinates (either order), with their units, scale and
// fill values. Throws AtlasError naming the file when they are not 2-D numeric variables
// over lon and lat, or their units are not a length.
std::unique_ptr<WaveField> make_wave_field(const std::shared_ptr<const NetcdfFile>& file,
                                           int amplitude_varid, int phase_varid,
                                           const Coordinate& lon, const Coordinate& lat);

class NetcdfWaveField : public WaveField {
 public:
  explicit NetcdfWaveField(WaveGrid grid) : grid_(std::move(grid)) {}
  const std::string& path() const override { return grid_.file->path(); }
  const GridAxis& lon() const override { return grid_.lon; }
  const GridAxis& lat() const override { return grid_.lat; }
  std::unique_ptr<NodeValues> start_job(const BlockLister& list) const override;

 private:
  WaveGrid grid_;
};

}  // namespace fes
