// Writes the benchmark's TPXO atlas: the field of bench_field.hpp on a global 1/30-degree grid
// of cell centres (nx = 10800 longitudes from 1/60 to 360 - 1/60, ny = 5400 latitudes from
// -90 + 1/60), one file h_<wave>_tpxo9_atlas_30_v5.nc per wave for the 14 waves of the
// extraction, hRe and hIm as int over (nx, ny) in whole millimetres (0 on land), and
// grid_tpxo9_atlas_30_v5.nc with the depths hu, hv of the faces, the depth hz (0 on land) and
// the mask mz; NetCDF 64-bit offset format, uncompressed. hRe and hIm are the last variables of
// a wave file, hz and mz of the grid file, in that order, so that each ends its file. Beside
// each wave, its transport file u_<wave>_tpxo9_atlas_30_v5.nc: uRe, uIm, vRe, vIm as int over
// (nx, ny) in cm^2/s at the west faces (lon_u, lat_u) and the south faces (lon_v, lat_v) of the
// cells, 0 where a face is dry (a land cell beside it), as the releases lay them out
// (docs/atlases.md): the field's amplitude in cm times 10^4 cm^2/s per cm (a transport of 300
// m^2/s for an M2 of 3 m), its lag 90 degrees later for U and 45 degrees later for V.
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

// The nodes of one kind: cell centres (z), west faces (u) or south faces (v).
struct Kind {
  const char* name;
  double lon_shift, lat_shift;  // from the cell centre, in steps
};
constexpr Kind kZ{"z", 0.0, 0.0}, kU{"u", -0.5, 0.0}, kV{"v", 0.0, -0.5};

// The grid's trigonometry and land, computed once; node (i, j) is at index i * kLatCount + j.
struct Grid {
  std::vector<double> cos_lat, sin_lat, cos_lon, sin_lon;
  std::vector<unsigned char> land;

  Vec at(std::size_t i, std::size_t j) const {
    return {cos_lat[j] * cos_lon[i], cos_lat[j] * sin_lon[i], sin_lat[j]};
  }
  // Whether the face of cell (i, j) of kind u (west) or v (south) is wet: both cells beside it
  // are (the west face of the first column lies beside the last; a south face of the first row
  // has its one cell).
  bool wet_face(const Kind& kind, std::size_t i, std::size_t j) const {
    const std::size_t bi = kind.lon_shift != 0.0 ? (i + kLonCount - 1) % kLonCount : i;
    const std::size_t bj = kind.lat_shift != 0.0 && j > 0 ? j - 1 : j;
    return !land[i * kLatCount + j] && !land[bi * kLatCount + bj];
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

// Creates a file with the dimensions nx, ny and the axes lon_<kind>, lat_<kind> of `kinds`;
// returns its id and the dimension ids in dims. `define` defines the rest before the axes are
// written.
template <typename Define>
int create(const std::string& path, int dims[2], const std::vector<Kind>& kinds, Define define) {
  int ncid = -1;
  check(nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &ncid), "creating " + path);
  check(nc_set_fill(ncid, NC_NOFILL, nullptr), "no fill");
  check(nc_def_dim(ncid, "nx", kLonCount, &dims[0]), "nx");
  check(nc_def_dim(ncid, "ny", kLatCount, &dims[1]), "ny");
  std::vector<int> lon_vars(kinds.size()), lat_vars(kinds.size());
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const std::string lon = std::string("lon_") + kinds[k].name;
    const std::string lat = std::string("lat_") + kinds[k].name;
    check(nc_def_var(ncid, lon.c_str(), NC_DOUBLE, 1, &dims[0], &lon_vars[k]), lon);
    check(nc_def_var(ncid, lat.c_str(), NC_DOUBLE, 1, &dims[1], &lat_vars[k]), lat);
  }
  define(ncid);
  check(nc_enddef(ncid), "enddef");
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    std::vector<double> lon(kLonCount), lat(kLatCount);
    for (std::size_t i = 0; i < kLonCount; ++i) lon[i] = lon_deg(i) + kinds[k].lon_shift * kStepDeg;
    for (std::size_t j = 0; j < kLatCount; ++j) lat[j] = lat_deg(j) + kinds[k].lat_shift * kStepDeg;
    check(nc_put_var_double(ncid, lon_vars[k], lon.data()), "lon");
    check(nc_put_var_double(ncid, lat_vars[k], lat.data()), "lat");
  }
  return ncid;
}

