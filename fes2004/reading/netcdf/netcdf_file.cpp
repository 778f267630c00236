// A NetCDF file as the atlas readers ask for it, over the source of its kind.
#include "reading/netcdf/netcdf_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/atlas_error.hpp"
#include "base/file_in_hand.hpp"
#include "base/names.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace fes {

namespace {

// The first bytes of an HDF5 file without a user block: the superblock's format signature, as
// The HDF Group documents the file format. HDF5 itself looks further only when these are not
// there.
constexpr unsigned char kHdf5Signature[8] = {0x89, 'H', 'D', 'F', '\r', '\n', 0x1a, '\n'};

// The constructor asks this only after open_hdf5_file has thrown, to choose which error the caller
// sees. It decides nothing about how a file is read.
bool starts_as_hdf5(const std::string& path) {
  unsigned char head[sizeof kHdf5Signature] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t got = ::read(fd, head, sizeof head);
  ::close(fd);
  // A file shorter than 8 bytes gives a smaller count, and a failed read gives -1, which turns
  // into a huge unsigned value in this comparison; both end as false.
  return got == sizeof head && std::equal(head, head + sizeof head, kHdf5Signature);
}

// Start and count of a 2-D hyperslab, led by the index `plane` of a 3-D variable when it is
// 0 or more.
struct Hyperslab {
  std::size_t start[3];
  std::size_t count[3];
  Hyperslab(const std::size_t start2[2], const std::size_t count2[2], long plane,
            std::size_t planes = 1) {
    // With plane 5, start2 {10, 20} and count2 {4, 6}, the slab is start {5, 10, 20}, count {1, 4,
    // 6}. Without a plane, lead is 0 and the loop overwrites entry 0, so `planes` has no effect
    // and the third entries stay unset; check_rank keeps such a slab to 2-D variables, for which
    // read_doubles uses two entries.
    const std::size_t lead = plane >= 0 ? 1 : 0;
    start[0] = plane >= 0 ? static_cast<std::size_t>(plane) : 0;
    count[0] = planes;
    for (std::size_t k = 0; k < 2; ++k) {
      start[lead + k] = start2[k];
      count[lead + k] = count2[k];
    }
  }
};

}  // namespace

NetcdfFile::NetcdfFile(std::string path) : path_(std::move(path)) {
  note_file_in_hand(path_);
  // Refuses, naming the system's reason, a file that cannot be opened at all.
  source_ = open_classic_file(path_);
  // A null source means the file is not a classic one, and HDF5 is tried next. On this return
  // netcdf4_ stays false, so reads_by_tile() is false for classic files.
  if (source_) return;
  try {
    source_ = open_hdf5_file(path_);
  } catch (const AtlasError&) {
    // Without the signature the HDF5 error would mislead about a file that is neither kind, so a
    // plainer message replaces it. With the signature, the original error is rethrown because it
    // tells what went wrong inside the file.
    if (!starts_as_hdf5(path_))
      fail("cannot be opened as NetCDF (neither a classic NetCDF file nor an HDF5 one)");
    throw;
  }
  netcdf4_ = true;
}

NetcdfFile::~NetcdfFile() = default;

void NetcdfFile::fail(const std::string& what) const { throw AtlasError(path_, what); }

const NetcdfVariable& NetcdfFile::variable(int varid) const {
  const std::vector<NetcdfVariable>& variables = source_->layout().variables;
  if (varid < 0 || static_cast<std::size_t>(varid) >= variables.size())
    fail("has no variable of id " + std::to_string(varid));
  return variables[static_cast<std::size_t>(varid)];
}

// The result points into the source's layout, so it must not outlive this object. NC_GLOBAL is
// tested first because variable() would reject it as an id. Names must match in case here, unlike
// in find_variable.
const NetcdfAttribute* NetcdfFile::attribute(int varid, const char* name) const {
  const std::vector<NetcdfAttribute>& list =
      varid == NC_GLOBAL ? source_->layout().attributes : variable(varid).attributes;
  for (const NetcdfAttribute& attribute : list)
    if (attribute.name == name) return &attribute;
  return nullptr;
}

std::optional<int> NetcdfFile::find_variable(std::string_view name) const {
  const std::vector<NetcdfVariable>& variables = source_->layout().variables;
  // When several names differ only in case, the lowest id wins.
  for (std::size_t varid = 0; varid < variables.size(); ++varid)
    if (same_name(variables[varid].name, name)) return static_cast<int>(varid);
  return std::nullopt;
}

int NetcdfFile::variable_count() const {
  return static_cast<int>(source_->layout().variables.size());
}

std::string NetcdfFile::variable_name(int varid) const { return variable(varid).name; }

std::vector<int> NetcdfFile::variable_dimensions(int varid) const {
  return variable(varid).dimensions;
}

