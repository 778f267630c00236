// OTIS binary tide models: headers checked against the file before any read, cells by offset.
#include "reading/otis/otis_binary.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/atlas_error.hpp"
#include "base/constants.hpp"
#include "base/names.hpp"
#include "reading/tpxo_file_names.hpp"

namespace fes {

namespace {

namespace fs = std::filesystem;

// Bytes of the elevation header before the names: nx, ny, nc, 2 latitude, 2 longitude limits.
constexpr std::uint64_t kElevationHeaderBytes = 28;
// Bytes of the grid header: nx, ny, 4 limits, dt, nob.
constexpr std::uint64_t kGridHeaderBytes = 32;
// No tide model has more constituents; a larger count is a damaged header.
constexpr long kMaxConstituents = 1000;
// Cells read in one piece when gathering: runs of cells closer than this are read together.
constexpr std::uint64_t kGatherGapBytes = 4096;
// Bounds the buffer of one run, so a long chain of nearby cells is split: at 8 bytes a cell, one
// run spans at most 131072 cells.
constexpr std::uint64_t kMaxGatherBytes = std::uint64_t{1} << 20;

// Reads nx, ny and the limits at `offset` (the payload of a header record) and checks them.
OtisGeometry read_geometry(const FortranRecords& records, std::uint64_t offset,
                           std::uint64_t limits_offset) {
  // The limits have their own offset because an elevation header puts the constituent count
  // between ny and the limits: its limits start at byte 16, those of a grid header at byte 12.
  OtisGeometry geometry;
  geometry.nx = records.read_int32(offset);
  geometry.ny = records.read_int32(offset + 4);
  if (geometry.nx < 1 || geometry.ny < 1)
    records.fail("has an impossible grid size in its header: " + std::to_string(geometry.nx) +
                 " x " + std::to_string(geometry.ny));
  geometry.lat_min_deg = records.read_float32(limits_offset);
  geometry.lat_max_deg = records.read_float32(limits_offset + 4);
  geometry.lon_min_deg = records.read_float32(limits_offset + 8);
  geometry.lon_max_deg = records.read_float32(limits_offset + 12);
  const double limits[4] = {geometry.lat_min_deg, geometry.lat_max_deg, geometry.lon_min_deg,
                            geometry.lon_max_deg};
  // An infinite limit could still pass the ascending test below, so finiteness is checked first.
  for (double limit : limits) {
    if (!std::isfinite(limit)) records.fail("has a grid limit that is not a finite number");
  }
  // Equal limits are refused as well, since a grid with no extent has no step between its cells.
  if (!(geometry.lat_min_deg < geometry.lat_max_deg) ||
      !(geometry.lon_min_deg < geometry.lon_max_deg))
    records.fail("has grid limits that are not ascending");
  return geometry;
}

// Bytes of one record of nx * ny values of `node_bytes` each, refused when the 4-byte
// markers cannot frame it or the file cannot hold `records` of them after `start`.
std::uint64_t field_record_bytes(const FortranRecords& file, const OtisGeometry& geometry,
                                 std::uint64_t node_bytes, std::uint64_t records,
                                 std::uint64_t start) {
  // nx and ny are below 2^31: their product fits, the product with node_bytes may not.
  const std::uint64_t nodes =
      static_cast<std::uint64_t>(geometry.nx) * static_cast<std::uint64_t>(geometry.ny);
  // The sizes are unsigned: without this test, a start past the end of the file would wrap to a
  // huge amount of room.
  const std::uint64_t room = file.size_bytes() > start ? file.size_bytes() - start : 0;
  // Dividing the limit instead of multiplying the nodes cannot overflow. With 8 bytes a node, up
  // to 536870911 nodes pass.
  const bool framed = nodes <= 0xFFFFFFFFull / node_bytes;  // a record's 4-byte marker holds it
  const std::uint64_t bytes = framed ? nodes * node_bytes : 0;
  // Each record takes its payload plus two 4-byte markers. Two records of 4 x 3 floats have 48
  // bytes each, so they need 2 * 56 = 112 bytes of room. Dividing the room again keeps a damaged
  // count from overflowing a product.
  if (!framed || records > room / (bytes + 8))
    file.fail("is cut short or its header is damaged: " + std::to_string(records) + " records of " +
              std::to_string(geometry.nx) + " x " + std::to_string(geometry.ny) +
              " values need more bytes than the file holds");
  return bytes;
}

// A block's bytes, row by row, into `out` (node_bytes per cell).
void read_block_bytes(const FortranRecords& file, const OtisGeometry& geometry,
                      std::uint64_t payload, std::uint64_t node_bytes, const CellBlock& block,
                      unsigned char* out) {
  // Blocks do not wrap in longitude: one that runs past the last column is refused, so a caller
  // crossing the grid's seam has to ask for two blocks. An empty block inside the grid passes and
  // reads nothing.
  if (block.i0 < 0 || block.j0 < 0 || block.ni < 0 || block.nj < 0 ||
      block.i0 + block.ni > geometry.nx || block.j0 + block.nj > geometry.ny)
    throw AtlasError(file.path(), "a block outside the grid was asked for");
  const std::size_t row_bytes = static_cast<std::size_t>(block.ni * node_bytes);
  for (long j = 0; j < block.nj; ++j) {
    // Cells are numbered along a row first, then row by row: with nx = 10, column 3 of row 2 is
    // cell 23, at byte 184 of the payload when a cell takes 8 bytes. A block narrower than the
    // grid is not contiguous in the file, hence one read per row.
    const std::uint64_t cell = static_cast<std::uint64_t>(block.j0 + j) * geometry.nx + block.i0;
    file.read(payload + cell * node_bytes, row_bytes, out + j * row_bytes);
  }
}

// The bytes of `cells` (ascending), read in runs of nearby cells, never more than
// kMaxGatherBytes at a time.
void read_cell_bytes(const FortranRecords& file, const OtisGeometry& geometry,
                     std::uint64_t payload, std::uint64_t node_bytes,
                     const std::vector<std::uint64_t>& cells, unsigned char* out) {
  const std::uint64_t nodes =
      static_cast<std::uint64_t>(geometry.nx) * static_cast<std::uint64_t>(geometry.ny);
  std::vector<unsigned char> run;
  std::size_t k = 0;
  while (k < cells.size()) {
    // Checks the first cell of each run against the grid and against the last cell of the run
    // before. A repeated or descending cell ends the run below, so it arrives here as the start of
    // the next one and is refused.
    if (cells[k] >= nodes || (k > 0 && cells[k] <= cells[k - 1]))
      throw AtlasError(file.path(), "cells outside the grid or out of order were asked for");
    std::size_t last = k;
    // Extends the run while the next cell is near enough and the whole span stays within the
    // limit. With 8-byte cells, 10 and 500 are 3920 bytes apart and share a read; 2000 is 12000
    // bytes further and starts a new one. The order test comes first because the unsigned
    // difference of descending cells would wrap.
    while (last + 1 < cells.size() && cells[last + 1] > cells[last] &&
           (cells[last + 1] - cells[last]) * node_bytes <= kGatherGapBytes &&
           (cells[last + 1] - cells[k] + 1) * node_bytes <= kMaxGatherBytes)
      ++last;
    // Cells rise within a run, so checking the last one covers those between it and the first.
    if (cells[last] >= nodes)
      throw AtlasError(file.path(), "a cell outside the grid was asked for");
    run.resize(static_cast<std::size_t>((cells[last] - cells[k] + 1) * node_bytes));
    file.read(payload + cells[k] * node_bytes, run.size(), run.data());
    // Picks the wanted cells out of the run and drops the gaps. Result n belongs to cells[n],
    // whichever run it came from.
    for (std::size_t n = k; n <= last; ++n)
      std::copy_n(run.data() + (cells[n] - cells[k]) * node_bytes, node_bytes,
                  out + n * node_bytes);
    k = last + 1;
  }
}

// The real part is stored first, then the imaginary part, each a 4-byte big-endian float.
std::complex<float> complex_at(const unsigned char* bytes) {
  return {big_endian_float(bytes), big_endian_float(bytes + 4)};
}

// Names fill four bytes with no terminator. Blanks and zero bytes are dropped wherever they stand,
// and letters are lowered, so "M2  " becomes "m2".
std::string trimmed_name(const char* bytes) {
  std::string name;
  for (int k = 0; k < 4; ++k) {
    const char c = bytes[k];
    if (c != ' ' && c != '\0') name += lower_char(c);
  }
  return name;
}

// The one-constituent binaries of the atlas releases are named h_<wave>_..._atlas_... (elevations)
// and u_<wave>_..._atlas_... (transports): a prefix, a wave, then "_atlas" further on.
bool is_atlas_binary_name(const std::string& path, std::string_view prefix) {
  const std::string name = lowercase(fs::path(path).filename().string());
  if (!starts_with(name, prefix)) return false;
  // With the prefix h_, h_m2_tpxo9_atlas_30_v5 has its wave end at index 4 and "_atlas" at index
  // 10, so it matches. h_tpxo9.v1 has no underscore after the prefix and does not.
  const std::size_t wave_end = name.find('_', prefix.size());
  return wave_end != std::string::npos && wave_end > prefix.size() &&
         name.find("_atlas", wave_end) != std::string::npos;
}

bool is_netcdf_name(const fs::path& path) { return ends_with(path.filename().string(), ".nc"); }

// A file a control file names: as written when it exists, else relative to the control
// file's folder, else its bare name in that folder.
std::string resolve_named_file(const std::string& written, const fs::path& folder) {
  // The error-code overloads make a path that cannot be examined count as absent instead of
  // throwing.
  std::error_code error;
  const fs::path as_written(written);
  // Only an absolute path is tried by itself; a relative one is looked up from the control file's
  // folder, not from the working directory.
  if (as_written.is_absolute() && fs::is_regular_file(as_written, error)) return written;
  // Joining a folder with an absolute path yields the absolute path alone, so a missing absolute
  // path fails here too and goes on to the bare name. That lets a control file written on another
  // machine work beside its data.
  if (fs::is_regular_file(folder / as_written, error)) return (folder / as_written).string();
  if (fs::is_regular_file(folder / as_written.filename(), error))
    return (folder / as_written.filename()).string();
  // Nothing was found: the path is returned all the same, so that the caller can test it and name
  // it in its message.
  return as_written.is_absolute() ? written : (folder / as_written).string();
}

// The carriage return is stripped too, so that lines ending in CR LF give usable file names. A
// line of blanks becomes empty.
std::string trim(const std::string& line) {
  const auto begin = line.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const auto end = line.find_last_not_of(" \t\r");
  return line.substr(begin, end - begin + 1);
}

// The files a control file names.
OtisModel read_control_file(const fs::path& control) {
  std::ifstream in(control);
  if (!in) throw AtlasError(control.string(), "cannot be opened");
  std::vector<std::string> lines;
  std::string line;
  // Blank lines do not count towards the four, and whatever follows the fourth filled line is left
  // unread.
  while (lines.size() < 4 && std::getline(in, line)) {
    if (line.size() > 4096) throw AtlasError(control.string(), "is not an OTIS control file");
    line = trim(line);
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.size() < 3)
    throw AtlasError(control.string(),
                     "an OTIS control file names the elevation, transport and grid files, "
                     "one a line; this one has " +
                         std::to_string(lines.size()) + " lines");
  const fs::path folder = control.parent_path();
  OtisModel model;
  // The optional fourth line is kept as text and not interpreted here.
  if (lines.size() > 3) model.conversion = lines[3];
  model.elevation_files.push_back(resolve_named_file(lines[0], folder));
  model.grid_file = resolve_named_file(lines[2], folder);
  std::error_code missing;
  // A missing transport file is tolerated and simply not recorded, while a missing elevation or
  // grid file is refused below.
  if (const std::string transport = resolve_named_file(lines[1], folder);
      fs::is_regular_file(transport, missing))
    model.transport_file = transport;
  for (const std::string* named : {&model.elevation_files[0], &model.grid_file}) {
    std::error_code error;
    if (!fs::is_regular_file(*named, error))
      throw AtlasError(control.string(), "names the file " + *named + ", which is not there");
  }
  return model;
}

// The sorted entries of `folder` that are regular files.
std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // A folder that cannot be opened gives an empty list, because the iterator is then already at
  // its end.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error)) files.push_back(entry.path());
  }
  // The order of a directory listing is unspecified; sorting makes every "first file" choice below
  // repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

// The control file of `folder` that names `file` (any of its three), else the first one.
std::optional<fs::path> control_file_in(const fs::path& folder, const fs::path* file) {
  std::optional<fs::path> first;
  for (const fs::path& candidate : files_in(folder)) {
    if (!is_control_file_name(candidate.string())) continue;
    if (!first) first = candidate;
    // Without a file to look for, the first control file in sorted order is taken.
    if (file == nullptr) return candidate;
    std::ifstream in(candidate);
    std::string line;
    for (int k = 0; k < 3 && std::getline(in, line); ++k) {
      // Only bare file names are compared, so the folders written in the control file need not
      // match where the model lies now.
      if (fs::path(trim(line)).filename() == file->filename()) return candidate;
    }
  }
  // When a file was given and no control file names it, the result is empty, and the caller goes
  // on to look for the model by file names.
  return file == nullptr ? first : std::nullopt;
}

}  // namespace

