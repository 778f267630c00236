/* Opens an atlas once and predicts a day of hourly tide at two places from two threads at
 * once, then checks each day against the same prediction made alone. Usage: two_threads ATLAS
 * Exit status 0 when both threads got what one thread alone gets. */
#include <fes2004.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#define HOURS 24

struct day {
  fes2004_atlas *atlas;
  double lat_deg, lon_deg;
  double elevation_m[HOURS];
  int status;
};

/* Hourly elevations from 1 January 2024 00:00 UT (hours since 1985: code 2). */
static void *predict_day(void *argument) {
  struct day *day = argument;
  double lat[HOURS], lon[HOURS], hours[HOURS];
  for (int k = 0; k < HOURS; ++k) {
    lat[k] = day->lat_deg;
    lon[k] = day->lon_deg;
    hours[k] = 341856.0 + k;
  }
  day->status =
      fes2004_atlas_prediction(day->atlas, 2, HOURS, lat, lon, hours, 0, NULL, day->elevation_m, 1);
  return NULL;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: two_threads ATLAS\n");
    return 2;
  }
  fes2004_atlas *atlas = fes2004_atlas_open(argv[1], 1);
  if (!atlas) return 1;
  struct day days[2] = {{atlas, 38.692, -9.417, {0}, 0}, {atlas, 38.6, -9.6, {0}, 0}};
  pthread_t threads[2];
  for (int t = 0; t < 2; ++t) pthread_create(&threads[t], NULL, predict_day, &days[t]);
  for (int t = 0; t < 2; ++t) pthread_join(threads[t], NULL);

  int faults = 0;
  for (int t = 0; t < 2; ++t) {
    struct day alone = days[t];
    predict_day(&alone);
    if (days[t].status != 0 || alone.status != 0 ||
        memcmp(days[t].elevation_m, alone.elevation_m, sizeof alone.elevation_m) != 0)
      ++faults;
    printf("lat %.3f lon %.3f: %+.4f m at 00:00 UT, %+.4f m at 12:00 UT\n", days[t].lat_deg,
           days[t].lon_deg, days[t].elevation_m[0], days[t].elevation_m[12]);
  }
  fes2004_atlas_close(atlas);
  return faults == 0 ? 0 : 1;
}
