#include "atlas_writer.hpp"

#include <filesystem>

#include "netcdf_put.hpp"

namespace atlas {
namespace {

void define_axis(int ncid, const char* name, const Axis& axis, const char* units,
                 const char* long_name, const std::string& path, int& dim) {
  check(nc_def_dim(ncid, name, static_cast<std::size_t>(axis.count), &dim), path,
        "defining a dimension");
  int var = -1;
  check(nc_def_var(ncid, name, NC_DOUBLE, 1, &dim, &var), path, "defining a coordinate");
  put_text(ncid, var, "units", units, path);
  put_text(ncid, var, "long_name", long_name, path);
}

}  // namespace

AtlasWriter::AtlasWriter(const std::string& path, const Axis& lon, const Axis& lat,
                         AtlasFormat format,
                         const std::vector<std::pair<std::string, std::string>>& global_text,
                         const std::vector<std::string>& waves, AtlasLayout layout)
    : lon_count_(static_cast<std::size_t>(lon.count)) {
  try {
    int dims[2];
    if (layout == AtlasLayout::single_file) {
      const int ncid = create_file(path, lon, lat, format, global_text, dims);
      for (const std::string& wave : waves) {
        file_of_wave_.push_back(0);
        amplitude_var_.push_back(
            define_wave_variable(ncid, wave + "_amplitude", wave, true, format, dims));
        phase_var_.push_back(
            define_wave_variable(ncid, wave + "_phase", wave, false, format, dims));
      }
      finish_file(ncid, path, lon, lat);
    } else {
      make_folder(path);
      for (const std::string& wave : waves) {
        const std::string file = (std::filesystem::path(path) / (wave + ".nc")).string();
        const int ncid = create_file(file, lon, lat, format, global_text, dims);
        file_of_wave_.push_back(static_cast<int>(ncids_.size()) - 1);
        amplitude_var_.push_back(define_wave_variable(ncid, "amplitude", wave, true, format, dims));
        phase_var_.push_back(define_wave_variable(ncid, "phase", wave, false, format, dims));
        finish_file(ncid, file, lon, lat);
      }
    }
  } catch (...) {
    for (int ncid : ncids_) nc_close(ncid);
    throw;
  }
}

int AtlasWriter::create_file(const std::string& path, const Axis& lon, const Axis& lat,
                             AtlasFormat format,
                             const std::vector<std::pair<std::string, std::string>>& global_text,
                             int dims[2]) {
  const int mode = format == AtlasFormat::compressed ? (NC_CLOBBER | NC_NETCDF4)
                                                     : (NC_CLOBBER | NC_64BIT_OFFSET);
  int ncid = -1;
  check(nc_create(path.c_str(), mode, &ncid), path, "creating the file");
  ncids_.push_back(ncid);
  paths_.push_back(path);
  if (format == AtlasFormat::fast) {
    int old_mode = 0;
    check(nc_set_fill(ncid, NC_NOFILL, &old_mode), path, "setting the fill mode");
  }
  for (const auto& [name, value] : global_text)
    put_text(ncid, NC_GLOBAL, name.c_str(), value, path);
  define_axis(ncid, "lat", lat, "degrees_north", "latitude", path, dims[0]);
  define_axis(ncid, "lon", lon, "degrees_east", "longitude", path, dims[1]);
  return ncid;
}

int AtlasWriter::define_wave_variable(int ncid, const std::string& name, const std::string& wave,
                                      bool amplitude, AtlasFormat format, const int dims[2]) {
  const std::string& path = paths_.back();
  int var = -1;
  check(nc_def_var(ncid, name.c_str(), NC_FLOAT, 2, dims, &var), path, "defining a variable");
  if (format == AtlasFormat::compressed) {
    check(nc_def_var_deflate(ncid, var, 1, 1, 9), path, "setting compression");
  }
  check(nc_put_att_float(ncid, var, "_FillValue", NC_FLOAT, 1, &kFillValue), path,
        "writing _FillValue");
  put_text(ncid, var, "units", amplitude ? "m" : "degrees", path);
  put_text(ncid, var, "long_name", wave + (amplitude ? " amplitude" : " phase lag (Greenwich)"),
           path);
  return var;
}

void AtlasWriter::finish_file(int ncid, const std::string& path, const Axis& lon, const Axis& lat) {
  check(nc_enddef(ncid), path, "leaving define mode");
  int lat_var = -1, lon_var = -1;
  check(nc_inq_varid(ncid, "lat", &lat_var), path, "finding lat");
  check(nc_inq_varid(ncid, "lon", &lon_var), path, "finding lon");
  put_axis(ncid, lat_var, lat, path);
  put_axis(ncid, lon_var, lon, path);
}

AtlasWriter::~AtlasWriter() {
  for (int ncid : ncids_) nc_close(ncid);
}

void AtlasWriter::write_row(int row, const float* amplitude_m, const float* phase_deg) {
  const std::size_t start[2] = {static_cast<std::size_t>(row), 0};
  const std::size_t count[2] = {1, lon_count_};
  for (std::size_t w = 0; w < amplitude_var_.size(); ++w) {
    const int file = file_of_wave_[w];
    check(nc_put_vara_float(ncids_[file], amplitude_var_[w], start, count,
                            amplitude_m + w * lon_count_),
          paths_[file], "writing amplitudes");
    check(nc_put_vara_float(ncids_[file], phase_var_[w], start, count, phase_deg + w * lon_count_),
          paths_[file], "writing phases");
  }
}

void AtlasWriter::close() {
  std::vector<int> ncids;
  ncids.swap(ncids_);
  int status = NC_NOERR;
  std::size_t failed = 0;
  for (std::size_t f = 0; f < ncids.size(); ++f) {
    const int closed = nc_close(ncids[f]);
    if (closed != NC_NOERR && status == NC_NOERR) {
      status = closed;
      failed = f;
    }
  }
  if (status != NC_NOERR) check(status, paths_[failed], "closing the file");
}

}  // namespace atlas
