// Atlases that cannot be used at all: one ERROR line naming the file, status 1, no crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/atlas_waves.hpp"
#include "netcdf_fixture.hpp"

namespace {

using fixture::check;

// A NetCDF file whose whole content `define` writes (it ends define mode itself).
void write_raw(const std::string& path, const std::function<void(int)>& define) {
  int ncid = -1;
  check(nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &ncid), "create");
  define(ncid);
  check(nc_close(ncid), "close");
}

int def_var(int ncid, const char* name, nc_type type, std::vector<int> dims) {
  int id = -1;
  check(nc_def_var(ncid, name, type, static_cast<int>(dims.size()), dims.data(), &id), name);
  return id;
}

int def_dim(int ncid, const char* name, std::size_t length) {
  int id = -1;
  check(nc_def_dim(ncid, name, length, &id), name);
  return id;
}

void put(int ncid, int varid, const std::vector<double>& values) {
  check(nc_put_var_double(ncid, varid, values.data()), "put");
}

// A file with coordinates lon(lon) and lat(lat) of two nodes each; `define` adds the
// wave variables over the dimensions it is given, or over dimensions of its own.
void write_with_coordinates(const std::string& path,
                            const std::function<void(int ncid, int lat_dim, int lon_dim)>& define) {
  write_raw(path, [&](int ncid) {
    const int lat_dim = def_dim(ncid, "lat", 2), lon_dim = def_dim(ncid, "lon", 2);
    const int lon = def_var(ncid, "lon", NC_DOUBLE, {lon_dim});
    const int lat = def_var(ncid, "lat", NC_DOUBLE, {lat_dim});
    define(ncid, lat_dim, lon_dim);
    check(nc_enddef(ncid), "enddef");
    put(ncid, lon, {0, 1});
    put(ncid, lat, {0, 1});
  });
}

// A small valid atlas with M2 only, of the given coordinate values.
void write_m2_atlas(const std::string& path, std::vector<double> lon, std::vector<double> lat,
                    const char* units = "m") {
  fixture::Grid grid;
  grid.lon_deg = std::move(lon);
  grid.lat_deg = std::move(lat);
  const std::size_t nodes = grid.lon_deg.size() * grid.lat_deg.size();
  fixture::write_netcdf(path, grid,
                        fixture::wave_pair("M2", std::vector<double>(nodes, 1.0),
                                           std::vector<double>(nodes, 10.0), units));
}

// Sets the high byte of the element count that follows list tag `tag` (0x0A dimensions,
// 0x0B variables) in a classic file's header.
void patch_list_count(const std::string& path, char tag, char high_byte) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string header(512, '\0');
  file.read(header.data(), header.size());
  const std::size_t at = header.find(std::string("\0\0\0", 3) + tag);
  ASSERT_NE(at, std::string::npos);
  file.clear();
  file.seekp(static_cast<std::streamoff>(at + 4));
  file.put(high_byte);
}

