// Tiling a rectangle of grid positions into blocks of nodes.
#include "interpolation/node_blocks.hpp"

#include <algorithm>

namespace fes {

void for_each_block(const WaveField& field, long i_first, long i_last, long j_first, long j_last,
                    const BlockAt& take) {
  const GridAxis& lon = field.lon();
  const long row_first = std::max(j_first, 0L), row_last = std::min(j_last, field.lat().count - 1);
  for (long j = row_first; j <= row_last; j += kMaxBlockSide) {
    const long rows = std::min(kMaxBlockSide, row_last - j + 1);
    long i = i_first;
    while (i <= i_last) {
      const long first_node = lon.node(i);
      if (first_node < 0) {
        ++i;
        continue;
      }
      // A run of consecutive nodes, split at the seam of a global grid.
      long columns = 1;
      while (i + columns <= i_last && columns < kMaxBlockSide &&
             lon.node(i + columns) == first_node + columns)
        ++columns;
      take({first_node, columns, j, rows}, i, j);
      i += columns;
    }
  }
}

}  // namespace fes
