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

/* Harmonic constants of the 14 atlas constituents at n points, the atlas opened for the call
 * (an atlas with a NetCDF-4 file read by a reader process started for the call and ended
 * before it returns, which a damaged file cannot crash with the caller: docs/library.md).
 * amplitude[i][c] (metres) and phase[i][c] (degrees, Greenwich phase lag, [0, 360))
 * for point i and column c, column c holding the wave fes2004_wave_name(c) names. Entries of
 * points that cannot be interpolated are left as the caller set them, or set to NaN with
 * FES2004_UNKNOWN_AS_NAN in `flag` (callers pass 1, or 1 | FES2004_UNKNOWN_AS_NAN).
 * Returns 0 on success, non-zero when the atlas cannot be used at all. */
int fes2004_extraction(const char *atlas_path, int n, const double *lat_deg, const double *lon_deg,
                       double **amplitude, double **phase, int flag);

/* Tide elevation (metres) at count samples, the atlas opened for the call: lat_deg[k], lon_deg[k]
 * and time_hours[k], hours since 00:00:00 UT on 1 January of the year chosen by date_reference_code
 * (0: 1950, 1: 1958, 2: 1985, 3: 2000, any other value: 1985).
 * With FES2004_UNKNOWN_AS_NAN in `flag`, the samples of a point where any wave of the atlas
 * cannot be interpolated are NaN (callers pass 1, or 1 | FES2004_UNKNOWN_AS_NAN).
 * Returns 0 on success, non-zero when the atlas cannot be used at all. */
int fes2004_prediction(const char *atlas_path, int date_reference_code, int count,
                       const double *lat_deg, const double *lon_deg, const double *time_hours,
                       double *elevation_m, int flag);

/* Bit of `flag` of the prediction on an open atlas: the atlas waves alone are summed, without
 * the minor constituents the library otherwise infers from them. */
#define FES2004_NO_MINORS 4

/* An atlas opened once for any number of calls. Any number of threads may call on one open
 * atlas, or on several, at once: each call gives what it gives from one thread alone, and its
 * lines go to the handler of the thread that made it. An open atlas is read in the calling
 * process, without netCDF-C, and starts no process; it keeps its grids, headers and open files,
 * and of a NetCDF-4 file the grid nodes its calls read, up to a bound (docs/library.md). */
typedef struct fes2004_atlas fes2004_atlas;

/* Opens the atlas `atlas_path` names (a file or a folder, of any family the library reads)
 * once: its family recognised, its files listed, its headers and grids read and checked, its
 * WARNING lines written (the extraction columns it lacks are said by fes2004_atlas_extraction,
 * which uses them). Returns NULL after one ERROR line when the atlas cannot be used.
 * `flag` as for the computing functions (callers pass 1). */
fes2004_atlas *fes2004_atlas_open(const char *atlas_path, int flag);

/* Closes an open atlas; NULL is fine. No call may be running on it. */
void fes2004_atlas_close(fes2004_atlas *atlas);

/* Where the calls on the atlas take the constants of a point none of whose grid cell's corners
 * holds a value (a point the atlas's coastline puts on land): with reach_km above 0, from the
 * sea node nearest to the point within reach_km kilometres (great-circle distance on a sphere of
 * radius 6371.0088 km), each point so served named in one WARNING line with the distance to the
 * node taken; with reach_km 0, as when the atlas opens, from the nearest valid node within two
 * grid cells along each axis, without a line. A point with no such node stays without value.
 * Serves the calls that start after it returns. Returns 0, or non-zero after one ERROR line for
 * a NULL atlas or a reach that is negative or not finite (the reach is then unchanged). */
int fes2004_atlas_set_reach(fes2004_atlas *atlas, double reach_km);

/* How many waves the atlas holds (0 for NULL). */
int fes2004_atlas_wave_count(const fes2004_atlas *atlas);

/* Constituent-table index (fes2004_constituent_name) of held wave i, in the atlas's order, for
 * i in [0, fes2004_atlas_wave_count); -1 outside. */
int fes2004_atlas_wave(const fes2004_atlas *atlas, int i);