struct ErrorCase {
  const char* name;
  // Makes the atlas in `dir`; returns {path to pass, path the ERROR line names}.
  std::function<std::pair<std::string, std::string>(const fixture::TempDir&)> make;
  std::string reason;             // the ERROR line is "ERROR: tide atlas <named path>: <reason>"
  bool reason_is_prefix = false;  // the rest comes from the netCDF library
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

std::pair<std::string, std::string> same(const std::string& path) { return {path, path}; }

const std::string kWaveList = "2N2 K1 K2 M2 M4 Mf Mm MSqm Mtm N2 O1 Q1 P1 S2";

const ErrorCase kCases[] = {
    {"missing_path", [](const auto& d) { return same(d.file("nowhere.nc")); },
     "cannot be opened as NetCDF (No such file or directory)"},
    {"text_file",
     [](const auto& d) {
       std::ofstream(d.file("points.txt")) << "lon lat\n-9.5 38.7\n";
       return same(d.file("points.txt"));
     },
     "cannot be opened as NetCDF (", true},
    {"empty_file",
     [](const auto& d) {
       std::ofstream(d.file("empty.nc")).flush();
       return same(d.file("empty.nc"));
     },
     "cannot be opened as NetCDF (", true},
    {"truncated_header",
     [](const auto& d) {
       write_m2_atlas(d.file("cut.nc"), fixture::axis(0, 1, 4), fixture::axis(0, 1, 4));
       std::filesystem::resize_file(d.file("cut.nc"), 100);
       return same(d.file("cut.nc"));
     },
     "has a damaged NetCDF header (", true},
    // The header is whole but the values of the last variable stop 8 bytes short.
    {"values_cut_short",
     [](const auto& d) {
       write_m2_atlas(d.file("cut.nc"), fixture::axis(0, 1, 4), fixture::axis(0, 1, 4));
       const auto bytes = std::filesystem::file_size(d.file("cut.nc"));
       std::filesystem::resize_file(d.file("cut.nc"), bytes - 8);
       return same(d.file("cut.nc"));
     },
     "has a damaged NetCDF header (the values of ", true},
    // The netCDF library itself would crash on this one (it trusts the count).
    {"huge_variable_count",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), fixture::axis(0, 1, 4), fixture::axis(0, 1, 4));
       patch_list_count(d.file("a.nc"), 0x0B, 0xA4);
       return same(d.file("a.nc"));
     },
     "has a damaged NetCDF header (impossible variable count)"},
    {"huge_dimension_count",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), fixture::axis(0, 1, 4), fixture::axis(0, 1, 4));
       patch_list_count(d.file("a.nc"), 0x0A, 0x20);
       return same(d.file("a.nc"));
     },
     "has a damaged NetCDF header (impossible dimension count)"},
    {"no_coordinates",
     [](const auto& d) {
       write_raw(d.file("a.nc"), [](int ncid) {
         const int y = def_dim(ncid, "y", 3), x = def_dim(ncid, "x", 3);
         def_var(ncid, "M2_amplitude", NC_FLOAT, {y, x});
         def_var(ncid, "M2_phase", NC_FLOAT, {y, x});
         nc_enddef(ncid);
       });
       return same(d.file("a.nc"));
     },
     "has no coordinate variable lon or longitude"},
    {"no_constituent",
     [](const auto& d) {
       fixture::Grid grid;
       grid.lon_deg = fixture::axis(0, 1, 3);
       grid.lat_deg = fixture::axis(0, 1, 3);
       fixture::Variable depth;
       depth.name = "depth";
       depth.values.assign(9, 100.0);
       fixture::write_netcdf(d.file("bathy.nc"), grid, {depth});
       return same(d.file("bathy.nc"));
     },
     "holds none of the tide constituents " + kWaveList +
         " (variables WAVE_amplitude and WAVE_phase)"},
    {"latitudes_not_monotonic",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), fixture::axis(0, 1, 4), {0, 1, 3, 2});
       return same(d.file("a.nc"));
     },
     "coordinate lat is neither strictly ascending nor strictly descending"},
    {"longitudes_descending_then_ascending",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), {3, 2, 1, 2}, fixture::axis(0, 1, 4));
       return same(d.file("a.nc"));
     },
     "coordinate lon is neither strictly ascending nor strictly descending"},
    {"latitudes_repeated",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), fixture::axis(0, 1, 4), {3, 2, 2, 1});
       return same(d.file("a.nc"));
     },
     "coordinate lat is neither strictly ascending nor strictly descending"},
    {"longitudes_uneven",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), {0, 1, 2, 4}, fixture::axis(0, 1, 4));
       return same(d.file("a.nc"));
     },
     "coordinate lon is not evenly spaced"},
    {"single_longitude",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), {5}, fixture::axis(0, 1, 4));
       return same(d.file("a.nc"));
     },
     "coordinate lon has fewer than two values"},
    {"two_dimensional_coordinate",
     [](const auto& d) {
       write_raw(d.file("a.nc"), [](int ncid) {
         const int y = def_dim(ncid, "y", 2), x = def_dim(ncid, "x", 2);
         const int lon = def_var(ncid, "lon", NC_DOUBLE, {y, x});
         const int lat = def_var(ncid, "lat", NC_DOUBLE, {y});
         def_var(ncid, "M2_amplitude", NC_FLOAT, {y, x});
         def_var(ncid, "M2_phase", NC_FLOAT, {y, x});
         nc_enddef(ncid);
         put(ncid, lon, {0, 1, 0, 1});
         put(ncid, lat, {0, 1});
       });
       return same(d.file("a.nc"));
     },
     "coordinate lon is not 1-D"},
    {"three_dimensional_amplitude",
     [](const auto& d) {
       write_with_coordinates(d.file("a.nc"), [](int ncid, int y, int x) {
         const int t = def_dim(ncid, "time", 1);
         def_var(ncid, "M2_amplitude", NC_FLOAT, {t, y, x});
         def_var(ncid, "M2_phase", NC_FLOAT, {y, x});
       });
       return same(d.file("a.nc"));
     },
     "variable M2_amplitude is not 2-D over the lat and lon coordinates"},
    {"phase_over_other_dimensions",
     [](const auto& d) {
       write_with_coordinates(d.file("a.nc"), [](int ncid, int y, int x) {
         const int other = def_dim(ncid, "nx", 2);
         def_var(ncid, "M2_amplitude", NC_FLOAT, {y, x});
         def_var(ncid, "M2_phase", NC_FLOAT, {y, other});
       });
       return same(d.file("a.nc"));
     },
     "variable M2_phase is not 2-D over the lat and lon coordinates"},
    {"text_amplitude",
     [](const auto& d) {
       write_with_coordinates(d.file("a.nc"), [](int ncid, int y, int x) {
         def_var(ncid, "M2_amplitude", NC_CHAR, {y, x});
         def_var(ncid, "M2_phase", NC_FLOAT, {y, x});
       });
       return same(d.file("a.nc"));
     },
     "variable M2_amplitude is not numeric"},
    {"amplitude_without_phase",
     [](const auto& d) {
       fixture::Grid grid;
       grid.lon_deg = fixture::axis(0, 1, 2);
       grid.lat_deg = fixture::axis(0, 1, 2);
       auto pair =
           fixture::wave_pair("K1", std::vector<double>(4, 1.0), std::vector<double>(4, 1.0));
       fixture::write_netcdf(d.file("a.nc"), grid, {pair[0]});
       return same(d.file("a.nc"));
     },
     "has K1_amplitude but no K1_phase variable"},
    {"unknown_amplitude_units",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), fixture::axis(0, 1, 2), fixture::axis(0, 1, 2), "ft");
       return same(d.file("a.nc"));
     },
     "amplitude variable M2_amplitude has units \"ft\"; expected m, cm or mm"},
    {"empty_folder", [](const auto& d) { return same(d.path()); },
     "the folder holds no file of a tide atlas family the library reads (it holds nothing); "
     "it reads OTIS binary model (a control file Model_*, h_* elevation files beside a grid file "
     "grid_*); GOT ASCII grids (<wave>.d or <wave>.d.gz, <wave>load.d); "
     "OTIS NetCDF model (h_*.nc or hf.*.nc of all waves beside grid_*.nc or grid.*.nc (and "
     "u_*.nc or uv.*.nc)); "
     "TPXO atlas NetCDF (h_<wave>_*tpxo*.nc or hf.<wave>_*tpxo*.nc beside "
     "grid_*tpxo*.nc); EOT20 (<WAVE>_ocean_eot20.nc, <WAVE>_load_eot20.nc); HAMTIDE11a "
     "(<wave>.hamtide11a.nc); 2012-generation per-wave NetCDF (<Wave>_FES2012_SLEV.nc); "
     "per-wave NetCDF (GOT 5.x and the like) (<wave>.nc, <wave>_<name>.nc, <wave>x.nc, "
     "<wave>load.nc); single NetCDF file (one file of WAVE_amplitude and WAVE_phase "
     "variables)"},
    {"folder_of_unknown_waves",
     [](const auto& d) {
       write_m2_atlas(d.file("xyz9.nc"), fixture::axis(0, 1, 2), fixture::axis(0, 1, 2));
       return same(d.path());
     },
     "the folder holds no file <wave>.nc, <wave>_<name>.nc, <wave>x.nc, <wave>load.nc for any "
     "of the tide constituents " +
         kWaveList},
    // GOT 4.x load tides named in another way than the release's: the message names the
    // GOT file names.
    {"folder_of_unknown_got_grids",
     [](const auto& d) {
       std::ofstream(d.file("m2_load.d")) << "not read\n";
       return same(d.path());
     },
     "the folder holds no file <wave>.d or <wave>.d.gz, <wave>load.d for any of the tide "
     "constituents " +
         kWaveList},
    {"folder_with_corrupt_wave_file",
     [](const auto& d) {
       write_m2_atlas(d.file("a.nc"), fixture::axis(0, 1, 2), fixture::axis(0, 1, 2));
       std::ofstream(d.file("k1.nc")) << "CDF\x01 this is no header";
       return std::make_pair(d.path(), d.file("k1.nc"));
     },
     "has a damaged NetCDF header (bad dimension list)"},
    {"folder_file_without_amplitude",
     [](const auto& d) {
       // The single-file variable names do not count in a per-wave file.
       write_m2_atlas(d.file("M2_fes.nc"), fixture::axis(0, 1, 2), fixture::axis(0, 1, 2));
       return std::make_pair(d.path(), d.file("M2_fes.nc"));
     },
     "has no amplitude and phase variables"},
};

class AtlasErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AtlasErrors, WriteOneErrorLineNamingTheFile) {
  const ErrorCase& c = GetParam();
  fixture::TempDir dir;
  const auto [atlas_path, named_path] = c.make(dir);
  auto run = fixture::run_extraction(atlas_path, {{0.5, 0.5}, {1.0, 1.0}}, -1.0);
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.lines.size(), 1u);
  const std::string expected = "ERROR: tide atlas " + named_path + ": " + c.reason;
  if (c.reason_is_prefix) {
    EXPECT_EQ(run.lines[0].substr(0, expected.size()), expected) << run.lines[0];
    EXPECT_EQ(run.lines[0].back(), ')') << run.lines[0];
  } else {
    EXPECT_EQ(run.lines[0], expected);
  }
  for (const auto& row : run.amplitude_m)
    for (double value : row) EXPECT_EQ(value, -1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtlasErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
