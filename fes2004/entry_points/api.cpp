// The C entry points; everything else stays hidden.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/atlas_error.hpp"
#include "base/atlas_waves.hpp"
#include "base/constituents.hpp"
#include "base/messages.hpp"
#include "entry_points/atlas_extraction.hpp"
#include "entry_points/atlas_prediction.hpp"
#include "fes2004.h"

// Gives each entry point C linkage, so its name is unmangled and cannot be overloaded, and default
// visibility, so it is still exported when the library is built with hidden symbols.
#define FES2004_EXPORT extern "C" __attribute__((visibility("default")))

// An open atlas, as the C interface hands it out, and the reach its calls take (0: two cells).
struct fes2004_atlas {
  // Owned by the handle and const, so calls on a handle only read the atlas. fes2004_atlas_open
  // makes no handle without an atlas, which is why the functions below dereference this after
  // testing only the handle.
  std::unique_ptr<const fes::OpenAtlas> opened;
  // Atomic because one thread may set the reach while others read with the same handle. Each call
  // loads it once and passes the value down, so a change never takes effect halfway through a
  // call.
  std::atomic<double> reach_km{0.0};
};

namespace {

bool unknown_as_nan(int flag) { return (flag & FES2004_UNKNOWN_AS_NAN) != 0; }

// The atlas of a call on a handle; nullptr after an ERROR line when there is none.
const fes::OpenAtlas* opened(const fes2004_atlas* atlas) {
  // The ERROR line is written here, so callers only return 1. The plain queries (wave count, wave,
  // gives, quantity wave) test the handle themselves and answer without a line.
  if (atlas) return atlas->opened.get();
  fes::print_error("tide atlas call on no open atlas (NULL)");
  return nullptr;
}

// The waves a call names: all held (nullptr) when `waves` is NULL.
std::optional<std::vector<int>> named_waves(int wave_count, const int* waves) {
  // NULL and an empty list differ: NULL asks for all waves, while a non-NULL pointer with a count
  // of 0 or below gives an empty list. A count of -3 becomes 0, which keeps the range from running
  // backwards.
  if (!waves) return std::nullopt;
  return std::vector<int>(waves, waves + std::max(wave_count, 0));
}

// The quantity a call on `atlas` asks for; nullopt after an ERROR line when the code is none
// or the atlas does not give it.
std::optional<fes::Quantity> asked_quantity(const fes::OpenAtlas& atlas, int code) {
  fes::Quantity asked;
  // The code is checked first because quantity_of sets `asked` only when it returns true.
  if (!fes::quantity_of(code, asked)) {
    fes::print_error("tide atlas call asking for quantity " + std::to_string(code) +
                     ", which is none of enum fes2004_quantity");
    return std::nullopt;
  }
  if (!fes::atlas_gives(atlas, asked)) {
    // With an empty wave list quantity_problem skips its wave-by-wave checks, so for a current the
    // line speaks of the atlas as a whole.
    fes::print_error(fes::quantity_problem(atlas, asked, {}));
    return std::nullopt;
  }
  return asked;
}

}  // namespace

FES2004_EXPORT fes2004_atlas* fes2004_atlas_open(const char* atlas_path, int /*flag*/) {
  std::unique_ptr<const fes::OpenAtlas> opened = fes::OpenAtlas::open(atlas_path);
  if (!opened) return nullptr;
  // If this allocation fails the result is nullptr rather than an exception crossing into C; the
  // local pointer then still owns the atlas and frees it. The reach starts at its default of 0.
  return new (std::nothrow) fes2004_atlas{std::move(opened)};
}

// NULL is accepted, since deleting a null pointer does nothing. No call on the handle may be
// running or follow.
FES2004_EXPORT void fes2004_atlas_close(fes2004_atlas* atlas) { delete atlas; }

FES2004_EXPORT int fes2004_atlas_set_reach(fes2004_atlas* atlas, double reach_km) {
  const fes::OpenAtlas* open = opened(atlas);
  if (!open) return 1;
  // The finite test is needed besides the sign test: NaN < 0.0 is false, so NaN would otherwise be
  // stored. A refused value leaves the earlier reach in force.
  if (!std::isfinite(reach_km) || reach_km < 0.0) {
    fes::print_error(fes::atlas_message(
        open->path(), std::string("a reach is 0 (the nearest sea node within two grid cells) or a "
                                  "distance in km above 0, not ") +
                          fes::number_text("%g", reach_km)));
    return 1;
  }
  atlas->reach_km.store(reach_km);
  return 0;
}

