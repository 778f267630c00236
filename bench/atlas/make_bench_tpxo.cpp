// Writes the benchmark's TPXO atlas: the field of bench_field.hpp on a global 1/30-degree grid
// of cell centres (nx = 10800 longitudes from 1/60 to 360 - 1/60, ny = 5400 latitudes from
// -90 + 1/60), one file h_<wave>_tpxo9_atlas_30_v5.nc per wave for the 14 waves of the
// extraction, hRe and hIm as int over (nx, ny) in whole millimetres (0 on land), and
// grid_tpxo9_atlas_30_v5.nc with the depth hz (0 on land) and the mask mz; NetCDF 64-bit
// offset format, uncompressed. hRe and hIm are the last variables of a wave file, hz and mz
// of the grid file, in that order, so that each ends its file.
//   bench-tpxo-maker FOLDER
// Each variable is written in slabs of whole longitude columns, each slab one contiguous run of
// the file.
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_field.hpp"
#include "extraction_waves.hpp"
#include "synthetic.hpp"

namespace {

using bench::Vec;
using quelm::kDegToRad;
constexpr std::size_t kLonCount = 10800, kLatCount = 5400;
constexpr std::size_t kSlabColumns = 180;
constexpr double kStepDeg = 1.0 / 30;

void check(int status, const std::string& doing) {
  if (status != NC_NOERR) throw std::runtime_error(doing + ": " + nc_strerror(status));
}

double lon_deg(std::size_t i) { return (static_cast<double>(i) + 0.5) * kStepDeg; }
double lat_deg(std::size_t j) { return -90.0 + (static_cast<double>(j) + 0.5) * kStepDeg; }

// The grid's trigonometry and land, computed once; node (i, j) is at index i * kLatCount + j.
struct Grid {
  std::vector<double> cos_lat, sin_lat, cos_lon, sin_lon;
  std::vector<unsigned char> land;

  Vec at(std::size_t i, std::size_t j) const {
    return {cos_lat[j] * cos_lon[i], cos_lat[j] * sin_lon[i], sin_lat[j]};
  }
};

Grid make_grid() {
  Grid g;
  for (std::size_t j = 0; j < kLatCount; ++j) {
    g.cos_lat.push_back(std::cos(lat_deg(j) * kDegToRad));
    g.sin_lat.push_back(std::sin(lat_deg(j) * kDegToRad));
  }
  for (std::size_t i = 0; i < kLonCount; ++i) {
    g.cos_lon.push_back(std::cos(lon_deg(i) * kDegToRad));
    g.sin_lon.push_back(std::sin(lon_deg(i) * kDegToRad));
  }
  g.land.resize(kLonCount * kLatCount);
  for (std::size_t i = 0; i < kLonCount; ++i)
    for (std::size_t j = 0; j < kLatCount; ++j)
      g.land[i * kLatCount + j] = atlas::synthetic_is_land(lon_deg(i), lat_deg(j));
  return g;
}

// Creates a file with the dimensions nx, ny and the axes lon_z, lat_z; returns its id and the
// dimension ids in dims. `define` defines the rest before the axes are written.
template <typename Define>
int create(const std::string& path, int dims[2], Define define) {
  int ncid = -1, lon_var = -1, lat_var = -1;
  check(nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &ncid), "creating " + path);
  check(nc_set_fill(ncid, NC_NOFILL, nullptr), "no fill");
  check(nc_def_dim(ncid, "nx", kLonCount, &dims[0]), "nx");
  check(nc_def_dim(ncid, "ny", kLatCount, &dims[1]), "ny");
  check(nc_def_var(ncid, "lon_z", NC_DOUBLE, 1, &dims[0], &lon_var), "lon_z");
  check(nc_def_var(ncid, "lat_z", NC_DOUBLE, 1, &dims[1], &lat_var), "lat_z");
  define(ncid);
  check(nc_enddef(ncid), "enddef");
  std::vector<double> lon(kLonCount), lat(kLatCount);
  for (std::size_t i = 0; i < kLonCount; ++i) lon[i] = lon_deg(i);
  for (std::size_t j = 0; j < kLatCount; ++j) lat[j] = lat_deg(j);
  check(nc_put_var_double(ncid, lon_var, lon.data()), "lon_z");
  check(nc_put_var_double(ncid, lat_var, lat.data()), "lat_z");
  return ncid;
}

