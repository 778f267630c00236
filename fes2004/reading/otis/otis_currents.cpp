// Tidal currents of an OTIS model on the faces of its cells.
#include "reading/otis/otis_currents.hpp"

#include <algorithm>
#include <complex>
#include <optional>
#include <string>
#include <utility>

#include "base/atlas_error.hpp"
#include "reading/otis/otis_job_cells.hpp"

namespace fes {

namespace {

// The cell on the other side of face `node` from cell `node` itself: west or south of it; none
// on the edge of the grid, but on a global grid the last column for the first.
std::optional<std::uint64_t> cell_beyond(std::uint64_t node, OtisFace face,
                                         const OtisGeometry& grid, bool wraps) {
  const auto nx = static_cast<std::uint64_t>(grid.nx);
  const std::uint64_t i = node % nx, j = node / nx;
  if (face == OtisFace::south) return j == 0 ? std::nullopt : std::optional(node - nx);
  if (i > 0) return node - 1;
  return wraps ? std::optional(node + nx - 1) : std::nullopt;
}

// The index of `key` in the ascending `sorted`; throws when it is not there.
std::size_t index_of(const std::vector<std::uint64_t>& sorted, std::uint64_t key,
                     const std::string& path) {
  const auto found = std::lower_bound(sorted.begin(), sorted.end(), key);
  if (found == sorted.end() || *found != key)
    throw AtlasError(path, "a block the job did not list was read");
  return static_cast<std::size_t>(found - sorted.begin());
}

// The transports (or the depths) of one wave at the face nodes of one job.
class FaceNodes : public NodeValues {
 public:
  FaceNodes(const OtisElevationFile& transports, int constituent, FieldQuantity quantity,
            std::shared_ptr<const OtisJobFaces> job)
      : transports_(transports), quantity_(quantity), job_(std::move(job)) {
    if (quantity_ == FieldQuantity::transport_east || quantity_ == FieldQuantity::transport_north) {
      values_.resize(2 * job_->nodes.size());
      transports_.read_cells(constituent, job_->nodes, values_.data());
    }
  }

  void read(const NodeBlock& block, std::optional<WaveConstant>* out) const override {
    const auto nx = static_cast<std::uint64_t>(transports_.geometry().nx);
    for (long j = 0; j < block.lat_count; ++j) {
      for (long i = 0; i < block.lon_count; ++i) {
        const std::uint64_t node = static_cast<std::uint64_t>(block.lat_first + j) * nx +
                                   static_cast<std::uint64_t>(block.lon_first + i);
        const std::size_t n = index_of(job_->nodes, node, transports_.path());
        std::optional<WaveConstant>& value = out[j * block.lon_count + i];
        value.reset();
        if (!(job_->depth_m[n] > 0.0f)) continue;
        if (values_.empty()) {  // a depth: a constant of phase 0
          value = WaveConstant{job_->depth_m[n], 0.0};
          continue;
        }
        // U and V as complex amplitudes, same convention as the elevation (OTPS README), in
        // the file's unit.
        const std::complex<float> t =
            values_[2 * n + (quantity_ == FieldQuantity::transport_east ? 0 : 1)];
        value = WaveConstant{std::abs(std::complex<double>(t)) * transports_.metres_per_unit(),
                             phase_lag_deg(t.real(), t.imag())};
      }
    }
  }

 private:
  const OtisElevationFile& transports_;
  FieldQuantity quantity_;
  std::shared_ptr<const OtisJobFaces> job_;
  std::vector<std::complex<float>> values_;  // U, V of each face node
};

// One quantity of one wave on the west or the south faces.
class FaceField : public WaveField {
 public:
  FaceField(std::shared_ptr<const OtisElevationFile> transports, int constituent,
            FieldQuantity quantity, std::shared_ptr<const OtisFaceDepths> faces, GridAxis lon,
            GridAxis lat, std::shared_ptr<const MapProjection> projection)
      : transports_(std::move(transports)),
        constituent_(constituent),
        quantity_(quantity),
        faces_(std::move(faces)),
        lon_(lon),
        lat_(lat),
        projection_(std::move(projection)) {}

  const std::string& path() const override { return transports_->path(); }
  const GridAxis& lon() const override { return lon_; }
  const GridAxis& lat() const override { return lat_; }
  const MapProjection* projection() const override { return projection_.get(); }
  std::unique_ptr<NodeValues> start_job(const BlockLister& list) const override {
    return std::make_unique<FaceNodes>(*transports_, constituent_, quantity_,
                                       faces_->faces_of_job(list));
  }

 private:
  std::shared_ptr<const OtisElevationFile> transports_;
  int constituent_;
  FieldQuantity quantity_;
  std::shared_ptr<const OtisFaceDepths> faces_;
  GridAxis lon_, lat_;
  std::shared_ptr<const MapProjection> projection_;
};

// The axis of the faces: the centres' axis moved half a step back.
GridAxis faces_axis(GridAxis centres) {
  centres.first_deg -= 0.5 * centres.step_deg;
  return centres;
}

}  // namespace

std::shared_ptr<const OtisJobFaces> OtisFaceDepths::faces_of_job(const BlockLister& list) const {
  const OtisGeometry& grid = grid_->geometry();
  std::vector<NodeBlock> blocks = listed_blocks(*grid_, list);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (latest_ && same_blocks(blocks, latest_->blocks)) return latest_;
  }
  std::vector<std::uint64_t> nodes = cells_of(blocks, grid.nx);
  // The cells on both sides of each face.
  std::vector<std::uint64_t> cells = nodes;
  for (std::uint64_t node : nodes)
    if (const auto beyond = cell_beyond(node, face_, grid, wraps_)) cells.push_back(*beyond);
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  std::vector<float> cell_depth_m;
  grid_->read_wet_depths(cells, cell_depth_m);

  auto job = std::make_shared<OtisJobFaces>();
  job->depth_m.resize(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const float own_m = cell_depth_m[index_of(cells, nodes[n], grid_->path())];
    const auto beyond = cell_beyond(nodes[n], face_, grid, wraps_);
    const float other_m = beyond ? cell_depth_m[index_of(cells, *beyond, grid_->path())] : own_m;
    // Wet where both cells are; the depth of a face, the mean of its two cells' (Arakawa C-grid).
    job->depth_m[n] = own_m > 0.0f && other_m > 0.0f ? 0.5f * (own_m + other_m) : 0.0f;
  }
  job->nodes = std::move(nodes);
  job->blocks = std::move(blocks);
  const std::lock_guard<std::mutex> lock(mutex_);
  latest_ = job;
  return job;
}

OtisCurrentFields otis_current_fields(std::shared_ptr<const OtisElevationFile> transports,
                                      int constituent, std::shared_ptr<const OtisFaceDepths> west,
                                      std::shared_ptr<const OtisFaceDepths> south,
                                      const GridAxis& lon, const GridAxis& lat,
                                      std::shared_ptr<const MapProjection> projection) {
  OtisCurrentFields fields;
  const FieldQuantity quantities[] = {FieldQuantity::transport_east, FieldQuantity::transport_north,
                                      FieldQuantity::depth_east, FieldQuantity::depth_north};
  for (FieldQuantity quantity : quantities) {
    const bool east =
        quantity == FieldQuantity::transport_east || quantity == FieldQuantity::depth_east;
    fields[current_index(quantity)] = std::make_unique<FaceField>(
        transports, constituent, quantity, east ? west : south, east ? faces_axis(lon) : lon,
        east ? lat : faces_axis(lat), projection);
  }
  return fields;
}

}  // namespace fes
