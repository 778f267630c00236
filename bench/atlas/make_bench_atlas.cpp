// Writes the benchmark atlas: a global 1/16-degree grid (2881 latitudes from -90 to 90, 5761
// longitudes from 0 to 360, the first column repeated at 360), one NetCDF-4 file per wave for
// 34 waves, amplitude in cm and phase in degrees, float, deflate level 4 with shuffle and
// netCDF-C's default chunking, land nodes holding _FillValue.
//   bench-atlas-maker FOLDER
// The fields are those of bench_field.hpp; land is the synthetic atlas's.
// Each chunk is filled and written whole, so HDF5 compresses each chunk once.
#include <netcdf.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "angles.h"
#include "bench_field.hpp"
#include "synthetic.hpp"

namespace {

using bench::kWaves;
using bench::Vec;
using quelm::kDegToRad;
constexpr int kNodesPerDegree = 16;
constexpr std::size_t kLatCount = 180 * kNodesPerDegree + 1;
constexpr std::size_t kLonCount = 360 * kNodesPerDegree + 1;
constexpr float kFill = NC_FILL_FLOAT;

void check(int status, const std::string& doing) {
  if (status != NC_NOERR) throw std::runtime_error(doing + ": " + nc_strerror(status));
}

double node_deg(std::size_t k, double first_deg) {
  return first_deg + static_cast<double>(k) / kNodesPerDegree;
}

// The grid's trigonometry, computed once: the unit vector of node (i, j) is
// (cos_lat[j] cos_lon[i], cos_lat[j] sin_lon[i], sin_lat[j]).
struct Trig {
  std::vector<double> cos_lat, sin_lat, cos_lon, sin_lon;
  std::vector<unsigned char> land;  // land[j * kLonCount + i]
};

Trig make_trig() {
  Trig t;
  for (std::size_t j = 0; j < kLatCount; ++j) {
    t.cos_lat.push_back(std::cos(node_deg(j, -90) * kDegToRad));
    t.sin_lat.push_back(std::sin(node_deg(j, -90) * kDegToRad));
  }
  for (std::size_t i = 0; i < kLonCount; ++i) {
    t.cos_lon.push_back(std::cos(node_deg(i, 0) * kDegToRad));
    t.sin_lon.push_back(std::sin(node_deg(i, 0) * kDegToRad));
  }
  t.land.resize(kLatCount * kLonCount);
  for (std::size_t j = 0; j < kLatCount; ++j)
    for (std::size_t i = 0; i < kLonCount; ++i)
      t.land[j * kLonCount + i] = atlas::synthetic_is_land(node_deg(i, 0), node_deg(j, -90));
  return t;
}

// Writes one variable chunk by chunk; value(p) gives the value at unit vector p.
template <typename Value>
void write_variable(int ncid, int varid, const Trig& t, Value value) {
  int storage = 0;
  std::size_t chunk[2] = {kLatCount, kLonCount};
  check(nc_inq_var_chunking(ncid, varid, &storage, chunk), "chunking");
  std::vector<float> block(chunk[0] * chunk[1]);
  for (std::size_t j0 = 0; j0 < kLatCount; j0 += chunk[0]) {
    for (std::size_t i0 = 0; i0 < kLonCount; i0 += chunk[1]) {
      const std::size_t start[2] = {j0, i0};
      const std::size_t count[2] = {std::min(chunk[0], kLatCount - j0),
                                    std::min(chunk[1], kLonCount - i0)};
      for (std::size_t j = 0; j < count[0]; ++j) {
        for (std::size_t i = 0; i < count[1]; ++i) {
          const std::size_t lat = j0 + j, lon = i0 + i;
          const Vec p{t.cos_lat[lat] * t.cos_lon[lon], t.cos_lat[lat] * t.sin_lon[lon],
                      t.sin_lat[lat]};
          block[j * count[1] + i] =
              t.land[lat * kLonCount + lon] ? kFill : static_cast<float>(value(p));
        }
      }
      check(nc_put_vara_float(ncid, varid, start, count, block.data()), "writing a chunk");
    }
  }
}

void write_wave(const std::string& path, int w, const Trig& t) {
  int ncid = -1, dims[2], lat_var = -1, lon_var = -1, amplitude = -1, phase = -1;
  check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &ncid), "creating " + path);
  check(nc_def_dim(ncid, "lat", kLatCount, &dims[0]), "lat");
  check(nc_def_dim(ncid, "lon", kLonCount, &dims[1]), "lon");
  check(nc_def_var(ncid, "lat", NC_DOUBLE, 1, &dims[0], &lat_var), "lat");
  check(nc_def_var(ncid, "lon", NC_DOUBLE, 1, &dims[1], &lon_var), "lon");
  const std::pair<const char*, const char*> variables[] = {{"amplitude", "cm"},
                                                           {"phase", "degrees"}};
  for (const auto& [name, units] : variables) {
    int id = -1;
    check(nc_def_var(ncid, name, NC_FLOAT, 2, dims, &id), name);
    check(nc_def_var_deflate(ncid, id, 1, 1, 4), "deflate");
    check(nc_def_var_fill(ncid, id, 0, &kFill), "fill");
    check(nc_put_att_text(ncid, id, "units", std::string(units).size(), units), "units");
    (name[0] == 'a' ? amplitude : phase) = id;
  }
  check(nc_enddef(ncid), "enddef");
  std::vector<double> lat(kLatCount), lon(kLonCount);
  for (std::size_t j = 0; j < kLatCount; ++j) lat[j] = node_deg(j, -90);
  for (std::size_t i = 0; i < kLonCount; ++i) lon[i] = node_deg(i, 0);
  check(nc_put_var_double(ncid, lat_var, lat.data()), "lat");
  check(nc_put_var_double(ncid, lon_var, lon.data()), "lon");

  const bench::WaveField field(w);
  write_variable(ncid, amplitude, t, [&](const Vec& p) { return field.amplitude_cm(p); });
  write_variable(ncid, phase, t, [&](const Vec& p) { return field.phase_deg(p); });
  check(nc_close(ncid), "closing " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench-atlas-maker FOLDER\n");
    return 2;
  }
  try {
    const Trig trig = make_trig();
    for (int w = 0; w < bench::kWaveCount; ++w) {
      write_wave(std::string(argv[1]) + "/" + kWaves[w].name + ".nc", w, trig);
      std::fprintf(stderr, "%s ", kWaves[w].name);
    }
    std::fprintf(stderr, "\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench-atlas-maker: %s\n", error.what());
    return 1;
  }
  return 0;
}
