/* The tide-atlas library: harmonic constants of an atlas at points, tide prediction, and the
 * names of the constituents it knows. C linkage; the library exports exactly these names. */
#ifndef QUELM_FES2004_H
#define QUELM_FES2004_H

#ifdef __cplusplus
extern "C" {
#endif

/* The atlas constituents: the columns of the extraction's matrices. */
#define FES2004_WAVE_COUNT 14

/* Name of atlas column `column` ("2N2", "K1", ... in the order fes2004_extraction lists),
 * NULL when column is not in [0, FES2004_WAVE_COUNT). */
const char *fes2004_wave_name(int column);

/* Canonical name of constituent `index` of the library's constituent table (the atlas waves,
 * the minor constituents it infers, shallow-water and compound tides), for index = 0, 1, ...
 * until it returns NULL. */
const char *fes2004_constituent_name(int index);

/* Index in that table of a constituent named by its canonical name or a common alternative
 * spelling (RHO for RHO1, SGM for SIGMA1, LAM2 for LAMBDA2, EP2 for EPS2, ...), without regard
 * to case; -1 when the library does not know it. */
int fes2004_constituent_index(const char *name);

/* Bit of `flag` (the last argument of both computing functions): entries of points that cannot
 * be interpolated are set to NaN instead of being left as they are (extraction) or summed
 * without the waves missing there (prediction); the WARNING lines about those points then say
 * "taken as NaN" where they say "taken as 0" without it. */
#define FES2004_UNKNOWN_AS_NAN 2

/* The library's WARNING and ERROR lines. By default each is written to standard output as
 * "WARNING: text" or "ERROR: text". A handler set here receives them instead, one whole line at
 * a time: its level, its text (without the prefix and the newline) and `context`, on the thread
 * that made the call. The handler belongs to the calling thread: it serves the calls that thread
 * makes until it sets another; NULL restores standard output. */
#define FES2004_WARNING 1
#define FES2004_ERROR 2
typedef void (*fes2004_message_handler)(int level, const char *text, void *context);
void fes2004_set_message_handler(fes2004_message_handler handler, void *context);

/* Harmonic constants of the 14 atlas constituents at n points.
 * amplitude[i][c] (metres) and phase[i][c] (degrees, Greenwich phase lag, [0, 360))
 * for point i and column c, column c holding the wave fes2004_wave_name(c) names. Entries of
 * points that cannot be interpolated are left as the caller set them, or set to NaN with
 * FES2004_UNKNOWN_AS_NAN in `flag` (callers pass 1, or 1 | FES2004_UNKNOWN_AS_NAN).
 * Returns 0 on success, non-zero when the atlas cannot be used at all. */
int fes2004_extraction(const char *atlas_path, int n, const double *lat_deg, const double *lon_deg,
                       double **amplitude, double **phase, int flag);

/* Tide elevation (metres) at count samples: lat_deg[k], lon_deg[k] and time_hours[k],
 * hours since 00:00:00 UT on 1 January of the year chosen by date_reference_code
 * (0: 1950, 1: 1958, 2: 1985, 3: 2000, any other value: 1985).
 * With FES2004_UNKNOWN_AS_NAN in `flag`, the samples of a point where any wave of the atlas
 * cannot be interpolated are NaN (callers pass 1, or 1 | FES2004_UNKNOWN_AS_NAN).
 * Returns 0 on success, non-zero when the atlas cannot be used at all. */
int fes2004_prediction(const char *atlas_path, int date_reference_code, int count,
                       const double *lat_deg, const double *lon_deg, const double *time_hours,
                       double *elevation_m, int flag);

#ifdef __cplusplus
}
#endif

#endif
