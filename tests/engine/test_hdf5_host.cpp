// A NetCDF-4 file read through HDF5 inside a host program that uses netCDF-C and HDF5 itself
// (reading/netcdf/hdf5_file.cpp): files the host holds open, the host's error printing, its
// descriptors, what is refused and how, and threads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/atlas_error.hpp"
#include "hdf5_fixture.hpp"
#include "reading/netcdf/netcdf_source.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace {

namespace fs = std::filesystem;

// The classic-model fixture's amplitude(lat, lon), 4 x 5 floats, as netCDF-C reads it.
constexpr std::size_t kStart[2] = {0, 0}, kCount[2] = {4, 5};

std::vector<double> amplitude_by_netcdf_c(const std::string& path) {
  return fixture::netcdf_c_read(path, "amplitude", {0, 0}, {4, 5}, 4).doubles;
}

std::vector<double> amplitude(const fes::NetcdfSource& source) {
  std::vector<double> values(20);
  source.read_doubles(0, kStart, kCount, values.data());
  return values;
}

// Descriptors of this process open on `path`, with whether each is closed on exec.
std::vector<bool> descriptors_on(const std::string& path) {
  std::vector<bool> close_on_exec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) != fs::path(path)) continue;
    const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
    close_on_exec.push_back(flags >= 0 && (flags & FD_CLOEXEC));
  }
  return close_on_exec;
}

// HDF5 shares one file between the opens of a process through one driver and refuses an open
// whose close degree differs from the first one's: a file the host holds open, through
// netCDF-C or through HDF5 at any degree, opens all the same (apart from the host's, on a
// descriptor of its own closed on exec), reads as netCDF-C reads it, and stays the host's; and
// the host opens at any degree a file the library holds open.
TEST(Hdf5Host, FileTheHostHoldsOpenOpensToo) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  fixture::TempDir dir;
  const std::string path = fixture::ncgen_file(dir, "classic-model", "nc4");
  const std::vector<double> expected = amplitude_by_netcdf_c(path);
  const int no_degree = -1;
  for (const int degree : {no_degree, int{H5F_CLOSE_DEFAULT}, int{H5F_CLOSE_WEAK},
                           int{H5F_CLOSE_SEMI}, int{H5F_CLOSE_STRONG}}) {
    SCOPED_TRACE(degree == no_degree ? "nc_open" : "H5Fopen at degree " + std::to_string(degree));
    int ncid = -1;
    hid_t file = -1, access = -1, dataset = -1;
    if (degree == no_degree) {
      fixture::check(nc_open(path.c_str(), NC_NOWRITE, &ncid), "open " + path);
    } else {
      access = H5Pcreate(H5P_FILE_ACCESS);
      ASSERT_GE(H5Pset_fclose_degree(access, static_cast<H5F_close_degree_t>(degree)), 0);
      file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, access);
      ASSERT_GE(file, 0);
      dataset = H5Dopen2(file, "phase", H5P_DEFAULT);
      ASSERT_GE(dataset, 0);
    }
    const std::vector<bool> host_descriptors = descriptors_on(path);
    {
      const auto source = fes::open_hdf5_file(path);
      EXPECT_EQ(amplitude(*source), expected);
      std::vector<bool> with_ours = host_descriptors;
      with_ours.push_back(true);
      EXPECT_EQ(descriptors_on(path), with_ours);
    }
    EXPECT_EQ(descriptors_on(path), host_descriptors);
    // The host's handles still read.
    if (degree == no_degree) {
      std::vector<double> values(20);
      EXPECT_EQ(nc_get_var_double(ncid, 0, values.data()), NC_NOERR);
      EXPECT_EQ(values, expected);
      nc_close(ncid);
    } else {
      std::vector<float> phase(20);
      EXPECT_GE(H5Dread(dataset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, phase.data()), 0);
      EXPECT_EQ(phase[19], 53.0f);  // classic-model.cdl
      H5Dclose(dataset);
      H5Fclose(file);
      H5Pclose(access);
    }
  }
  // The other way round: netCDF-C, and HDF5 at every degree, open a file the library holds open.
  const auto source = fes::open_hdf5_file(path);
  EXPECT_EQ(amplitude_by_netcdf_c(path), expected);
  for (const H5F_close_degree_t degree :
       {H5F_CLOSE_DEFAULT, H5F_CLOSE_WEAK, H5F_CLOSE_SEMI, H5F_CLOSE_STRONG}) {
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    ASSERT_GE(H5Pset_fclose_degree(access, degree), 0);
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, access);
    EXPECT_GE(file, 0) << "degree " << degree;
    if (file >= 0) H5Fclose(file);
    H5Pclose(access);
  }
  EXPECT_EQ(amplitude(*source), expected);
}