bool limits_in_degrees(const OtisGeometry& geometry) {
  // Nodes at cell centres: a global grid's limits lie half a cell past the poles (721 rows of
  // 1/4 degree between -90.125 and 90.125), and past 360 in longitude (0.125 .. 360.125).
  // Limits stored as float32 are allowed a ten-thousandth of a degree of rounding.
  const double past_pole_deg = 0.5 * geometry.lat_step_deg() + 1e-4;
  // Limits in another unit, such as -3000 to 3000, fail here. The separate longitude bounds alone
  // would admit a span of 1080 degrees, so the last test holds it to one turn plus rounding.
  return geometry.lat_min_deg >= -90.0 - past_pole_deg &&
         geometry.lat_max_deg <= 90.0 + past_pole_deg && geometry.lon_min_deg >= -360.0 &&
         geometry.lon_max_deg <= 720.0 &&
         geometry.lon_max_deg - geometry.lon_min_deg <= 360.0 + 1e-3;
}

bool OtisGeometry::same_grid(const OtisGeometry& other) const {
  // Limits may differ by a thousandth of a cell, 0.00025 degree on a 1/4 degree grid, which
  // absorbs small rounding differences between files. The cell counts must be equal.
  const double tolerance_lon = 1e-3 * lon_step_deg(), tolerance_lat = 1e-3 * lat_step_deg();
  return nx == other.nx && ny == other.ny &&
         std::fabs(lon_min_deg - other.lon_min_deg) <= tolerance_lon &&
         std::fabs(lon_max_deg - other.lon_max_deg) <= tolerance_lon &&
         std::fabs(lat_min_deg - other.lat_min_deg) <= tolerance_lat &&
         std::fabs(lat_max_deg - other.lat_max_deg) <= tolerance_lat;
}

