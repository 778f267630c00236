// The GOT ASCII grid reader on arbitrary bytes, read as they are (a gzip file when they start
// with its magic bytes) and gzip-compressed: the header either opens or throws AtlasError, and
// a grid that opens gives its first, middle and last cells in one pass, or refuses the file
// with AtlasError.
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/atlas_error.hpp"
#include "reading/got_ascii/got_ascii_grid.hpp"
#include "support.h"

namespace {

// Deflate's largest inflation (zlib's technical notes).
constexpr double kMaxInflation = 1032.0;

void read_grid(const std::string& path, double most_text_bytes) {
  try {
    const fes::GotAsciiGrid grid(path);
    const std::uint64_t nodes = static_cast<std::uint64_t>(grid.header().nlat) * grid.header().nlon;
    require(nodes >= 4 && static_cast<double>(nodes) <= most_text_bytes / 2.0);
    const std::vector<std::uint64_t> cells = {0, nodes / 2, nodes - 1};
    std::vector<double> amplitude, phase;
    grid.read_cells(cells, amplitude, phase);
    require(amplitude.size() == 3 && phase.size() == 3);
    for (double value : amplitude) require(std::isnan(value) || std::isfinite(value));
  } catch (const fes::AtlasError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string plain = scratchpath("got/m2.d");
  static const std::string packed = scratchpath("got/m2.d.gz");
  writebytes(plain, data, size);
  const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
  read_grid(plain, static_cast<double>(size) * (gzip ? kMaxInflation : 1.0));
  gzFile out = gzopen(packed.c_str(), "wb1");
  require(out != nullptr);
  require(size == 0 || gzwrite(out, data, static_cast<unsigned>(size)) == static_cast<int>(size));
  gzclose(out);
  // The reader bounds a gzip file's text by deflate's largest inflation of its size.
  read_grid(packed, static_cast<double>(std::filesystem::file_size(packed)) * kMaxInflation);
  return 0;
}
