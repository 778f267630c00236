// Opening the NetCDF releases of the TPXO atlases.
#include "reading/netcdf/tpxo_netcdf.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/atlas_error.hpp"
#include "base/constants.hpp"
#include "base/names.hpp"
#include "reading/netcdf/netcdf_currents.hpp"
#include "reading/netcdf/netcdf_header_check.hpp"
#include "reading/netcdf/netcdf_wave_field.hpp"
#include "reading/tpxo_file_names.hpp"
#include "reading/wave_with_currents.hpp"

namespace fes {

namespace {

const std::vector<std::string> kLonNames = {"lon_z"};
const std::vector<std::string> kLatNames = {"lat_z"};

// A file of a release: elevations, transports or grid files (reading/tpxo_file_names.hpp) whose
// names hold "tpxo". Other names holding "tpxo" are not (TPXO9_atlas_v5.nc of the Tide Model
// Driver 3.0 holds a model).
bool is_tpxo_netcdf(const std::string& name) {
  const bool release =
      is_elevation_file_name(name) || is_transport_file_name(name) || is_grid_file_name(name);
  return release && ends_with(name, ".nc") && lowercase(name).find("tpxo") != std::string::npos;
}

bool is_grid_file(const std::string& name) {
  return is_tpxo_netcdf(name) && is_grid_file_name(name);
}

bool is_transport_file(const std::string& name) {
  return is_tpxo_netcdf(name) && is_transport_file_name(name);
}

bool same_axis(const GridAxis& a, const GridAxis& b) {
  return a.count == b.count && std::fabs(a.first_deg - b.first_deg) <= 1e-3 * a.step_deg &&
         std::fabs(a.step_deg - b.step_deg) <= 1e-6 * a.step_deg;
}

// The grid file and its land mark, checked against nothing yet.
struct GridFile {
  std::shared_ptr<const NetcdfFile> file;
  Coordinate lon, lat;
  int land_varid = -1;
  bool lon_major = false;
  // The depth and the land of the u and v nodes (hu, hv; the masks mu, mv where the grid has
  // them, else the depths); -1 where the grid lacks them.
  int depth_u = -1, depth_v = -1, land_u = -1, land_v = -1;
};

GridFile open_grid(const std::string& path) {
  GridFile grid;
  grid.file = std::make_shared<const NetcdfFile>(path);
  const NetcdfFile& file = *grid.file;
  grid.lon = read_coordinate(file, kLonNames, true, true);
  grid.lat = read_coordinate(file, kLatNames, false, true);
  auto land = file.find_variable("mz");
  if (!land) land = file.find_variable("hz");
  if (!land) file.fail("has neither a depth hz nor a mask mz to mark land");
  grid.land_varid = *land;
  grid.lon_major = stored_lon_major(file, grid.land_varid, grid.lon, grid.lat);
  const auto varid_or_none = [&file](const char* name) {
    return file.find_variable(name).value_or(-1);
  };
  grid.depth_u = varid_or_none("hu");
  grid.depth_v = varid_or_none("hv");
  grid.land_u = file.find_variable("mu").value_or(grid.depth_u);
  grid.land_v = file.find_variable("mv").value_or(grid.depth_v);
  return grid;
}

// The TPXO atlases' transports are stored as integers in cm^2/s: the releases' transport files
// say "centimeter^2/sec" (the header dumps of docs/atlases.md).
constexpr double kSquareMetresPerSquareCentimetre = kMetresPerCentimetre * kMetresPerCentimetre;

// The current fields of the wave whose transport file is at `path` (uRe, uIm, vRe, vIm over the
// nodes lon_u, lat_u and lon_v, lat_v), on the u and v nodes of its grid file. Throws AtlasError
// naming the file at fault when either file lacks what the currents need or they disagree.
CurrentFields transport_fields_of(const std::string& path, const GridFile& grid,
                                  std::vector<std::string>& warnings) {
  if (grid.depth_u < 0 || grid.depth_v < 0)
    grid.file->fail("has no depths hu and hv of the transport nodes");
  TransportVariables t;
  t.file = std::make_shared<const NetcdfFile>(path);
  const NetcdfFile& file = *t.file;
  const char* parts[4] = {"uRe", "uIm", "vRe", "vIm"};
  for (int k = 0; k < 4; ++k) {
    const auto varid = file.find_variable(parts[k]);
    if (!varid) file.fail(std::string("has no variable ") + parts[k] + " (a transport)");
    t.parts[static_cast<std::size_t>(k)] = *varid;
  }
  t.default_m2_per_s_per_unit = kSquareMetresPerSquareCentimetre;
  t.u = nodes_of(file, "u");
  t.v = nodes_of(file, "v");
  t.grid = grid.file;
  const std::string land_u = grid.file->variable_name(grid.land_u);
  const std::string land_v = grid.file->variable_name(grid.land_v);
  GridLand u = grid_land(grid.file, land_u.c_str(), "u", file, t.parts[0], -1, t.u);
  GridLand v = grid_land(grid.file, land_v.c_str(), "v", file, t.parts[2], -1, t.v);
  t.land_u = std::move(u.land);
  t.land_v = std::move(v.land);
  t.grid_u = std::move(u.nodes);
  t.grid_v = std::move(v.nodes);
  t.depth_u = grid.depth_u;
  t.depth_v = grid.depth_v;
  CurrentFields fields = transport_fields(t);
  if (fields[current_index(FieldQuantity::transport_east)]->assumed_unit())
    warnings.push_back(atlas_message(
        path,
        "its transports uRe, uIm, vRe, vIm have no units attribute: read as cm^2/s, the "
        "unit the TPXO atlas releases state in their transport files"));
  return fields;
}

}  // namespace

std::vector<FamilyFile> find_tpxo_netcdf(const AtlasFiles& all,
                                         const std::vector<std::string>& offered) {
  std::vector<FamilyFile> found;
  for (const std::string& path : offered) {
    const std::string name = file_name(path);
    if (!is_tpxo_netcdf(name)) continue;
    const std::string wave = elevation_file_wave(name);
    FamilyFile file{path, wave, "", read_unchecked(path)};
    file.companion = wave.empty();
    found.push_back(file);
  }
  // An elevation file named alone: its grid file lies beside it, and its transport file.
  if (!all.folder && !found.empty() && !found.front().companion) {
    for (const std::string& path : all.beside) {
      if (!is_grid_file(file_name(path)) && !is_transport_file_of(path, found.front().path))
        continue;
      FamilyFile grid{path, "", "", read_unchecked(path)};
      grid.companion = true;
      found.push_back(grid);
    }
  }
  return found;
}

std::vector<AtlasWave> open_tpxo_netcdf(const std::vector<FamilyFile>& chosen,
                                        const AtlasFiles& /*all*/, const WaveLookup& lookup,
                                        std::vector<std::string>& warnings) {
  std::vector<const FamilyFile*> elevations;
  std::vector<GridFile> grids;
  std::vector<std::string> transports;
  for (const FamilyFile& file : chosen) {
    if (!file.companion) {
      elevations.push_back(&file);
    } else if (is_grid_file(file_name(file.path))) {
      grids.push_back(open_grid(file.path));
    } else if (is_transport_file(file_name(file.path))) {
      transports.push_back(file.path);
    }
  }
  std::vector<AtlasWave> waves;
  if (elevations.empty()) return waves;
  if (grids.empty())
    throw AtlasError(elevations.front()->path,
                     "has no grid file grid_*tpxo*.nc beside it (its depths mark land)");
  for (const FamilyFile* found : elevations) {
    const auto shared = std::make_shared<const NetcdfFile>(found->path);
    const NetcdfFile& file = *shared;
    const Coordinate lon = read_coordinate(file, kLonNames, true, true);
    const Coordinate lat = read_coordinate(file, kLatNames, false, true);
    // Each wave lies on the grid of its own grid file: the 8 release gives its long-period
    // and shallow-water waves at 1/6 degree beside the others at 1/30 degree.
    const auto grid = std::find_if(grids.begin(), grids.end(), [&](const GridFile& g) {
      return same_axis(lon.axis, g.lon.axis) && same_axis(lat.axis, g.lat.axis);
    });
    if (grid == grids.end()) {
      if (grids.size() == 1)
        grids.front().file->fail("contradicts " + found->path + ": other nx, ny or limits");
      std::string names;
      for (const GridFile& g : grids) names += (names.empty() ? "" : ", ") + g.file->path();
      file.fail("no grid file beside it has its nx, ny and limits (" + names + ")");
    }
    auto real = file.find_variable("hRe");
    auto imaginary = file.find_variable("hIm");
    if (!real || !imaginary) file.fail("has no hRe and hIm variables");
    if (stored_lon_major(file, *real, lon, lat) != grid->lon_major)
      grid->file->fail("contradicts " + found->path + ": other order of nx and ny");
    auto field =
        make_wave_field(shared, {*real, *imaginary, Pairing::real_imaginary, kMetresPerMillimetre},
                        lon, lat, {grid->file, grid->land_varid});
    // Its transport file, when beside it: one that cannot be read leaves the elevations as they
    // are, after one WARNING line (one for all the waves of a grid file that cannot give them).
    const auto transport = std::find_if(
        transports.begin(), transports.end(),
        [&](const std::string& path) { return is_transport_file_of(path, found->path); });
    if (transport != transports.end()) {
      try {
        CurrentFields currents = transport_fields_of(*transport, *grid, warnings);
        field = std::make_unique<WaveWithCurrents>(std::move(field), std::move(currents));
      } catch (const AtlasError& error) {
        const std::string line = std::string(error.what()) + "; its currents are not read";
        if (std::find(warnings.begin(), warnings.end(), line) == warnings.end())
          warnings.push_back(line);
      }
    }
    waves.push_back({lookup(found->wave), found->wave, std::move(field)});
  }
  return waves;
}

}  // namespace fes
