// Thin wrapper over the netCDF-C calls the atlas reader needs.
#include "reading/netcdf/netcdf_file.hpp"

#include <H5Epublic.h>
#include <fcntl.h>
#include <netcdf_mem.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "base/atlas_error.hpp"
#include "base/file_in_hand.hpp"
#include "base/names.hpp"
#include "reading/netcdf/netcdf_header_check.hpp"

namespace fes {

namespace {

std::recursive_mutex*& netcdf_lock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return lock;
}

using Hold = std::lock_guard<std::recursive_mutex>;

// netCDF-C turns HDF5's printing of its error stacks (on standard error) off for the thread
// that first calls it only; HDF5 keeps that setting per thread. The reader reports errors itself.
void quiet_hdf5_on_this_thread() {
  thread_local const bool quiet = H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr) >= 0;
  (void)quiet;
}

}  // namespace

std::recursive_mutex& netcdf_calls() { return *netcdf_lock(); }

void renew_netcdf_calls_after_fork() { netcdf_lock() = new std::recursive_mutex; }

NetcdfFile::NetcdfFile(std::string path) : path_(std::move(path)) {
  const Hold hold(netcdf_calls());
  note_file_in_hand(path_);
  if (auto problem = classic_header_problem(path_))
    fail("has a damaged NetCDF header (" + *problem + ")");
  if (open_mapped()) return;
  quiet_hdf5_on_this_thread();
  int status = nc_open(path_.c_str(), NC_NOWRITE, &ncid_);
  if (status != NC_NOERR) {
    ncid_ = -1;
    fail(std::string("cannot be opened as NetCDF (") + nc_strerror(status) + ")");
  }
  int format = 0;
  check(nc_inq_format(ncid_, &format), "reading the format");
  netcdf4_ = format == NC_FORMAT_NETCDF4 || format == NC_FORMAT_NETCDF4_CLASSIC;
}

bool NetcdfFile::open_mapped() {
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  void* map = MAP_FAILED;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 4)
    map = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  const auto bytes = static_cast<std::size_t>(status.st_size);
  // Only the classic formats; NetCDF-4 files go through HDF5.
  if (classic_version(map, bytes) == 0 ||
      nc_open_mem(path_.c_str(), NC_NOWRITE, bytes, map, &ncid_) != NC_NOERR) {
    ncid_ = -1;
    ::munmap(map, bytes);
    return false;
  }
  map_ = map;
  map_bytes_ = bytes;
  return true;
}

NetcdfFile::~NetcdfFile() {
  const Hold hold(netcdf_calls());
  if (ncid_ >= 0) nc_close(ncid_);
  if (map_) ::munmap(map_, map_bytes_);
}

void NetcdfFile::fail(const std::string& what) const { throw AtlasError(path_, what); }

void NetcdfFile::check(int status, const std::string& doing) const {
  if (status != NC_NOERR) fail(doing + " failed (" + nc_strerror(status) + ")");
}

std::optional<int> NetcdfFile::find_variable(std::string_view name) const {
  const Hold hold(netcdf_calls());
  int count = 0;
  check(nc_inq_nvars(ncid_, &count), "listing variables");
  char found[NC_MAX_NAME + 1];
  for (int varid = 0; varid < count; ++varid) {
    check(nc_inq_varname(ncid_, varid, found), "reading a variable name");
    if (same_name(found, name)) return varid;
  }
  return std::nullopt;
}

int NetcdfFile::variable_count() const {
  const Hold hold(netcdf_calls());
  int count = 0;
  check(nc_inq_nvars(ncid_, &count), "counting the variables");
  return count;
}

std::string NetcdfFile::variable_name(int varid) const {
  const Hold hold(netcdf_calls());
  char name[NC_MAX_NAME + 1];
  check(nc_inq_varname(ncid_, varid, name), "reading a variable name");
  return name;
}

std::vector<int> NetcdfFile::variable_dimensions(int varid) const {
  const Hold hold(netcdf_calls());
  int ndims = 0;
  check(nc_inq_varndims(ncid_, varid, &ndims), "reading the dimensions of " + variable_name(varid));
  std::vector<int> dims(static_cast<std::size_t>(ndims));
  if (ndims > 0)
    check(nc_inq_vardimid(ncid_, varid, dims.data()),
          "reading the dimensions of " + variable_name(varid));
  return dims;
}

std::size_t NetcdfFile::dimension_length(int dimid) const {
  const Hold hold(netcdf_calls());
  std::size_t length = 0;
  check(nc_inq_dimlen(ncid_, dimid, &length), "reading a dimension length");
  return length;
}

nc_type NetcdfFile::variable_type(int varid) const {
  const Hold hold(netcdf_calls());
  nc_type type = NC_NAT;
  check(nc_inq_vartype(ncid_, varid, &type), "reading the type of " + variable_name(varid));
  return type;
}

std::optional<std::vector<double>> NetcdfFile::number_attribute(int varid, const char* name) const {
  const Hold hold(netcdf_calls());
  nc_type type = NC_NAT;
  std::size_t length = 0;
  if (nc_inq_att(ncid_, varid, name, &type, &length) != NC_NOERR) return std::nullopt;
  if (type == NC_CHAR || type == NC_STRING || length == 0) return std::nullopt;
  std::vector<double> values(length);
  check(nc_get_att_double(ncid_, varid, name, values.data()),
        std::string("reading attribute ") + name + " of " + variable_name(varid));
  return values;
}

