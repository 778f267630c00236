// The netCDF calls the atlas writers share: a failure becomes std::runtime_error naming the
// file.
#pragma once

#include <netcdf.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "axis.hpp"

namespace atlas {

inline void check(int status, const std::string& path, const char* what) {
  if (status != NC_NOERR) throw std::runtime_error(path + ": " + what + ": " + nc_strerror(status));
}

inline void put_text(int ncid, int var, const char* name, const std::string& value,
                     const std::string& path) {
  check(nc_put_att_text(ncid, var, name, value.size(), value.c_str()), path,
        "writing an attribute");
}

// The nodes of `axis` into the 1-D variable `var`.
inline void put_axis(int ncid, int var, const Axis& axis, const std::string& path) {
  std::vector<double> values(static_cast<std::size_t>(axis.count));
  for (int i = 0; i < axis.count; ++i) values[i] = axis.at(i);
  check(nc_put_var_double(ncid, var, values.data()), path, "writing a coordinate");
}

// Makes the folder (and its parents) when absent.
inline void make_folder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error(folder + ": cannot make the folder: " + error.message());
}

}  // namespace atlas
