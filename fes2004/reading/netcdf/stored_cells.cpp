// Reading chosen cells of NetCDF-4 variables tile by tile.
#include "reading/netcdf/stored_cells.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "base/atlas_error.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace fes {

// Sorts the cells and drops repeats, then for each variable groups them by tile, so that a tile is
// read once and its cells are picked out of the buffer. A negative first_plane means 2-D
// variables, and planes then counts as 1. asked_ must be copied before cells is moved from, which
// the order of the member declarations ensures.
StoredCells::StoredCells(const NetcdfFile& file, const std::vector<int>& varids,
                         std::size_t columns, std::vector<std::uint64_t> cells, long first_plane,
                         std::size_t planes)
    : columns_(columns),
      varids_(varids),
      first_plane_(first_plane),
      planes_(first_plane >= 0 ? planes : 1),
      asked_(cells),
      cells_(std::move(cells)) {
  const long plane = first_plane;
  std::sort(cells_.begin(), cells_.end());
  cells_.erase(std::unique(cells_.begin(), cells_.end()), cells_.end());
  // Tiles are read as stored and only the cells asked for converted: a whole tile in doubles
  // would take twice the memory of floats, and its conversion most of the time.
  std::unique_ptr<unsigned char[]> tile;
  std::size_t tile_bytes = 0;
  for (int varid : varids_) {
    // Added even when no cell is asked for, so that values_[k] stays matched to varids_[k].
    std::vector<double>& values = values_.emplace_back(planes_ * cells_.size());
    if (cells_.empty()) continue;
    const std::vector<int> var_dims = file.variable_dimensions(varid);
    // A 3-D variable has its planes as dimension 0, so its rows are dimension 1.
    const std::size_t rows = file.dimension_length(var_dims[plane >= 0 ? 1 : 0]);
    const std::array<std::size_t, 2> shape = file.tile_shape(varid, plane);
    const NetcdfType* type = find_netcdf_type(file.variable_type(varid));
    if (!type || !type->number)
      file.fail("variable " + file.variable_name(varid) + " is not numeric");
    const std::size_t value_bytes = type->bytes;
    // The buffer serves all the variables and only grows; the old one is freed first so that the
    // two are never held together.
    if (tile_bytes < planes_ * shape[0] * shape[1] * value_bytes) {
      tile.reset();
      tile_bytes = planes_ * shape[0] * shape[1] * value_bytes;
      tile.reset(new unsigned char[tile_bytes]);
    }
    // Rounded up to count a partial last tile: 10 columns in tiles 4 wide make 3.
    const std::size_t tile_columns = (columns_ + shape[1] - 1) / shape[1];
    // (tile, cell index) in tile order: the cells of one tile come together.
    std::vector<std::pair<std::uint64_t, std::size_t>> order(cells_.size());
    for (std::size_t n = 0; n < cells_.size(); ++n) {
      const std::uint64_t row = cells_[n] / columns_, column = cells_[n] % columns_;
      // With 10 columns and 4 x 4 tiles, cell 59 is row 5, column 9, so its tile is 1 * 3 + 2 = 5,
      // which starts at row 4, column 8.
      order[n] = {(row / shape[0]) * tile_columns + column / shape[1], n};
    }
    std::sort(order.begin(), order.end());
    for (std::size_t first = 0; first < order.size();) {
      const std::uint64_t id = order[first].first;
      const std::size_t start[2] = {(id / tile_columns) * shape[0], (id % tile_columns) * shape[1]};
      // Tiles at the far edges are cut to the grid: the one starting at column 8 of 10 is 2 wide.
      const std::size_t count[2] = {std::min(shape[0], rows - start[0]),
                                    std::min(shape[1], columns_ - start[1])};
      file.read_stored_block(varid, start, count, tile.get(), plane, planes_);
      for (; first < order.size() && order[first].first == id; ++first) {
        const std::size_t n = order[first].second;
        const std::size_t row = cells_[n] / columns_ - start[0];
        const std::size_t column = cells_[n] % columns_ - start[1];
        // The buffer is packed by the cut counts, not the full tile shape: in a 4 x 2 block, plane
        // 1, row 1, column 1 is value (1 * 4 + 1) * 2 + 1 = 11.
        for (std::size_t p = 0; p < planes_; ++p)
          values[p * cells_.size() + n] = type->to_double(
              tile.get() + ((p * count[0] + row) * count[1] + column) * value_bytes);
      }
    }
  }
}

