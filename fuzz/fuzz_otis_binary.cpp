// The OTIS binary reader on arbitrary bytes, taken as an elevation file, as a grid file and as
// a control file: every open either succeeds or throws AtlasError, and a file that opens
// gives its corner cells and a block, reading only inside the file.
#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "base/atlas_error.hpp"
#include "reading/otis/otis_binary.hpp"
#include "support.h"

namespace {

void read_elevations(const std::string& path) {
  try {
    const fes::OtisElevationFile file(path);
    const fes::OtisGeometry& grid = file.geometry();
    require(grid.nx >= 1 && grid.ny >= 1 && !file.constituents().empty());
    const std::uint64_t last = static_cast<std::uint64_t>(grid.nx) * grid.ny - 1;
    std::vector<std::uint64_t> cells = {0};
    if (last > 0) cells.push_back(last);
    std::vector<std::complex<float>> values(4);
    const fes::CellBlock block{0, 0, std::min(2L, grid.nx), std::min(2L, grid.ny)};
    for (std::size_t c = 0; c < std::min<std::size_t>(file.constituents().size(), 3); ++c) {
      file.read_cells(static_cast<int>(c), cells, values.data());
      file.read_block(static_cast<int>(c), block, values.data());
    }
  } catch (const fes::AtlasError&) {
  }
}

void read_grid(const std::string& path) {
  try {
    const fes::OtisGridFile grid(path);
    std::vector<bool> wet;
    const std::uint64_t last =
        static_cast<std::uint64_t>(grid.geometry().nx) * grid.geometry().ny - 1;
    grid.read_wet_cells(
        last > 0 ? std::vector<std::uint64_t>{0, last} : std::vector<std::uint64_t>{0}, wet);
    require(wet.size() == (last > 0 ? 2u : 1u));
  } catch (const fes::AtlasError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One file, read in each role: its name makes it a control file as well.
  static const std::string path = scratchpath("otis/Model_fuzz");
  writebytes(path, data, size);
  read_elevations(path);
  read_grid(path);
  try {
    const fes::OtisModel model = fes::locate_otis_model(path);
    require(!model.elevation_files.empty());
  } catch (const fes::AtlasError&) {
  }
  return 0;
}
