// Reading the NetCDF releases of OTIS models: elevations and transports of all constituents
// in one file each, beside a grid file of depths.
#include "reading/netcdf/otis_netcdf.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "base/atlas_error.hpp"
#include "base/constituents.hpp"
#include "base/names.hpp"
#include "reading/netcdf/netcdf_currents.hpp"
#include "reading/netcdf/netcdf_header_check.hpp"
#include "reading/tpxo_file_names.hpp"
#include "reading/wave_with_currents.hpp"

namespace fes {

namespace {

namespace fs = std::filesystem;

enum class Role { none, elevation, transport, grid };

// A file's part in the model, by its name. An elevation file named for one wave
// (h_<wave>_..., the TPXO atlases) belongs to another family.
Role role_of(const std::string& path) {
  if (!ends_with(file_name(path), ".nc")) return Role::none;
  if (is_grid_file_name(path) || file_name_starts_with(path, kModelGridFilePrefix))
    return Role::grid;
  if (is_transport_file_name(path)) return Role::transport;
  if (!is_elevation_file_name(path)) return Role::none;
  return find_constituent(elevation_file_wave(path)) >= 0 ? Role::none : Role::elevation;
}

// The files a control file names (its first three lines), found beside it.
std::vector<std::string> named_files(const std::string& control) {
  std::vector<std::string> files;
  std::ifstream in(control);
  std::string line;
  while (files.size() < 3 && std::getline(in, line)) {
    if (line.size() > 4096) return {};
    const auto begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos) continue;
    const auto end = line.find_last_not_of(" \t\r");
    const fs::path written(line.substr(begin, end - begin + 1));
    files.push_back((fs::path(control).parent_path() / written.filename()).string());
  }
  return files;
}

// The elevation, transport and grid files among `candidates`; "" for each not there.
std::array<std::string, 3> model_files(const std::vector<std::string>& candidates) {
  std::array<std::string, 3> files;  // elevation, transport, grid
  int counts[3] = {0, 0, 0};
  for (const std::string& path : candidates) {
    const Role role = role_of(path);
    if (role == Role::none) continue;
    const int k = role == Role::elevation ? 0 : role == Role::transport ? 1 : 2;
    if (counts[k]++ == 0) files[static_cast<std::size_t>(k)] = path;
  }
  // One model to a folder: several elevation files are the per-wave files of an atlas.
  if (counts[0] != 1 || counts[2] < 1) return {};
  return files;
}

// The files of the model the argument names: those a control file names, else the folder's.
std::array<std::string, 3> locate(const AtlasFiles& all) {
  std::vector<std::string> candidates = all.files;
  candidates.insert(candidates.end(), all.beside.begin(), all.beside.end());
  for (const std::string& path : candidates)
    if (names_otis_netcdf(path)) return model_files(named_files(path));
  return model_files(candidates);
}

int required(const NetcdfFile& file, const char* name, const char* what) {
  const auto varid = file.find_variable(name);
  if (!varid) file.fail(std::string("has no variable ") + name + " (" + what + ")");
  return *varid;
}

// The constituent names of `con` (nc names of nct characters), lower case, spaces removed.
std::vector<std::string> constituent_names(const NetcdfFile& file) {
  const int varid = required(file, "con", "the names of its constituents");
  const std::vector<int> dims = file.variable_dimensions(varid);
  if (dims.size() != 2 || file.variable_type(varid) != NC_CHAR)
    file.fail("variable con is not 2-D characters over (nc, nct)");
  const std::size_t start[2] = {0, 0};
  const std::size_t count[2] = {file.dimension_length(dims[0]), file.dimension_length(dims[1])};
  if (count[0] * count[1] > (std::size_t{1} << 20)) file.fail("variable con is too large");
  std::string text(count[0] * count[1], ' ');
  file.read_stored_block(varid, start, count, text.data());
  std::vector<std::string> names;
  for (std::size_t c = 0; c < count[0]; ++c) {
    std::string name;
    for (char ch : text.substr(c * count[1], count[1]))
      if (ch != ' ' && ch != '\0') name += lower_char(ch);
    names.push_back(name);
  }
  return names;
}

// The transports of a model's transport file and the depths of their nodes.
class Transports {
 public:
  Transports(const std::string& path, const std::shared_ptr<const NetcdfFile>& grid) {
    const auto file = std::make_shared<const NetcdfFile>(path);
    names_ = constituent_names(*file);
    variables_.file = file;
    const char* parts[4] = {"URe", "UIm", "VRe", "VIm"};
    for (int k = 0; k < 4; ++k) variables_.parts[k] = required(*file, parts[k], "a transport");
    variables_.u = nodes_of(*file, "u");
    variables_.v = nodes_of(*file, "v");
    variables_.grid = grid;
    GridLand u = grid_land(grid, "hu", "u", *file, variables_.parts[0], 0, variables_.u);
    GridLand v = grid_land(grid, "hv", "v", *file, variables_.parts[2], 0, variables_.v);
    variables_.land_u = std::move(u.land);
    variables_.land_v = std::move(v.land);
    variables_.depth_u = variables_.land_u.varid;
    variables_.depth_v = variables_.land_v.varid;
    variables_.grid_u = std::move(u.nodes);
    variables_.grid_v = std::move(v.nodes);
    variables_.shared_planes = std::make_shared<SharedPlaneCells>();
  }

