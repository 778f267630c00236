/* The C library through its C interface on an open atlas, on the jobs of bench_python.py:
 *   bench-c-interface ATLAS POINTS job       open the atlas, the constants of every wave it holds
 *                                            at 100 points, the prediction of those points at
 *                                            the 8784 hours of 2024, close: the fastest of three
 *   bench-c-interface ATLAS POINTS currents  the same for the velocities u and v, each in turn, at
 *                                            1000 points and the 744 hours of January 2024
 *   bench-c-interface ATLAS POINTS calls     open the atlas once, then 10,000 calls of one point
 *                                            each: its constants, then its prediction at 24 hours
 * POINTS holds "lat lon" lines (the first 100, 1000 or 10,000 are used). Prints the times and the
 * peak resident memory of the process and of any atlas reader process it started. The library's
 * lines are counted, not printed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include "fes2004.h"

enum { kJobPoints = 100, kHours = 8784, kCalls = 10000, kCallHours = 24, kRepeats = 3 };
enum { kCurrentPoints = 1000, kCurrentHours = 744 };

/* What a job computes: the quantities, each in turn, at its points and hours. */
struct Job {
  int quantity_count;
  int quantities[2];
  int points, hours;
};
static const struct Job kElevationJob = {1, {FES2004_ELEVATION, 0}, kJobPoints, kHours};
static const struct Job kCurrentsJob = {
    2, {FES2004_VELOCITY_EAST, FES2004_VELOCITY_NORTH}, kCurrentPoints, kCurrentHours};

/* Hours since 2000-01-01 of 2024-01-01 00:00 UT (8766 days). */
static const double kStart2024Hours = 8766.0 * 24.0;

static long messages = 0;

static void count_message(int level, const char *text, void *context) {
  (void)level;
  (void)text;
  (void)context;
  ++messages;
}

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

static double peak_rss_mib(void) {
  struct rusage self, children;
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  long kib = self.ru_maxrss > children.ru_maxrss ? self.ru_maxrss : children.ru_maxrss;
  return (double)kib / 1024.0;
}

static int read_points(const char *path, int wanted, double *lat, double *lon) {
  FILE *f = fopen(path, "r");
  int n = 0;
  if (!f) return 0;
  while (n < wanted && fscanf(f, "%lf %lf", &lat[n], &lon[n]) == 2) ++n;
  fclose(f);
  return n;
}

static void *take(size_t bytes) {
  void *p = malloc(bytes);
  if (!p) {
    fprintf(stderr, "bench-c-interface: out of memory\n");
    exit(1);
  }
  return p;
}

/* Open, constants of every held wave (that gives the quantity: as many at most), prediction,
 * each quantity in turn, close; the seconds of each part. */
static int job(const char *path, const struct Job *what, const double *lat, const double *lon,
               double *constants_s, double *prediction_s, double *total_s) {
  const double start = now_s();
  fes2004_atlas *atlas = fes2004_atlas_open(path, 1);
  if (!atlas) return 1;
  const int waves = fes2004_atlas_wave_count(atlas);
  const int points = what->points, hour_count = what->hours;
  double *amplitude = take(sizeof(double) * points * waves);
  double *phase = take(sizeof(double) * points * waves);
  int status = 0;
  const double before_constants = now_s();
  for (int q = 0; q < what->quantity_count; ++q)
    status |= fes2004_atlas_quantity_constants(atlas, what->quantities[q], points, lat, lon, 0,
                                               NULL, amplitude, phase, 1 | FES2004_UNKNOWN_AS_NAN);
  *constants_s = now_s() - before_constants;
  const int count = points * hour_count;
  double *sample_lat = take(sizeof(double) * count), *sample_lon = take(sizeof(double) * count);
  double *hours = take(sizeof(double) * count), *out = take(sizeof(double) * count);
  const double before_prediction = now_s();
  for (int q = 0; q < what->quantity_count; ++q) {
    for (int p = 0; p < points; ++p) { /* built for each quantity, as the package does */
      for (int k = 0; k < hour_count; ++k) {
        sample_lat[p * hour_count + k] = lat[p];
        sample_lon[p * hour_count + k] = lon[p];
        hours[p * hour_count + k] = kStart2024Hours + k;
      }
    }
    status |= fes2004_atlas_quantity_prediction(atlas, what->quantities[q], 3, count, sample_lat,
                                                sample_lon, hours, 0, NULL, out,
                                                1 | FES2004_UNKNOWN_AS_NAN);
  }
  *prediction_s = now_s() - before_prediction;
  fes2004_atlas_close(atlas);
  *total_s = now_s() - start;
  free(amplitude);
  free(phase);
  free(sample_lat);
  free(sample_lon);
  free(hours);
  free(out);
  return status;
}

