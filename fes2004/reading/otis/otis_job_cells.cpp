// A job's cells of an OTIS grid, their land mask read once and shared by the model's waves.
#include "reading/otis/otis_job_cells.hpp"

#include <algorithm>

#include "base/atlas_error.hpp"

namespace fes {

namespace {

bool same_block(const NodeBlock& a, const NodeBlock& b) {
  return a.lon_first == b.lon_first && a.lon_count == b.lon_count && a.lat_first == b.lat_first &&
         a.lat_count == b.lat_count;
}

}  // namespace

// Order counts: the same blocks listed in another sequence compare unequal, which costs a fresh
// read but never gives wrong cells. Lists of different lengths are unequal too.
bool same_blocks(const std::vector<NodeBlock>& a, const std::vector<NodeBlock>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_block);
}

std::vector<NodeBlock> listed_blocks(const OtisGridFile& grid, const BlockLister& list) {
  const OtisGeometry& geometry = grid.geometry();
  std::vector<NodeBlock> blocks;
  list([&](const NodeBlock& block) {
    // A block may end exactly on the edge: with nx = 10, first column 8 and count 2 pass, count 3
    // throws. Ruling out negatives here keeps the unsigned casts in cells_of valid.
    if (block.lon_first < 0 || block.lat_first < 0 || block.lon_count < 0 || block.lat_count < 0 ||
        block.lon_first + block.lon_count > geometry.nx ||
        block.lat_first + block.lat_count > geometry.ny)
      throw AtlasError(grid.path(), "a block outside the grid was asked for");
    blocks.push_back(block);
  });
  return blocks;
}

std::vector<std::uint64_t> cells_of(const std::vector<NodeBlock>& blocks, long nx) {
  std::vector<std::uint64_t> cells;
  for (const NodeBlock& block : blocks) {
    for (long j = block.lat_first; j < block.lat_first + block.lat_count; ++j) {
      const std::uint64_t row = static_cast<std::uint64_t>(j) * static_cast<std::uint64_t>(nx);
      for (long i = block.lon_first; i < block.lon_first + block.lon_count; ++i)
        cells.push_back(row + static_cast<std::uint64_t>(i));
    }
  }
  // Blocks may overlap, and the grid file's reads need ascending, distinct cells. With nx = 10,
  // columns 2..3 and 3..4 of row 1 give 12, 13, 13, 14, reduced to 12, 13, 14.
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

std::shared_ptr<const OtisJobCells> OtisJobMask::cells_of_job(const BlockLister& list) const {
  std::vector<NodeBlock> blocks = listed_blocks(*grid_, list);
  {
    // The waves of one job list the same blocks: comparing them is cheaper than their cells.
    const std::lock_guard<std::mutex> lock(mutex_);
    if (latest_ && same_blocks(blocks, latest_->blocks)) return latest_;
  }
  // The file is read with the mutex released, so threads that miss together may each read the same
  // cells; each returns its own complete result.
  auto job = std::make_shared<OtisJobCells>();
  job->cells = cells_of(blocks, grid_->geometry().nx);
  grid_->read_wet_cells(job->cells, job->wet);
  job->blocks = std::move(blocks);
  const std::lock_guard<std::mutex> lock(mutex_);
  // Replaced only after the read succeeded, so a throw leaves the previous job in place. Callers
  // still holding that job keep it alive through their shared_ptr.
  latest_ = job;
  return job;
}

}  // namespace fes