std::size_t NetcdfFile::dimension_length(int dimid) const {
  const std::vector<std::size_t>& lengths = source_->layout().dimension_lengths;
  if (dimid < 0 || static_cast<std::size_t>(dimid) >= lengths.size())
    fail("has no dimension of id " + std::to_string(dimid));
  return lengths[static_cast<std::size_t>(dimid)];
}

nc_type NetcdfFile::variable_type(int varid) const { return variable(varid).type; }

std::optional<std::vector<double>> NetcdfFile::number_attribute(int varid, const char* name) const {
  const NetcdfAttribute* found = attribute(varid, name);
  // A numeric attribute without values counts as absent, so a caller that gets a vector may read
  // its first element.
  if (!found || found->type == NC_CHAR || found->type == NC_STRING || found->numbers.empty())
    return std::nullopt;
  return found->numbers;
}

std::optional<std::string> NetcdfFile::text_attribute(int varid, const char* name) const {
  const NetcdfAttribute* found = attribute(varid, name);
  // An NC_STRING attribute is text only when it holds exactly one string; an array of strings
  // gives nullopt.
  if (!found || !(found->type == NC_CHAR || (found->type == NC_STRING && found->length == 1)))
    return std::nullopt;
  return found->text;
}

std::vector<double> NetcdfFile::read_vector(int varid) const {
  const std::vector<int>& dims = variable(varid).dimensions;
  // A variable that is not 1-D gives an empty vector, just as one of length 0 does, and no error:
  // callers have to check the size.
  const std::size_t length = dims.size() == 1 ? dimension_length(dims[0]) : 0;
  std::vector<double> values(length);
  const std::size_t start = 0;
  if (length > 0) source_->read_doubles(varid, &start, &length, values.data());
  return values;
}

void NetcdfFile::read_block(int varid, const std::size_t start[2], const std::size_t count[2],
                            double* out, long plane) const {
  const Hyperslab slab(start, count, plane);
  // The rank must be settled before the read: read_doubles takes as many entries from start and
  // count as the variable has dimensions, and the slab's arrays have room for three.
  check_rank(varid, plane);
  source_->read_doubles(varid, slab.start, slab.count, out);
}

void NetcdfFile::read_stored_block(int varid, const std::size_t start[2],
                                   const std::size_t count[2], void* out, long plane,
                                   std::size_t planes) const {
  // `out` needs room for planes * count[0] * count[1] values of the stored type when a plane is
  // given, and for count[0] * count[1] without one.
  const Hyperslab slab(start, count, plane, planes);
  check_rank(varid, plane);
  source_->read_stored(varid, slab.start, slab.count, out);
}

void NetcdfFile::check_rank(int varid, long plane) const {
  const bool three_d = plane >= 0;
  if (variable(varid).dimensions.size() != (three_d ? 3u : 2u))
    fail("variable " + variable_name(varid) + (three_d ? " is not 3-D" : " is not 2-D"));
}

std::array<std::size_t, 2> NetcdfFile::tile_shape(int varid, long plane) const {
  const NetcdfVariable& v = variable(varid);
  check_rank(varid, plane);
  const std::size_t lead = plane >= 0 ? 1 : 0;
  std::array<std::size_t, 2> shape = {dimension_length(v.dimensions[lead]),
                                      dimension_length(v.dimensions[lead + 1])};
  std::size_t max_values = kMaxBandValues;
  // Only a chunk shape of the variable's own rank is used; otherwise the shape stays the full grid
  // and the band limit applies. A chunk of 16 x 1024 x 1024 leaves 8388608 / 16 = 524288 values
  // per plane, so its 1024 x 1024 tile is cut to 512 x 1024.
  if (v.chunk.size() == v.dimensions.size()) {
    shape = {std::max<std::size_t>(v.chunk[lead], 1), std::max<std::size_t>(v.chunk[lead + 1], 1)};
    // The planes of a chunk are read together (StoredCells): the tile holds them all.
    max_values = std::max<std::size_t>(
        kMaxTileValues / (lead ? std::max<std::size_t>(v.chunk[0], 1) : 1), 1);
  }
  // Halve the rows first: a slice of whole rows is one contiguous piece of the chunk.
  while (shape[0] * shape[1] > max_values) {
    // Columns are cut only once a single row is left. An unchunked 721 x 1440 grid goes through
    // 361, 181, 91, 46 and 23 rows to 12 x 1440 = 17280 values, the first product within 32768.
    // Rounding up keeps each side at 1 or more, and as max_values is at least 1 the loop ends.
    std::size_t& side = shape[0] > 1 ? shape[0] : shape[1];
    side = (side + 1) / 2;
  }
  return shape;
}

std::size_t NetcdfFile::planes_per_chunk(int varid) const {
  const NetcdfVariable& v = variable(varid);
  if (v.dimensions.size() != 3 || v.chunk.size() != 3) return 1;
  return std::max<std::size_t>(v.chunk[0], 1);
}

}  // namespace fes