/* One point a call on an atlas opened once: microseconds per call of each kind. */
static int calls(const char *path, const double *lat, const double *lon, double *constants_us,
                 double *prediction_us) {
  fes2004_atlas *atlas = fes2004_atlas_open(path, 1);
  if (!atlas) return 1;
  const int waves = fes2004_atlas_wave_count(atlas);
  double *amplitude = take(sizeof(double) * waves), *phase = take(sizeof(double) * waves);
  double sample_lat[kCallHours], sample_lon[kCallHours], hours[kCallHours], out[kCallHours];
  int status = 0;
  double start = now_s();
  for (int i = 0; i < kCalls; ++i)
    status |= fes2004_atlas_constants(atlas, 1, &lat[i], &lon[i], waves, NULL, amplitude, phase,
                                      1 | FES2004_UNKNOWN_AS_NAN);
  *constants_us = (now_s() - start) / kCalls * 1e6;
  start = now_s();
  for (int i = 0; i < kCalls; ++i) {
    for (int k = 0; k < kCallHours; ++k) {
      sample_lat[k] = lat[i];
      sample_lon[k] = lon[i];
      hours[k] = kStart2024Hours + k;
    }
    status |= fes2004_atlas_prediction(atlas, 3, kCallHours, sample_lat, sample_lon, hours, 0, NULL,
                                       out, 1 | FES2004_UNKNOWN_AS_NAN);
  }
  *prediction_us = (now_s() - start) / kCalls * 1e6;
  fes2004_atlas_close(atlas);
  free(amplitude);
  free(phase);
  return status;
}

int main(int argc, char **argv) {
  const struct Job *what = NULL;
  if (argc == 4 && strcmp(argv[3], "job") == 0) what = &kElevationJob;
  if (argc == 4 && strcmp(argv[3], "currents") == 0) what = &kCurrentsJob;
  if (argc != 4 || (!what && strcmp(argv[3], "calls") != 0)) {
    fprintf(stderr, "usage: bench-c-interface ATLAS POINTS job|currents|calls\n");
    return 2;
  }
  const int is_job = what != NULL;
  const int wanted = is_job ? what->points : kCalls;
  double *lat = take(sizeof(double) * wanted), *lon = take(sizeof(double) * wanted);
  if (read_points(argv[2], wanted, lat, lon) != wanted) {
    fprintf(stderr, "bench-c-interface: %s does not hold %d points\n", argv[2], wanted);
    return 1;
  }
  fes2004_set_message_handler(count_message, NULL);
  int status = 0;
  if (is_job) {
    double best[3] = {0.0, 0.0, 0.0};
    for (int r = 0; r < kRepeats && status == 0; ++r) {
      double constants_s = 0.0, prediction_s = 0.0, total_s = 0.0;
      status = job(argv[1], what, lat, lon, &constants_s, &prediction_s, &total_s);
      if (r == 0 || total_s < best[2]) {
        best[0] = constants_s;
        best[1] = prediction_s;
        best[2] = total_s;
      }
    }
    printf("C       %-5s %7.3f s: constants %7.3f s, prediction %7.3f s; peak RSS %6.1f MiB\n",
           argv[3], best[2], best[0], best[1], peak_rss_mib());
  } else {
    double constants_us = 0.0, prediction_us = 0.0;
    status = calls(argv[1], lat, lon, &constants_us, &prediction_us);
    printf("C       calls %7.1f us a call of the constants, %7.1f us of a 24-hour prediction\n",
           constants_us, prediction_us);
  }
  if (status != 0) {
    fprintf(stderr, "bench-c-interface: the library refused %s\n", argv[1]);
    return 1;
  }
  free(lat);
  free(lon);
  return 0;
}
