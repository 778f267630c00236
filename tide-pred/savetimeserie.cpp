// Time-series file writer.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "convertit.h"
#include "quelm-tide-pred.h"
#include "textblock.h"

namespace {

constexpr long long secondsperday = 86400;

// Room for a data row: two fixed notations, six date fields of up to 11 characters, spaces.
constexpr std::size_t rowroom = 2 * numberroom + 6 * 12 + 8;
static_assert(rowroom <= largestroom, "a data row fits the room of a text block");

// Whole seconds beyond which a time is not carried over from the row before: well inside
// the range where every whole second is a double and nothing overflows.
constexpr double carrylimit_s = 1e15;

// Room for the stamp of a row, the text before its elevation: "%f " of the seconds, the
// date fields and their spaces.
constexpr std::size_t stamproom = numberroom + 6 * 12 + 6;
static_assert(stamproom >= shortcopy && rowroom >= stamproom + numberroom + 1,
              "a row's stamp and room are copied whole");

// The text of a row before its elevation, kept from row to row: within a day only the
// seconds column and the clock change, so the next stamp is the last one with its whole
// seconds and its clock fields written anew in place; the whole stamp is made from scratch
// only when a row leaves the day of the one before, or its time is not a whole second, lies
// before the last, or needs another digit.
struct RowStamp {
  const int* reference;
  char text[stamproom] = {};
  std::size_t length = 0;
  std::size_t digits = 0;      // characters of the whole seconds, before ".000000"
  long long whole_s = 0;       // the seconds the text shows
  long long moredigits_s = 0;  // the first whole second with more digits
  long long daystart_s = 0;    // seconds of that day's 00:00:00 since the reference
  bool carries = false;        // whether the next row may carry on from this one
};

// Writes the stamp of a time of `time_s` seconds from scratch: the seconds as "%f" writes
// them, and the date record of the nearest whole second, as seconds2date gives it.
void renderstamp(RowStamp& stamp, double time_s) {
  const long long whole_s = std::llround(time_s);
  int date[6];
  seconds2date(whole_s, date, stamp.reference);
  char* p = fixedtext(stamp.text, time_s);
  stamp.digits = static_cast<std::size_t>(p - stamp.text) - 7;
  *p++ = ' ';
  p = digitstext(p, date[0], 4);
  for (int field = 1; field < 6; ++field) {
    *p++ = ' ';
    p = digitstext(p, date[field], 2);
  }
  *p++ = ' ';
  stamp.length = static_cast<std::size_t>(p - stamp.text);
  stamp.whole_s = whole_s;
  stamp.daystart_s = whole_s - ((date[3] * 60LL + date[4]) * 60 + date[5]);
  stamp.carries =
      !std::signbit(time_s) && time_s < carrylimit_s && static_cast<double>(whole_s) == time_s;
  stamp.moredigits_s = 1;
  for (std::size_t digit = 0; stamp.carries && digit < stamp.digits; ++digit)
    stamp.moredigits_s *= 10;
}

// Writes the decimal digits of `value`, which has exactly `digits` of them, from `first`.
void wholedigits(char* first, std::size_t digits, unsigned long long value) {
  char* p = first + digits;
  for (; value >= 100; value /= 100) {
    p -= 2;
    twodigits(p, static_cast<unsigned>(value % 100));
  }
  if (value >= 10)
    twodigits(p - 2, static_cast<unsigned>(value));
  else
    p[-1] = static_cast<char>('0' + value);
}

// Makes the stamp that of a sample at `time_s` seconds.
void advancestamp(RowStamp& stamp, double time_s) {
  if (stamp.carries && time_s >= static_cast<double>(stamp.whole_s) &&
      time_s < static_cast<double>(stamp.daystart_s + secondsperday)) {
    const auto whole_s = static_cast<long long>(time_s);
    if (static_cast<double>(whole_s) == time_s && whole_s < stamp.moredigits_s) {
      wholedigits(stamp.text, stamp.digits, static_cast<unsigned long long>(whole_s));
      stamp.whole_s = whole_s;
      const auto ofday = static_cast<unsigned>(whole_s - stamp.daystart_s);
      char* clock = stamp.text + stamp.length - 9;  // "HH MM SS "
      twodigits(clock, ofday / 3600);
      twodigits(clock + 3, ofday / 60 % 60);
      twodigits(clock + 6, ofday % 60);
      return;
    }
  }
  renderstamp(stamp, time_s);
}

}  // namespace

bool savetimeserie(std::string filename, int start, int end, const double* lat_deg,
                   const double* lon_deg, const double* time_hours, const double* elevation_m,
                   const int reference[6]) {
  OutputFile file;
  if (!openoutput(file, filename, "w+")) {
    printnotopen(filename);
    return true;
  }
  const int error =
      writetimeserie(file, start, end, lat_deg, lon_deg, time_hours, elevation_m, reference);
  if (error != 0) printwriteerror(filename, error);
  return error == 0;
}

int writetimeserie(OutputFile& file, int start, int end, const double* lat_deg,
                   const double* lon_deg, const double* time_hours, const double* elevation_m,
                   const int reference[6]) {
  const bool empty = end <= start;
  TextBlock block(file.stream);
  puttext(block,
          "Time Serie Results File\n"
          "LOCALIZATION_I          :  0\n"
          "LOCALIZATION_I          :  0\n"
          "LOCALIZATION_K          :  0\n"
          "LATITUDE                : ");
  putfixed(block, empty ? 0.0 : lat_deg[start]);
  puttext(block, "\nLONGITUDE               : ");
  putfixed(block, empty ? 0.0 : lon_deg[start]);
  puttext(block,
          "\nSERIE_INITIAL_DATA      : 0\n"
          "TIME_UNITS              : SECONDS"
          "\n      Seconds   YY  MM  DD  HH  MM   SS   Elevation            \n"
          "<BeginTimeSerie>\n");
  RowStamp stamp{reference};
  for (int k = start; k < end && block.error == 0; ++k) {
    // The samples lie on whole seconds: the date columns show the nearest one.
    const double time_s = time_hours[k] * 3600.0;
    if (k == start)
      renderstamp(stamp, time_s);
    else
      advancestamp(stamp, time_s);
    char* p = copytext(room(block, rowroom), stamp.text, stamp.length);
    p = fixedtext(p, elevation_m[k]);
    *p++ = '\n';
    settle(block, p);
  }
  puttext(block, "<EndTimeSerie>\n");
  writeblock(block);
  file.error = block.error;
  return closeoutput(file);
}