  // The current fields of the wave named `name`; none when the file lacks it.
  CurrentFields of(const std::string& name) const {
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found == names_.end()) return {};
    TransportVariables wave = variables_;
    wave.plane = found - names_.begin();
    return transport_fields(wave);
  }

 private:
  std::vector<std::string> names_;
  TransportVariables variables_;
};

}  // namespace

bool names_otis_netcdf(const std::string& path) {
  if (!is_control_file_name(path)) return false;
  const std::vector<std::string> files = named_files(path);
  if (files.size() != 3) return false;
  for (const std::string& file : files)
    if (!ends_with(file, ".nc")) return false;
  return true;
}

std::vector<FamilyFile> find_otis_netcdf(const AtlasFiles& all,
                                         const std::vector<std::string>& offered) {
  if (offered.empty()) return {};
  const std::array<std::string, 3> files = locate(all);
  if (files[0].empty()) return {};
  std::vector<FamilyFile> found;
  for (const std::string& path : offered) {
    const bool elevation = path == files[0];
    if (!elevation && path != files[1] && path != files[2] && !names_otis_netcdf(path)) continue;
    FamilyFile file{path, "", "", ends_with(path, ".nc") && read_unchecked(path)};
    file.companion = !elevation;
    found.push_back(file);
  }
  // A file argument: the model's other files lie beside it.
  for (const std::string& path : all.beside) {
    if (all.folder || (path != files[0] && path != files[1] && path != files[2])) continue;
    FamilyFile file{path, "", "", read_unchecked(path)};
    file.companion = path != files[0];
    found.push_back(file);
  }
  return found;
}

std::vector<AtlasWave> open_otis_netcdf(const std::vector<FamilyFile>& /*chosen*/,
                                        const AtlasFiles& all, const WaveLookup& lookup,
                                        std::vector<std::string>& warnings) {
  const std::array<std::string, 3> files = locate(all);
  if (files[0].empty()) return {};
  const auto elevation = std::make_shared<const NetcdfFile>(files[0]);
  const auto grid = std::make_shared<const NetcdfFile>(files[2]);
  const std::vector<std::string> names = constituent_names(*elevation);
  const int real = required(*elevation, "hRe", "real part of the elevation");
  const int imaginary = required(*elevation, "hIm", "imaginary part of the elevation");
  const KindNodes z = nodes_of(*elevation, "z");
  const LandMark land = grid_land(grid, "hz", "z", *elevation, real, 0, z).land;
  // A transport file that cannot be read leaves the elevations as they are: one WARNING line.
  std::unique_ptr<const Transports> transports;
  try {
    if (!files[1].empty()) transports = std::make_unique<const Transports>(files[1], grid);
  } catch (const AtlasError& error) {
    warnings.push_back(std::string(error.what()) + "; its currents are not read");
  }
  const auto shared_planes = std::make_shared<SharedPlaneCells>();
  std::vector<AtlasWave> waves;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int constituent = lookup(names[k]);
    if (!take_wave(elevation->path(), names[k], constituent, waves, warnings)) continue;
    // The OTIS complex elevation: lag = atan2(-hIm, hRe) (Egbert & Erofeeva 2002).
    WaveVariables variables{real, imaginary, Pairing::real_imaginary};
    variables.plane = static_cast<long>(k);
    variables.shared_planes = shared_planes;
    auto field = make_wave_field(elevation, variables, z.lon, z.lat, land);
    if (transports)
      field = std::make_unique<WaveWithCurrents>(std::move(field), transports->of(names[k]));
    waves.push_back({constituent, names[k], std::move(field)});
  }
  return waves;
}

}  // namespace fes
