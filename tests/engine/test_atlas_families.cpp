// Atlas families recognised by the files they hold: TPXO atlas NetCDF (complex millimetres,
// land from the grid file), the per-wave families with their own names, units and sets, and
// the folders refused because they mix families or lack what a family needs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "netcdf_fixture.hpp"

namespace {

using fixture::check;

// TPXO grids of the tests: nodes at cell centres, lon 0.5 .. 3.5, lat 10.5 .. 12.5.
constexpr int kNx = 4, kNy = 3;

struct TpxoShape {
  int nx = kNx;
  bool two_d_coordinates = false;  // lon_z, lat_z over (nx, ny), as the 8 release stores them
  bool netcdf4 = false;            // NetCDF-4, chunks of 2 x 2 nodes: read in the child reader
};

// Writes lon_z and lat_z over dimensions nx and ny; `more` defines the other variables and
// returns a function that writes their values once define mode is over.
void write_tpxo_file(const std::string& path, const TpxoShape& shape,
                     const std::function<std::function<void(int)>(int, const int*)>& more) {
  int ncid = -1, dims[2], lon = -1, lat = -1;
  check(nc_create(path.c_str(), NC_CLOBBER | (shape.netcdf4 ? NC_NETCDF4 : NC_64BIT_OFFSET), &ncid),
        "create " + path);
  check(nc_def_dim(ncid, "nx", shape.nx, &dims[0]), "nx");
  check(nc_def_dim(ncid, "ny", kNy, &dims[1]), "ny");
  const int rank = shape.two_d_coordinates ? 2 : 1;
  check(nc_def_var(ncid, "lon_z", NC_DOUBLE, rank, shape.two_d_coordinates ? dims : &dims[0], &lon),
        "lon_z");
  check(nc_def_var(ncid, "lat_z", NC_DOUBLE, rank, shape.two_d_coordinates ? dims : &dims[1], &lat),
        "lat_z");
  const std::function<void(int)> put = more(ncid, dims);
  if (shape.netcdf4) {
    const std::size_t chunk[2] = {2, 2};
    int count = 0;
    check(nc_inq_nvars(ncid, &count), "nvars");
    for (int var = 0; var < count; ++var) {
      int rank = 0;
      check(nc_inq_varndims(ncid, var, &rank), "rank");
      if (rank == 2) check(nc_def_var_chunking(ncid, var, NC_CHUNKED, chunk), "chunking");
    }
  }
  check(nc_enddef(ncid), "enddef");
  std::vector<double> lon_values, lat_values;
  if (shape.two_d_coordinates) {
    for (int i = 0; i < shape.nx; ++i)
      for (int j = 0; j < kNy; ++j) {
        lon_values.push_back(0.5 + i);
        lat_values.push_back(10.5 + j);
      }
  } else {
    for (int i = 0; i < shape.nx; ++i) lon_values.push_back(0.5 + i);
    for (int j = 0; j < kNy; ++j) lat_values.push_back(10.5 + j);
  }
  check(nc_put_var_double(ncid, lon, lon_values.data()), "put lon_z");
  check(nc_put_var_double(ncid, lat, lat_values.data()), "put lat_z");
  put(ncid);
  check(nc_close(ncid), "close " + path);
}

// An elevation file: node (i, j) holds re(i, j) + i im(i, j) in millimetres.
void write_tpxo_elevation(const std::string& path, const std::function<int(int, int)>& re,
                          const std::function<int(int, int)>& im, TpxoShape shape = {}) {
  write_tpxo_file(path, shape, [&](int ncid, const int* dims) {
    int h_re = -1, h_im = -1;
    check(nc_def_var(ncid, "hRe", NC_INT, 2, dims, &h_re), "hRe");
    check(nc_def_var(ncid, "hIm", NC_INT, 2, dims, &h_im), "hIm");
    for (int var : {h_re, h_im}) check(nc_put_att_text(ncid, var, "units", 10, "millimeter"), "u");
    std::vector<int> re_values, im_values;
    for (int i = 0; i < shape.nx; ++i)
      for (int j = 0; j < kNy; ++j) {
        re_values.push_back(re(i, j));
        im_values.push_back(im(i, j));
      }
    return std::function<void(int)>([=](int id) {
      check(nc_put_var_int(id, h_re, re_values.data()), "put hRe");
      check(nc_put_var_int(id, h_im, im_values.data()), "put hIm");
    });
  });
}

// A grid file whose variable `name` (hz or mz) is depth(i, j).
void write_tpxo_grid(const std::string& path, const std::function<double(int, int)>& depth,
                     TpxoShape shape = {}, const char* name = "hz") {
  write_tpxo_file(path, shape, [&](int ncid, const int* dims) {
    int var = -1;
    check(nc_def_var(ncid, name, NC_FLOAT, 2, dims, &var), name);
    std::vector<double> values;
    for (int i = 0; i < shape.nx; ++i)
      for (int j = 0; j < kNy; ++j) values.push_back(depth(i, j));
    return std::function<void(int)>(
        [=](int id) { check(nc_put_var_double(id, var, values.data()), "put grid"); });
  });
}

constexpr int kM2 = 3, kK1 = 1, kTwoN2 = 0, kMf = 5;  // extraction columns

// Every line is a WARNING about a wave the atlas lacks.
void expect_only_missing_wave_lines(const fixture::Extraction& run) {
  for (const std::string& line : run.lines)
    EXPECT_NE(line.find(" has no "), std::string::npos) << line;
}

class TpxoAtlas : public ::testing::TestWithParam<TpxoShape> {};

// 300 - 400i mm is the 3-4-5 triangle: 0.5 m, lag atan2(400, 300) = 53.130102354 degrees.
TEST_P(TpxoAtlas, ComplexMillimetresBecomeAmplitudeAndGreenwichLag) {
  fixture::TempDir dir;
  const TpxoShape shape = GetParam();
  const auto sea = [](int, int) { return 2000.0; };
  write_tpxo_grid(dir.file("grid_tpxo9_atlas_30_v5.nc"), sea, shape);
  write_tpxo_elevation(
      dir.file("h_m2_tpxo9_atlas_30_v5.nc"), [](int, int) { return 300; },
      [](int, int) { return -400; }, shape);
  // A transport file is passed over, without a WARNING about a wave named "u".
  write_tpxo_elevation(
      dir.file("u_m2_tpxo9_atlas_30_v5.nc"), [](int, int) { return 7; }, [](int, int) { return 7; },
      shape);
  const auto run = fixture::run_extraction(dir.path(), {{11.2, 1.7}, {10.5, 3.5}});
  ASSERT_EQ(run.status, 0);
  for (int p = 0; p < 2; ++p) {
    EXPECT_NEAR(run.amplitude_m[p][kM2], 0.5, 1e-12);
    EXPECT_NEAR(run.phase_deg[p][kM2], 53.130102354, 1e-8);
  }
  expect_only_missing_wave_lines(run);
}

INSTANTIATE_TEST_SUITE_P(Storage, TpxoAtlas,
                         ::testing::Values(TpxoShape{kNx, false, false},
                                           TpxoShape{kNx, true, false},
                                           TpxoShape{kNx, false, true}),
                         [](const auto& info) {
                           return std::string(info.param.two_d_coordinates ? "TwoD" : "OneD") +
                                  (info.param.netcdf4 ? "NetCDF4" : "Classic");
                         });

// Column 0 is land (depth 0, and 0 in the elevation file); K1 is 0 over the whole sea, as a
// small wave rounded to whole millimetres is: a wave of no amplitude, not land.
TEST(TpxoLand, TheGridFileMarksLandAndZeroAtSeaIsNoLand) {
  fixture::TempDir dir;
  write_tpxo_grid(dir.file("grid_tpxo9_atlas_30_v5.nc"),
                  [](int i, int) { return i == 0 ? 0.0 : 3000.0; });
  write_tpxo_elevation(
      dir.file("h_m2_tpxo9_atlas_30_v5.nc"), [](int i, int) { return i == 0 ? 0 : 1000; },
      [](int, int) { return 0; });
  write_tpxo_elevation(
      dir.file("h_k1_tpxo9_atlas_30_v5.nc"), [](int, int) { return 0; },
      [](int, int) { return 0; });
  // On a node of the land column: its nearest wet node is one column east.
  const auto run = fixture::run_extraction(dir.path(), {{11.5, 0.5}, {11.0, 2.0}}, -1.0);
  ASSERT_EQ(run.status, 0);
  EXPECT_NEAR(run.amplitude_m[0][kM2], 1.0, 1e-12);
  EXPECT_NEAR(run.phase_deg[0][kM2], 0.0, 1e-12);
  EXPECT_EQ(run.amplitude_m[1][kK1], 0.0);
  expect_only_missing_wave_lines(run);
}

// A per-wave family's file: its name, coordinate and variable names, amplitude units (none:
// the family's own), and the extraction column the wave name maps to.
struct PerWaveCase {
  const char* name;
  const char* file;
  const char* lon;
  const char* lat;
  const char* amplitude;
  const char* phase;
  const char* units;  // nullptr: no units attribute
  double stored_amplitude;
  int column;
  double expected_m;
};

void PrintTo(const PerWaveCase& c, std::ostream* os) { *os << c.name; }

class PerWaveFamilies : public ::testing::TestWithParam<PerWaveCase> {};

TEST_P(PerWaveFamilies, ReadEachFamilysNamesAndUnits) {
  const PerWaveCase& c = GetParam();
  fixture::TempDir dir;
  fixture::Grid grid;
  grid.lon_name = c.lon;
  grid.lat_name = c.lat;
  grid.lon_deg = fixture::axis(0, 1, 3);
  grid.lat_deg = fixture::axis(40, 1, 3);
  fixture::Variable a, g;
  a.name = c.amplitude;
  a.values.assign(9, c.stored_amplitude);
  if (c.units) a.units = c.units;
  g.name = c.phase;
  g.values.assign(9, 20.0);
  fixture::write_netcdf(dir.file(c.file), grid, {a, g});
  const auto run = fixture::run_extraction(dir.path(), {{40.5, 1.5}});
  ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines[0]);
  EXPECT_NEAR(run.amplitude_m[0][c.column], c.expected_m, 1e-9);
  EXPECT_NEAR(run.phase_deg[0][c.column], 20.0, 1e-4);
  expect_only_missing_wave_lines(run);
}