OtisElevationFile::OtisElevationFile(std::string path, int complex_per_cell)
    : complex_per_cell_(complex_per_cell), records_(std::move(path)) {
  const std::uint64_t header = records_.record_length(0, "header");
  if (header < kElevationHeaderBytes)
    records_.fail("is not an OTIS elevation file: its header record holds " +
                  std::to_string(header) + " bytes");
  // Offsets count from the start of the file: the 4-byte opening marker, nx and ny come before the
  // count.
  const long count = records_.read_int32(12);
  // The count and the record length must confirm each other: 15 constituents need 28 + 4 * 15 = 88
  // bytes. This also bounds the buffer of names allocated below.
  if (count < 1 || count > kMaxConstituents ||
      header != kElevationHeaderBytes + 4 * static_cast<std::uint64_t>(count))
    records_.fail("has a damaged header: a count of " + std::to_string(count) +
                  " constituents in a header record of " + std::to_string(header) + " bytes");
  geometry_ = read_geometry(records_, 4, 16);
  std::vector<char> names(static_cast<std::size_t>(4 * count));
  records_.read(4 + kElevationHeaderBytes, names.size(), names.data());
  for (long c = 0; c < count; ++c) constituents_.push_back(trimmed_name(names.data() + 4 * c));

  // The header is framed by two 4-byte markers, so after an 88-byte header the first constituent
  // starts at byte 96.
  first_record_ = 8 + header;
  const std::uint64_t bytes = field_record_bytes(records_, geometry_, cell_bytes(),
                                                 static_cast<std::uint64_t>(count), first_record_);
  for (long c = 0; c < count; ++c) {
    const std::uint64_t start = first_record_ + static_cast<std::uint64_t>(c) * (bytes + 8);
    const std::string what = "constituent " + std::to_string(c + 1) + " (" + constituents_[c] + ")";
    // Checking each record's length at opening is what lets later reads go straight to a computed
    // offset.
    if (records_.record_length(start, what) != bytes)
      records_.fail("is damaged: the record of " + what + " does not hold " +
                    std::to_string(geometry_.nx) + " x " + std::to_string(geometry_.ny) +
                    (complex_per_cell_ == 1 ? " complex values" : " pairs of complex values"));
  }
  unit_source_ = "the unit of OTIS binary files, as the makers' README gives it";
  // Name and contents must both fit: one constituent, one complex value a cell, and an atlas name.
  // Otherwise the scale keeps the value it had before this constructor body.
  if (count == 1 && complex_per_cell_ == 1 &&
      is_atlas_binary_name(records_.path(), kElevationFilePrefix)) {
    metres_per_unit_ = kMetresPerMillimetre;
    unit_source_ =
        "the unit its name h_<wave>_..._atlas_... marks: the atlas releases' NetCDF files of one "
        "constituent state mm, and their binaries are taken to hold the same";
  }
  // The same rule for transports, which hold a pair of complex values a cell. As 1 cm is 0.01 m,
  // the scale comes to 0.0001.
  if (count == 1 && complex_per_cell_ == 2 &&
      is_atlas_binary_name(records_.path(), kTransportFilePrefixes[0])) {
    // cm^2/s, in m^2/s per stored unit.
    metres_per_unit_ = kMetresPerCentimetre * kMetresPerCentimetre;
    unit_source_ =
        "the unit its name u_<wave>_..._atlas_... marks: the atlas releases' NetCDF transport "
        "files of one constituent state centimeter^2/sec, and their binaries are taken to hold "
        "the same";
  }
}

