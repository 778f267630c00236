// Tidal currents of an OTIS model: the volume transports of its transport file on the faces of
// its cells (an Arakawa C-grid), and the depth on those faces.
//
// The transport file has the header of the elevation file and, per constituent, a record of
// four float32 a cell: U_re, U_im, V_re, V_im in m^2/s (OTPS README). U lies on the west face
// of cell (i, j), at lon_min + i * dx and the latitude of the cell's centre; V on its south
// face, at the longitude of the centre and lat_min + j * dy. A face lies between two cells:
// it is wet where both are, and its depth is the mean of theirs. A face on the edge of a
// regional grid has one cell, and takes its wetness and depth; on a global grid the west face
// of the first column lies between it and the last. On the grid of a polar model's map
// projection the same holds with x and y in km for longitude and latitude; U and V are still
// eastward and northward, as the makers give them.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "reading/otis/otis_binary.hpp"
#include "reading/polar/map_projection.hpp"
#include "reading/wave_field.hpp"

namespace fes {

// U on the west faces, V on the south faces.
enum class OtisFace { west, south };

// The face nodes of one job: the blocks it may read as listed, every face node of them
// (j * nx + i, ascending, distinct; face (i, j) is stored with cell (i, j)) and the depth at
// each (m, 0 where the face is dry).
struct OtisJobFaces {
  std::vector<NodeBlock> blocks;
  std::vector<std::uint64_t> nodes;
  std::vector<float> depth_m;
};

// The depths of an OTIS model's faces as its jobs take them, read from the grid file once per
// job for all the model's waves (the latest job's kept, as OtisJobMask does); calls from
// several threads at once are safe.
class OtisFaceDepths {
 public:
  OtisFaceDepths(std::shared_ptr<const OtisGridFile> grid, OtisFace face, bool wraps)
      : grid_(std::move(grid)), face_(face), wraps_(wraps) {}

  OtisFace face() const { return face_; }
  const OtisGeometry& geometry() const { return grid_->geometry(); }
  // Throws AtlasError naming the grid file when a block lies off the grid or a read fails.
  std::shared_ptr<const OtisJobFaces> faces_of_job(const BlockLister& list) const;

 private:
  std::shared_ptr<const OtisGridFile> grid_;
  OtisFace face_;
  bool wraps_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const OtisJobFaces> latest_;
};

// The current fields of one wave: its transports and the depths of their faces.
using OtisCurrentFields = CurrentFields;

// The current fields of constituent `constituent` of `transports` (opened with two complex
// values a cell), on the faces `west` and `south` describe; `lon` and `lat` are the axes of the
// cell centres, which the faces' axes shift by half a cell; `projection` that of a polar model's
// grid, nullptr on a longitude-latitude grid.
OtisCurrentFields otis_current_fields(std::shared_ptr<const OtisElevationFile> transports,
                                      int constituent, std::shared_ptr<const OtisFaceDepths> west,
                                      std::shared_ptr<const OtisFaceDepths> south,
                                      const GridAxis& lon, const GridAxis& lat,
                                      std::shared_ptr<const MapProjection> projection);

}  // namespace fes
