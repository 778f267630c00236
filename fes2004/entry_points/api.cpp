// The C entry points; everything else stays hidden.
#include <cstddef>
#include <vector>

#include "base/atlas_waves.hpp"
#include "base/constituents.hpp"
#include "base/messages.hpp"
#include "entry_points/atlas_extraction.hpp"
#include "entry_points/atlas_prediction.hpp"
#include "fes2004.h"

#define FES2004_EXPORT extern "C" __attribute__((visibility("default")))

FES2004_EXPORT int fes2004_extraction(const char* atlas_path, int n, const double* lat_deg,
                                      const double* lon_deg, double** amplitude, double** phase,
                                      int flag) {
  return fes::extract_constants(atlas_path, n, lat_deg, lon_deg, amplitude, phase,
                                (flag & FES2004_UNKNOWN_AS_NAN) != 0);
}

FES2004_EXPORT int fes2004_prediction(const char* atlas_path, int date_reference_code, int count,
                                      const double* lat_deg, const double* lon_deg,
                                      const double* time_hours, double* elevation_m, int flag) {
  return fes::predict_elevations(atlas_path, date_reference_code, count, lat_deg, lon_deg,
                                 time_hours, elevation_m, (flag & FES2004_UNKNOWN_AS_NAN) != 0);
}

FES2004_EXPORT void fes2004_set_message_handler(fes2004_message_handler handler, void* context) {
  fes::set_message_handler(handler, context);
}

static_assert(FES2004_WAVE_COUNT == fes::kAtlasWaveCount, "the header lists the atlas waves");

FES2004_EXPORT const char* fes2004_wave_name(int column) {
  if (column < 0 || column >= fes::kAtlasWaveCount) return nullptr;
  return fes::kAtlasWaves[static_cast<std::size_t>(column)].data();  // a string literal
}

FES2004_EXPORT const char* fes2004_constituent_name(int index) {
  const std::vector<fes::Constituent>& table = fes::constituents();
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return nullptr;
  return table[static_cast<std::size_t>(index)].name.data();  // a string literal
}

FES2004_EXPORT int fes2004_constituent_index(const char* name) {
  return name ? fes::find_constituent(name) : -1;
}
