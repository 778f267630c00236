// Extraction time for 100 points from a global atlas the benchmark writes first: float
// amplitude (cm) and phase of the 14 waves, land cells filled. Resolutions of 1 and 1/8
// degree: reading only the cells around the points, the finer atlas should cost about what
// the coarser one does. peak_rss_MB is the process's peak resident memory so far.
#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/atlas_waves.hpp"
#include "continents.hpp"
#include "entry_points/atlas_extraction.hpp"

namespace {

using bench::is_land;
using bench::kPi;

constexpr float kLandFill = 1e20f;
constexpr int kPoints = 100;

void check(int status, const char* doing) {
  if (status != NC_NOERR) throw std::runtime_error(std::string(doing) + ": " + nc_strerror(status));
}

// An atlas file being written: its id and the amplitude/phase variables of its waves.
struct OutputFile {
  int ncid = -1;
  std::vector<std::pair<std::size_t, std::array<int, 2>>> waves;  // column, variable ids
};

// Defines a file of the grid holding `columns`: single-file names (M2_amplitude) in a
// 64-bit offset file, or per-wave names (amplitude) in a deflated NetCDF-4 file.
OutputFile define_file(const std::string& path, const std::vector<double>& lon,
                       const std::vector<double>& lat, const std::vector<std::size_t>& columns,
                       bool netcdf4) {
  OutputFile out;
  int lon_dim, lat_dim, lon_var, lat_var, old_fill;
  check(nc_create(path.c_str(), NC_CLOBBER | (netcdf4 ? NC_NETCDF4 : NC_64BIT_OFFSET), &out.ncid),
        "create");
  check(nc_set_fill(out.ncid, NC_NOFILL, &old_fill), "nofill");
  check(nc_def_dim(out.ncid, "lon", lon.size(), &lon_dim), "dim");
  check(nc_def_dim(out.ncid, "lat", lat.size(), &lat_dim), "dim");
  check(nc_def_var(out.ncid, "lon", NC_DOUBLE, 1, &lon_dim, &lon_var), "var");
  check(nc_def_var(out.ncid, "lat", NC_DOUBLE, 1, &lat_dim, &lat_var), "var");
  const int dims[2] = {lat_dim, lon_dim};
  for (std::size_t c : columns) {
    std::array<int, 2> id;
    for (int k = 0; k < 2; ++k) {
      const std::string name = (netcdf4 ? std::string() : std::string(fes::kAtlasWaves[c]) + "_") +
                               (k == 0 ? "amplitude" : "phase");
      check(nc_def_var(out.ncid, name.c_str(), NC_FLOAT, 2, dims, &id[k]), "var");
      check(nc_put_att_float(out.ncid, id[k], "_FillValue", NC_FLOAT, 1, &kLandFill), "fill");
      if (netcdf4) {
        const std::size_t chunk[2] = {std::min<std::size_t>(lat.size(), 256),
                                      std::min<std::size_t>(lon.size(), 256)};
        check(nc_def_var_chunking(out.ncid, id[k], NC_CHUNKED, chunk), "chunking");
        check(nc_def_var_deflate(out.ncid, id[k], 1, 1, 1), "deflate");
      }
    }
    check(nc_put_att_text(out.ncid, id[0], "units", 2, "cm"), "units");
    out.waves.push_back({c, id});
  }
  check(nc_enddef(out.ncid), "enddef");
  check(nc_put_var_double(out.ncid, lon_var, lon.data()), "lon");
  check(nc_put_var_double(out.ncid, lat_var, lat.data()), "lat");
  return out;
}

std::string atlas_path(int cells_per_degree, bool per_wave_folder) {
  return (std::filesystem::temp_directory_path() /
          ("bench-atlas-" + std::to_string(getpid()) + "-" + std::to_string(cells_per_degree) +
           (per_wave_folder ? "" : ".nc")))
      .string();
}

// Writes the global atlas at `cells_per_degree` row by row: one file, or a folder of one
// file per wave.
void write_global_atlas(const std::filesystem::path& path, int cells_per_degree,
                        bool per_wave_folder) {
  namespace fs = std::filesystem;
  const std::size_t nlon = 360 * cells_per_degree, nlat = 180 * cells_per_degree + 1;
  const double step = 1.0 / cells_per_degree;
  std::vector<double> lon(nlon), lat(nlat);
  for (std::size_t i = 0; i < nlon; ++i) lon[i] = i * step;
  for (std::size_t j = 0; j < nlat; ++j) lat[j] = -90 + j * step;

  std::vector<OutputFile> files;
  if (per_wave_folder) {
    fs::create_directories(path);
    for (std::size_t c = 0; c < fes::kAtlasWaves.size(); ++c)
      files.push_back(define_file((path / (std::string(fes::kAtlasWaves[c]) + ".nc")).string(), lon,
                                  lat, {c}, true));
  } else {
    std::vector<std::size_t> all(fes::kAtlasWaves.size());
    for (std::size_t c = 0; c < all.size(); ++c) all[c] = c;
    files.push_back(define_file(path.string(), lon, lat, all, false));
  }
  std::vector<float> amplitude_row(nlon), phase_row(nlon);
  for (std::size_t j = 0; j < nlat; ++j) {
    for (const OutputFile& file : files) {
      for (const auto& [c, id] : file.waves) {
        for (std::size_t i = 0; i < nlon; ++i) {
          const bool land = is_land(lat[j], lon[i]);
          amplitude_row[i] =
              land ? kLandFill
                   : static_cast<float>(10 + 50 * std::cos(lat[j] * kPi / 180) / (c + 1));
          phase_row[i] = land ? kLandFill : static_cast<float>(std::fmod(lon[i] + 10 * c, 360.0));
        }
        const std::size_t start[2] = {j, 0}, count[2] = {1, nlon};
        check(nc_put_vara_float(file.ncid, id[0], start, count, amplitude_row.data()), "put");
        check(nc_put_vara_float(file.ncid, id[1], start, count, phase_row.data()), "put");
      }
    }
  }
  for (const OutputFile& file : files) check(nc_close(file.ncid), "close");
}

// Writes the atlas in a child process, so that the writer's memory does not count in this
// process's peak.
std::string write_global_atlas_apart(int cells_per_degree, bool per_wave_folder) {
  const std::string path = atlas_path(cells_per_degree, per_wave_folder);
  const pid_t child = fork();
  if (child == 0) {
    try {
      write_global_atlas(path, cells_per_degree, per_wave_folder);
      _exit(0);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      _exit(1);
    }
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    throw std::runtime_error("writing the benchmark atlas failed");
  return path;
}

std::uintmax_t size_on_disk(const std::string& path) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(path)) return fs::file_size(path);
  std::uintmax_t total = 0;
  for (const auto& entry : fs::directory_iterator(path)) total += entry.file_size();
  return total;
}