// The size of one constituent's payload without its markers. The constructor has already shown
// that this many bytes fit in the file.
std::uint64_t OtisElevationFile::record_bytes() const {
  return cell_bytes() * static_cast<std::uint64_t>(geometry_.nx) *
         static_cast<std::uint64_t>(geometry_.ny);
}

// The offset just past the closing marker of the last constituent.
std::uint64_t OtisElevationFile::records_end() const {
  return first_record_ + constituents_.size() * (record_bytes() + 8);
}

// Takes a number counted from 0, though messages count from 1. The final 4 skips the opening
// marker: with the first record at 96 and 800-byte payloads, constituent 2 starts at 96 + 2 * 808
// + 4 = 1716.
std::uint64_t OtisElevationFile::payload(int c) const {
  if (c < 0 || c >= static_cast<int>(constituents_.size()))
    records_.fail("has no constituent number " + std::to_string(c + 1));
  return first_record_ + static_cast<std::uint64_t>(c) * (record_bytes() + 8) + 4;
}

// Works with 8 bytes a cell, one complex value, so it suits files opened with complex_per_cell 1.
// The caller provides room for ni * nj values, filled row by row.
void OtisElevationFile::read_block(int c, const CellBlock& block, std::complex<float>* out) const {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(8 * block.ni * block.nj));
  read_block_bytes(records_, geometry_, payload(c), 8, block, bytes.data());
  for (std::size_t n = 0; n * 8 < bytes.size(); ++n) out[n] = complex_at(bytes.data() + 8 * n);
}