int define_int(int ncid, const char* name, const int dims[2], const char* units) {
  int id = -1;
  check(nc_def_var(ncid, name, NC_INT, 2, dims, &id), name);
  if (units) check(nc_put_att_text(ncid, id, "units", std::string(units).size(), units), name);
  return id;
}

// Defines the constituent name con of a wave file.
int define_con(int ncid) {
  int name_dim = -1, con = -1;
  check(nc_def_dim(ncid, "nc", 4, &name_dim), "nc");
  check(nc_def_var(ncid, "con", NC_CHAR, 1, &name_dim, &con), "con");
  return con;
}

// Writes the name of `wave` into con, and returns its field.
bench::WaveField put_con(int ncid, int con, const char* wave) {
  const std::string name = (std::string(wave) + "    ").substr(0, 4);
  check(nc_put_var_text(ncid, con, name.c_str()), "con");
  int w = 0;
  while (std::string(bench::kWaves[w].name) != wave) ++w;
  return bench::WaveField(w);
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
  const int ncid = create(path, dims, {kZ}, [&](int id) {
    con = define_con(id);
    real = define_int(id, "hRe", dims, "millimeter");
    imaginary = define_int(id, "hIm", dims, "millimeter");
  });
  const bench::WaveField field = put_con(ncid, con, wave);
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

// The transports of wave `wave` (a name of kWaves) at the u and v nodes.
void write_transport(const std::string& folder, const char* wave, const Grid& g) {
  const std::string path = folder + "/u_" + wave + "_tpxo9_atlas_30_v5.nc";
  int dims[2], con = -1, parts[4];
  const char* names[4] = {"uRe", "uIm", "vRe", "vIm"};
  const int ncid = create(path, dims, {kU, kV}, [&](int id) {
    con = define_con(id);
    for (int k = 0; k < 4; ++k) parts[k] = define_int(id, names[k], dims, "centimeter^2/sec");
  });
  const bench::WaveField field = put_con(ncid, con, wave);
  write_slabs<int>(ncid, {parts[0], parts[1], parts[2], parts[3]}, nc_put_vara_int,
                   [&](std::size_t i, std::size_t j, auto* slabs, std::size_t at) {
                     const Vec p = g.at(i, j);
                     const double cm2_per_s = 1e4 * field.amplitude_cm(p);
                     for (int k = 0; k < 2; ++k) {
                       const bool wet = g.wet_face(k == 0 ? kU : kV, i, j);
                       // The complex transport of Greenwich lag g: a exp(-i g).
                       const double lag = (field.phase_deg(p) + (k == 0 ? 90.0 : 45.0)) * kDegToRad;
                       (*slabs)[2 * k][at] =
                           wet ? static_cast<int>(std::lround(cm2_per_s * std::cos(lag))) : 0;
                       (*slabs)[2 * k + 1][at] =
                           wet ? static_cast<int>(std::lround(-cm2_per_s * std::sin(lag))) : 0;
                     }
                   });
  check(nc_close(ncid), "closing " + path);
}

void write_grid(const std::string& folder, const Grid& g) {
  const std::string path = folder + "/grid_tpxo9_atlas_30_v5.nc";
  int dims[2], face_depth[2] = {-1, -1}, depth = -1, mask = -1;
  const int ncid = create(path, dims, {kZ, kU, kV}, [&](int id) {
    const char* face_names[2] = {"hu", "hv"};
    for (int k = 0; k < 2; ++k) {
      check(nc_def_var(id, face_names[k], NC_FLOAT, 2, dims, &face_depth[k]), face_names[k]);
      check(nc_put_att_text(id, face_depth[k], "units", 5, "meter"), face_names[k]);
    }
    check(nc_def_var(id, "hz", NC_FLOAT, 2, dims, &depth), "hz");
    check(nc_put_att_text(id, depth, "units", 5, "meter"), "hz");
    mask = define_int(id, "mz", dims, nullptr);
  });
  // Every sea cell 4000 m deep: a wet face too.
  write_slabs<float>(ncid, {face_depth[0], face_depth[1]}, nc_put_vara_float,
                     [&](std::size_t i, std::size_t j, auto* slabs, std::size_t at) {
                       (*slabs)[0][at] = g.wet_face(kU, i, j) ? 4000.0f : 0.0f;
                       (*slabs)[1][at] = g.wet_face(kV, i, j) ? 4000.0f : 0.0f;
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
      write_transport(argv[1], wave, grid);
      std::fprintf(stderr, "%s ", wave);
    }
    std::fprintf(stderr, "\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench-tpxo-maker: %s\n", error.what());
    return 1;
  }
  return 0;
}