// What the library opens it closes: no object left open in HDF5, no descriptor left; the one
// it holds is closed on exec, so that programs the host starts do not inherit it.
TEST(Hdf5Host, LeavesNoObjectNorInheritableDescriptor) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  fixture::TempDir dir;
  const std::string path = fixture::ncgen_file(dir, "every-type", "nc4");
  ASSERT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
  {
    const auto source = fes::open_hdf5_file(path);
    EXPECT_EQ(descriptors_on(path), std::vector<bool>{true});
    std::vector<double> values(24);
    const std::size_t start[3] = {0, 0, 0}, count[3] = {2, 3, 4};
    source->read_doubles(11, start, count, values.data());  // d(depth, lat, lon)
    EXPECT_EQ(values[23], 123.0);                           // every-type.cdl
  }
  EXPECT_EQ(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL), 0);
  EXPECT_TRUE(descriptors_on(path).empty());
}

// The amplitude chunks of the classic-model fixture overwritten with bytes that do not inflate.
void damage_chunks(const std::string& path) {
  const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  const hid_t dataset = H5Dopen2(file, "amplitude", H5P_DEFAULT);
  const hid_t space = H5Dget_space(dataset);  // HDF5 1.10 takes no H5S_ALL here
  hsize_t chunks = 0;
  H5Dget_num_chunks(dataset, space, &chunks);
  std::vector<std::pair<haddr_t, hsize_t>> places;
  for (hsize_t k = 0; k < chunks; ++k) {
    hsize_t offset[2];
    unsigned filters = 0;
    haddr_t address = 0;
    hsize_t bytes = 0;
    H5Dget_chunk_info(dataset, space, k, offset, &filters, &address, &bytes);
    places.emplace_back(address, bytes);
  }
  H5Sclose(space);
  H5Dclose(dataset);
  H5Fclose(file);
  ASSERT_FALSE(places.empty());
  std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
  for (const auto& [address, bytes] : places) {
    out.seekp(static_cast<std::streamoff>(address));
    out << std::string(bytes, '\x5a');
  }
}

// HDF5 prints a failed call's error stack as each thread asks: the thread's own printer is
// neither called nor changed by any open or read of the library, failed or not.
TEST(Hdf5Host, LeavesTheCallersErrorPrinting) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  fixture::TempDir dir, other;
  const std::string good = fixture::ncgen_file(dir, "classic-model", "nc4");
  const std::string damaged = fixture::ncgen_file(other, "classic-model", "nc4");
  damage_chunks(damaged);
  const std::string cdl =
      std::string(QUELM_SOURCE_DIR) + "/tests/engine/netcdf4-cdl/every-type.cdl";

  H5E_auto2_t saved = nullptr;
  void* saved_data = nullptr;
  ASSERT_GE(H5Eget_auto2(H5E_DEFAULT, &saved, &saved_data), 0);
  static std::atomic<int> printed{0};
  const H5E_auto2_t printer = [](hid_t, void*) -> herr_t { return ++printed, 0; };
  int data = 0;
  ASSERT_GE(H5Eset_auto2(H5E_DEFAULT, printer, &data), 0);
  for (const std::string& path : {cdl, dir.file("missing.nc"), dir.path(), good, damaged}) {
    SCOPED_TRACE(path);
    try {
      const auto source = fes::open_hdf5_file(path);
      amplitude(*source);
      EXPECT_EQ(path, good);
    } catch (const fes::AtlasError& error) {
      EXPECT_NE(path, good) << error.what();
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    H5E_auto2_t now = nullptr;
    void* now_data = nullptr;
    ASSERT_GE(H5Eget_auto2(H5E_DEFAULT, &now, &now_data), 0);
    EXPECT_EQ(now, printer);
    EXPECT_EQ(now_data, &data);
    EXPECT_EQ(printed, 0);
  }
  H5Eset_auto2(H5E_DEFAULT, saved, saved_data);
}