// Cells must be strictly ascending. A file with pairs puts both values of a cell side by side, at
// out[2n] and out[2n + 1], so the caller's buffer must hold two values a cell then.
void OtisElevationFile::read_cells(int c, const std::vector<std::uint64_t>& cells,
                                   std::complex<float>* out) const {
  std::vector<unsigned char> bytes(cell_bytes() * cells.size());
  read_cell_bytes(records_, geometry_, payload(c), cell_bytes(), cells, bytes.data());
  for (std::size_t n = 0; n * 8 < bytes.size(); ++n) out[n] = complex_at(bytes.data() + 8 * n);
}

OtisGridFile::OtisGridFile(std::string path) : records_(std::move(path)) {
  const std::uint64_t header = records_.record_length(0, "header");
  if (header != kGridHeaderBytes)
    records_.fail("is not an OTIS grid file: its header record holds " + std::to_string(header) +
                  " bytes, not " + std::to_string(kGridHeaderBytes));
  geometry_ = read_geometry(records_, 4, 12);
  // The node count is the last word of the 32-byte header, after nx, ny, four limits and dt,
  // behind the opening marker.
  const long boundary_nodes = records_.read_int32(32);
  const std::uint64_t boundary = 8 + header;
  const std::uint64_t boundary_bytes = records_.record_length(boundary, "open-boundary");
  // A count of 0 leaves the record's length unchecked, as the record is present even then and may
  // hold some filler. Its real length is used to step over it.
  if (boundary_nodes < 0 ||
      (boundary_nodes > 0 && boundary_bytes != 8 * static_cast<std::uint64_t>(boundary_nodes)))
    records_.fail("has a damaged header: " + std::to_string(boundary_nodes) +
                  " open-boundary nodes in a record of " + std::to_string(boundary_bytes) +
                  " bytes");
  // With a 32-byte header the boundary record starts at byte 40; if it holds 4 bytes, the depth
  // record starts at 40 + 8 + 4 = 52.
  const std::uint64_t depth = boundary + 8 + boundary_bytes;
  const std::uint64_t bytes = field_record_bytes(records_, geometry_, 4, 2, depth);
  if (records_.record_length(depth, "depth") != bytes ||
      records_.record_length(depth + bytes + 8, "mask") != bytes)
    records_.fail("is damaged: its depth and mask records do not hold " +
                  std::to_string(geometry_.nx) + " x " + std::to_string(geometry_.ny) +
                  " values each");
  depth_payload_ = depth + 4;
  // The 12 is the depth record's two markers plus the mask's opening marker. With depth at 52 and
  // 48-byte payloads, the mask values start at 112.
  mask_payload_ = depth + bytes + 12;
}