INSTANTIATE_TEST_SUITE_P(
    Families, PerWaveFamilies,
    ::testing::Values(PerWaveCase{"got", "2n2.nc", "longitude", "latitude", "amplitude", "phase",
                                  "cm", 12.0, kTwoN2, 0.12},
                      // GOT 5.x, FES2014 and FES2022 give cm: so does a file without units
                      PerWaveCase{"got_without_units", "m2_fes2022.nc", "lon", "lat", "amplitude",
                                  "phase", nullptr, 30.0, kM2, 0.3},
                      PerWaveCase{"eot20", "MF_ocean_eot20.nc", "lon", "lat", "amplitude", "phase",
                                  nullptr, 3.0, kMf, 0.03},
                      PerWaveCase{"hamtide_2n", "2n.hamtide11a.nc", "LON", "LAT", "AMPL", "PHAS",
                                  nullptr, 5.0, kTwoN2, 0.05},
                      PerWaveCase{"slev_2012", "M2_FES2012_SLEV.nc", "lon", "lat", "Ha", "Hg", "cm",
                                  80.0, kM2, 0.8},
                      PerWaveCase{"slev_2012_in_metres", "K1_FES2012_SLEV.nc", "lon", "lat", "Ha",
                                  "Hg", "m", 0.25, kK1, 0.25}),
    [](const auto& info) { return std::string(info.param.name); });

