// OTIS binary tide models (Fortran unformatted sequential records, big-endian): the elevation
// file, its grid file, and the control file `Model_*` naming them.
//
// Elevation file: a header record (nx, ny, nc as int32; latitude limits and longitude limits as
// float32 pairs; nc constituent names of 4 characters), then one record per constituent of
// nx * ny complex float32 (real, imaginary), x fastest, rows from south to north. Nodes lie at
// cell centres: lon = lon_min + (i + 1/2) * dx. Grid file: a header record (nx, ny, the limits,
// dt as float32, nob as int32), the open-boundary indices, depth hz (float32) and mask mz (int32).
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "reading/otis/fortran_records.hpp"

namespace fes {

// The grid of an OTIS model: nx * ny cells between the limits, in degrees, or for a model on a
// map projection x (the longitude slots) and y (the latitude slots) in km.
struct OtisGeometry {
  long nx = 0;
  long ny = 0;
  double lat_min_deg = 0.0, lat_max_deg = 0.0;
  double lon_min_deg = 0.0, lon_max_deg = 0.0;

  double lon_step_deg() const { return (lon_max_deg - lon_min_deg) / static_cast<double>(nx); }
  double lat_step_deg() const { return (lat_max_deg - lat_min_deg) / static_cast<double>(ny); }
  // Centre of cell column i and of cell row j.
  double lon_deg(long i) const {
    return lon_min_deg + (static_cast<double>(i) + 0.5) * lon_step_deg();
  }
  double lat_deg(long j) const {
    return lat_min_deg + (static_cast<double>(j) + 0.5) * lat_step_deg();
  }
  // Same counts, and limits within a thousandth of a cell.
  bool same_grid(const OtisGeometry& other) const;
};

// Whether the limits are degrees of a lat-lon grid: latitudes within the poles but for half a
// cell (the limits of cell-centred nodes on the poles), longitudes within -360 .. 720 spanning at
// most 360. Limits that are not are the km of a map projection.
bool limits_in_degrees(const OtisGeometry& geometry);

// A block of cells: columns i0 .. i0 + ni - 1 of rows j0 .. j0 + nj - 1, inside the grid.
struct CellBlock {
  long i0 = 0, j0 = 0, ni = 0, nj = 0;
};

// The elevation file of an OTIS model, every record checked against the file size and the
// header counts when opened; values are read by offset, only the cells asked for. The
// transport file has the same header and records of two complex values a cell (U, V): opened
// with `complex_per_cell` 2, it reads both.
class OtisElevationFile {
 public:
  // Throws AtlasError naming the file when it is not a usable OTIS elevation file: cut short,
  // record markers that disagree with each other or with the header counts, absurd counts,
  // limits that are not finite or not ascending.
  explicit OtisElevationFile(std::string path, int complex_per_cell = 1);

  const std::string& path() const { return records_.path(); }
  const OtisGeometry& geometry() const { return geometry_; }
  // Constituent names as stored, spaces removed, lower case.
  const std::vector<std::string>& constituents() const { return constituents_; }
  // Metres per stored unit: 1, or 0.001 for the one-constituent binaries of the atlas
  // releases (h_<wave>_..._atlas_...), which store millimetres. Neither is in the file. In a
  // transport file, m^2/s per stored unit: 1, or 1e-4 for the atlas releases' one-constituent
  // transport binaries (u_<wave>_..._atlas_...), which store cm^2/s.
  double metres_per_unit() const { return metres_per_unit_; }
  // Why the unit is that one, as a WARNING line says it.
  const std::string& unit_source() const { return unit_source_; }
  // The byte just past the constituent records.
  std::uint64_t records_end() const;

  // Complex elevations (stored units) of constituent `c` over `block`, x fastest.
  void read_block(int c, const CellBlock& block, std::complex<float>* out) const;
  // Complex elevations of constituent `c` at `cells` (j * nx + i, ascending, distinct); in a
  // transport file U and V of each cell, one after the other.
  void read_cells(int c, const std::vector<std::uint64_t>& cells, std::complex<float>* out) const;

 private:
  std::uint64_t record_bytes() const;  // of one constituent's values, between its markers
  std::uint64_t payload(int c) const;
  std::uint64_t cell_bytes() const { return 8 * static_cast<std::uint64_t>(complex_per_cell_); }

  int complex_per_cell_ = 1;

  FortranRecords records_;
  OtisGeometry geometry_;
  std::vector<std::string> constituents_;
  double metres_per_unit_ = 1.0;
  std::string unit_source_;
  std::uint64_t first_record_ = 0;  // offset of the first constituent record
};

// The grid file of an OTIS model: depth and land mask, checked like the elevation file.
class OtisGridFile {
 public:
  explicit OtisGridFile(std::string path);

  const std::string& path() const { return records_.path(); }
  const OtisGeometry& geometry() const { return geometry_; }

  // Whether each cell of `block` (x fastest) is wet: depth above 0 and mask not 0.
  void read_wet_block(const CellBlock& block, std::vector<bool>& wet) const;
  // Whether each of `cells` (j * nx + i, ascending, distinct) is wet.
  void read_wet_cells(const std::vector<std::uint64_t>& cells, std::vector<bool>& wet) const;
  // The depth (m) of each of `cells`, 0 where the cell is not wet.
  void read_wet_depths(const std::vector<std::uint64_t>& cells, std::vector<float>& depth_m) const;

 private:
  FortranRecords records_;
  OtisGeometry geometry_;
  std::uint64_t depth_payload_ = 0;
  std::uint64_t mask_payload_ = 0;
};

// The files of an OTIS model.
struct OtisModel {
  std::vector<std::string>
      elevation_files;  // one holding every constituent, or one per constituent
  std::string grid_file;
  std::string transport_file;  // "" when the model has none beside it
  std::string conversion;      // the control file's fourth line: the routine converting its km grid
};

// The model a path names: a control file `Model_*` (its lines name the elevation, transport
// and grid files, relative to its folder when not found as written), the elevation, transport
// or grid file of a control file in the same folder, a folder holding a control file, or else
// a folder (or a file in it) of elevation files `h_*` or `hf.*` beside one grid file `grid_*`
// (and one transport file `u_*` or `uv.*`, when there is one).
// Throws AtlasError naming the path when no model is found.
OtisModel locate_otis_model(const std::string& path);

// Whether the bytes of `path` open like an OTIS elevation or grid file: a first record
// of 28 + 4 * nc or of 32 bytes between matching markers. Never throws.
bool looks_like_otis_file(const std::string& path);

}  // namespace fes