FES2004_EXPORT int fes2004_atlas_wave_count(const fes2004_atlas* atlas) {
  return atlas ? static_cast<int>(atlas->opened->constituents().size()) : 0;
}

// Valid positions run from 0 to the wave count less one: with 14 waves, 13 is the last and 14
// gives -1. The result is an index into the constituent table, as fes2004_constituent_name takes
// it, and the order is that of the list used when a constants call passes NULL waves.
FES2004_EXPORT int fes2004_atlas_wave(const fes2004_atlas* atlas, int i) {
  if (!atlas || i < 0 || i >= fes2004_atlas_wave_count(atlas)) return -1;
  return atlas->opened->constituents()[static_cast<std::size_t>(i)];
}

FES2004_EXPORT int fes2004_atlas_constants(fes2004_atlas* atlas, int n, const double* lat_deg,
                                           const double* lon_deg, int wave_count, const int* waves,
                                           double* amplitude_m, double* phase_deg, int flag) {
  const fes::OpenAtlas* open = opened(atlas);
  if (!open) return 1;
  // The list is always spelled out here, NULL becoming the atlas's own waves. The dereference
  // holds because named_waves returns a list whenever `waves` is not NULL.
  const std::vector<int> chosen = waves ? *named_waves(wave_count, waves) : open->constituents();
  return fes::wave_constants(*open, n, lat_deg, lon_deg, chosen, amplitude_m, phase_deg,
                             unknown_as_nan(flag), atlas->reach_km.load());
}

FES2004_EXPORT int fes2004_atlas_extraction(fes2004_atlas* atlas, int n, const double* lat_deg,
                                            const double* lon_deg, double** amplitude,
                                            double** phase, int flag) {
  const fes::OpenAtlas* open = opened(atlas);
  if (!open) return 1;
  // A call for no points does not warn of missing columns; n itself is still passed on.
  if (n > 0) fes::warn_of_missing_columns(*open);
  return fes::extract_constants(*open, n, lat_deg, lon_deg, amplitude, phase, unknown_as_nan(flag),
                                atlas->reach_km.load());
}

FES2004_EXPORT int fes2004_atlas_prediction(fes2004_atlas* atlas, int date_reference_code,
                                            int count, const double* lat_deg, const double* lon_deg,
                                            const double* time_hours, int wave_count,
                                            const int* waves, double* elevation_m, int flag) {
  const fes::OpenAtlas* open = opened(atlas);
  if (!open) return 1;
  // Must outlive the call below, which receives a pointer into it, or nullptr for all waves.
  const std::optional<std::vector<int>> chosen = named_waves(wave_count, waves);
  return fes::predict_elevations(*open, date_reference_code, count, lat_deg, lon_deg, time_hours,
                                 chosen ? &*chosen : nullptr, elevation_m, unknown_as_nan(flag),
                                 (flag & FES2004_NO_MINORS) == 0, atlas->reach_km.load());
}

FES2004_EXPORT int fes2004_atlas_gives(const fes2004_atlas* atlas, int quantity) {
  fes::Quantity asked;
  // The order matters: `asked` has a value only once quantity_of has succeeded. An unknown code
  // answers 0, like a quantity the atlas lacks.
  return atlas && fes::quantity_of(quantity, asked) && fes::atlas_gives(*atlas->opened, asked);
}

FES2004_EXPORT int fes2004_atlas_quantity_wave(const fes2004_atlas* atlas, int quantity, int i) {
  fes::Quantity asked;
  if (!atlas || !fes::quantity_of(quantity, asked) || i < 0) return -1;
  // The list is built anew on each call, so a caller can count i up from 0 until -1 comes back.
  const std::vector<int> giving = fes::constituents_giving(*atlas->opened, asked);
  return static_cast<std::size_t>(i) < giving.size() ? giving[static_cast<std::size_t>(i)] : -1;
}

FES2004_EXPORT int fes2004_atlas_quantity_constants(fes2004_atlas* atlas, int quantity, int n,
                                                    const double* lat_deg, const double* lon_deg,
                                                    int wave_count, const int* waves,
                                                    double* amplitude, double* phase_deg,
                                                    int flag) {
  const fes::OpenAtlas* open = opened(atlas);
  // One test of `asked` covers both a missing atlas and a refused quantity, each already reported.
  // Past it, `open` is known not to be null.
  const std::optional<fes::Quantity> asked = open ? asked_quantity(*open, quantity) : std::nullopt;
  if (!asked) return 1;
  // These may be fewer than the atlas's waves: if 14 are held but only 8 have a route to the
  // current, NULL waves means those 8, in the atlas's order.
  const std::vector<int> all = fes::constituents_giving(*open, *asked);
  const std::vector<int> chosen = waves ? *named_waves(wave_count, waves) : all;
  return fes::wave_constants(*open, n, lat_deg, lon_deg, chosen, amplitude, phase_deg,
                             unknown_as_nan(flag), atlas->reach_km.load(), *asked);
}

