// The floor of reading the benchmark atlas: inflates, once each, the chunks of the amplitude
// and phase of the 14 waves the extraction reads, one chunk at a time, with no chunk cache.
//   bench-atlas-floor FOLDER                          every chunk
//   bench-atlas-floor FOLDER LAT0 LAT1 LON0 LON1      the chunks holding nodes of that box
// (degrees; longitudes east of Greenwich, 0 to 360). Prints the chunks and bytes inflated.
#include <malloc.h>
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "extraction_waves.hpp"

namespace {

void check(int status, const std::string& doing) {
  if (status != NC_NOERR) throw std::runtime_error(doing + ": " + nc_strerror(status));
}

// Node range [first, last] of the box on an axis of `count` nodes from first_deg by step_deg.
void node_range(double low_deg, double high_deg, double first_deg, double step_deg,
                std::size_t count, std::size_t& first, std::size_t& last) {
  first = static_cast<std::size_t>(std::max(0.0, std::floor((low_deg - first_deg) / step_deg)));
  last =
      std::min(count - 1, static_cast<std::size_t>(std::ceil((high_deg - first_deg) / step_deg)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: bench-atlas-floor FOLDER [LAT0 LAT1 LON0 LON1]\n");
    return 2;
  }
  // As the atlas reader does: the chunk-sized buffers HDF5 allocates for every chunk are
  // served and kept by the heap instead of being mapped afresh each time.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  try {
    std::size_t chunks = 0, bytes = 0;
    std::vector<float> buffer;
    for (const char* wave : bench::kExtractionWaves) {
      const std::string path = std::string(argv[1]) + "/" + wave + ".nc";
      int ncid = -1;
      check(nc_open(path.c_str(), NC_NOWRITE, &ncid), path);
      for (const char* name : {"amplitude", "phase"}) {
        int varid = -1, dims[2], storage = 0;
        std::size_t length[2], chunk[2];
        check(nc_inq_varid(ncid, name, &varid), name);
        check(nc_inq_vardimid(ncid, varid, dims), name);
        check(nc_inq_dimlen(ncid, dims[0], &length[0]), name);
        check(nc_inq_dimlen(ncid, dims[1], &length[1]), name);
        check(nc_inq_var_chunking(ncid, varid, &storage, chunk), name);
        check(nc_set_var_chunk_cache(ncid, varid, 0, 1, 0.75f), name);
        // Rows and columns of nodes wanted: all, or the box's (a 1/16-degree grid from
        // -90 and from 0 degrees).
        std::size_t first[2] = {0, 0}, last[2] = {length[0] - 1, length[1] - 1};
        if (argc == 6) {
          node_range(std::atof(argv[2]), std::atof(argv[3]), -90.0, 1.0 / 16, length[0], first[0],
                     last[0]);
          node_range(std::atof(argv[4]), std::atof(argv[5]), 0.0, 1.0 / 16, length[1], first[1],
                     last[1]);
        }
        buffer.resize(chunk[0] * chunk[1]);
        for (std::size_t r = first[0] / chunk[0] * chunk[0]; r <= last[0]; r += chunk[0]) {
          for (std::size_t c = first[1] / chunk[1] * chunk[1]; c <= last[1]; c += chunk[1]) {
            const std::size_t start[2] = {r, c};
            const std::size_t count[2] = {std::min(chunk[0], length[0] - r),
                                          std::min(chunk[1], length[1] - c)};
            check(nc_get_vara_float(ncid, varid, start, count, buffer.data()), path);
            ++chunks;
            bytes += count[0] * count[1] * sizeof(float);
          }
        }
      }
      check(nc_close(ncid), path);
    }
    std::printf("%zu chunks, %.1f MiB inflated\n", chunks, bytes / 1048576.0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench-atlas-floor: %s\n", error.what());
    return 1;
  }
  return 0;
}
