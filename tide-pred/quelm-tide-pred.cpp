// Driver of quelm-tide-pred: command line, reference epoch, input, prediction, time series.
#include "quelm-tide-pred.h"

#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "console.h"
#include "fes2004.h"
#include "outputfile.h"
#include "readnumber.h"
#include "textblock.h"

namespace {

constexpr int defaultdatereference = 2;

void printargumenterror(int argc) {
  std::printf("ERROR: concerning the parameter number %d.\n", argc);
  lineend();
  printline("QUELM-TIDE-PRED: predicts FES2004 level for QUELM.");
  printline("Syntax:\n quelm-tide-pred [mytide.nc] [myinput.xyz] [myoutput.dat] [mydateref]");
  printline("Example:\n quelm-tide-pred tide.nc input.dat output.srh 2");
  printline(
      "Input file:\nSTART : yyyy mm dd hh mm ss\nEND : yyyy mm dd hh mm ss\nDT : xxx\n\n\n"
      "<begin_xyz>\n longitude latitude time\n ... ... ...\n <end_xyz>");
}

// Year of the reference epoch (1 January 00:00:00) of a date-reference code.
int epochyear(int datereference) {
  switch (datereference) {
    case 0:
      return 1950;
    case 1:
      return 1958;
    case 3:
      return 2000;
    default:
      return 1985;
  }
}

// Writes "%f %f %f\n" with the latitude, longitude and time of every entry, in large blocks.
void echoentries(int count, const double* lat_deg, const double* lon_deg,
                 const double* time_hours) {
  TextBlock block(stdout);
  // The position repeats for every sample of a point: its text is made once per change.
  char position[2 * numberroom + 2];
  std::size_t positionlength = 0;
  double lat = 0, lon = 0;
  for (int k = 0; k < count; ++k) {
    if (k == 0 || std::memcmp(&lat, &lat_deg[k], sizeof lat) != 0 ||
        std::memcmp(&lon, &lon_deg[k], sizeof lon) != 0) {
      lat = lat_deg[k];
      lon = lon_deg[k];
      char* p = fixedtext(position, lat);
      *p++ = ' ';
      p = fixedtext(p, lon);
      *p++ = ' ';
      positionlength = static_cast<std::size_t>(p - position);
    }
    char* p = room(block, positionlength + numberroom + 1);
    std::memcpy(p, position, positionlength);
    p = fixedtext(p + positionlength, time_hours[k]);
    *p++ = '\n';
    settle(block, p);
  }
  writeblock(block);
}

// Rows per file from which a second thread writing every other file shortens the run: for
// smaller files starting the thread costs about what it saves.
constexpr int rowsworthathread = 1000;

// The time-series file of one point: its name, its point slice, and how opening and writing
// it went.
struct Serie {
  std::string name;
  int start = 0;
  int end = 0;
  OutputFile file;
  bool opened = false;
  int error = 0;
};

// Writes the time-series file of every point; returns false when a file could not be opened or
// failed to be written whole (the other files are written all the same). This thread opens the
// files in point order and, once a file is written, prints its name, followed by the error line of
// a file that could not be opened or written, so standard output is the same whatever writes the
// files; for large files each pair of opened files is written at once, the second on a thread of
// its own.
bool savetimeseries(const char* prefix, int n, int m, const double* lat_deg, const double* lon_deg,
                    const double* time_hours, const double* elevation_m, const int reference[6]) {
  const auto write = [&](Serie* serie) {
    if (serie->opened)
      serie->error = writetimeserie(serie->file, serie->start, serie->end, lat_deg, lon_deg,
                                    time_hours, elevation_m, reference);
  };
  const std::size_t batch =
      m >= rowsworthathread && std::thread::hardware_concurrency() > 1 ? 2 : 1;
  std::vector<Serie> series;
  series.reserve(batch);
  bool allwritten = true;
  const auto writebatch = [&] {
    std::thread helper;
    if (series.size() == 2) {
      try {
        helper = std::thread(write, &series[1]);
      } catch (const std::system_error&) {
        write(&series[1]);  // no thread to be had
      }
    }
    write(&series[0]);
    if (helper.joinable()) helper.join();
    for (const Serie& serie : series) {
      printline(serie.name);
      if (!serie.opened) printnotopen(serie.name);
      if (serie.error != 0) printwriteerror(serie.name, serie.error);
      allwritten = allwritten && serie.opened && serie.error == 0;
    }
    series.clear();
  };
  int start = 0, end = 0;
  for (int j = 0; setstartend(j, n, m, start, end) != -1; ++j) {
    Serie& serie = series.emplace_back();
    serie.name = prefix + std::to_string(j) + ".srh";
    serie.start = start;
    serie.end = end;
    serie.opened = openoutput(serie.file, serie.name, "w+");
    if (series.size() == batch) writebatch();
  }
  if (!series.empty()) writebatch();
  return allwritten;
}

}  // namespace

int setstartend(int j, int n, int m, int& start, int& end) {
  start = static_cast<int>(static_cast<long long>(j) * m);
  end = static_cast<int>((static_cast<long long>(j) + 1) * m);
  return j == n ? -1 : 1;
}

int quelmtidepred(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    printargumenterror(argc);
    return -1;
  }
  // A fifth word is not read: the code keeps its default.
  const int datereference = argc == 5 ? readint(skipblanks(argv[4])) : defaultdatereference;
  const int reference[6] = {epochyear(datereference), 1, 1, 0, 0, 0};
  std::fputs("\nPassed the checkup of the CLI as OK.", stdout);
  lineend();

  std::vector<double> lat_deg, lon_deg, time_hours, elevation_m;
  int n = 0, m = 0;
  loadinput(argv[2], lat_deg, lon_deg, time_hours, elevation_m, reference, n, m);
  if (n < 1) return -1;
  std::printf("Passed the reading of source data. Memory allocated.\nn=%d", n);
  lineend();

  const int count = n * m;
  echoentries(count, lat_deg.data(), lon_deg.data(), time_hours.data());
  if (fes2004_prediction(argv[1], datereference, count, lat_deg.data(), lon_deg.data(),
                         time_hours.data(), elevation_m.data(), 1) != 0)
    return -1;
  std::printf("\ndate_ref if %d\n", datereference);
  printline("Passed fes2004 prediction algorithm.");

  if (!savetimeseries(argv[3], n, m, lat_deg.data(), lon_deg.data(), time_hours.data(),
                      elevation_m.data(), reference))
    return -1;
  printline("Passed the output routines.");
  printline("Passed all. Success!");
  return 1;
}
