// Tide-gauge file writer.
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "convertit.h"
#include "fes2004.h"
#include "outputfile.h"
#include "quelm-tide.h"

namespace {

// The constituent lines of a gauge block, in file order, by the names the tide-atlas library
// gives its matrix columns.
constexpr const char* fileorder[constituentcount] = {"M2", "S2", "K1", "K2", "N2", "2N2", "O1",
                                                     "Q1", "P1", "M4", "Mf", "Mm", "Mtm", "MSqm"};

// The line label: the name in 12 characters, a colon and two spaces.
std::string label(const char* name) {
  std::string text(name);
  text.resize(12, ' ');
  return text + ":  ";
}

// The matrix column the library names `name`, -1 when it names none so.
int column(const char* name) {
  for (int c = 0; c < constituentcount; ++c) {
    const char* wave = fes2004_wave_name(c);
    if (wave && std::strcmp(wave, name) == 0) return c;
  }
  return -1;
}

constexpr int fieldwidth = 15;

// Degrees, minutes and seconds of an angle, separated by single spaces.
std::string degminsec(double angle_deg) {
  return gaugenumber(deg(angle_deg)) + " " + gaugenumber(amin(angle_deg)) + " " +
         gaugenumber(asec(angle_deg));
}

}  // namespace

// The "%#.6g" conversion of the C standard (7.21.6.1), with the carry of a rounding into
// the next power of ten kept in the digits: 999999.5 gives 1.00000e+06.
std::string gaugenumber(double value, int width) {
  char text[64];
  const std::to_chars_result scientific =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 5);
  std::string number(text, scientific.ptr);
  const std::string::size_type e = number.find('e');
  if (e != std::string::npos) {
    const int exponent = std::atoi(number.c_str() + e + 1);
    if (exponent >= -4 && exponent <= 5) {
      const std::to_chars_result fixed =
          std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5 - exponent);
      number.assign(text, fixed.ptr);
      if (exponent == 5) number += '.';
    }
  }
  if (static_cast<int>(number.size()) < width) number.insert(0, width - number.size(), ' ');
  return number;
}

std::string fillgauge(double lat_deg, double lon_deg, const double* amplitude, const double* phase,
                      double timeref_hours, double reflevel_m) {
  std::string block;
  block += "<begingauge>\n";
  block += "NAME        : nth test\n";
  block += "LONGITUDE   : " + degminsec(lon_deg) + "\n";
  block += "LATITUDE    : " + degminsec(lat_deg) + "\n";
  block += "METRIC_X    : " + gaugenumber(lon_deg) + "\n";
  block += "METRIC_Y    : " + gaugenumber(lat_deg) + "\n";
  block += "REF_LEVEL   : " + gaugenumber(reflevel_m, fieldwidth) + "\n";
  block += "TIME_REF    : " + gaugenumber(timeref_hours, fieldwidth) + "\n";
  static const std::array<int, constituentcount> columns = [] {
    std::array<int, constituentcount> found{};
    for (int k = 0; k < constituentcount; ++k) found[k] = column(fileorder[k]);
    return found;
  }();
  for (int k = 0; k < constituentcount; ++k) {
    // A column the library does not name alike is printed as zero (it never is).
    const int c = columns[k];
    block += label(fileorder[k]);
    block += gaugenumber(c >= 0 ? amplitude[c] : 0.0, fieldwidth);
    block += gaugenumber(c >= 0 ? phase[c] : 0.0, fieldwidth);
    block += "\n";
  }
  block += "<endgauge>\n\n";
  return block;
}

int saveoutput(std::string filename, int n, const double* lat_deg, const double* lon_deg,
               double** amplitude, double** phase, double timeref_hours, double reflevel_m) {
  // Binary mode: every line ends with a single line feed on every platform.
  OutputFile file;
  if (!openoutput(file, filename, "wb")) {
    printnotopen(filename);
    return 0;
  }
  for (int i = 0; i < n && file.error == 0; ++i) {
    std::string block =
        fillgauge(lat_deg[i], lon_deg[i], amplitude[i], phase[i], timeref_hours, reflevel_m);
    block += '\n';
    writestream(file.stream, block.data(), block.size(), file.error);
  }
  if (const int error = closeoutput(file)) {
    printwriteerror(filename, error);
    return -1;
  }
  return n > 0 ? n : 0;
}