int define_int(int ncid, const char* name, const int dims[2], const char* units) {
  int id = -1;
  check(nc_def_var(ncid, name, NC_INT, 2, dims, &id), name);
  if (units) check(nc_put_att_text(ncid, id, "units", std::string(units).size(), units), name);
  return id;
}

// Writes one slab of columns [i0, i0 + columns) of each variable; fill(i, j, k) gives the
// value of node (i, j) of variable k.
template <typename T, typename Put, typename Fill>
void write_slabs(int ncid, const std::vector<int>& vars, Put put, Fill fill) {
  std::vector<std::vector<T>> slabs(vars.size(), std::vector<T>(kSlabColumns * kLatCount));
  for (std::size_t i0 = 0; i0 < kLonCount; i0 += kSlabColumns) {
    const std::size_t columns = std::min(kSlabColumns, kLonCount - i0);
    for (std::size_t i = 0; i < columns; ++i)
      for (std::size_t j = 0; j < kLatCount; ++j) fill(i0 + i, j, &slabs, i * kLatCount + j);
    const std::size_t start[2] = {i0, 0}, count[2] = {columns, kLatCount};
    for (std::size_t k = 0; k < vars.size(); ++k)
      check(put(ncid, vars[k], start, count, slabs[k].data()), "writing a slab");
  }
}

void write_wave(const std::string& folder, const char* wave, const Grid& g) {
  const std::string path = folder + "/h_" + wave + "_tpxo9_atlas_30_v5.nc";
  int dims[2], con = -1, real = -1, imaginary = -1;
  const int ncid = create(path, dims, [&](int id) {
    int name_dim = -1;
    check(nc_def_dim(id, "nc", 4, &name_dim), "nc");
    check(nc_def_var(id, "con", NC_CHAR, 1, &name_dim, &con), "con");
    real = define_int(id, "hRe", dims, "millimeter");
    imaginary = define_int(id, "hIm", dims, "millimeter");
  });
  const std::string name = (std::string(wave) + "    ").substr(0, 4);
  check(nc_put_var_text(ncid, con, name.c_str()), "con");
  int w = 0;
  while (std::string(bench::kWaves[w].name) != wave) ++w;
  const bench::WaveField field(w);
  write_slabs<int>(ncid, {real, imaginary}, nc_put_vara_int,
                   [&](std::size_t i, std::size_t j, auto* slabs, std::size_t at) {
                     int re = 0, im = 0;
                     if (!g.land[i * kLatCount + j]) {
                       const Vec p = g.at(i, j);
                       const double mm = 10.0 * field.amplitude_cm(p);
                       const double lag = field.phase_deg(p) * kDegToRad;
                       // The complex elevation of Greenwich lag g: a exp(-i g).
                       re = static_cast<int>(std::lround(mm * std::cos(lag)));
                       im = static_cast<int>(std::lround(-mm * std::sin(lag)));
                     }
                     (*slabs)[0][at] = re;
                     (*slabs)[1][at] = im;
                   });
  check(nc_close(ncid), "closing " + path);
}

void write_grid(const std::string& folder, const Grid& g) {
  const std::string path = folder + "/grid_tpxo9_atlas_30_v5.nc";
  int dims[2], depth = -1, mask = -1;
  const int ncid = create(path, dims, [&](int id) {
    check(nc_def_var(id, "hz", NC_FLOAT, 2, dims, &depth), "hz");
    check(nc_put_att_text(id, depth, "units", 5, "meter"), "hz");
    mask = define_int(id, "mz", dims, nullptr);
  });
  write_slabs<float>(ncid, {depth}, nc_put_vara_float,
                     [&](std::size_t i, std::size_t j, auto* slabs, std::size_t at) {
                       (*slabs)[0][at] = g.land[i * kLatCount + j] ? 0.0f : 4000.0f;
                     });
  write_slabs<int>(ncid, {mask}, nc_put_vara_int,
                   [&](std::size_t i, std::size_t j, auto* slabs, std::size_t at) {
                     (*slabs)[0][at] = g.land[i * kLatCount + j] ? 0 : 1;
                   });
  check(nc_close(ncid), "closing " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench-tpxo-maker FOLDER\n");
    return 2;
  }
  try {
    const Grid grid = make_grid();
    write_grid(argv[1], grid);
    for (const char* wave : bench::kExtractionWaves) {
      write_wave(argv[1], wave, grid);
      std::fprintf(stderr, "%s ", wave);
    }
    std::fprintf(stderr, "\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench-tpxo-maker: %s\n", error.what());
    return 1;
  }
  return 0;
}
