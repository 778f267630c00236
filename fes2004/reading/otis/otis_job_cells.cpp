// A job's cells of an OTIS grid, their land mask read once and shared by the model's waves.
#include "reading/otis/otis_job_cells.hpp"

#include <algorithm>

#include "base/atlas_error.hpp"

namespace fes {

namespace {

// The cells of every block `list` gives, ascending and distinct.
std::vector<std::uint64_t> listed_cells(const OtisGridFile& grid, const BlockLister& list) {
  const OtisGeometry& geometry = grid.geometry();
  std::vector<std::uint64_t> cells;
  list([&](const NodeBlock& block) {
    if (block.lon_first < 0 || block.lat_first < 0 || block.lon_count < 0 || block.lat_count < 0 ||
        block.lon_first + block.lon_count > geometry.nx ||
        block.lat_first + block.lat_count > geometry.ny)
      throw AtlasError(grid.path(), "a block outside the grid was asked for");
    for (long j = block.lat_first; j < block.lat_first + block.lat_count; ++j) {
      const std::uint64_t row = static_cast<std::uint64_t>(j) * geometry.nx;
      for (long i = block.lon_first; i < block.lon_first + block.lon_count; ++i)
        cells.push_back(row + static_cast<std::uint64_t>(i));
    }
  });
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

}  // namespace

std::shared_ptr<const OtisJobCells> OtisJobMask::cells_of_job(const BlockLister& list) const {
  std::vector<std::uint64_t> cells = listed_cells(*grid_, list);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (latest_ && latest_->cells == cells) return latest_;
  }
  auto job = std::make_shared<OtisJobCells>();
  grid_->read_wet_cells(cells, job->wet);
  job->cells = std::move(cells);
  const std::lock_guard<std::mutex> lock(mutex_);
  latest_ = job;
  return job;
}

}  // namespace fes
