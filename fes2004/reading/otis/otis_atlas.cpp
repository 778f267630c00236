// Opening an OTIS binary model as atlas waves.
#include "reading/otis/otis_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "base/atlas_error.hpp"
#include "base/names.hpp"
#include "reading/netcdf/otis_netcdf.hpp"
#include "reading/otis/otis_binary.hpp"
#include "reading/otis/otis_currents.hpp"
#include "reading/otis/otis_job_cells.hpp"
#include "reading/otis/otis_local_solutions.hpp"
#include "reading/polar/map_projection.hpp"
#include "reading/polar/polar_models.hpp"
#include "reading/tpxo_file_names.hpp"

namespace fes {

namespace {

namespace fs = std::filesystem;

// Whether the argument is an OTIS model at all: never throws, opens no NetCDF file.
bool is_otis_argument(const AtlasFiles& all) {
  if (!all.folder) {
    const std::string& file = all.files.front();
    return (is_control_file_name(file) && !names_otis_netcdf(file)) ||
           (!ends_with(file, ".nc") && looks_like_otis_file(file));
  }
  bool elevation = false, grid = false;
  for (const std::string& file : all.files) {
    if (is_control_file_name(file) && !names_otis_netcdf(file)) return true;
    if (ends_with(file, ".nc")) continue;
    elevation = elevation || (is_elevation_file_name(file) && looks_like_otis_file(file));
    grid = grid || (is_grid_file_name(file) && looks_like_otis_file(file));
  }
  return elevation && grid;
}

// The regular axis of cell centres of an OTIS grid: longitudes (x in km on a map projection)
// or latitudes (y).
GridAxis centre_axis(const OtisGeometry& grid, bool longitude, bool projected,
                     const std::string& path) {
  return axis_of_nodes(
      longitude ? grid.nx : grid.ny,
      [&](long k) { return longitude ? grid.lon_deg(k) : grid.lat_deg(k); },
      longitude && !projected, atlas_message(path, "its grid "));
}

// The polar model a model's files name: its conversion routine first, then its grid file,
// then its elevation files; nullptr for a model on a latitude-longitude grid.
const PolarModel* polar_model_of(const OtisModel& model) {
  if (const PolarModel* polar = polar_model_named(model.conversion)) return polar;
  if (const PolarModel* polar = polar_model_named(file_name(model.grid_file))) return polar;
  for (const std::string& path : model.elevation_files) {
    if (const PolarModel* polar = polar_model_named(file_name(path))) return polar;
  }
  return nullptr;
}

// The compact atlas release stores local solutions at finer resolution after the global records
// of its elevation and transport files: the global solution is read, and one line for each file
// says what is left out (`what`: "waves", "currents").
void warn_of_local_solutions(const OtisElevationFile& file, bool transports, const char* what,
                             std::vector<std::string>& warnings) {
  const FortranRecords records(file.path());
  const auto locals = read_otis_local_solutions(records, file.records_end(), transports);
  if (locals.empty()) return;
  std::string names;
  for (const OtisLocalSolution& local : locals)
    names += (names.empty() ? "" : ", ") + (local.name.empty() ? "unnamed" : local.name);
  const OtisGeometry& grid = file.geometry();
  warnings.push_back(atlas_message(
      file.path(), "holds " + std::to_string(locals.size()) +
                       (locals.size() == 1 ? " local solution" : " local solutions") +
                       " at finer resolution after its global grid (" + names +
                       "), not read: the " + what + " come from the global grid alone, " +
                       std::to_string(grid.nx) + " x " + std::to_string(grid.ny) +
                       " nodes; the NetCDF release of the atlas has them at full resolution"));
}

// The nodes of one wave in one job: the job's cells and land mask, shared by the model's waves,
// and the wave's elevations at those cells, read in runs of nearby cells.
class OtisNodes : public NodeValues {
 public:
  OtisNodes(std::shared_ptr<const OtisElevationFile> elevation, int constituent,
            std::shared_ptr<const OtisJobCells> job)
      : elevation_(std::move(elevation)), job_(std::move(job)), values_(job_->cells.size()) {
    elevation_->read_cells(constituent, job_->cells, values_.data());
  }

  void read(const NodeBlock& block, std::optional<WaveConstant>* out) const override {
    const std::vector<std::uint64_t>& cells = job_->cells;
    const auto nx = static_cast<std::uint64_t>(elevation_->geometry().nx);
    const double unit_m = elevation_->metres_per_unit();
    for (long j = 0; j < block.lat_count; ++j) {
      for (long i = 0; i < block.lon_count; ++i) {
        const std::uint64_t cell = static_cast<std::uint64_t>(block.lat_first + j) * nx +
                                   static_cast<std::uint64_t>(block.lon_first + i);
        const auto found = std::lower_bound(cells.begin(), cells.end(), cell);
        if (found == cells.end() || *found != cell)
          throw AtlasError(elevation_->path(), "a block the job did not list was read");
        const auto n = static_cast<std::size_t>(found - cells.begin());
        std::optional<WaveConstant>& node = out[j * block.lon_count + i];
        if (!job_->wet[n]) {
          node.reset();
          continue;
        }
        // OTIS complex elevation h, in the file's unit (Egbert & Erofeeva 2002, OTPS README).
        const std::complex<double> h(values_[n].real(), values_[n].imag());
        node = WaveConstant{std::abs(h) * unit_m, phase_lag_deg(h.real(), h.imag())};
      }
    }
  }