// Finds each cell by binary search in the sorted cells_. The caller must pass a varid and a plane
// that were read; only the cells are checked.
void StoredCells::read_block(int varid, const std::size_t start[2], const std::size_t count[2],
                             double* out, long plane) const {
  const auto k = std::find(varids_.begin(), varids_.end(), varid) - varids_.begin();
  const std::size_t p = plane >= 0 ? static_cast<std::size_t>(plane - first_plane_) : 0;
  const std::size_t offset = p * cells_.size();
  for (std::size_t r = 0; r < count[0]; ++r) {
    for (std::size_t c = 0; c < count[1]; ++c) {
      const std::uint64_t cell = (start[0] + r) * columns_ + start[1] + c;
      const auto found = std::lower_bound(cells_.begin(), cells_.end(), cell);
      if (found == cells_.end() || *found != cell)
        throw AtlasError("tide atlas reader: a cell was read that was not asked for");
      *out++ = values_[k][offset + (found - cells_.begin())];
    }
  }
}

// Compares with the list as asked, so the same cells in another order or with other repeats do not
// match.
bool StoredCells::holds(const std::vector<int>& varids, const std::vector<std::uint64_t>& cells,
                        long plane) const {
  return varids == varids_ && plane >= first_plane_ &&
         plane < first_plane_ + static_cast<long>(planes_) && cells == asked_;
}

std::shared_ptr<const StoredCells> SharedPlaneCells::cells(const NetcdfFile& file,
                                                           const std::vector<int>& varids,
                                                           std::size_t columns,
                                                           const std::vector<std::uint64_t>& cells,
                                                           long plane) {
  // Held during the read too, so threads wanting planes of one run wait for a single read instead
  // of repeating it.
  const std::lock_guard<std::mutex> hold(mutex_);
  auto kept = std::find_if(kept_.begin(), kept_.end(),
                           [&](const Kept& k) { return k.cells->holds(varids, cells, plane); });
  if (kept == kept_.end()) {
    // The planes of the chunks holding `plane`, when the variables' chunks hold the same planes.
    std::size_t per_chunk = file.planes_per_chunk(varids.front());
    for (int varid : varids)
      if (file.planes_per_chunk(varid) != per_chunk) per_chunk = 1;
    const std::size_t count = file.dimension_length(file.variable_dimensions(varids.front())[0]);
    // With 4 planes a chunk and 7 in all, plane 6 gives a run from 4, cut to 3 planes.
    const std::size_t first = static_cast<std::size_t>(plane) / per_chunk * per_chunk;
    const std::size_t planes = std::min(per_chunk, count - first);
    kept_.push_back({std::make_shared<const StoredCells>(file, varids, columns, cells,
                                                         static_cast<long>(first), planes),
                     std::vector<bool>(planes, false)});
    // The oldest runs go first when the runs kept hold more than kMaxKeptValues.
    std::size_t values = 0;
    for (const Kept& k : kept_) values += k.cells->value_count();
    // The newest run stays even when it alone exceeds the limit, since it is about to be returned.
    while (kept_.size() > 1 && values > kMaxKeptValues) {
      values -= kept_.front().cells->value_count();
      kept_.erase(kept_.begin());
    }
    // Taken again here because push_back and erase invalidate iterators.
    kept = kept_.end() - 1;
  }
  // This copy keeps the cells alive for the caller after their run is erased from kept_.
  const std::shared_ptr<const StoredCells> found = kept->cells;
  // Each wave asks once a job: a run all of whose planes were asked for is done.
  kept->asked[static_cast<std::size_t>(plane - found->first_plane())] = true;
  // A run of one plane goes at once, so asking for that plane again reads it again.
  if (std::find(kept->asked.begin(), kept->asked.end(), false) == kept->asked.end())
    kept_.erase(kept);
  return found;
}

}  // namespace fes
