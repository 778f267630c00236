// Small NetCDF atlases written for tests with the netCDF-C API, the fixtures of
// tests/engine/maker-layouts/ written from their CDL texts and scripts, and a runner of the
// extraction over them.
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/atlas_waves.hpp"
#include "fes2004.h"

namespace fixture {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "atlas-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes the fixture of tests/engine/maker-layouts/`folder` into `to`: NAME for every NAME.cdl
// with ncgen, and whatever every Python script of the folder writes, given `to` as its argument.
inline bool write_maker_layout(const std::string& folder, const std::string& to) {
  const std::filesystem::path from =
      std::filesystem::path(QUELM_SOURCE_DIR) / "tests/engine/maker-layouts" / folder;
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    const std::string source = "'" + entry.path().string() + "'";
    std::string command;
    if (entry.path().extension() == ".cdl")
      command = std::string(QUELM_NCGEN) + " -o '" + to + "/" + entry.path().stem().string() +
                "' " + source;
    else if (entry.path().extension() == ".py")
      command = "python3 " + source + " '" + to + "'";
    if (!command.empty() && std::system(command.c_str()) != 0) return false;
  }
  return true;
}

struct Grid {
  std::string lon_name = "lon";
  std::string lat_name = "lat";
  std::vector<double> lon_deg;
  std::vector<double> lat_deg;
};

struct Variable {
  std::string name;
  std::vector<double> values;  // the stored numbers, values[j * lon count + i] for node (i, j)
  nc_type type = NC_FLOAT;
  std::optional<double> fill_value;
  std::optional<double> missing_value;
  std::optional<std::string> units;
  std::optional<double> scale_factor;
  std::optional<double> add_offset;
  bool lon_major = false;  // store over (lon, lat) rather than (lat, lon)
  // NetCDF-4 only: chunk sizes in stored dimension order (empty: stored in one piece) and
  // the deflate level (0: none; else with the shuffle filter).
  std::vector<std::size_t> chunk;
  int deflate_level = 0;
};

inline std::vector<double> axis(double first_deg, double step_deg, int count) {
  std::vector<double> values(count);
  for (int k = 0; k < count; ++k) values[k] = first_deg + k * step_deg;
  return values;
}

// values[j * lon count + i] = f(lon_i, lat_j).
inline std::vector<double> field(const Grid& grid, const std::function<double(double, double)>& f) {
  std::vector<double> values;
  for (double lat : grid.lat_deg)
    for (double lon : grid.lon_deg) values.push_back(f(lon, lat));
  return values;
}

inline void check(int status, const std::string& doing) {
  if (status != NC_NOERR)
    throw std::runtime_error("fixture: " + doing + ": " + nc_strerror(status));
}

