// The OTIS binary reader on arbitrary bytes, taken as an elevation file (with the local
// solutions of a compact atlas binary after its global records), as a grid file and as a
// control file: every open either succeeds or throws AtlasError, and a file that opens gives
// its corner cells and a block, reading only inside the file. The bytes are also the
// elevation file of a polar model (CATS2008, grid in km) beside a sound grid file, read at
// three points through PROJ: a result of 0 or 1, no crash.
#include <algorithm>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "atlas_extraction.h"
#include "base/atlas_error.hpp"
#include "reading/otis/otis_binary.hpp"
#include "reading/otis/otis_local_solutions.hpp"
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
    // The local solutions of a compact atlas binary after the global records.
    const fes::FortranRecords records(path);
    for (const auto& local : fes::read_otis_local_solutions(records, file.records_end()))
      require(local.nodes >= 1 && !local.constituents.empty());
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

// Appends `value` big-endian.
void put_word(std::string& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

void put_float(std::string& bytes, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  put_word(bytes, bits);
}

// A sound OTIS grid file of 2 x 2 wet cells of 5 km, x 555..565 km and y 1535..1545 km on the
// CATS2008 projection: header, one open-boundary pair, depth, mask, each record framed.
void write_polar_grid(const std::string& path) {
  std::string bytes;
  auto record = [&bytes](const std::string& payload) {
    put_word(bytes, static_cast<std::uint32_t>(payload.size()));
    bytes += payload;
    put_word(bytes, static_cast<std::uint32_t>(payload.size()));
  };
  std::string header, boundary, depth, mask;
  put_word(header, 2), put_word(header, 2);
  for (float limit : {1535.0f, 1545.0f, 555.0f, 565.0f, 30.0f}) put_float(header, limit);
  put_word(header, 1);
  put_word(boundary, 1), put_word(boundary, 1);
  for (int k = 0; k < 4; ++k) put_float(depth, 500.0f), put_word(mask, 1);
  for (const std::string* payload : {&header, &boundary, &depth, &mask}) record(*payload);
  writebytes(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void extract_polar(const std::string& folder) {
  // In the grid's cells; on the far side of the pole; the pole itself.
  const double lat_deg[3] = {-75.0, 75.0, -90.0};
  const double lon_deg[3] = {-50.0, 110.0, 0.0};
  require_extraction_or_refusal(folder, lat_deg, lon_deg);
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
  static const std::string polar = scratchpath("polar/hf.CATS2008.out");
  static const bool grid_written = [] {
    write_polar_grid(scratchpath("polar/grid_CATS2008"));
    return true;
  }();
  (void)grid_written;
  writebytes(polar, data, size);
  extract_polar(polar.substr(0, polar.rfind('/')));
  return 0;
}
