// A NetCDF-4 file read through HDF5 in the calling process. netCDF-C, which the host program
// may be using on threads of its own, is left alone; HDF5 (built thread-safe) serialises the
// calls of every thread into it with its own lock.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

#include "base/atlas_error.hpp"
#include "reading/netcdf/hdf5_calls.hpp"
#include "reading/netcdf/hdf5_layout.hpp"
#include "reading/netcdf/netcdf_source.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace fes {

namespace {

// HDF5 shares one file object between the opens of a file in a process through the same
// driver, and refuses an open whose file close degree is not the first opener's: netCDF-C
// opens with the default (weak) degree, h5py with the strong one. Were the library's open one
// of them, a program's own later open of the file at another degree would fail. The library
// opens its files through the stdio driver instead, which programs do not use: HDF5 then holds
// the library's open apart from the program's, whatever their degrees. (Should a program use
// that driver too, each degree is tried in turn.)
Hid open_file(const std::string& path) {
  std::string reason;
  for (const H5F_close_degree_t degree : {H5F_CLOSE_DEFAULT, H5F_CLOSE_STRONG, H5F_CLOSE_SEMI}) {
    const Hid access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (!access || H5Pset_fapl_stdio(access.get()) < 0 ||
        H5Pset_fclose_degree(access.get(), degree) < 0)
      break;
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get());
    if (file >= 0) return Hid(file, H5Fclose);
    if (reason.empty()) reason = hdf5_failure();
  }
  H5Eclear2(H5E_DEFAULT);
  throw Hdf5Error("cannot be opened by HDF5 (" + reason + ")");
}

// HDF5's stdio driver opens files without close-on-exec: a program the host starts would
// inherit the descriptor. Set on a file this open alone holds.
void close_on_exec(hid_t file) {
  if (H5Fget_obj_count(file, H5F_OBJ_FILE) != 1) return;
  const Hid access(H5Fget_access_plist(file), H5Pclose);
  void* handle = nullptr;
  if (!access || H5Pget_driver(access.get()) != H5FD_STDIO ||
      H5Fget_vfd_handle(file, access.get(), &handle) < 0 || !handle)
    return;
  std::FILE* const stream = *static_cast<std::FILE**>(handle);  // the driver's own stream
  const int descriptor = stream ? ::fileno(stream) : -1;
  const int flags = descriptor < 0 ? -1 : ::fcntl(descriptor, F_GETFD);
  if (flags >= 0) ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
}

class Hdf5Source final : public NetcdfSource {
 public:
  Hdf5Source(std::string path, Hid file, Hdf5Contents contents)
      : path_(std::move(path)), file_(std::move(file)), contents_(std::move(contents)) {}

  ~Hdf5Source() override {
    const Hdf5Entry entry;
    contents_.variables.clear();
    file_.reset();
  }

  const NetcdfLayout& layout() const override { return contents_.layout; }

  void read_stored(int varid, const std::size_t* start, const std::size_t* count,
                   void* out) const override {
    const Hdf5Entry entry;
    const Hdf5Variable& variable = find(varid);
    if (!variable.memory_type)
      fail(varid, "holds strings or values of a type of the file's own, which are not read");
    read(varid, start, count, variable.memory_type.get(), out);
  }

  void read_doubles(int varid, const std::size_t* start, const std::size_t* count,
                    double* out) const override {
    const Hdf5Entry entry;
    find(varid);
    const NetcdfType* type = find_netcdf_type(contents_.layout.variables[varid].type);
    if (!type || !type->number) fail(varid, "is not numeric");
    read(varid, start, count, H5T_NATIVE_DOUBLE, out);
  }

 private:
  const Hdf5Variable& find(int varid) const {
    if (varid < 0 || static_cast<std::size_t>(varid) >= contents_.variables.size())
      throw AtlasError(path_, "has no variable of id " + std::to_string(varid));
    return contents_.variables[static_cast<std::size_t>(varid)];
  }

  [[noreturn]] void fail(int varid, const std::string& what) const {
    throw AtlasError(path_, "variable " + contents_.layout.variables[varid].name + " " + what);
  }

  // The hyperslab start, count of variable `varid` into `out`, converted to `memory`.
  void read(int varid, const std::size_t* start, const std::size_t* count, hid_t memory,
            void* out) const {
    const Hdf5Variable& variable = contents_.variables[static_cast<std::size_t>(varid)];
    const std::size_t rank = variable.shape.size();
    std::vector<hsize_t> first(rank), counts(rank);
    for (std::size_t axis = 0; axis < rank; ++axis) {
      const hsize_t extent = variable.shape[axis];
      if (start[axis] > extent || count[axis] > extent - start[axis])
        fail(varid, "has " + std::to_string(extent) + " values along its axis " +
                        std::to_string(axis + 1) + ", not " + std::to_string(count[axis]) +
                        " from " + std::to_string(start[axis]));
      if (count[axis] == 0) return;
      first[axis] = start[axis];
      counts[axis] = count[axis];
    }
    const hid_t dataset = variable.dataset.get();
    const Hid stored(rank > 0 ? H5Dget_space(dataset) : H5S_ALL, rank > 0 ? H5Sclose : nullptr);
    const Hid wanted(
        rank > 0 ? H5Screate_simple(static_cast<int>(rank), counts.data(), nullptr) : H5S_ALL,
        rank > 0 ? H5Sclose : nullptr);
    if (rank > 0 && (!stored || !wanted ||
                     H5Sselect_hyperslab(stored.get(), H5S_SELECT_SET, first.data(), nullptr,
                                         counts.data(), nullptr) < 0))
      fail(varid, "cannot be selected (" + hdf5_failure() + ")");
    if (H5Dread(dataset, memory, wanted.get(), stored.get(), H5P_DEFAULT, out) < 0)
      fail(varid, "cannot be read (" + hdf5_failure() + ")");
  }

  std::string path_;
  Hid file_;
  Hdf5Contents contents_;  // not changed after the open
};

}  // namespace

std::unique_ptr<NetcdfSource> open_hdf5_file(const std::string& path) {
  // The system's reason for a file that cannot be opened at all, before HDF5 gives its own.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0)
    throw AtlasError(path, "cannot be opened (" + std::system_category().message(errno) + ")");
  ::close(descriptor);
  const Hdf5Entry entry;
  try {
    Hid file = open_file(path);
    close_on_exec(file.get());
    Hdf5Contents contents = read_hdf5_contents(file.get());
    return std::make_unique<Hdf5Source>(path, std::move(file), std::move(contents));
  } catch (const Hdf5Error& error) {
    throw AtlasError(path, error.what());
  }
}

}  // namespace fes