 private:
  std::shared_ptr<const OtisElevationFile> elevation_;
  std::shared_ptr<const OtisJobCells> job_;
  std::vector<std::complex<float>> values_;
};

class OtisWaveField : public WaveField {
 public:
  OtisWaveField(std::shared_ptr<const OtisElevationFile> elevation, int constituent,
                std::shared_ptr<const OtisJobMask> mask,
                std::shared_ptr<const MapProjection> projection)
      : elevation_(std::move(elevation)),
        constituent_(constituent),
        mask_(std::move(mask)),
        projection_(std::move(projection)),
        lon_(centre_axis(elevation_->geometry(), true, projection_ != nullptr, elevation_->path())),
        lat_(centre_axis(elevation_->geometry(), false, projection_ != nullptr,
                         elevation_->path())) {}

  const std::string& path() const override { return elevation_->path(); }
  const GridAxis& lon() const override { return lon_; }
  const GridAxis& lat() const override { return lat_; }
  const MapProjection* projection() const override { return projection_.get(); }
  // The job's cells are gathered: their land mask once for all the model's waves, each wave's
  // elevations in runs of nearby cells, a few system calls per row of the grid the job crosses.
  std::unique_ptr<NodeValues> start_job(const BlockLister& list) const override {
    return std::make_unique<OtisNodes>(elevation_, constituent_, mask_->cells_of_job(list));
  }
  const WaveField* quantity_field(FieldQuantity quantity) const override {
    if (quantity == FieldQuantity::elevation) return this;
    return currents_[current_index(quantity)].get();
  }
  void set_currents(OtisCurrentFields currents) { currents_ = std::move(currents); }
  // OTIS files state no unit.
  std::optional<AssumedUnit> assumed_unit() const override {
    return AssumedUnit{elevation_->metres_per_unit(), elevation_->unit_source()};
  }

 private:
  std::shared_ptr<const OtisElevationFile> elevation_;
  int constituent_;
  std::shared_ptr<const OtisJobMask> mask_;
  std::shared_ptr<const MapProjection> projection_;
  GridAxis lon_, lat_;
  OtisCurrentFields currents_;
};

// The transports of a model's waves: from its transport file beside a single elevation file of
// metres (all constituents, or the compact atlas release's global solution), or from the
// transport file u_<wave>_..._atlas_... beside each one-constituent elevation file
// h_<wave>_..._atlas_... of the atlas releases. On a polar model's grid too they are eastward and
// northward, as the makers give them.
class OtisTransports {
 public:
  OtisTransports(const OtisModel& model, const std::shared_ptr<const OtisGridFile>& grid,
                 std::shared_ptr<const MapProjection> projection,
                 std::vector<std::string>& warnings)
      : grid_(grid), projection_(std::move(projection)) {
    const OtisGeometry& g = grid->geometry();
    // Only a longitude axis wraps around; a grid in km never does, whatever its width.
    const bool wraps =
        !projection_ && std::fabs(g.lon_max_deg - g.lon_min_deg - 360.0) <= 1e-3 * g.lon_step_deg();
    west_ = std::make_shared<const OtisFaceDepths>(grid, OtisFace::west, wraps);
    south_ = std::make_shared<const OtisFaceDepths>(grid, OtisFace::south, false);
    if (!model.transport_file.empty() && model.elevation_files.size() == 1 &&
        OtisElevationFile(model.elevation_files.front()).metres_per_unit() == 1.0) {
      if (auto file = open(model.transport_file, warnings)) files_.push_back({"", std::move(file)});
      return;
    }
    // The regular files of each folder of the elevation files, listed once.
    std::map<fs::path, std::vector<std::string>> listed;
    for (const std::string& elevation : model.elevation_files) {
      const fs::path folder = fs::path(elevation).parent_path();
      const auto [at, first] = listed.try_emplace(folder);
      std::error_code error;
      if (first)
        for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, error))
          if (entry.is_regular_file(error)) at->second.push_back(entry.path().string());
      for (const std::string& path : at->second) {
        if (ends_with(path, ".nc") || !is_transport_file_of(path, elevation)) continue;
        if (auto file = open(path, warnings)) files_.push_back({elevation, std::move(file)});
        break;
      }
    }
  }

  // Gives `field` of the elevation file `elevation` the currents of the wave named `name`, when
  // its transport file holds it.
  void add_to(OtisWaveField& field, const std::string& elevation, const std::string& name) const {
    for (const auto& [of, file] : files_) {
      if (!of.empty() && of != elevation) continue;
      const std::vector<std::string>& names = file->constituents();
      const auto found = std::find(names.begin(), names.end(), name);
      if (found == names.end()) continue;
      field.set_currents(otis_current_fields(file, static_cast<int>(found - names.begin()), west_,
                                             south_, field.lon(), field.lat(), projection_));
      return;
    }
  }

