// The stored numbers of chosen cells of 2-D variables of a NetCDF-4 file, read tile by tile
// (a tile is a chunk of the file, or a slice of one too large to hold in memory): each tile
// is read, and so inflated, once, whatever the order and the repeats of the cells asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reading/netcdf/netcdf_file.hpp"

namespace fes {

class StoredCells {
 public:
  // Reads cells row * `columns` + column (in the variables' own dimension order) of each of
  // `varids`, variables of `file` of `columns` columns (of their plane `plane`, when 0 or
  // more, of 3-D variables: NetcdfFile::read_block). Throws AtlasError naming the file when a
  // read fails.
  StoredCells(const NetcdfFile& file, const std::vector<int>& varids, std::size_t columns,
              std::vector<std::uint64_t> cells, long plane = -1);

  // A block as NetcdfFile::read_block gives it; every cell of it must have been asked for.
  void read_block(int varid, const std::size_t start[2], const std::size_t count[2],
                  double* out) const;

 private:
  std::size_t columns_;
  std::vector<int> varids_;
  std::vector<std::uint64_t> cells_;         // sorted, distinct
  std::vector<std::vector<double>> values_;  // values_[k][n]: variable varids_[k], cells_[n]
};

}  // namespace fes
