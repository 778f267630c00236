// GOT 4.x ASCII grids: the header checked, the values of chosen cells kept in one pass.
#include "reading/got_ascii/got_ascii_grid.hpp"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "base/atlas_error.hpp"

namespace fes {

namespace {

// Longer lines are not GOT grid lines: refused before they fill memory.
constexpr std::size_t kMaxLineChars = 4096;

// Deflate inflates data at most 1032 times (zlib's technical notes, "Maximum compression
// factor"): the most text a gzip file of a given size can hold.
constexpr double kMaxInflation = 1032.0;

// Lines of a text file, plain or gzip-compressed (zlib inflates it as it is read, never the
// whole file at once), numbered from 1, each at most kMaxLineChars long.
class NumberedLines {
 public:
  explicit NumberedLines(const std::string& path) : path_(path), in_(gzopen(path.c_str(), "rb")) {
    if (in_ == nullptr) fail_file("cannot be opened");
    gzbuffer(in_, 1 << 16);
  }
  ~NumberedLines() { gzclose(in_); }
  NumberedLines(const NumberedLines&) = delete;
  NumberedLines& operator=(const NumberedLines&) = delete;

  // The next line without its end; false at the end of the file.
  bool next(std::string& line) {
    line.clear();
    bool any = false;
    for (int c; (c = gzgetc(in_)) != -1;) {
      any = true;
      if (c == '\n') break;
      if (line.size() == kMaxLineChars)
        fail("is longer than " + std::to_string(kMaxLineChars) + " characters", number_ + 1);
      line += static_cast<char>(c);
    }
    int error = Z_OK;
    gzerror(in_, &error);
    if (error != Z_OK && error != Z_BUF_ERROR)
      fail_file("is damaged: its compressed data cannot be inflated after line " +
                std::to_string(number_));
    if (error == Z_BUF_ERROR) fail_file("is cut short: its compressed data ends early");
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number_;
    return true;
  }

  // The next line, which must be there: `what` names it for the error.
  std::string expect(const char* what) {
    std::string line;
    if (!next(line)) fail_file(std::string("is cut short: it ends before ") + what);
    return line;
  }

  long number() const { return number_; }

  [[noreturn]] void fail(const std::string& what, long line) const {
    throw AtlasError(path_, "line " + std::to_string(line) + " " + what);
  }
  [[noreturn]] void fail(const std::string& what) const { fail(what, number_); }
  [[noreturn]] void fail_file(const std::string& what) const { throw AtlasError(path_, what); }

 private:
  std::string path_;
  gzFile in_;
  long number_ = 0;
};

// The whole of `text` (blanks around it allowed) as a finite number.
bool parse_number(const std::string& text, double& value) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '\0') return false;
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' && std::isfinite(value);
}

// The numbers of a line split at blanks; false when a token is not a number.
bool split_numbers(const std::string& line, std::vector<double>& values) {
  values.clear();
  std::size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    const std::size_t start = k;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
    if (k == start) break;
    double value;
    if (!parse_number(line.substr(start, k - start), value)) return false;
    values.push_back(value);
  }
  return true;
}

// The numbers of a line cut in fields of `width` characters (values may touch each other).
bool fixed_numbers(const std::string& line, int width, std::vector<double>& values) {
  values.clear();
  std::size_t length = line.find_last_not_of(" \t");
  if (length == std::string::npos) return true;
  ++length;
  for (std::size_t start = 0; start < length; start += static_cast<std::size_t>(width)) {
    double value;
    if (!parse_number(line.substr(start, static_cast<std::size_t>(width)), value)) return false;
    values.push_back(value);
  }
  return true;
}

// A header line of exactly `count` numbers (at least `count`, at most `most`).
std::vector<double> header_numbers(NumberedLines& lines, const char* what, std::size_t count,
                                   std::size_t most) {
  const std::string line = lines.expect(what);
  std::vector<double> values;
  if (!split_numbers(line, values) || values.size() < count || values.size() > most)
    lines.fail(std::string("should give ") + what + ", not '" + line.substr(0, 80) + "'");
  return values;
}