FES2004_EXPORT int fes2004_atlas_quantity_prediction(fes2004_atlas* atlas, int quantity,
                                                     int date_reference_code, int count,
                                                     const double* lat_deg, const double* lon_deg,
                                                     const double* time_hours, int wave_count,
                                                     const int* waves, double* values, int flag) {
  const fes::OpenAtlas* open = opened(atlas);
  const std::optional<fes::Quantity> asked = open ? asked_quantity(*open, quantity) : std::nullopt;
  if (!asked) return 1;
  // Unlike the constants call above, NULL waves stay a null pointer here and are not expanded into
  // a list.
  const std::optional<std::vector<int>> chosen = named_waves(wave_count, waves);
  return fes::predict_elevations(*open, date_reference_code, count, lat_deg, lon_deg, time_hours,
                                 chosen ? &*chosen : nullptr, values, unknown_as_nan(flag),
                                 (flag & FES2004_NO_MINORS) == 0, atlas->reach_km.load(), *asked);
}

// The functions of one call: the atlas opened for it, its arguments checked first as they
// always were; the 14 columns the atlas lacks said after its own lines, for both.
FES2004_EXPORT int fes2004_extraction(const char* atlas_path, int n, const double* lat_deg,
                                      const double* lon_deg, double** amplitude, double** phase,
                                      int flag) {
  // The condition tests whether there is a result, not its value, so an early 0 also returns at
  // once, before the atlas is opened.
  if (const auto result = fes::extraction_early_result(n, lat_deg, lon_deg, amplitude, phase))
    return *result;
  const auto open = fes::OpenAtlas::open_guarded(atlas_path);
  if (!open) return 1;
  fes::warn_of_missing_columns(*open);
  return fes::extract_constants(*open, n, lat_deg, lon_deg, amplitude, phase, unknown_as_nan(flag));
}

FES2004_EXPORT int fes2004_prediction(const char* atlas_path, int date_reference_code, int count,
                                      const double* lat_deg, const double* lon_deg,
                                      const double* time_hours, double* elevation_m, int flag) {
  if (const auto result =
          fes::prediction_early_result(count, lat_deg, lon_deg, time_hours, elevation_m))
    return *result;
  const auto open = fes::OpenAtlas::open_guarded(atlas_path);
  if (!open) return 1;
  fes::warn_of_missing_columns(*open);
  // The nullptr asks for all waves, and the arguments after the NaN choice keep their defaults, as
  // a call without a handle has no reach of its own.
  return fes::predict_elevations(*open, date_reference_code, count, lat_deg, lon_deg, time_hours,
                                 nullptr, elevation_m, unknown_as_nan(flag));
}

// Applies to the calling thread alone, so each thread that wants a handler sets its own. The
// context is handed back untouched and must live as long as the handler is set; the text passed to
// the handler is good only during that call.
FES2004_EXPORT void fes2004_set_message_handler(fes2004_message_handler handler, void* context) {
  fes::set_message_handler(handler, context);
}

// C callers see the header's count while the bounds check below uses the library's; the build
// stops if the two part.
static_assert(FES2004_WAVE_COUNT == fes::kAtlasWaveCount, "the header lists the atlas waves");

FES2004_EXPORT const char* fes2004_wave_name(int column) {
  if (column < 0 || column >= fes::kAtlasWaveCount) return nullptr;
  // The pointer stays good for the life of the library and is not the caller's to free.
  return fes::kAtlasWaves[static_cast<std::size_t>(column)].data();  // a string literal
}

// Takes an index into the constituent table, not a column as fes2004_wave_name does. The -1 that
// fes2004_atlas_wave returns for no wave gives nullptr here.
FES2004_EXPORT const char* fes2004_constituent_name(int index) {
  const std::vector<fes::Constituent>& table = fes::constituents();
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return nullptr;
  return table[static_cast<std::size_t>(index)].name.data();  // a string literal
}

FES2004_EXPORT int fes2004_constituent_index(const char* name) {
  // A NULL name is answered with -1 without a search.
  return name ? fes::find_constituent(name) : -1;
}
