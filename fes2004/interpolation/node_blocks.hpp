// The nodes of a rectangle of grid positions, in the blocks a reader takes.
#pragma once

#include <functional>

#include "reading/wave_field.hpp"

namespace fes {

// Receives a block and the grid position (i, j) of its first node.
using BlockAt = std::function<void(const NodeBlock& block, long i, long j)>;

// The nodes at positions i_first..i_last along the longitude axis (x on a map projection) and
// j_first..j_last along the latitude axis (y), in blocks of at most kMaxBlockSide a side, each
// handed to `take`. Positions are integers before wrapping: on a global grid a position past the
// seam stands for its node there, and a block ends at the seam; positions off a grid that does
// not wrap are passed over. Latitude axes never wrap. A range wider than a global grid's turn
// gives nodes twice: callers keep to one turn.
void for_each_block(const WaveField& field, long i_first, long i_last, long j_first, long j_last,
                    const BlockAt& take);

}  // namespace fes