// A Fortran format such as (11f7.2), (11F7.2) or (8e10.3): values per line and width.
bool parse_format(const std::string& line, int& per_line, int& width) {
  std::size_t k = line.find('(');
  if (k == std::string::npos) return false;
  ++k;
  auto read_int = [&line, &k](int& value) {
    const std::size_t start = k;
    value = 0;
    while (k < line.size() && std::isdigit(static_cast<unsigned char>(line[k])) && k - start < 6)
      value = value * 10 + (line[k++] - '0');
    return k > start;
  };
  if (!read_int(per_line)) per_line = 1;
  if (k >= line.size() || std::string("fFeEgGdD").find(line[k]) == std::string::npos) return false;
  ++k;
  return read_int(width) && per_line > 0 && width > 0;
}

// The grid size line after a title line: the maker's grid routine writes the title as two
// lines, so a line holding text (or nothing) is the title's second half.
std::vector<double> size_after_title(NumberedLines& lines, std::string& title) {
  const char* what = "the grid size (latitudes, longitudes)";
  std::string line = lines.expect(what);
  std::vector<double> size;
  if (!split_numbers(line, size) || size.empty()) {
    title += '\n' + line;
    line = lines.expect(what);
  }
  if (!split_numbers(line, size) || size.size() != 2)
    lines.fail(std::string("should give ") + what + ", not '" + line.substr(0, 80) + "'");
  return size;
}

// The header whose title line `title` was just read; `size_line` is set to the line of its grid
// size, the limits and the land value following on the next three.
GotAsciiHeader read_header_after_title(NumberedLines& lines, std::string title, double text_bytes,
                                       long& size_line) {
  GotAsciiHeader header;
  header.title = std::move(title);
  const auto size = size_after_title(lines, header.title);
  size_line = lines.number();
  if (size[0] != std::floor(size[0]) || size[1] != std::floor(size[1]) || size[0] < 2 ||
      size[1] < 2 || size[0] > 1e7 || size[1] > 1e7)
    lines.fail("gives an impossible grid size");
  const auto lat = header_numbers(lines, "the latitude limits", 2, 2);
  const auto lon = header_numbers(lines, "the longitude limits", 2, 2);
  header.land_marks = header_numbers(lines, "the value marking land", 1, 2);
  const std::string format = lines.expect("the format line");
  if (!parse_format(format, header.values_per_line, header.width))
    lines.fail("should give a Fortran format such as (11f7.2), not '" + format.substr(0, 80) + "'");
  header.nlat = static_cast<long>(size[0]);
  header.nlon = static_cast<long>(size[1]);
  // Two blocks of values, each taking at least two characters (a digit and a separator).
  const double values = 2.0 * static_cast<double>(header.nlat) * static_cast<double>(header.nlon);
  if (values * 2.0 > text_bytes)
    lines.fail("gives a grid of " + std::to_string(header.nlat) + " x " +
                   std::to_string(header.nlon) + " nodes, more values than the file holds",
               size_line);
  header.lat_first_deg = lat[0], header.lat_last_deg = lat[1];
  header.lon_first_deg = lon[0], header.lon_last_deg = lon[1];
  if (lat[0] == lat[1] || lon[0] == lon[1] || std::fabs(lat[0]) > 90.0 || std::fabs(lat[1]) > 90.0)
    lines.fail("gives impossible limits", size_line + 1);
  return header;
}

GotAsciiHeader read_header(NumberedLines& lines, double text_bytes) {
  long size_line = 0;
  return read_header_after_title(lines, lines.expect("the title line"), text_bytes, size_line);
}

