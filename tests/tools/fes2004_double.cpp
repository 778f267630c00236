// Stand-in for the tide-atlas library: deterministic values from the positions and times,
// so that the tools' output can be checked by hand.
//   amplitude[i][c] = lat_deg[i] + c, phase[i][c] = lon_deg[i] + 10 c (c = 8, Mtm, left unset)
//   elevation_m[k] = date_reference_code + time_hours[k] / 100 + lat_deg[k] / 1000
//                    + lon_deg[k] / 100000
// An atlas path that does not name a readable file, or whose file is named "bad.nc", is
// refused: one ERROR line and a non-zero result.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/atlas_waves.hpp"
#include "fes2004.h"

namespace {

bool usable(const char* atlas_path) {
  const char* slash = std::strrchr(atlas_path, '/');
  if (std::strcmp(slash ? slash + 1 : atlas_path, "bad.nc") == 0) return false;
  std::FILE* f = std::fopen(atlas_path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

int refuse(const char* atlas_path) {
  std::printf("ERROR: cannot use tide atlas %s\n", atlas_path);
  std::fflush(stdout);
  return 1;
}

constexpr int unsetcolumn =
    fes::kConstituents[static_cast<std::size_t>(fes::find_constituent("Mtm"))].atlas_column;

}  // namespace

extern "C" int fes2004_extraction(const char* atlas_path, int n, const double* lat_deg,
                                  const double* lon_deg, double** amplitude, double** phase, int) {
  if (!usable(atlas_path)) return refuse(atlas_path);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < FES2004_WAVE_COUNT; ++c) {
      if (c == unsetcolumn) continue;
      amplitude[i][c] = lat_deg[i] + c;
      phase[i][c] = lon_deg[i] + 10 * c;
    }
  return 0;
}

extern "C" int fes2004_prediction(const char* atlas_path, int date_reference_code, int count,
                                  const double* lat_deg, const double* lon_deg,
                                  const double* time_hours, double* elevation_m, int) {
  if (!usable(atlas_path)) return refuse(atlas_path);
  for (int k = 0; k < count; ++k)
    elevation_m[k] =
        date_reference_code + time_hours[k] / 100 + lat_deg[k] / 1000 + lon_deg[k] / 100000;
  return 0;
}

// The library's own column names.
extern "C" const char* fes2004_wave_name(int column) {
  if (column < 0 || column >= FES2004_WAVE_COUNT) return nullptr;
  return fes::kAtlasWaves[static_cast<std::size_t>(column)].data();  // a string literal
}
