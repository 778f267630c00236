// Writes the benchmark's Tide Model Driver 3.0 file at the scale of CATS2008-v2023: 10
// constituents over 4000 x 3000 nodes of 2 km on the CATS2008 projection (x -4000..3998 km, y
// 3000 km down to -2998 km), hRe and hIm as int16 over (constituents, y, x), deflated, chunked as
// netCDF-C chooses when not told (as the makers' MATLAB scripts leave it), the mask 0 within
// 300 km of the pole, the projection as the makers state it. The field is smooth; its values
// matter only in that they are read.
//   bench-tmd3-maker FILE
#include <netcdf.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kX = 4000, kY = 3000, kWaves = 10;
constexpr double kStepKm = 2.0, kX0 = -4000.0, kY0 = 3000.0;
constexpr const char* kOrder = "m2 s2 n2 k2 k1 o1 p1 q1 mf mm";
constexpr const char* kProjection =
    "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=-70 +x_0=0 +y_0=0 +datum=WGS84 +units=km "
    "+no_defs +type=crs";

void check(int status, const std::string& doing) {
  if (status != NC_NOERR) throw std::runtime_error(doing + ": " + nc_strerror(status));
}

void text(int ncid, int varid, const char* name, const std::string& value) {
  check(nc_put_att_text(ncid, varid, name, value.size(), value.c_str()), name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench-tmd3-maker FILE\n");
    return 2;
  }
  int ncid = -1, dx = -1, dy = -1, dc = -1, mapping = -1, x = -1, y = -1, cons = -1, re = -1,
      im = -1, mask = -1;
  check(nc_create(argv[1], NC_CLOBBER | NC_NETCDF4 | NC_CLASSIC_MODEL, &ncid), argv[1]);
  check(nc_def_dim(ncid, "x", kX, &dx), "x");
  check(nc_def_dim(ncid, "y", kY, &dy), "y");
  check(nc_def_dim(ncid, "constituents", kWaves, &dc), "constituents");
  check(nc_def_var(ncid, "mapping", NC_CHAR, 0, nullptr, &mapping), "mapping");
  text(ncid, mapping, "spatial_proj4", kProjection);
  check(nc_def_var(ncid, "x", NC_FLOAT, 1, &dx, &x), "x");
  check(nc_def_var(ncid, "y", NC_FLOAT, 1, &dy, &y), "y");
  text(ncid, x, "units", "kilometer");
  text(ncid, y, "units", "kilometer");
  check(nc_def_var(ncid, "constituents", NC_BYTE, 1, &dc, &cons), "constituents");
  text(ncid, cons, "constituent_order", kOrder);
  const int dims3[3] = {dc, dy, dx}, dims2[2] = {dy, dx};
  const double scale = 1e-4;
  for (auto [name, id] : {std::pair{"hRe", &re}, std::pair{"hIm", &im}}) {
    check(nc_def_var(ncid, name, NC_SHORT, 3, dims3, id), name);
    check(nc_def_var_deflate(ncid, *id, 1, 1, 4), name);
    text(ncid, *id, "units", "m");
    check(nc_put_att_double(ncid, *id, "scale_factor", NC_DOUBLE, 1, &scale), name);
  }
  check(nc_def_var(ncid, "mask", NC_BYTE, 2, dims2, &mask), "mask");
  check(nc_def_var_deflate(ncid, mask, 1, 1, 4), "mask");
  check(nc_enddef(ncid), "enddef");

  std::vector<float> xs(kX), ys(kY);
  for (std::size_t i = 0; i < kX; ++i) xs[i] = static_cast<float>(kX0 + kStepKm * i);
  for (std::size_t j = 0; j < kY; ++j) ys[j] = static_cast<float>(kY0 - kStepKm * j);
  check(nc_put_var_float(ncid, x, xs.data()), "x");
  check(nc_put_var_float(ncid, y, ys.data()), "y");
  std::vector<signed char> numbers(kWaves);
  for (std::size_t k = 0; k < kWaves; ++k) numbers[k] = static_cast<signed char>(k + 1);
  check(nc_put_var_schar(ncid, cons, numbers.data()), "constituents");
  std::vector<signed char> sea(kX * kY);
  for (std::size_t j = 0; j < kY; ++j)
    for (std::size_t i = 0; i < kX; ++i) sea[j * kX + i] = std::hypot(xs[i], ys[j]) >= 300.0;
  check(nc_put_var_schar(ncid, mask, sea.data()), "mask");
  // One constituent at a time, a smooth field of amplitude up to 1.5 m.
  std::vector<short> real(kX * kY), imaginary(kX * kY);
  for (std::size_t k = 0; k < kWaves; ++k) {
    for (std::size_t j = 0; j < kY; ++j) {
      for (std::size_t i = 0; i < kX; ++i) {
        const double a = 0.5 + 0.3 * std::sin(xs[i] / 700.0 + k) * std::cos(ys[j] / 900.0);
        const double g = xs[i] / 1500.0 + ys[j] / 2100.0 + 0.4 * k;
        real[j * kX + i] = static_cast<short>(std::lround(a * std::cos(g) / scale));
        imaginary[j * kX + i] = static_cast<short>(std::lround(a * std::sin(g) / scale));
      }
    }
    const std::size_t start[3] = {k, 0, 0}, count[3] = {1, kY, kX};
    check(nc_put_vara_short(ncid, re, start, count, real.data()), "hRe");
    check(nc_put_vara_short(ncid, im, start, count, imaginary.data()), "hIm");
  }
  check(nc_close(ncid), "close");
  return 0;
}
