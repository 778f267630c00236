// Prediction input file reader.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "console.h"
#include "convertit.h"
#include "hugepages.h"
#include "memorylimit.h"
#include "pointline.h"
#include "quelm-tide-pred.h"
#include "readnumber.h"
#include "string_lib.h"

namespace {

constexpr long long maxcount = std::numeric_limits<int>::max();

// Samples from which filling the arrays on a second thread shortens the run.
constexpr long long samplesworthathread = 1 << 20;

// Failure codes of the reader: malformed START, END and DT lines, and failures that
// have printed their own ERROR line.
enum Failure { noFailure = 0, badStart = 1, badEnd = 2, badDt = 3, reported = 4 };

// The search state shared by the steps of one read.
struct Reader {
  std::ifstream& in;
  std::string line;
  std::vector<std::string> tokens;
};

// Finds the line holding `key` from the start of the file and splits it.
// Returns true when it has `count` tokens; warns otherwise.
bool findtokens(Reader& r, const char* key, std::size_t count) {
  findline(r.in, key, r.line);
  printline("Run findline OK");
  tokenize(r.line, r.tokens);
  if (r.tokens.size() == count) return true;
  sendtokenswarn(key, static_cast<int>(r.tokens.size()));
  return false;
}

// The date record of tokens 3 to 8 of a START or END line.
void readdate(const std::vector<std::string>& tokens, int date[6]) {
  for (int f = 0; f < 6; ++f) date[f] = readint(tokens[2 + f].c_str());
}

// True when the date record of the `key` line lies in the calendar range of the time
// conversions; false after an ERROR line otherwise.
bool incalendar(const char* key, const int date[6], const int reference[6]) {
  if (hoursfit32bits(date, reference)) return true;
  printline(std::string("ERROR loadinput: ") + key +
                " is beyond the 32-bit hours from the reference epoch, year: ",
            date[0]);
  return false;
}

// Token `i` of point line `pointline` as a real number; 0 when it is missing or gives no
// number, with a WARNING line for a token that gives none.
double coordinate(const std::vector<std::string>& tokens, std::size_t i, int pointline,
                  const char* name) {
  double value = 0;
  if (i < tokens.size() && !readreal(tokens[i].c_str(), &value))
    printline("WARNING: point line " + std::to_string(pointline) + " gives no number for the " +
              name + ", it is taken as 0");
  return value;
}

// Samples per point of a window of `window_s` seconds and a step of `dt_s` seconds;
// 0, with an ERROR line, when they give no sample count.
int samplecount(long long window_s, int dt_s) {
  if (dt_s <= 0) {
    printline("ERROR loadinput: DT must be a whole number of seconds above 0, it is ", dt_s);
    return 0;
  }
  if (window_s < 0) {
    printline("ERROR loadinput: END is before START by seconds: ", -window_s);
    return 0;
  }
  const long long m = window_s / dt_s + 1;
  if (m > maxcount) {
    printline("ERROR loadinput: too many time samples for a 32-bit count: ", m);
    return 0;
  }
  return static_cast<int>(m);
}

// Hours since the epoch of sample i, i × dt seconds after the start. The offset is computed
// through tenths of a second, (i × 0.1) × dt / 0.1, as the input format's times always have
// been: it can differ from i × dt in the last bits, and the series files keep those bytes.
double samplehours(double hstart, int i, int dt_s) {
  return hstart + ((i * 0.1) * dt_s / 0.1) / 3600;
}

// The sampled time window of the input.
struct Window {
  double hstart = 0;  // hours from the reference to START
  int dt_s = 0;
  int m = 0;  // samples per point
};

// Reads the START, END and DT lines into `window`; returns noFailure or the failure's code.
int readwindow(Reader& r, const int reference[6], Window& window) {
  printline("About running findline");
  findline(r.in, "START", r.line);
  printline("Run findline OK");
  tokenize(r.line, r.tokens);
  printline("Run tokenize OK");
  if (r.tokens.size() != 8) {
    sendtokenswarn("START", static_cast<int>(r.tokens.size()));
    return badStart;
  }
  int start[6];
  readdate(r.tokens, start);
  if (!incalendar("START", start, reference)) return reported;
  window.hstart = date2hours(start, reference);
  printline("hstart ", window.hstart);

  if (!findtokens(r, "END", 8)) return badEnd;
  int end[6];
  readdate(r.tokens, end);
  if (!incalendar("END", end, reference)) return reported;
  printline("hend ", date2hours(end, reference));

  if (!findtokens(r, "DT", 3)) return badDt;
  window.dt_s = readint(r.tokens[2].c_str());
  printline("dt time interval ", window.dt_s);

  window.m = samplecount(date2seconds(end, start), window.dt_s);
  if (window.m == 0) return reported;
  printline("m time intervals ", window.m);
  return noFailure;
}

// Makes room for `count` samples in the four prediction arrays; false, with an ERROR line,
// when there is not enough memory.
bool reservearrays(long long count, std::vector<double>& lat_deg, std::vector<double>& lon_deg,
                   std::vector<double>& time_hours, std::vector<double>& elevation_m) {
  const unsigned long long bytes = 4ULL * sizeof(double) * static_cast<unsigned long long>(count);
  std::vector<double> lat, lon, time, elevation;
  try {
    if (!fitsinmemory(bytes)) throw std::bad_alloc();
    // Positions and times are appended point by point, so they are only reserved: zero-filling
    // them first would be a second pass over the largest arrays of the run. Huge pages are
    // asked for before anything is written to the four arrays.
    for (std::vector<double>* array : {&lat, &lon, &time, &elevation}) {
      array->reserve(count);
      advisehugepages(array->data(), count * sizeof(double));
    }
    elevation.resize(count);
  } catch (const std::bad_alloc&) {
    printline("ERROR loadinput: not enough memory for samples (n*m): ", count);
    return false;
  }
  lat_deg.swap(lat);
  lon_deg.swap(lon);
  time_hours.swap(time);
  elevation_m.swap(elevation);
  return true;
}

// Reads the n point lines after begin_xyz and appends the m samples of each point, in
// point-major order: sample i of point j lands at index(j, i, m).
void readpoints(Reader& r, const Window& window, int n, std::vector<double>& lat_deg,
                std::vector<double>& lon_deg, std::vector<double>& time_hours) {
  const int m = window.m;
  findline(r.in, "begin_xyz", r.line);
  printline("Run findline OK");
  std::vector<double> pointlat(n), pointlon(n);
  for (int j = 0; j < n; ++j) {
    std::getline(r.in, r.line);
    tokenize(r.line, r.tokens);
    if (r.tokens.size() < 2)
      printline("WARNING: point line " + std::to_string(j + 1) +
                " has fewer than 2 tokens, its missing coordinates are 0");
    pointlon[j] = coordinate(r.tokens, 0, j + 1, "longitude");
    pointlat[j] = coordinate(r.tokens, 1, j + 1, "latitude");
    checklatitude(j + 1, pointlat[j]);
  }
  const auto fillpositions = [&] {
    for (int j = 0; j < n; ++j) {
      lat_deg.insert(lat_deg.end(), m, pointlat[j]);
      lon_deg.insert(lon_deg.end(), m, pointlon[j]);
    }
  };
  const auto filltimes = [&] {
    if (n == 0) return;
    for (int i = 0; i < m; ++i) time_hours.push_back(samplehours(window.hstart, i, window.dt_s));
    // The times of the first point again for every other point, within the reserved room.
    for (int j = 1; j < n; ++j) std::copy_n(time_hours.begin(), m, std::back_inserter(time_hours));
  };
  // The system clears each new page of the arrays on the thread that first writes it: for a
  // large job two threads share that, one filling the positions, the other the times.
  std::thread helper;
  if (static_cast<long long>(n) * m >= samplesworthathread &&
      std::thread::hardware_concurrency() > 1) {
    try {
      helper = std::thread(fillpositions);
    } catch (const std::system_error&) {
      // no thread to be had: this one fills every array
    }
  }
  if (!helper.joinable()) fillpositions();
  filltimes();
  if (helper.joinable()) helper.join();
}

int readfile(Reader& r, std::vector<double>& lat_deg, std::vector<double>& lon_deg,
             std::vector<double>& time_hours, std::vector<double>& elevation_m,
             const int reference[6], int& n, int& m) {
  Window window;
  if (const int failure = readwindow(r, reference, window); failure != noFailure) return failure;
  m = window.m;

  findline(r.in, "begin_xyz", r.line);
  printline("Run findline OK");
  const int lines = findline(r.in, "end_xyz", r.line, 1);
  n = lines > 0 ? lines - 1 : 0;
  printline("Run n findline OK ", n);

  const long long count = static_cast<long long>(n) * m;
  if (count > maxcount) {
    printline("ERROR loadinput: too many samples (n*m) for a 32-bit count: ", count);
    return reported;
  }
  if (!reservearrays(count, lat_deg, lon_deg, time_hours, elevation_m)) return reported;
  printline("m*n=", static_cast<int>(count));
  readpoints(r, window, n, lat_deg, lon_deg, time_hours);
  return noFailure;
}

}  // namespace

void sendtokenswarn(const std::string& key, int count) {
  printline("WARNING:" + key + " line has " + std::to_string(count) + " tokens");
}

int loadinput(std::string filename, std::vector<double>& lat_deg, std::vector<double>& lon_deg,
              std::vector<double>& time_hours, std::vector<double>& elevation_m,
              const int reference[6], int& n, int& m) {
  int points = 0, samples = 0;
  std::ifstream in(filename);
  if (!in.is_open()) {
    printline("Error: input file " + filename + " isn't open.");
  } else {
    Reader reader{in, {}, {}};
    const int failure =
        readfile(reader, lat_deg, lon_deg, time_hours, elevation_m, reference, points, samples);
    if (failure != noFailure) {
      if (failure != reported) printline("ERROR loadinput exception number : ", failure);
      points = samples = 0;
    }
  }
  printline("Success for loadinput!");
  n = points;
  m = samples;
  return points;
}