 private:
  // The transport file at `path`, checked against the grid; a file that cannot be read leaves
  // the elevations as they are, after one WARNING line.
  std::shared_ptr<const OtisElevationFile> open(const std::string& path,
                                                std::vector<std::string>& warnings) const {
    try {
      auto file = std::make_shared<const OtisElevationFile>(path, 2);
      if (!file->geometry().same_grid(grid_->geometry()))
        throw AtlasError(grid_->path(), "contradicts " + file->path() + ": other nx, ny or limits");
      std::vector<std::string> local_solutions;
      warn_of_local_solutions(*file, true, "currents", local_solutions);
      warnings.insert(warnings.end(), local_solutions.begin(), local_solutions.end());
      return file;
    } catch (const AtlasError& error) {
      warnings.push_back(std::string(error.what()) + "; its currents are not read");
      return nullptr;
    }
  }

  std::shared_ptr<const OtisGridFile> grid_;
  std::shared_ptr<const MapProjection> projection_;
  // Each transport file, with the elevation file it belongs to ("" for all of the model's).
  std::vector<std::pair<std::string, std::shared_ptr<const OtisElevationFile>>> files_;
  std::shared_ptr<const OtisFaceDepths> west_, south_;
};

}  // namespace

std::vector<FamilyFile> find_otis(const AtlasFiles& all, const std::vector<std::string>& offered) {
  if (offered.empty() || !is_otis_argument(all)) return {};
  const OtisModel model = locate_otis_model(all.argument);
  std::vector<FamilyFile> found;
  for (const std::string& path : model.elevation_files)
    found.push_back({path, "", "", false});  // the headers name the waves
  // The grid file, and the model's other files offered (the argument, a control file,
  // transports), are read with the elevations or passed over: companions without waves.
  auto is_elevation = [&model](const std::string& path) {
    return std::find(model.elevation_files.begin(), model.elevation_files.end(), path) !=
           model.elevation_files.end();
  };
  FamilyFile grid{model.grid_file, "", "", false};
  grid.companion = true;
  found.push_back(grid);
  for (const std::string& path : offered) {
    if (is_elevation(path) || path == model.grid_file || ends_with(path, ".nc")) continue;
    if (all.folder && !is_control_file_name(path) && !is_transport_file_name(path) &&
        !is_grid_file_name(path))
      continue;
    FamilyFile other{path, "", "", false};
    other.companion = true;
    found.push_back(other);
  }
  return found;
}

std::vector<AtlasWave> open_otis(const std::vector<FamilyFile>& chosen, const AtlasFiles& all,
                                 const WaveLookup& lookup, std::vector<std::string>& warnings) {
  const OtisModel model = locate_otis_model(all.argument);
  const auto grid = std::make_shared<const OtisGridFile>(model.grid_file);
  std::shared_ptr<const MapProjection> projection;
  if (const PolarModel* polar = polar_model_of(model)) {
    projection = std::make_shared<const MapProjection>(polar->projection);
  } else if (!limits_in_degrees(grid->geometry())) {
    const OtisGeometry& g = grid->geometry();
    throw AtlasError(
        grid->path(),
        "has grid limits that are not degrees (latitude " + std::to_string(g.lat_min_deg) + " to " +
            std::to_string(g.lat_max_deg) + ", longitude " + std::to_string(g.lon_min_deg) +
            " to " + std::to_string(g.lon_max_deg) +
            "): a model in km on a map projection, but neither its file names nor its control "
            "file's conversion" +
            (model.conversion.empty() ? std::string() : " (" + model.conversion + ")") +
            " name one of the polar models read (docs/atlases.md)");
  }
  const auto mask = std::make_shared<const OtisJobMask>(grid);
  const OtisTransports transports(model, grid, projection, warnings);
  std::vector<AtlasWave> waves;
  for (const FamilyFile& found : chosen) {
    if (found.companion) continue;
    const auto elevation = std::make_shared<const OtisElevationFile>(found.path);
    if (!elevation->geometry().same_grid(grid->geometry()))
      throw AtlasError(grid->path(), "contradicts " + found.path + ": other nx, ny or limits");
    warn_of_local_solutions(*elevation, false, "waves", warnings);
    for (std::size_t c = 0; c < elevation->constituents().size(); ++c) {
      const std::string& name = elevation->constituents()[c];
      const int constituent = lookup(name);
      if (constituent < 0) {
        warnings.push_back(atlas_message(
            found.path,
            "constituent " + name + ", which the constituent table does not know, is left out"));
        continue;
      }
      auto field =
          std::make_unique<OtisWaveField>(elevation, static_cast<int>(c), mask, projection);
      transports.add_to(*field, found.path, name);
      waves.push_back({constituent, name, std::move(field)});
    }
  }
  return waves;
}

}  // namespace fes
