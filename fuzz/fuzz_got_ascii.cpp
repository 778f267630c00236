// The GOT ASCII grid reader on arbitrary bytes: the header either opens or throws AtlasError,
// and a grid that opens gives its first, middle and last cells in one pass, or refuses the
// file with AtlasError.
#include <cmath>
#include <string>
#include <vector>

#include "base/atlas_error.hpp"
#include "reading/got_ascii/got_ascii_grid.hpp"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchpath("got/m2.d");
  writebytes(path, data, size);
  try {
    const fes::GotAsciiGrid grid(path);
    const std::uint64_t nodes = static_cast<std::uint64_t>(grid.header().nlat) * grid.header().nlon;
    require(nodes >= 4 && nodes <= 2 * size);
    const std::vector<std::uint64_t> cells = {0, nodes / 2, nodes - 1};
    std::vector<double> amplitude, phase;
    grid.read_cells(cells, amplitude, phase);
    require(amplitude.size() == 3 && phase.size() == 3);
    for (double value : amplitude) require(std::isnan(value) || std::isfinite(value));
  } catch (const fes::AtlasError&) {
  }
  return 0;
}