// Refuses the header of the phase block, whose title line `title` was just read, unless it
// describes the amplitude block's grid: its size, its limits and its land value.
void check_phase_header(NumberedLines& lines, std::string title, const GotAsciiHeader& amplitude) {
  long size_line = 0;
  const GotAsciiHeader phase = read_header_after_title(
      lines, std::move(title), std::numeric_limits<double>::infinity(), size_line);
  auto differs = [&lines](const std::string& what, long line) {
    lines.fail("gives a phase grid other than the amplitude grid: other " + what, line);
  };
  if (phase.nlat != amplitude.nlat || phase.nlon != amplitude.nlon) differs("size", size_line);
  if (phase.lat_first_deg != amplitude.lat_first_deg ||
      phase.lat_last_deg != amplitude.lat_last_deg)
    differs("latitude limits", size_line + 1);
  if (phase.lon_first_deg != amplitude.lon_first_deg ||
      phase.lon_last_deg != amplitude.lon_last_deg)
    differs("longitude limits", size_line + 2);
  auto marks = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
  };
  if (marks(phase.land_marks) != marks(amplitude.land_marks)) differs("land value", size_line + 3);
}

// The most text the file can hold: its size, or for a gzip file (magic bytes 1f 8b, RFC 1952)
// its size times deflate's largest inflation.
double text_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw AtlasError(path, "cannot be opened");
  const double bytes = static_cast<double>(in.tellg());
  in.seekg(0);
  unsigned char magic[2] = {0, 0};
  in.read(reinterpret_cast<char*>(magic), 2);
  return magic[0] == 0x1f && magic[1] == 0x8b ? bytes * kMaxInflation : bytes;
}

}  // namespace

GotAsciiGrid::GotAsciiGrid(std::string path) : path_(std::move(path)) {
  const double bytes = text_bytes(path_);
  NumberedLines lines(path_);
  header_ = read_header(lines, bytes);
}

void GotAsciiGrid::read_cells(const std::vector<std::uint64_t>& cells,
                              std::vector<double>& amplitude,
                              std::vector<double>& phase_deg) const {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  amplitude.assign(cells.size(), nan);
  phase_deg.assign(cells.size(), nan);
  const std::uint64_t nodes =
      static_cast<std::uint64_t>(header_.nlat) * static_cast<std::uint64_t>(header_.nlon);
  for (std::size_t n = 0; n < cells.size(); ++n) {
    if (cells[n] >= nodes || (n > 0 && cells[n] <= cells[n - 1]))
      throw AtlasError(path_, "cells outside the grid or out of order were asked for");
  }
  auto is_land = [this](double value) {
    for (double mark : header_.land_marks)
      if (value == mark) return true;
    return false;
  };

  NumberedLines lines(path_);
  read_header(lines, std::numeric_limits<double>::infinity());
  std::string line;
  std::vector<double> values;
  for (int block = 0; block < 2; ++block) {
    const char* name = block == 0 ? "amplitude" : "phase";
    std::vector<double>& out = block == 0 ? amplitude : phase_deg;
    std::uint64_t node = 0;
    std::size_t next_cell = 0;
    while (node < nodes) {
      if (!lines.next(line))
        lines.fail_file(std::string("is cut short: the ") + name + " block ends after " +
                        std::to_string(node) + " of " + std::to_string(nodes) + " values");
      bool numbers = split_numbers(line, values);
      if (!numbers && header_.width > 0) numbers = fixed_numbers(line, header_.width, values);
      if (!numbers && block == 1 && node == 0) {
        // The phase block repeats the header: it must describe the same grid.
        check_phase_header(lines, line, header_);
        continue;
      }
      if (!numbers) lines.fail("holds text where a number belongs: '" + line.substr(0, 80) + "'");
      if (values.size() > nodes - node)
        lines.fail(std::string("runs past the end of the ") + name + " block");
      for (double value : values) {
        if (next_cell < cells.size() && cells[next_cell] == node) {
          out[next_cell] = is_land(value) ? nan : value;
          ++next_cell;
        }
        ++node;
      }
    }
  }
}

}  // namespace fes
