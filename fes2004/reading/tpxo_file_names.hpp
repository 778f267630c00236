// How the makers of the OTIS models and the TPXO atlases name their files (the OTPS README;
// tpxo.net's release notes), binary and NetCDF alike: one prefix for each kind of file, matched
// without regard to case. The OTIS and TPXO NetCDF readers tell the files apart by these.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fes {

// Control files: Model_tpxo9.v1, Model_CATS2008.
inline constexpr std::string_view kControlFilePrefix = "model_";
// Elevations: h_tpxo9.v1, h_m2_tpxo9_atlas_30_v5(.nc); the compact atlas binaries, some polar
// models and the TPXO8 NetCDF release: hf.tpxo8_atlas_30_v1, hf.CATS2008.out, hf.m2_tpxo8_....nc.
inline constexpr std::string_view kElevationFilePrefix = "h_";
inline constexpr std::string_view kCompactElevationFilePrefix = "hf.";
// Transports: u_tpxo9.v1, uv.tpxo8_atlas_30_v1, uv.CATS2008.out; the Arctic models'
// UV_Arc2kmTM_v1, UV_Arc5km (as the makers' TMD 3.0 conversion scripts name them).
inline constexpr std::array<std::string_view, 3> kTransportFilePrefixes = {"u_", "uv.", "uv_"};
// Grids (depth and land mask): grid_tpxo9, grid_tpxo9_atlas_30_v5.nc; beside the NetCDF files of
// all waves of an OTIS model, also grid.<model>.nc.
inline constexpr std::string_view kGridFilePrefix = "grid_";
inline constexpr std::string_view kModelGridFilePrefix = "grid.";

// Whether the name of the file at `path` (its last component) starts with `prefix`, any case.
bool file_name_starts_with(const std::string& path, std::string_view prefix);

bool is_control_file_name(const std::string& path);
bool is_elevation_file_name(const std::string& path);  // either elevation prefix
bool is_transport_file_name(const std::string& path);
bool is_grid_file_name(const std::string& path);

// The wave an elevation file's name gives after its prefix, up to the next '_' (h_m2_... and
// hf.m2_... give m2); "" for other names and for a name with no '_' after the wave.
std::string elevation_file_wave(const std::string& path);

// Whether the file at `transport` holds the transports of the elevation file at `elevation`: the
// same name but for the prefixes, any case (u_m2_tpxo9_atlas_30_v5.nc beside
// h_m2_tpxo9_atlas_30_v5.nc, uv.m2_tpxo8_atlas_30c_v1.nc beside hf.m2_tpxo8_atlas_30c_v1.nc).
bool is_transport_file_of(const std::string& transport, const std::string& elevation);

}  // namespace fes