std::optional<std::string> NetcdfFile::text_attribute(int varid, const char* name) const {
  const Hold hold(netcdf_calls());
  nc_type type = NC_NAT;
  std::size_t length = 0;
  if (nc_inq_att(ncid_, varid, name, &type, &length) != NC_NOERR) return std::nullopt;
  if (type == NC_CHAR) {
    std::string text(length, '\0');
    if (length > 0)
      check(nc_get_att_text(ncid_, varid, name, text.data()),
            std::string("reading attribute ") + name + " of " + variable_name(varid));
    return std::string(text.c_str());  // drop trailing NULs some writers leave
  }
  if (type == NC_STRING && length == 1) {
    char* value = nullptr;
    check(nc_get_att_string(ncid_, varid, name, &value),
          std::string("reading attribute ") + name + " of " + variable_name(varid));
    std::string text = value ? value : "";
    nc_free_string(1, &value);
    return text;
  }
  return std::nullopt;
}

std::vector<double> NetcdfFile::read_vector(int varid) const {
  const Hold hold(netcdf_calls());
  std::vector<int> dims = variable_dimensions(varid);
  std::size_t length = dims.size() == 1 ? dimension_length(dims[0]) : 0;
  std::vector<double> values(length);
  if (length > 0)
    check(nc_get_var_double(ncid_, varid, values.data()), "reading " + variable_name(varid));
  return values;
}

namespace {

// Start and count of a 2-D hyperslab, led by the index `plane` of a 3-D variable when it is
// 0 or more.
struct Hyperslab {
  std::size_t start[3];
  std::size_t count[3];
  Hyperslab(const std::size_t start2[2], const std::size_t count2[2], long plane,
            std::size_t planes = 1) {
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

void NetcdfFile::read_block(int varid, const std::size_t start[2], const std::size_t count[2],
                            double* out, long plane) const {
  const Hyperslab slab(start, count, plane);
  {
    const Hold hold(netcdf_calls());
    check(nc_get_vara_double(ncid_, varid, slab.start, slab.count, out),
          "reading " + variable_name(varid));
  }
  note_mapped_read();
}

void NetcdfFile::read_stored_block(int varid, const std::size_t start[2],
                                   const std::size_t count[2], void* out, long plane,
                                   std::size_t planes) const {
  const Hyperslab slab(start, count, plane, planes);
  {
    const Hold hold(netcdf_calls());
    check(nc_get_vara(ncid_, varid, slab.start, slab.count, out),
          "reading " + variable_name(varid));
  }
  note_mapped_read();
}

void NetcdfFile::note_mapped_read() const {
  if (map_ && ++mapped_reads_ % kReadsPerRelease == 0) ::madvise(map_, map_bytes_, MADV_DONTNEED);
}

std::array<std::size_t, 2> NetcdfFile::tile_shape(int varid, long plane) const {
  const Hold hold(netcdf_calls());
  const std::vector<int> dims = variable_dimensions(varid);
  const std::size_t lead = plane >= 0 ? 1 : 0;
  if (dims.size() != 2 + lead)
    fail("variable " + variable_name(varid) + (lead ? " is not 3-D" : " is not 2-D"));
  std::array<std::size_t, 2> shape = {dimension_length(dims[lead]),
                                      dimension_length(dims[lead + 1])};
  int storage = 0;
  std::size_t chunk[3] = {0, 0, 0};
  check(nc_inq_var_chunking(ncid_, varid, &storage, chunk),
        "reading the storage of " + variable_name(varid));
  std::size_t max_values = kMaxBandValues;
  if (storage == NC_CHUNKED) {
    shape = {std::max<std::size_t>(chunk[lead], 1), std::max<std::size_t>(chunk[lead + 1], 1)};
    // The planes of a chunk are read together (StoredCells): the tile holds them all.
    max_values =
        std::max<std::size_t>(kMaxTileValues / (lead ? std::max<std::size_t>(chunk[0], 1) : 1), 1);
  }
  // Halve the rows first: a slice of whole rows is one contiguous piece of the chunk.
  while (shape[0] * shape[1] > max_values) {
    std::size_t& side = shape[0] > 1 ? shape[0] : shape[1];
    side = (side + 1) / 2;
  }
  return shape;
}

std::size_t NetcdfFile::planes_per_chunk(int varid) const {
  const Hold hold(netcdf_calls());
  int storage = 0;
  std::size_t chunk[3] = {1, 1, 1};
  if (variable_dimensions(varid).size() != 3 ||
      nc_inq_var_chunking(ncid_, varid, &storage, chunk) != NC_NOERR || storage != NC_CHUNKED)
    return 1;
  return std::max<std::size_t>(chunk[0], 1);
}

void NetcdfFile::drop_chunk_cache(int varid) const {
  const Hold hold(netcdf_calls());
  int storage = 0;
  const std::vector<int> dims = variable_dimensions(varid);
  std::size_t chunk[NC_MAX_VAR_DIMS];
  if (!netcdf4_ || dims.size() > NC_MAX_VAR_DIMS ||
      nc_inq_var_chunking(ncid_, varid, &storage, chunk) != NC_NOERR || storage != NC_CHUNKED)
    return;
  nc_set_var_chunk_cache(ncid_, varid, 0, 1, 0.75f);
}

}  // namespace fes