void write_wave(const std::string& path, double amplitude) {
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(0, 1, 3);
  grid.lat_deg = fixture::axis(40, 1, 3);
  fixture::Variable a, g;
  a.name = "amplitude";
  a.units = "m";
  a.values.assign(9, amplitude);
  g.name = "phase";
  g.values.assign(9, 45.0);
  fixture::write_netcdf(path, grid, {a, g});
}

TEST(AtlasSets, TheOceanSetIsReadAndTheChoiceSaidInOneLine) {
  fixture::TempDir dir;
  write_wave(dir.file("m2.nc"), 1.0);
  write_wave(dir.file("m2load.nc"), 0.1);
  write_wave(dir.file("k1x.nc"), 0.3);  // an extrapolated wave the ocean set lacks
  const auto run = fixture::run_extraction(dir.path(), {{41.0, 1.0}});
  ASSERT_EQ(run.status, 0);
  EXPECT_NEAR(run.amplitude_m[0][kM2], 1.0, 1e-12);
  EXPECT_EQ(run.amplitude_m[0][kK1], 0.0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "WARNING: tide atlas " + dir.path() +
                              " holds the ocean, extrapolated, load sets of per-wave NetCDF "
                              "(GOT 5.x and the like); it reads the ocean set");
}

TEST(AtlasSets, AFolderOfLoadTidesAloneSaysSo) {
  fixture::TempDir dir;
  write_wave(dir.file("m2load.nc"), 0.125);
  const auto run = fixture::run_extraction(dir.path(), {{41.0, 1.0}});
  ASSERT_EQ(run.status, 0);
  EXPECT_NEAR(run.amplitude_m[0][kM2], 0.125, 1e-12);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "WARNING: tide atlas " + dir.path() +
                              " holds only the load set of per-wave NetCDF (GOT 5.x and the "
                              "like): it reads load tides, not the ocean tide");
}

