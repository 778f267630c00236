// The stored numbers of chosen cells of 2-D variables of a NetCDF-4 file, read tile by tile
// (a tile is a chunk of the file, or a slice of one too large to hold in memory): each tile
// is read, and so inflated, once, whatever the order and the repeats of the cells asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "reading/netcdf/netcdf_file.hpp"

namespace fes {

class StoredCells {
 public:
  // Reads cells row * `columns` + column (in the variables' own dimension order) of each of
  // `varids`, variables of `file` of `columns` columns (of their planes `first_plane` to
  // first_plane + planes - 1, when first_plane is 0 or more, of 3-D variables:
  // NetcdfFile::read_block). Throws AtlasError naming the file when a read fails.
  StoredCells(const NetcdfFile& file, const std::vector<int>& varids, std::size_t columns,
              std::vector<std::uint64_t> cells, long first_plane = -1, std::size_t planes = 1);

  // A block as NetcdfFile::read_block gives it (of `plane`, one of those read); every cell of
  // it must have been asked for.
  void read_block(int varid, const std::size_t start[2], const std::size_t count[2], double* out,
                  long plane = -1) const;

  // Whether it holds `cells` (as given to the constructor) of `plane` of `varids`.
  bool holds(const std::vector<int>& varids, const std::vector<std::uint64_t>& cells,
             long plane) const;
  long first_plane() const { return first_plane_; }
  // The values it holds.
  std::size_t value_count() const { return planes_ * cells_.size() * varids_.size(); }

 private:
  std::size_t columns_;
  std::vector<int> varids_;
  long first_plane_;
  std::size_t planes_;
  std::vector<std::uint64_t> asked_;         // as asked for
  std::vector<std::uint64_t> cells_;         // sorted, distinct
  std::vector<std::vector<double>> values_;  // values_[k][p * cells + n]: variable varids_[k],
                                             // plane first_plane_ + p, cells_[n]
};

// The cells of the waves of one file whose variables are 3-D, one wave a plane: a chunk
// holds several planes, and inflating it for one plane inflates them all, so the cells a job
// asks of one plane are read from all the planes of its chunks (a run of planes) at once and
// kept for the waves of the other planes, which ask the same cells in turn, in any order. A
// run is let go once each of its planes was asked for, or when the runs kept hold more than
// kMaxKeptValues values (the oldest first). Guarded, for jobs on several threads.
class SharedPlaneCells {
 public:
  static constexpr std::size_t kMaxKeptValues = std::size_t{4} << 20;  // 32 MiB as doubles

  // The cells of `plane` of `varids` (see StoredCells).
  std::shared_ptr<const StoredCells> cells(const NetcdfFile& file, const std::vector<int>& varids,
                                           std::size_t columns,
                                           const std::vector<std::uint64_t>& cells, long plane);

 private:
  struct Kept {
    std::shared_ptr<const StoredCells> cells;
    std::vector<bool> asked;  // by plane of the run
  };
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

}  // namespace fes
