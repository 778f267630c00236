// The cells a job reads from an OTIS model and their land mask, read once per job for all the
// model's waves.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "reading/otis/otis_binary.hpp"
#include "reading/wave_field.hpp"

namespace fes {

// The cells of one job on an OTIS grid: the blocks it may read as listed, every cell of them
// (j * nx + i, ascending, distinct) and whether each is wet.
struct OtisJobCells {
  std::vector<NodeBlock> blocks;
  std::vector<std::uint64_t> cells;
  std::vector<bool> wet;
};

// The blocks `list` gives, each checked to lie on the grid (else AtlasError naming the grid
// file); whether two jobs list the same blocks; the cells of blocks (j * nx + i, ascending,
// distinct).
std::vector<NodeBlock> listed_blocks(const OtisGridFile& grid, const BlockLister& list);
bool same_blocks(const std::vector<NodeBlock>& a, const std::vector<NodeBlock>& b);
std::vector<std::uint64_t> cells_of(const std::vector<NodeBlock>& blocks, long nx);

// The land mask of an OTIS model as its jobs take it. A job's first wave reads the depth and
// mask of the job's cells; the model's other waves, listing the same blocks, share them. One
// job's cells are kept, replaced by the next job of other blocks; calls from several threads at
// once are safe. Memory: the cells of the latest job, never the grid's.
class OtisJobMask {
 public:
  explicit OtisJobMask(std::shared_ptr<const OtisGridFile> grid) : grid_(std::move(grid)) {}

  // The cells of the blocks `list` gives and their wet flags. Throws AtlasError naming the grid
  // file when a block lies outside the grid or the file cannot be read.
  std::shared_ptr<const OtisJobCells> cells_of_job(const BlockLister& list) const;

 private:
  std::shared_ptr<const OtisGridFile> grid_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const OtisJobCells> latest_;
};

}  // namespace fes