// Writes a NetCDF file (64-bit offset format unless `format` says otherwise, e.g. NC_NETCDF4)
// with 1-D coordinate variables over dimensions of the same names, and the variables.
inline void write_netcdf(const std::string& path, const Grid& grid,
                         const std::vector<Variable>& variables, int format = NC_64BIT_OFFSET) {
  int ncid = -1, lon_dim = -1, lat_dim = -1, lon_var = -1, lat_var = -1;
  check(nc_create(path.c_str(), NC_CLOBBER | format, &ncid), "create " + path);
  check(nc_def_dim(ncid, grid.lon_name.c_str(), grid.lon_deg.size(), &lon_dim), "lon dim");
  check(nc_def_dim(ncid, grid.lat_name.c_str(), grid.lat_deg.size(), &lat_dim), "lat dim");
  check(nc_def_var(ncid, grid.lon_name.c_str(), NC_DOUBLE, 1, &lon_dim, &lon_var), "lon var");
  check(nc_def_var(ncid, grid.lat_name.c_str(), NC_DOUBLE, 1, &lat_dim, &lat_var), "lat var");
  std::vector<int> ids;
  for (const Variable& v : variables) {
    int dims[2] = {lat_dim, lon_dim};
    if (v.lon_major) std::swap(dims[0], dims[1]);
    int id = -1;
    check(nc_def_var(ncid, v.name.c_str(), v.type, 2, dims, &id), "def " + v.name);
    if (format & NC_NETCDF4) {
      check(nc_def_var_chunking(ncid, id, v.chunk.empty() ? NC_CONTIGUOUS : NC_CHUNKED,
                                v.chunk.empty() ? nullptr : v.chunk.data()),
            "chunking " + v.name);
      if (v.deflate_level > 0)
        check(nc_def_var_deflate(ncid, id, 1, 1, v.deflate_level), "deflate " + v.name);
    }
    auto number = [&](const char* name, nc_type type, double value) {
      check(nc_put_att_double(ncid, id, name, type, 1, &value), std::string("att ") + name);
    };
    if (v.fill_value) number("_FillValue", v.type, *v.fill_value);
    if (v.missing_value) number("missing_value", v.type, *v.missing_value);
    if (v.scale_factor) number("scale_factor", NC_DOUBLE, *v.scale_factor);
    if (v.add_offset) number("add_offset", NC_DOUBLE, *v.add_offset);
    if (v.units)
      check(nc_put_att_text(ncid, id, "units", v.units->size(), v.units->c_str()), "units");
    ids.push_back(id);
  }
  // Global attributes as atlases carry them: text of odd length, numbers of two types.
  const std::string title = "Synthetic tide atlas";
  check(nc_put_att_text(ncid, NC_GLOBAL, "title", title.size(), title.c_str()), "title");
  const double bounds[3] = {grid.lon_deg.front(), grid.lat_deg.front(), 0.5};
  check(nc_put_att_double(ncid, NC_GLOBAL, "bounds", NC_DOUBLE, 3, bounds), "bounds");
  const short version = 3;
  check(nc_put_att_short(ncid, NC_GLOBAL, "version", NC_SHORT, 1, &version), "version");
  check(nc_enddef(ncid), "enddef");
  check(nc_put_var_double(ncid, lon_var, grid.lon_deg.data()), "put lon");
  check(nc_put_var_double(ncid, lat_var, grid.lat_deg.data()), "put lat");
  const std::size_t nlon = grid.lon_deg.size(), nlat = grid.lat_deg.size();
  for (std::size_t k = 0; k < variables.size(); ++k) {
    const Variable& v = variables[k];
    std::vector<double> stored = v.values;
    if (v.lon_major) {
      for (std::size_t j = 0; j < nlat; ++j)
        for (std::size_t i = 0; i < nlon; ++i) stored[i * nlat + j] = v.values[j * nlon + i];
    }
    check(nc_put_var_double(ncid, ids[k], stored.data()), "put " + v.name);
  }
  check(nc_close(ncid), "close " + path);
}

// The amplitude and phase variables of one wave of a single-file atlas.
inline std::vector<Variable> wave_pair(const std::string& wave, std::vector<double> amplitude,
                                       std::vector<double> phase_deg, const char* units = "m") {
  Variable a, g;
  a.name = wave + "_amplitude";
  a.values = std::move(amplitude);
  a.units = units;
  g.name = wave + "_phase";
  g.values = std::move(phase_deg);
  g.units = "degrees";
  return {a, g};
}

// What one call of the extraction entry point gave.
struct Extraction {
  int status = 0;
  std::vector<std::vector<double>> amplitude_m;  // n rows, one column per atlas wave
  std::vector<std::vector<double>> phase_deg;
  std::vector<std::string> lines;  // standard output
};

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

// Runs the extraction over (lat, lon) points with every matrix entry set to `prefill`.
inline Extraction run_extraction(const std::string& atlas_path,
                                 const std::vector<std::pair<double, double>>& points,
                                 double prefill = 0.0) {
  Extraction result;
  const int n = static_cast<int>(points.size());
  std::vector<double> lat, lon;
  for (const auto& p : points) {
    lat.push_back(p.first);
    lon.push_back(p.second);
  }
  result.amplitude_m.assign(n, std::vector<double>(fes::kAtlasWaveCount, prefill));
  result.phase_deg.assign(n, std::vector<double>(fes::kAtlasWaveCount, prefill));
  std::vector<double*> amplitude_rows, phase_rows;
  for (int i = 0; i < n; ++i) {
    amplitude_rows.push_back(result.amplitude_m[i].data());
    phase_rows.push_back(result.phase_deg[i].data());
  }
  ::testing::internal::CaptureStdout();
  result.status = fes2004_extraction(atlas_path.c_str(), n, lat.data(), lon.data(),
                                     amplitude_rows.data(), phase_rows.data(), 1);
  result.lines = split_lines(::testing::internal::GetCapturedStdout());
  return result;
}

}  // namespace fixture
