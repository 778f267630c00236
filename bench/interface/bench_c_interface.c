/* The C library through its C interface, as the Python package calls it: the prediction of
 * 100 points x one year hourly, or the constants of 10,000 points.
 *   bench-c-interface ATLAS POINTS predict|constants
 * POINTS holds "lat lon" lines (the first 100 or 10,000 are used). Prints the elements per
 * second of the fastest of three calls and the peak resident memory of the process and of the
 * atlas reader processes it started. The library's lines are counted, not printed. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include "fes2004.h"

enum { kPredictPoints = 100, kHours = 8760, kConstantPoints = 10000, kRepeats = 3 };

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

/* Hours since 2000-01-01 of 2024-01-01 00:00 UT (8766 days). */
static const double kStart2024Hours = 8766.0 * 24.0;

static int predict(const char *atlas, const double *lat, const double *lon, double *elements) {
  const int count = kPredictPoints * kHours;
  double *sample_lat = malloc(sizeof(double) * count), *sample_lon = malloc(sizeof(double) * count);
  double *hours = malloc(sizeof(double) * count), *out = malloc(sizeof(double) * count);
  if (!sample_lat || !sample_lon || !hours || !out) return 1;
  for (int p = 0; p < kPredictPoints; ++p) {
    for (int k = 0; k < kHours; ++k) {
      sample_lat[p * kHours + k] = lat[p];
      sample_lon[p * kHours + k] = lon[p];
      hours[p * kHours + k] = kStart2024Hours + k;
    }
  }
  const int status = fes2004_prediction(atlas, 3, count, sample_lat, sample_lon, hours, out,
                                        1 | FES2004_UNKNOWN_AS_NAN);
  free(sample_lat);
  free(sample_lon);
  free(hours);
  free(out);
  *elements = count;
  return status;
}

static int constants(const char *atlas, const double *lat, const double *lon, double *elements) {
  double *amplitude = malloc(sizeof(double) * kConstantPoints * FES2004_WAVE_COUNT);
  double *phase = malloc(sizeof(double) * kConstantPoints * FES2004_WAVE_COUNT);
  double **amplitude_rows = malloc(sizeof(double *) * kConstantPoints);
  double **phase_rows = malloc(sizeof(double *) * kConstantPoints);
  if (!amplitude || !phase || !amplitude_rows || !phase_rows) return 1;
  for (int i = 0; i < kConstantPoints; ++i) {
    amplitude_rows[i] = amplitude + i * FES2004_WAVE_COUNT;
    phase_rows[i] = phase + i * FES2004_WAVE_COUNT;
  }
  const int status = fes2004_extraction(atlas, kConstantPoints, lat, lon, amplitude_rows,
                                        phase_rows, 1 | FES2004_UNKNOWN_AS_NAN);
  free(amplitude);
  free(phase);
  free(amplitude_rows);
  free(phase_rows);
  *elements = kConstantPoints;
  return status;
}

int main(int argc, char **argv) {
  if (argc != 4 || (strcmp(argv[3], "predict") != 0 && strcmp(argv[3], "constants") != 0)) {
    fprintf(stderr, "usage: bench-c-interface ATLAS POINTS predict|constants\n");
    return 2;
  }
  const int is_predict = strcmp(argv[3], "predict") == 0;
  const int wanted = is_predict ? kPredictPoints : kConstantPoints;
  double *lat = malloc(sizeof(double) * wanted), *lon = malloc(sizeof(double) * wanted);
  if (!lat || !lon || read_points(argv[2], wanted, lat, lon) != wanted) {
    fprintf(stderr, "bench-c-interface: %s does not hold %d points\n", argv[2], wanted);
    return 1;
  }
  fes2004_set_message_handler(count_message, NULL);
  double best_s = 0.0, elements = 0.0;
  for (int r = 0; r < kRepeats; ++r) {
    const double start = now_s();
    const int status = is_predict ? predict(argv[1], lat, lon, &elements)
                                  : constants(argv[1], lat, lon, &elements);
    const double took = now_s() - start;
    if (status != 0) {
      fprintf(stderr, "bench-c-interface: the library refused %s\n", argv[1]);
      return 1;
    }
    if (r == 0 || took < best_s) best_s = took;
  }
  printf("C       %-9s %9.0f elements in %7.3f s: %12.0f per s, peak RSS %6.1f MiB\n", argv[3],
         elements, best_s, elements / best_s, peak_rss_mib());
  free(lat);
  free(lon);
  return 0;
}