// 100 sea points spread evenly over the globe (a Fibonacci spiral), many near coasts.
void sea_points(std::vector<double>& lat, std::vector<double>& lon) {
  const double golden_angle_deg = 180.0 * (3.0 - std::sqrt(5.0));
  for (int k = 0; static_cast<int>(lat.size()) < kPoints; ++k) {
    const double p_lat = std::asin(-1.0 + (2.0 * k + 1.0) / 400.0) * 180 / kPi;
    const double p_lon = std::fmod(k * golden_angle_deg, 360.0) - 180.0;
    if (is_land(p_lat, p_lon + (p_lon < 0 ? 360 : 0))) continue;
    lat.push_back(p_lat);
    lon.push_back(p_lon);
  }
}

// 100 points along a 2-degree stretch of open water, as a coastal model's boundary gives.
void boundary_points(std::vector<double>& lat, std::vector<double>& lon) {
  for (int k = 0; k < kPoints; ++k) {
    lat.push_back(30.0 + 0.02 * k);
    lon.push_back(-40.0 + 0.005 * k);
  }
}

// Arguments: cells per degree; 0 for one 64-bit offset file, 1 for a folder of deflated
// NetCDF-4 files (chunks of 256 x 256 cells), the form public atlases come in; 0 for points
// spread over the globe, 1 for points along a model's open boundary.
void BM_Extraction100Points(benchmark::State& state) {
  const std::string path =
      write_global_atlas_apart(static_cast<int>(state.range(0)), state.range(1) == 1);
  std::vector<double> lat, lon;
  if (state.range(2) == 1) {
    boundary_points(lat, lon);
  } else {
    sea_points(lat, lon);
  }
  std::vector<std::array<double, fes::kAtlasWaveCount>> amplitude(kPoints), phase(kPoints);
  std::vector<double*> amplitude_rows, phase_rows;
  for (int i = 0; i < kPoints; ++i) {
    amplitude_rows.push_back(amplitude[i].data());
    phase_rows.push_back(phase[i].data());
  }
  for (auto _ : state) {
    // As the tool calls it: open the atlas, extract every point, close.
    const auto atlas = fes::OpenAtlas::open_guarded(path.c_str());
    const int status = atlas ? fes::extract_constants(*atlas, kPoints, lat.data(), lon.data(),
                                                      amplitude_rows.data(), phase_rows.data())
                             : 1;
    if (status != 0) state.SkipWithError("extraction failed");
    benchmark::DoNotOptimize(amplitude_rows.data());
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["points_per_s"] = benchmark::Counter(
      static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["atlas_MB"] = size_on_disk(path) / 1e6;
  state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
  std::filesystem::remove_all(path);
}

BENCHMARK(BM_Extraction100Points)
    ->ArgNames({"cells_per_degree", "per_wave_netcdf4", "boundary_points"})
    ->Args({1, 0, 0})
    ->Args({8, 0, 0})
    ->Args({8, 1, 0})
    ->Args({8, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