namespace {

// The depth of each cell, 0 where it is not wet: depth above 0 and mask not 0.
std::vector<float> wet_depths(const std::vector<unsigned char>& depth,
                              const std::vector<unsigned char>& mask) {
  std::vector<float> depth_m(depth.size() / 4, 0.0f);
  for (std::size_t n = 0; n < depth_m.size(); ++n) {
    const float cell_m = big_endian_float(depth.data() + 4 * n);
    // A depth that is not a number fails the comparison and so counts as land.
    if (cell_m > 0.0f && big_endian_word(mask.data() + 4 * n) != 0) depth_m[n] = cell_m;
  }
  return depth_m;
}

// Derives the flags from wet_depths, so that flags and depths cannot disagree about which cells
// are land.
void wet_from_bytes(const std::vector<unsigned char>& depth, const std::vector<unsigned char>& mask,
                    std::vector<bool>& wet) {
  const std::vector<float> depth_m = wet_depths(depth, mask);
  wet.assign(depth_m.size(), false);
  for (std::size_t n = 0; n < wet.size(); ++n) wet[n] = depth_m[n] > 0.0f;
}

}  // namespace

// The flags follow the same row-by-row order as OtisElevationFile::read_block, so equal blocks on
// equal grids match entry for entry.
void OtisGridFile::read_wet_block(const CellBlock& block, std::vector<bool>& wet) const {
  std::vector<unsigned char> depth(static_cast<std::size_t>(4 * block.ni * block.nj));
  std::vector<unsigned char> mask(depth.size());
  read_block_bytes(records_, geometry_, depth_payload_, 4, block, depth.data());
  read_block_bytes(records_, geometry_, mask_payload_, 4, block, mask.data());
  wet_from_bytes(depth, mask, wet);
}

