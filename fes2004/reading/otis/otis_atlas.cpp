// Opening an OTIS binary model as atlas waves.
#include "reading/otis/otis_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <memory>

#include "base/atlas_error.hpp"
#include "base/names.hpp"
#include "reading/otis/otis_binary.hpp"

namespace fes {

namespace {

namespace fs = std::filesystem;

bool named(const std::string& path, const char* prefix) {
  return lowercase(fs::path(path).filename().string()).rfind(prefix, 0) == 0;
}

// Whether the argument is an OTIS model at all: never throws, opens no file with netCDF-C.
bool is_otis_argument(const AtlasFiles& all) {
  if (!all.folder) {
    const std::string& file = all.files.front();
    return named(file, "model_") || (!ends_with(file, ".nc") && looks_like_otis_file(file));
  }
  bool elevation = false, grid = false;
  for (const std::string& file : all.files) {
    if (named(file, "model_")) return true;
    if (ends_with(file, ".nc")) continue;
    elevation = elevation || (named(file, "h_") && looks_like_otis_file(file));
    grid = grid || (named(file, "grid_") && looks_like_otis_file(file));
  }
  return elevation && grid;
}

// The regular axis of cell centres of an OTIS grid.
GridAxis centre_axis(const OtisGeometry& grid, bool longitude, const std::string& path) {
  return axis_of_nodes(
      longitude ? grid.nx : grid.ny,
      [&](long k) { return longitude ? grid.lon_deg(k) : grid.lat_deg(k); }, longitude,
      atlas_message(path, "its grid "));
}

class OtisNodes : public NodeValues {
 public:
  OtisNodes(std::shared_ptr<const OtisElevationFile> elevation, int constituent,
            std::shared_ptr<const OtisGridFile> grid)
      : elevation_(std::move(elevation)), constituent_(constituent), grid_(std::move(grid)) {}

  void read(const NodeBlock& block, std::optional<WaveConstant>* out) const override {
    const CellBlock cells{block.lon_first, block.lat_first, block.lon_count, block.lat_count};
    std::complex<float> values[kMaxBlockSide * kMaxBlockSide];
    elevation_->read_block(constituent_, cells, values);
    std::vector<bool> wet;
    grid_->read_wet_block(cells, wet);
    const double unit_m = elevation_->metres_per_unit();
    for (std::size_t n = 0; n < wet.size(); ++n) {
      if (!wet[n]) {
        out[n].reset();
        continue;
      }
      // OTIS complex elevation h, in the file's unit (Egbert & Erofeeva 2002, OTPS README).
      const std::complex<double> h(values[n].real(), values[n].imag());
      out[n] = WaveConstant{std::abs(h) * unit_m, phase_lag_deg(h.real(), h.imag())};
    }
  }

 private:
  std::shared_ptr<const OtisElevationFile> elevation_;
  int constituent_;
  std::shared_ptr<const OtisGridFile> grid_;
};

class OtisWaveField : public WaveField {
 public:
  OtisWaveField(std::shared_ptr<const OtisElevationFile> elevation, int constituent,
                std::shared_ptr<const OtisGridFile> grid)
      : elevation_(std::move(elevation)),
        constituent_(constituent),
        grid_(std::move(grid)),
        lon_(centre_axis(elevation_->geometry(), true, elevation_->path())),
        lat_(centre_axis(elevation_->geometry(), false, elevation_->path())) {}

  const std::string& path() const override { return elevation_->path(); }
  const GridAxis& lon() const override { return lon_; }
  const GridAxis& lat() const override { return lat_; }
  // Records are read by offset: each block when asked, nothing gathered.
  std::unique_ptr<NodeValues> start_job(const BlockLister& /*list*/) const override {
    return std::make_unique<OtisNodes>(elevation_, constituent_, grid_);
  }

 private:
  std::shared_ptr<const OtisElevationFile> elevation_;
  int constituent_;
  std::shared_ptr<const OtisGridFile> grid_;
  GridAxis lon_, lat_;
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
    if (all.folder && !named(path, "model_") && !named(path, "u_") && !named(path, "grid_"))
      continue;
    FamilyFile other{path, "", "", false};
    other.companion = true;
    found.push_back(other);
  }
  return found;
}

std::vector<AtlasWave> open_otis(const std::vector<FamilyFile>& chosen, const AtlasFiles& all,
                                 const WaveLookup& lookup, std::vector<std::string>& warnings) {
  const auto grid = std::make_shared<const OtisGridFile>(locate_otis_model(all.argument).grid_file);
  std::vector<AtlasWave> waves;
  for (const FamilyFile& found : chosen) {
    if (found.companion) continue;
    const auto elevation = std::make_shared<const OtisElevationFile>(found.path);
    if (!elevation->geometry().same_grid(grid->geometry()))
      throw AtlasError(grid->path(), "contradicts " + found.path + ": other nx, ny or limits");
    for (std::size_t c = 0; c < elevation->constituents().size(); ++c) {
      const std::string& name = elevation->constituents()[c];
      const int constituent = lookup(name);
      if (constituent < 0) {
        warnings.push_back(atlas_message(
            found.path,
            "constituent " + name + ", which the constituent table does not know, is left out"));
        continue;
      }
      waves.push_back({constituent, name,
                       std::make_unique<OtisWaveField>(elevation, static_cast<int>(c), grid)});
    }
  }
  return waves;
}

}  // namespace fes
