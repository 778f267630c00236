// GOT 4.x ASCII grids: the header, the values of chosen cells in one pass, land, both ways of
// starting the phase block, values that touch in their fixed-width fields, and damaged files
// refused with an ERROR naming the file and the line.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/atlas_error.hpp"
#include "netcdf_fixture.hpp"
#include "reading/got_ascii/got_ascii_grid.hpp"

namespace {

constexpr int kNlat = 3, kNlon = 13;  // a row spans two lines: 11 values, then 2
constexpr double kLand = 999.0;

double amplitude_at(int i, int j) { return (i == 4 && j == 1) ? kLand : 10.0 * j + i + 0.5; }
double phase_at(int i, int j) { return (i == 4 && j == 1) ? kLand : 350.0 - 20.0 * j - i; }

// One block's header, then its rows, 11 values of 7 characters a line, each row on new lines.
void add_block(std::vector<std::string>& lines, const char* title, double (*value)(int, int)) {
  lines.push_back(title);
  lines.push_back("    3   13");
  lines.push_back("  -10.00   10.00");
  lines.push_back("  350.00  362.00");
  lines.push_back("  999.00  999.00");
  lines.push_back("(11f7.2)");
  for (int j = 0; j < kNlat; ++j) {
    std::string line;
    for (int i = 0; i < kNlon; ++i) {
      char field[16];
      std::snprintf(field, sizeof field, "%7.2f", value(i, j));
      line += field;
      if (i % 11 == 10 || i == kNlon - 1) lines.push_back(line), line.clear();
    }
  }
}

std::vector<std::string> grid_lines(bool phase_header) {
  std::vector<std::string> lines;
  add_block(lines, "GOT4.7 M2 ocean tide amplitude (cm)", amplitude_at);
  add_block(lines, "GOT4.7 M2 ocean tide Greenwich phase lag (deg)", phase_at);
  if (!phase_header) lines.erase(lines.begin() + 12, lines.begin() + 18);
  return lines;
}

void save(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
}

std::string error_of(const std::string& path, const std::vector<std::uint64_t>& cells) {
  try {
    const fes::GotAsciiGrid grid(path);
    std::vector<double> amplitude, phase;
    grid.read_cells(cells, amplitude, phase);
  } catch (const fes::AtlasError& error) {
    return error.what();
  }
  return "";
}

TEST(GotAsciiGrid, ReadsTheHeader) {
  fixture::TempDir dir;
  save(dir.file("m2.d"), grid_lines(true));
  const fes::GotAsciiGrid grid(dir.file("m2.d"));
  const fes::GotAsciiHeader& header = grid.header();
  EXPECT_EQ(header.title, "GOT4.7 M2 ocean tide amplitude (cm)");
  EXPECT_EQ(header.nlat, kNlat);
  EXPECT_EQ(header.nlon, kNlon);
  EXPECT_EQ(header.values_per_line, 11);
  EXPECT_EQ(header.width, 7);
  // Nodes on the limits: 1-degree columns from 350 east, 10-degree rows from 10 south.
  EXPECT_DOUBLE_EQ(header.lon_deg(0), 350.0);
  EXPECT_DOUBLE_EQ(header.lon_deg(12), 362.0);
  EXPECT_DOUBLE_EQ(header.lat_deg(1), 0.0);
}

TEST(GotAsciiGrid, KeepsTheCellsAskedForWithOrWithoutAPhaseHeader) {
  fixture::TempDir dir;
  for (bool phase_header : {true, false}) {
    save(dir.file("m2.d"), grid_lines(phase_header));
    const fes::GotAsciiGrid grid(dir.file("m2.d"));
    // First and last cell, the ends of a row's two lines, the land cell.
    const std::vector<std::uint64_t> cells = {0, 10, 11, 12, 13 + 4, 38};
    std::vector<double> amplitude, phase;
    grid.read_cells(cells, amplitude, phase);
    ASSERT_EQ(amplitude.size(), cells.size());
    for (std::size_t n = 0; n < cells.size(); ++n) {
      const int i = static_cast<int>(cells[n] % kNlon), j = static_cast<int>(cells[n] / kNlon);
      if (i == 4 && j == 1) {
        EXPECT_TRUE(std::isnan(amplitude[n]) && std::isnan(phase[n])) << "land";
        continue;
      }
      EXPECT_DOUBLE_EQ(amplitude[n], amplitude_at(i, j)) << phase_header << " cell " << cells[n];
      EXPECT_DOUBLE_EQ(phase[n], phase_at(i, j)) << phase_header << " cell " << cells[n];
    }
  }
}

// The maker's grid routine writes the title as two lines, before each block; the 4.x releases
// ship the grids gzipped (m2.d.gz). Both read as the one-line plain file.
TEST(GotAsciiGrid, ReadsTwoTitleLinesAndGzippedFiles) {
  std::vector<std::string> lines = grid_lines(true);
  lines.insert(lines.begin() + 12 + 1, "second half of the phase title");
  lines.insert(lines.begin() + 1, "second half of the amplitude title");
  fixture::TempDir dir;
  save(dir.file("m2.d"), lines);
  const std::string text = [&lines] {
    std::string all;
    for (const std::string& line : lines) all += line + '\n';
    return all;
  }();
  gzFile packed = gzopen(dir.file("m2.d.gz").c_str(), "wb");
  ASSERT_EQ(gzwrite(packed, text.data(), static_cast<unsigned>(text.size())),
            static_cast<int>(text.size()));
  gzclose(packed);
  for (const char* name : {"m2.d", "m2.d.gz"}) {
    SCOPED_TRACE(name);
    const fes::GotAsciiGrid grid(dir.file(name));
    EXPECT_EQ(grid.header().title,
              "GOT4.7 M2 ocean tide amplitude (cm)\nsecond half of the amplitude title");
    EXPECT_EQ(grid.header().nlat, kNlat);
    std::vector<double> amplitude, phase;
    grid.read_cells({0, 12, 38}, amplitude, phase);
    EXPECT_DOUBLE_EQ(amplitude[1], amplitude_at(12, 0));
    EXPECT_DOUBLE_EQ(phase[2], phase_at(12, 2));
  }
  // Damaged compressed data: cut short, or its deflate stream spoilt.
  std::ifstream in(dir.file("m2.d.gz"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(dir.file("cut.d.gz"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  EXPECT_NE(error_of(dir.file("cut.d.gz"), {0, 38}).find("cut short"), std::string::npos);
  std::string spoilt = bytes;
  for (std::size_t k = 20; k < 60; ++k) spoilt[k] = static_cast<char>(0xFF);
  std::ofstream(dir.file("spoilt.d.gz"), std::ios::binary) << spoilt;
  EXPECT_NE(error_of(dir.file("spoilt.d.gz"), {0, 38}).find("is damaged"), std::string::npos)
      << error_of(dir.file("spoilt.d.gz"), {0, 38});
}

TEST(GotAsciiGrid, ValuesThatFillTheirFieldsAreCutByWidth) {
  fixture::TempDir dir;
  std::vector<std::string> lines = grid_lines(true);
  // Row 0 of the phase block, first line: a negative value touching the one before it.
  lines[18] = "1234.56-179.99" + lines[18].substr(14);
  save(dir.file("m2.d"), lines);
  std::vector<double> amplitude, phase;
  fes::GotAsciiGrid(dir.file("m2.d")).read_cells({0, 1, 2}, amplitude, phase);
  EXPECT_DOUBLE_EQ(phase[0], 1234.56);
  EXPECT_DOUBLE_EQ(phase[1], -179.99);
  EXPECT_DOUBLE_EQ(phase[2], phase_at(2, 0));
}

TEST(GotAsciiGrid, DamagedFilesAreRefusedNamingTheFileAndTheLine) {
  const std::vector<std::string> good = grid_lines(true);
  auto with = [&good](std::size_t index, const std::string& line) {
    std::vector<std::string> lines = good;
    lines[index] = line;
    return lines;
  };
  auto first = [&good](std::size_t count) {
    return std::vector<std::string>(good.begin(), good.begin() + count);
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* says;
  };
  // Lines 1-6 header, 7-12 amplitude rows, 13-18 phase header, 19-24 phase rows.
  const Case cases[] = {
      {"text in the amplitude block", with(8, "   1.00   abc   3.00"), "line 9 holds text"},
      {"text in the phase block", with(22, "  12.00    NaN"), "line 23 holds text"},
      {"no grid size", with(1, "   3"), "line 2 should give the grid size"},
      // taken for the title's second line: the latitude limits stand where the size belongs
      {"grid size as text", with(1, "  lat lon"), "line 3 gives an impossible grid size"},
      {"grid beyond the file", with(1, " 100000  100000"), "line 2 gives a grid"},
      {"grid of one row", with(1, "    1   13"), "line 2 gives an impossible grid size"},
      {"no format line", with(5, "values follow"), "line 6 should give a Fortran format"},
      {"cut in the header", first(3), "cut short: it ends before the longitude limits"},
      {"cut in the amplitude block", first(9), "the amplitude block ends after 24 of 39"},
      {"cut in the phase block", first(22), "the phase block ends after 26 of 39"},
      {"phase grid of other size", with(13, "    3   12"),
       "line 14 gives a phase grid other than the amplitude grid: other size"},
      {"phase grid of other latitude limits", with(14, "  -10.00   12.00"),
       "line 15 gives a phase grid other than the amplitude grid: other latitude limits"},
      {"phase grid of other longitude limits", with(15, "  350.00  361.00"),
       "line 16 gives a phase grid other than the amplitude grid: other longitude limits"},
      {"phase grid of other land value", with(16, "  -99.00  -99.00"),
       "line 17 gives a phase grid other than the amplitude grid: other land value"},
      {"a value too many", with(7, good[7] + "   1.00"),
       "line 12 runs past the end of the amplitude block"},
      {"a line beyond any grid line", with(9, std::string(5000, ' ')), "line 10 is longer"},
  };
  fixture::TempDir dir;
  const std::string path = dir.file("m2.d");
  for (const Case& c : cases) {
    save(path, c.lines);
    const std::string message = error_of(path, {0, 38});
    EXPECT_NE(message.find("tide atlas " + path + ": "), std::string::npos)
        << c.what << ": " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
  }
}

}  // namespace
