// Driver of quelm-tide-pred: command line, reference epoch, input, prediction, time series.
#include "quelm-tide-pred.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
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
// The entries come in runs of `m`, one run per point, and the points mostly share their
// times: the text of each time of the first run is kept and copied wherever a later run has
// the same time, bit for bit, at the same place.
void echoentries(int count, int m, const double* lat_deg, const double* lon_deg,
                 const double* time_hours) {
  TextBlock block(stdout);
  // The position repeats for every sample of a point: its text is made once per change.
  char position[2 * numberroom + 2] = {};
  static_assert(numberroom + 1 >= shortcopy, "a position is copied whole");
  std::size_t positionlength = 0;
  double lat = 0, lon = 0;
  const int kept = m > 0 && m < count ? m : 0;
  std::vector<char> timetext;  // "%f\n" of each kept time, one after the other
  std::vector<std::size_t> timeend(static_cast<std::size_t>(kept) + 1, 0);
  int i = 0;  // the place of entry k in its run
  for (int k = 0; k < count; ++k, i = i + 1 == m ? 0 : i + 1) {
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
    char* p = copytext(room(block, positionlength + numberroom + 1), position, positionlength);
    const bool known =
        k >= kept && kept > 0 && std::memcmp(&time_hours[k], &time_hours[i], sizeof(double)) == 0;
    if (!known) {
      char* const time = p;
      p = fixedtext(p, time_hours[k]);
      *p++ = '\n';
      if (k < kept) {
        timetext.insert(timetext.end(), time, p);
        timeend[static_cast<std::size_t>(k) + 1] = timetext.size();
        // copytext reads shortcopy bytes from the start of a short text.
        if (k + 1 == kept) timetext.resize(timetext.size() + shortcopy);
      }
    } else {
      const std::size_t first = timeend[static_cast<std::size_t>(i)];
      p = copytext(p, timetext.data() + first, timeend[static_cast<std::size_t>(i) + 1] - first);
    }
    settle(block, p);
  }
  writeblock(block);
}

// The echo lines of every entry, written on a thread of its own while this thread runs
// `predict`, whose result it returns. That thread holds the lock of standard output from before
// `predict` starts to its last line, so that any line `predict` prints comes after them.
int echowhilepredicting(int count, int m, const double* lat_deg, const double* lon_deg,
                        const double* time_hours, const std::function<int()>& predict) {
  std::promise<void> locked;
  std::thread echo;
  try {
    echo = std::thread([&] {
      flockfile(stdout);
      locked.set_value();
      echoentries(count, m, lat_deg, lon_deg, time_hours);
      funlockfile(stdout);
    });
    locked.get_future().wait();
  } catch (const std::system_error&) {  // no thread to be had
    echoentries(count, m, lat_deg, lon_deg, time_hours);
  }
  const int status = predict();
  if (echo.joinable()) echo.join();
  return status;
}

// Rows per file from which a second thread writing files beside this one shortens the run:
// for smaller files starting the thread costs about what it saves.
constexpr int rowsworthathread = 1000;

// Files that may be written ahead of the first file whose name is not yet printed.
constexpr int filesahead = 16;

// The time-series files of a run shared out among threads: each thread takes the next file
// not yet taken, in point order, as long as it is less than filesahead files ahead of the
// printing; the outcome of each file waits in `outcomes` until its name is printed.
struct FileQueue {
  struct Outcome {
    bool done = false;
    bool opened = false;
    int error = 0;
  };
  std::mutex lock;
  std::condition_variable changed;
  int next = 0;     // the first file not yet taken
  int printed = 0;  // the files whose names are printed
  Outcome outcomes[filesahead];
};

// Writes the time-series file of every point; returns false when a file could not be opened or
// failed to be written whole (the other files are written all the same). This thread prints the
// name of each file once it is written, in point order, followed by the error line of a file that
// could not be opened or written, so standard output is the same whatever writes the files; for
// large files a second thread writes files too.
bool savetimeseries(const char* prefix, int n, int m, const double* lat_deg, const double* lon_deg,
                    const double* time_hours, const double* elevation_m, const int reference[6]) {
  const auto name = [&](int j) { return prefix + std::to_string(j) + ".srh"; };
  FileQueue queue;
  // Writes file j; called without the lock, stores its outcome under the lock held again.
  const auto write = [&](int j, std::unique_lock<std::mutex>& hold) {
    hold.unlock();
    FileQueue::Outcome outcome;
    int start = 0, end = 0;
    setstartend(j, n, m, start, end);
    OutputFile file;
    outcome.opened = openoutput(file, name(j), "w+");
    if (outcome.opened)
      outcome.error =
          writetimeserie(file, start, end, lat_deg, lon_deg, time_hours, elevation_m, reference);
    outcome.done = true;
    hold.lock();
    queue.outcomes[j % filesahead] = outcome;
    queue.changed.notify_all();
  };
  const auto maytake = [&] { return queue.next < n && queue.next < queue.printed + filesahead; };
  std::thread helper;
  if (m >= rowsworthathread && n > 1 && std::thread::hardware_concurrency() > 1) {
    try {
      helper = std::thread([&] {
        std::unique_lock<std::mutex> hold(queue.lock);
        for (;;) {
          queue.changed.wait(hold, [&] { return queue.next >= n || maytake(); });
          if (queue.next >= n) return;
          write(queue.next++, hold);
        }
      });
    } catch (const std::system_error&) {
      // no thread to be had: this one writes every file
    }
  }
  bool allwritten = true;
  std::unique_lock<std::mutex> hold(queue.lock);
  while (queue.printed < n) {
    FileQueue::Outcome& first = queue.outcomes[queue.printed % filesahead];
    if (first.done) {
      const FileQueue::Outcome outcome = first;
      first = FileQueue::Outcome{};
      const int j = queue.printed;
      hold.unlock();
      printline(name(j));
      if (!outcome.opened) printnotopen(name(j));
      if (outcome.error != 0) printwriteerror(name(j), outcome.error);
      allwritten = allwritten && outcome.opened && outcome.error == 0;
      hold.lock();
      ++queue.printed;
      queue.changed.notify_all();
    } else if (maytake()) {
      write(queue.next++, hold);
    } else {
      queue.changed.wait(hold);
    }
  }
  hold.unlock();
  if (helper.joinable()) helper.join();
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
  const auto predict = [&] {
    return fes2004_prediction(argv[1], datereference, count, lat_deg.data(), lon_deg.data(),
                              time_hours.data(), elevation_m.data(), 1);
  };
  if (echowhilepredicting(count, m, lat_deg.data(), lon_deg.data(), time_hours.data(), predict) !=
      0)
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
