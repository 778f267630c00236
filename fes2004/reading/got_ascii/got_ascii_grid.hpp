// GOT 4.x ASCII grids, one file per wave (m2.d): a header (a title line naming the constituent,
// the grid size as latitudes and longitudes, the latitude limits, the longitude limits, the
// value marking land, a Fortran format line such as (11f7.2)), the amplitude block (cm), then
// the phase block (degrees of Greenwich phase lag), which may repeat the header. Each block
// holds nlat rows from the first latitude limit to the second, each of nlon values from the
// first longitude limit to the second; nodes lie on the limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fes {

struct GotAsciiHeader {
  std::string title;
  long nlat = 0;
  long nlon = 0;
  double lat_first_deg = 0.0, lat_last_deg = 0.0;
  double lon_first_deg = 0.0, lon_last_deg = 0.0;
  std::vector<double> land_marks;  // the values of the fill line
  int values_per_line = 0;         // from the format line
  int width = 0;                   // characters per value from the format line, 0 when unknown

  double lat_deg(long j) const {
    return lat_first_deg + j * (lat_last_deg - lat_first_deg) / (nlat - 1);
  }
  double lon_deg(long i) const {
    return lon_first_deg + i * (lon_last_deg - lon_first_deg) / (nlon - 1);
  }
};

class GotAsciiGrid {
 public:
  // Reads and checks the header; throws AtlasError naming the file (and the line) when the
  // file cannot be read, the header is damaged, or the grid needs more values than it holds.
  explicit GotAsciiGrid(std::string path);

  const std::string& path() const { return path_; }
  const GotAsciiHeader& header() const { return header_; }

  // Amplitude (cm) and phase (degrees) of `cells` (j * nlon + i, ascending, distinct), read
  // in one pass over the file keeping only those cells; NaN where the land value marks a cell.
  // Throws AtlasError naming the file and the line where text stands for a number, the file
  // ends early or the phase block's header disagrees with the amplitude block's.
  void read_cells(const std::vector<std::uint64_t>& cells, std::vector<double>& amplitude_cm,
                  std::vector<double>& phase_deg) const;

 private:
  std::string path_;
  GotAsciiHeader header_;
};

}  // namespace fes