// Amplitude = phase = 0 marks land where the makers mark it so (HAMTIDE11a, FES2022's
// extrapolated files); elsewhere it is a node of no tide. The cell (40..41 N, 0..1 E) has its
// SW node at 0, 0 and the other three at 30 cm, 20 degrees.
TEST(PerWaveLand, AmplitudeAndPhaseZeroIsLandWhereTheMakersMarkItSo) {
  struct Case {
    const char* file;
    const char* amplitude;
    const char* phase;
    double expected_m;  // at the cell centre
  };
  const Case cases[] = {
      {"m2.hamtide11a.nc", "AMPL", "PHAS", 0.3},           // the three sea nodes alone
      {"m2_fes2022.nc", "amplitude", "phase", 0.3},        // likewise
      {"M2_ocean_eot20.nc", "amplitude", "phase", 0.225},  // four nodes, one of them 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fixture::TempDir dir;
    fixture::Grid grid;
    grid.lon_deg = fixture::axis(0, 1, 3);
    grid.lat_deg = fixture::axis(40, 1, 3);
    fixture::Variable a, g;
    a.name = c.amplitude;
    a.units = "cm";
    a.values.assign(9, 30.0);
    g.name = c.phase;
    g.values.assign(9, 20.0);
    a.values[0] = g.values[0] = 0.0;
    fixture::write_netcdf(dir.file(c.file), grid, {a, g});
    const auto run = fixture::run_extraction(dir.path(), {{40.5, 0.5}});
    ASSERT_EQ(run.status, 0) << (run.lines.empty() ? "" : run.lines[0]);
    EXPECT_NEAR(run.amplitude_m[0][kM2], c.expected_m, 1e-6);
    EXPECT_NEAR(run.phase_deg[0][kM2], 20.0, 1e-4);
  }
}