/* Harmonic constants of wave_count waves (constituent-table indices) at n points:
 * amplitude_m[i * wave_count + w] (metres) and phase_deg[i * wave_count + w] (degrees,
 * Greenwich phase lag, [0, 360)) of wave waves[w] at point (lat_deg[i], lon_deg[i]). With
 * waves NULL, every held wave in fes2004_atlas_wave order, wave_count then being
 * fes2004_atlas_wave_count. Entries of points where a wave cannot be interpolated are left
 * as the caller set them, or set to NaN with FES2004_UNKNOWN_AS_NAN in `flag`. A wave the atlas
 * does not hold: one ERROR line, nothing written, non-zero return. Returns 0 on success. */
int fes2004_atlas_constants(fes2004_atlas *atlas, int n, const double *lat_deg,
                            const double *lon_deg, int wave_count, const int *waves,
                            double *amplitude_m, double *phase_deg, int flag);

/* The 14 atlas columns at n points, as fes2004_extraction gives them: one WARNING line for each
 * column the atlas lacks, at each call (n above 0). */
int fes2004_atlas_extraction(fes2004_atlas *atlas, int n, const double *lat_deg,
                             const double *lon_deg, double **amplitude, double **phase, int flag);

/* Tide elevations as fes2004_prediction gives them. With waves NULL, from every held wave;
 * else from the wave_count waves named (constituent-table indices, each held by the atlas, else
 * one ERROR line, nothing written, non-zero return) and, unless `flag` has FES2004_NO_MINORS,
 * the minor constituents inferred from them as from an atlas holding exactly those. */
int fes2004_atlas_prediction(fes2004_atlas *atlas, int date_reference_code, int count,
                             const double *lat_deg, const double *lon_deg, const double *time_hours,
                             int wave_count, const int *waves, double *elevation_m, int flag);

/* What the calls below give besides the elevation: the tidal currents of an atlas whose
 * makers ship them (docs/atlases.md), depth-averaged velocities (m/s) and volume transports
 * (m^2/s: velocity times depth), eastward and northward, as harmonic constants of the same
 * convention as the elevation's (Greenwich phase lag) and predicted alike. Of a model that ships
 * transports, a velocity is its transport interpolated at the point divided by the depth
 * interpolated there on the same nodes (taken from the same sea node when a reach serves the
 * point), never by less than 1 m (a WARNING line names the points where 1 m was used); of a
 * model that ships velocities, a transport is its velocity times that depth, when the model
 * ships a depth. East and north are geographic on a polar model's grid too, as its makers give
 * them. */
enum fes2004_quantity {
  FES2004_ELEVATION = 0,      /* m */
  FES2004_VELOCITY_EAST = 1,  /* u, m/s */
  FES2004_VELOCITY_NORTH = 2, /* v, m/s */
  FES2004_TRANSPORT_EAST = 3, /* U, m^2/s */
  FES2004_TRANSPORT_NORTH = 4 /* V, m^2/s */
};

/* Whether the open atlas gives `quantity` (a fes2004_quantity): 1 or 0 (0 for NULL and for a
 * code that is none). The elevation always; currents of the waves its transport files hold. */
int fes2004_atlas_gives(const fes2004_atlas *atlas, int quantity);

/* Constituent-table index of the i-th held wave that gives `quantity`, in the atlas's order, for
 * i from 0; -1 past the last, and for NULL or a code that is none. */
int fes2004_atlas_quantity_wave(const fes2004_atlas *atlas, int quantity, int i);

/* fes2004_atlas_constants of `quantity`: amplitudes in its unit. With waves NULL, every held
 * wave that gives it. An atlas that does not give it, or a wave named that does not: one ERROR
 * line, nothing written, non-zero return. */
int fes2004_atlas_quantity_constants(fes2004_atlas *atlas, int quantity, int n,
                                     const double *lat_deg, const double *lon_deg, int wave_count,
                                     const int *waves, double *amplitude, double *phase_deg,
                                     int flag);

/* fes2004_atlas_prediction of `quantity`, in its unit, into values[k]: from the waves named or
 * every held wave that gives it, and the minors inferred from them unless FES2004_NO_MINORS. */
int fes2004_atlas_quantity_prediction(fes2004_atlas *atlas, int quantity, int date_reference_code,
                                      int count, const double *lat_deg, const double *lon_deg,
                                      const double *time_hours, int wave_count, const int *waves,
                                      double *values, int flag);

#ifdef __cplusplus
}
#endif

#endif
