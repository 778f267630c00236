// The local solutions of the compact binary release of the TPXO atlases (hf.tpxo8_atlas_30_v1):
// an OTIS elevation file whose global records, on a coarse grid, are followed by local
// solutions at finer resolution, each of three kinds of big-endian Fortran records:
//   header: nx, ny, nc, nz (int32), latitude and longitude limits (float32 pairs), nc names of
//           4 characters, a name of 20 characters;
//   the node indices: nz column indices, then nz row indices (int32, from 1);
//   per constituent: nz complex float32 (real, imaginary) at those nodes.
// Its transport file (uv.tpxo8_atlas_30_v1) follows its global records with local solutions of
// U and V, each on nodes of its own:
//   header: nx, ny, nc, nu, nv (int32), the limits, the names, a name of 20 characters;
//   the u-node indices (nu columns, then nu rows), then the v-node indices (nv, nv);
//   per constituent: nu complex float32 (U), then nv complex float32 (V).
// Layout as the pyTMD readers of the release (read_atlas_elevation, read_atlas_transport) take it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reading/otis/otis_binary.hpp"

namespace fes {

// One local solution as its header record describes it.
struct OtisLocalSolution {
  std::string name;                // as stored, printable characters only, trimmed
  long nx = 0, ny = 0, nodes = 0;  // nodes: of the elevation, or of U in a transport file
  long v_nodes = 0;                // of V in a transport file
  std::vector<std::string> constituents;
};

// The local solutions stored from `offset` (the end of the global records,
// OtisElevationFile::records_end) to the end of the file, every record checked against the file and
// its header; none when the file ends there. `transports`: those of a transport file. Throws
// AtlasError naming the file when the bytes there are not local solutions.
std::vector<OtisLocalSolution> read_otis_local_solutions(const FortranRecords& file,
                                                         std::uint64_t offset,
                                                         bool transports = false);

}  // namespace fes