struct RefusedCase {
  const char* name;
  // Makes the atlas in `dir`; returns the path the ERROR line names (the folder: "").
  std::function<std::string(const fixture::TempDir&)> make;
  std::string reason;          // "{dir}" stands for the folder
  bool file_argument = false;  // the atlas passed is the named file, not the folder
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const auto kSea = [](int, int) { return 100.0; };
const auto kOne = [](int, int) { return 1; };

class RefusedFolders : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFolders, OneErrorLineNamingTheFileAtFault) {
  const RefusedCase& c = GetParam();
  fixture::TempDir dir;
  const std::string named = c.make(dir);
  const auto run = fixture::run_extraction(c.file_argument ? named : dir.path(), {{11.0, 1.0}});
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.lines.size(), 1u);
  std::string reason = c.reason;
  if (const auto at = reason.find("{dir}"); at != std::string::npos)
    reason.replace(at, 5, dir.path());
  EXPECT_EQ(run.lines[0],
            "ERROR: tide atlas " + (named.empty() ? dir.path() : named) + ": " + reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFolders,
    ::testing::Values(
        RefusedCase{"tpxo_without_grid",
                    [](const fixture::TempDir& d) {
                      write_tpxo_elevation(d.file("h_m2_tpxo9_atlas_30_v5.nc"), kOne, kOne);
                      return d.file("h_m2_tpxo9_atlas_30_v5.nc");
                    },
                    "has no grid file grid_*tpxo*.nc beside it (its depths mark land)"},
        RefusedCase{"tpxo_grid_of_other_nx",
                    [](const fixture::TempDir& d) {
                      TpxoShape wider;
                      wider.nx = kNx + 1;
                      write_tpxo_grid(d.file("grid_tpxo9_atlas_30_v5.nc"), kSea, wider);
                      write_tpxo_elevation(d.file("h_m2_tpxo9_atlas_30_v5.nc"), kOne, kOne);
                      return d.file("grid_tpxo9_atlas_30_v5.nc");
                    },
                    "contradicts {dir}/h_m2_tpxo9_atlas_30_v5.nc: other nx, ny or limits"},
        RefusedCase{"tpxo_grid_without_depth",
                    [](const fixture::TempDir& d) {
                      write_tpxo_grid(d.file("grid_tpxo9_atlas_30_v5.nc"), kSea, {}, "depth");
                      write_tpxo_elevation(d.file("h_m2_tpxo9_atlas_30_v5.nc"), kOne, kOne);
                      return d.file("grid_tpxo9_atlas_30_v5.nc");
                    },
                    "has neither a depth hz nor a mask mz to mark land"},
        RefusedCase{"tpxo_grid_file_alone",
                    [](const fixture::TempDir& d) {
                      write_tpxo_grid(d.file("grid_tpxo9_atlas_30_v5.nc"), kSea);
                      return d.file("grid_tpxo9_atlas_30_v5.nc");
                    },
                    "holds no wave of a tide atlas family the library reads (a grid or "
                    "transport file is read beside elevation files); it reads OTIS binary model "
                    "(a control file Model_*, h_* elevation files beside a grid file grid_*); "
                    "GOT ASCII grids (<wave>.d or <wave>.d.gz, <wave>load.d); OTIS NetCDF model "
                    "(h_*.nc or hf.*.nc of all waves beside grid_*.nc or grid.*.nc (and u_*.nc or "
                    "uv.*.nc)); "
                    "TPXO atlas NetCDF "
                    "(h_<wave>_*tpxo*.nc or hf.<wave>_*tpxo*.nc beside grid_*tpxo*.nc); EOT20 "
                    "(<WAVE>_ocean_eot20.nc, <WAVE>_load_eot20.nc); HAMTIDE11a "
                    "(<wave>.hamtide11a.nc); 2012-generation per-wave NetCDF "
                    "(<Wave>_FES2012_SLEV.nc); per-wave NetCDF (GOT 5.x and the like) (<wave>.nc, "
                    "<wave>_<name>.nc, <wave>x.nc, <wave>load.nc); single NetCDF file (one file "
                    "of WAVE_amplitude and WAVE_phase variables)",
                    true},
        RefusedCase{"two_families_give_m2",
                    [](const fixture::TempDir& d) {
                      write_wave(d.file("m2.nc"), 1.0);
                      write_wave(d.file("M2_ocean_eot20.nc"), 1.0);
                      return std::string();
                    },
                    "files of two atlas families give the same waves (EOT20: "
                    "M2_ocean_eot20.nc; per-wave NetCDF (GOT 5.x and the like): m2.nc); the "
                    "library reads one family's file for each wave: keep one family's files in "
                    "the folder"},
        // FES2022 as shipped: xz-compressed NetCDF, which is read by offset, not as a stream.
        RefusedCase{
            "compressed_folder",
            [](const fixture::TempDir& d) {
              // the readme is no atlas file: not named in the line
              for (const char* name : {"m2_fes2022.nc.xz", "s2_fes2022.nc.xz", "readme.txt.xz"})
                std::ofstream(d.file(name)) << "xz data";
              return std::string();
            },
            "m2_fes2022.nc.xz, s2_fes2022.nc.xz are compressed, and the library reads "
            "them only unpacked: unpack them first, with unxz -k '{dir}'/*.xz"},
        RefusedCase{"compressed_file",
                    [](const fixture::TempDir& d) {
                      std::ofstream(d.file("m2.nc.gz")) << "gzip data";
                      return d.file("m2.nc.gz");
                    },
                    "m2.nc.gz is compressed, and the library reads it only unpacked: unpack it "
                    "first, with gunzip -k '{dir}/m2.nc.gz'",
                    true},
        // GOT5.5 unpacked: the top folder holds the sets' subfolders.
        RefusedCase{"release_top_folder",
                    [](const fixture::TempDir& d) {
                      std::filesystem::create_directories(d.file("ocean_tides"));
                      std::filesystem::create_directories(d.file("load_tides"));
                      std::filesystem::create_directories(d.file("empty"));
                      write_wave(d.file("ocean_tides/m2.nc"), 1.0);
                      write_wave(d.file("load_tides/m2load.nc"), 1.0);
                      return std::string();
                    },
                    "the folder holds no atlas file itself, its subfolders do: load_tides "
                    "(per-wave NetCDF (GOT 5.x and the like), load set), ocean_tides (per-wave "
                    "NetCDF (GOT 5.x and the like), ocean set); give the subfolder of the ocean "
                    "set as the atlas"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