// Every hyperslab out of a variable's bounds, an id of no variable, and values that are not
// read so are refused with an AtlasError naming the file and the variable; so are files that
// cannot be opened.
TEST(Hdf5Host, RefusesWhatItCannotRead) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  fixture::TempDir dir;
  const std::string path = fixture::ncgen_file(dir, "every-type", "nc4");
  const auto source = fes::open_hdf5_file(path);
  constexpr std::size_t kHuge = ~std::size_t{0};
  constexpr int kF = 10, kD = 11, kCode = 13, kName = 14;  // every-type.cdl: f(3, 4), d(2, 3, 4)
  const struct {
    int varid;
    std::vector<std::size_t> start, count;
    bool as_doubles;
    const char* said;  // in the message, after the path
  } cases[] = {
      {kF, {0, 0}, {3, 5}, false, "variable f has 4 values along its axis 2, not 5 from 0"},
      {kF, {3, 0}, {1, 1}, true, "variable f has 3 values along its axis 1, not 1 from 3"},
      {kF, {4, 0}, {0, 1}, false, "variable f has 3 values along its axis 1, not 0 from 4"},
      {kF, {kHuge, 0}, {2, 1}, false, "variable f has 3 values along its axis 1"},
      {kF, {1, 0}, {kHuge, 1}, true, "variable f has 3 values along its axis 1"},
      {kD, {0, 0, 0}, {3, 1, 1}, true, "variable d has 2 values along its axis 1, not 3 from 0"},
      {kD, {1, 2, 2}, {1, 1, 3}, false, "variable d has 4 values along its axis 3, not 3 from 2"},
      {kName, {0}, {1}, false, "variable name holds strings"},
      {kCode, {0, 0}, {1, 1}, true, "variable code is not numeric"},
      {-1, {0, 0}, {1, 1}, false, "has no variable of id -1"},
      {17, {0, 0}, {1, 1}, true, "has no variable of id 17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    double out[8];
    try {
      if (c.as_doubles)
        source->read_doubles(c.varid, c.start.data(), c.count.data(), out);
      else
        source->read_stored(c.varid, c.start.data(), c.count.data(), out);
      ADD_FAILURE() << "read";
    } catch (const fes::AtlasError& error) {
      EXPECT_EQ(std::string(error.what()).find("tide atlas " + path + ": " + c.said), 0u)
          << error.what();
    }
  }
  // A hyperslab of no values at the end of an axis is within bounds, and reads nothing.
  const std::size_t start[2] = {3, 4}, count[2] = {0, 0};
  EXPECT_NO_THROW(source->read_stored(kF, start, count, nullptr));

  const std::string text =
      std::string(QUELM_SOURCE_DIR) + "/tests/engine/netcdf4-cdl/every-type.cdl";
  const struct {
    std::string path;
    const char* said;
  } files[] = {{text, "cannot be opened by HDF5 (unable to open file)"},
               {dir.file("missing.nc"), "cannot be opened (No such file or directory)"}};
  for (const auto& f : files) {
    try {
      fes::open_hdf5_file(f.path);
      ADD_FAILURE() << f.path << " opened";
    } catch (const fes::AtlasError& error) {
      EXPECT_EQ(std::string(error.what()), "tide atlas " + f.path + ": " + f.said);
    }
  }
}

// Eight threads read the sample atlas at once, each through one source they share and through
// one of its own, and get what netCDF-C reads.
TEST(Hdf5Host, ThreadsReadAsNetcdfC) {
  const std::string path = std::string(QUELM_SOURCE_DIR) + "/data/iberia-sample.nc";
  const auto shared = fes::open_hdf5_file(path);
  const fes::NetcdfLayout& layout = shared->layout();
  std::vector<std::vector<double>> expected(layout.variables.size());
  for (std::size_t v = 0; v < layout.variables.size(); ++v) {
    const std::vector<std::size_t> shape = fixture::shape_of(layout, static_cast<int>(v));
    expected[v] = fixture::netcdf_c_read(path, layout.variables[v].name,
                                         std::vector<std::size_t>(shape.size(), 0), shape,
                                         fes::find_netcdf_type(layout.variables[v].type)->bytes)
                      .doubles;
  }
  constexpr int kThreads = 8;
  constexpr std::size_t kBandRows = 20;
  std::atomic<int> mismatches{0}, failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        const auto own = fes::open_hdf5_file(path);
        for (const fes::NetcdfSource* source : {shared.get(), own.get()})
          for (std::size_t k = 0; k < layout.variables.size(); ++k) {
            const std::size_t v = (k + static_cast<std::size_t>(t)) % layout.variables.size();
            const std::vector<std::size_t> shape = fixture::shape_of(layout, static_cast<int>(v));
            // In bands of rows: each band inflates the variable's one chunk afresh.
            std::vector<double> values(expected[v].size());
            std::vector<std::size_t> start(shape.size(), 0), count = shape;
            const std::size_t row = values.size() / shape[0];
            for (start[0] = 0; start[0] < shape[0]; start[0] += kBandRows) {
              count[0] = std::min(kBandRows, shape[0] - start[0]);
              source->read_doubles(static_cast<int>(v), start.data(), count.data(),
                                   &values[start[0] * row]);
            }
            if (values != expected[v]) ++mismatches;
          }
      } catch (...) {
        ++failures;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(failures, 0);
}

}  // namespace