// Takes cell numbers in the numbering of the elevation reader, strictly ascending, and returns one
// flag for each in the same order.
void OtisGridFile::read_wet_cells(const std::vector<std::uint64_t>& cells,
                                  std::vector<bool>& wet) const {
  std::vector<unsigned char> depth(4 * cells.size()), mask(4 * cells.size());
  read_cell_bytes(records_, geometry_, depth_payload_, 4, cells, depth.data());
  read_cell_bytes(records_, geometry_, mask_payload_, 4, cells, mask.data());
  wet_from_bytes(depth, mask, wet);
}

// Land cells get depth 0, so a caller must test for it before dividing by the depth.
void OtisGridFile::read_wet_depths(const std::vector<std::uint64_t>& cells,
                                   std::vector<float>& depth_m) const {
  std::vector<unsigned char> depth(4 * cells.size()), mask(4 * cells.size());
  read_cell_bytes(records_, geometry_, depth_payload_, 4, cells, depth.data());
  read_cell_bytes(records_, geometry_, mask_payload_, 4, cells, mask.data());
  depth_m = wet_depths(depth, mask);
}

bool looks_like_otis_file(const std::string& path) {
  try {
    FortranRecords records(path);
    const std::uint64_t header = records.record_length(0, "header");
    // An elevation header with one constituent also has 28 + 4 = 32 bytes, so a yes here does not
    // tell a grid file from an elevation file.
    if (header == kGridHeaderBytes) return true;
    // The length is tested before the count is read. A negative count turns into a huge unsigned
    // number and fails the match.
    return header > kElevationHeaderBytes && (header - kElevationHeaderBytes) % 4 == 0 &&
           header == kElevationHeaderBytes + 4 * static_cast<std::uint64_t>(records.read_int32(12));
  } catch (const AtlasError&) {
    return false;
  }
}

OtisModel locate_otis_model(const std::string& path) {
  std::error_code error;
  const fs::path given(path);
  const bool folder_given = fs::is_directory(given, error);
  // A control file given directly settles the model. Next comes a control file in the folder, and
  // file names are tried last.
  if (!folder_given && is_control_file_name(path)) return read_control_file(given);
  const fs::path folder = folder_given ? given : given.parent_path();
  if (auto control = control_file_in(folder, folder_given ? nullptr : &given))
    return read_control_file(*control);

  OtisModel model;
  for (const fs::path& file : files_in(folder)) {
    // NetCDF files may carry the same prefixes, and this reader handles binaries.
    if (is_netcdf_name(file)) continue;
    if (is_elevation_file_name(file.string())) model.elevation_files.push_back(file.string());
    // The first grid file in sorted order wins, and likewise the first transport file; elevation
    // files are all collected.
    if (is_grid_file_name(file.string()) && model.grid_file.empty())
      model.grid_file = file.string();
    if (is_transport_file_name(file.string()) && model.transport_file.empty())
      model.transport_file = file.string();
  }
  // Naming one elevation file narrows the model to it, while the grid file still comes from its
  // folder. Naming a grid file keeps all the folder's elevation files.
  if (!folder_given && is_elevation_file_name(path)) model.elevation_files = {given.string()};
  if (model.elevation_files.empty() || model.grid_file.empty())
    throw AtlasError(path,
                     "holds no OTIS model (a control file Model_*, or elevation files h_* "
                     "or hf.* beside a grid file grid_*)");
  return model;
}

}  // namespace fes
