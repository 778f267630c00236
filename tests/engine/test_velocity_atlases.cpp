// Tidal velocities of the models whose makers ship velocities rather than transports, through
// the C interface: FES2014 (eastward_velocity/<wave>.nc and northward_velocity/<wave>.nc beside
// the elevation folder given) and HAMTIDE11a (HAMcurrent11a_<wave>.nc beside its elevation
// files). The fixtures are CDL texts laid out as the makers' files are
// (tests/engine/maker-layouts/fes2014/SOURCES.md, hamtide11a/SOURCES.md), turned into NetCDF
// by ncgen; the expected constants were worked by hand from their numbers
// (tests/engine/maker-layouts/velocities_hand_check.py): bilinear over the corners of the cell
// on the velocity file's own axes, land corners dropped, cm/s to m/s.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fes2004.h"
#include "library_calls.hpp"
#include "netcdf_fixture.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kLayouts = fs::path(QUELM_SOURCE_DIR) / "tests/engine/maker-layouts";

// Every NAME.cdl under `from` written as NAME under `to`, in the same subfolders, with each
// (text, replacement) of `edits` applied to the CDL text first.
void write_tree(const fs::path& from, const fs::path& to,
                const std::vector<std::pair<std::string, std::string>>& edits = {}) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    if (entry.path().extension() != ".cdl") continue;
    const fs::path out = to / fs::relative(entry.path(), from).replace_extension();
    fs::create_directories(out.parent_path());
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string cdl = text.str();
    for (const auto& [old_text, new_text] : edits)
      for (auto at = cdl.find(old_text); at != std::string::npos;
           at = cdl.find(old_text, at + new_text.size()))
        cdl.replace(at, old_text.size(), new_text);
    const fs::path edited = out.string() + ".cdl";
    std::ofstream(edited) << cdl;
    const std::string command =
        std::string(QUELM_NCGEN) + " -o '" + out.string() + "' '" + edited.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    fs::remove(edited);
  }
}

double phase_gap_deg(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

struct Expected {
  int quantity;
  double lat, lon;
  double amplitude, phase_deg;  // m/s (m for the elevation), Greenwich lag
};

struct ShippedModel {
  const char* name;
  const char* folder;  // under tests/engine/maker-layouts
  const char* atlas;   // the argument, under the written folder ("" for the folder)
  std::vector<Expected> points;
};

void PrintTo(const ShippedModel& c, std::ostream* os) { *os << c.name; }

// An atlas written from a folder of maker-layouts, opened with its lines collected.
class WrittenAtlas {
 public:
  WrittenAtlas(const char* folder, const char* atlas,
               const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    write_tree(kLayouts / folder, dir_.path(), edits);
    fes2004_set_message_handler(library_calls::collect, &lines);
    handle = fes2004_atlas_open((fs::path(dir_.path()) / atlas).string().c_str(), 1);
  }
  ~WrittenAtlas() {
    fes2004_atlas_close(handle);
    fes2004_set_message_handler(nullptr, nullptr);
  }
  std::string path(const std::string& inside) const { return dir_.file(inside); }

  // The M2 constant of `quantity` at one point; the call's status.
  int m2(int quantity, double lat, double lon, double& amplitude, double& phase_deg) {
    const int m2 = fes2004_constituent_index("M2");
    amplitude = phase_deg = -1.0;
    return fes2004_atlas_quantity_constants(handle, quantity, 1, &lat, &lon, 1, &m2, &amplitude,
                                            &phase_deg, 1 | FES2004_UNKNOWN_AS_NAN);
  }

  fes2004_atlas* handle = nullptr;
  std::vector<std::string> lines;

 private:
  fixture::TempDir dir_;
};

class ShippedVelocities : public testing::TestWithParam<ShippedModel> {};

// A velocity read on the elevation's axes (half a cell off for FES2014), with the lag's sign
// turned, or in cm/s taken as m/s misses these by far; so does a land corner (fill value, or
// amplitude = phase = 0) taken as sea.
TEST_P(ShippedVelocities, AgreeWithTheFilesWorkedByHand) {
  ASSERT_TRUE(fs::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  const ShippedModel& c = GetParam();
  WrittenAtlas atlas(c.folder, c.atlas);
  ASSERT_NE(atlas.handle, nullptr) << (atlas.lines.empty() ? "" : atlas.lines[0]);
  EXPECT_EQ(atlas.lines, std::vector<std::string>());  // the velocity files are not left out
  EXPECT_EQ(fes2004_atlas_gives(atlas.handle, FES2004_VELOCITY_EAST), 1);
  EXPECT_EQ(fes2004_atlas_gives(atlas.handle, FES2004_VELOCITY_NORTH), 1);
  // Neither model ships a depth beside its velocities: no transports.
  EXPECT_EQ(fes2004_atlas_gives(atlas.handle, FES2004_TRANSPORT_EAST), 0);
  EXPECT_EQ(fes2004_atlas_gives(atlas.handle, FES2004_TRANSPORT_NORTH), 0);
  // The fixtures' velocity files are of M2 alone.
  EXPECT_EQ(fes2004_atlas_quantity_wave(atlas.handle, FES2004_VELOCITY_NORTH, 0),
            fes2004_constituent_index("M2"));
  EXPECT_EQ(fes2004_atlas_quantity_wave(atlas.handle, FES2004_VELOCITY_NORTH, 1), -1);
  EXPECT_EQ(fes2004_atlas_quantity_wave(atlas.handle, FES2004_TRANSPORT_EAST, 0), -1);
  double transport, transport_phase_deg;
  EXPECT_NE(atlas.m2(FES2004_TRANSPORT_EAST, c.points[0].lat, c.points[0].lon, transport,
                     transport_phase_deg),
            0);
  ASSERT_EQ(atlas.lines.size(), 1u);
  EXPECT_NE(atlas.lines[0].find("ERROR: tide atlas"), std::string::npos);
  EXPECT_NE(atlas.lines[0].find("gives velocities but no volume transports"), std::string::npos)
      << atlas.lines[0];
  atlas.lines.clear();
  for (const Expected& e : c.points) {
    SCOPED_TRACE("quantity " + std::to_string(e.quantity) + " lat " + std::to_string(e.lat) +
                 " lon " + std::to_string(e.lon));
    double amplitude, phase_deg;
    ASSERT_EQ(atlas.m2(e.quantity, e.lat, e.lon, amplitude, phase_deg), 0)
        << (atlas.lines.empty() ? "" : atlas.lines.back());
    EXPECT_NEAR(amplitude, e.amplitude, 1e-6);
    EXPECT_LT(phase_gap_deg(phase_deg, e.phase_deg), 1e-4) << phase_deg;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ShippedVelocities,
    testing::Values(
        // The elevation folder given; u on nodes half a cell east of the elevation's, land at
        // a fill value (40.5 N, 11.75 E) and at amplitude = phase = 0 (41 N, 11.25 E); v on
        // nodes half a cell north.
        ShippedModel{"FES2014",
                     "fes2014",
                     "ocean_tide",
                     {// the elevation, 50 cm at 100 degrees everywhere, read as before
                      {FES2004_ELEVATION, 40.25, 10.5, 0.5, 100.0},
                      // centre of the u cell 10.25..10.75 E: 20 and 40 cm/s at 30 degrees
                      {FES2004_VELOCITY_EAST, 40.25, 10.5, 0.3, 30.0},
                      // on the 40 N row halfway: (40 e^{i30} + 60 e^{i90}) / 2
                      {FES2004_VELOCITY_EAST, 40.0, 11.0, 0.43588989, 66.586776},
                      // the 0/0 corner dropped: (2 * 40 e^{i30} + 60 e^{i90}) / 3
                      {FES2004_VELOCITY_EAST, 40.75, 11.0, 0.4055175, 55.284996},
                      // the filled corner dropped: (60 + 80 + 60) / 3 at 90 degrees
                      {FES2004_VELOCITY_EAST, 40.25, 11.5, 0.66666667, 90.0},
                      // on the v node (40.25 N, 10.5 E)
                      {FES2004_VELOCITY_NORTH, 40.25, 10.5, 0.1, 300.0},
                      // centre of a v cell: (10 + 30 + 50 + 30) / 4 at 300 degrees
                      {FES2004_VELOCITY_NORTH, 40.5, 10.75, 0.3, 300.0}}},
        // The folder; u and v in one file on the elevation's 1/8 degree grid, land at
        // amplitude = phase = 0 (19.875 S, 10.25 E).
        ShippedModel{"HAMTIDE11a",
                     "hamtide11a",
                     "",
                     {// 12 and 14 cm/s at 200 degrees
                      {FES2004_VELOCITY_EAST, -19.9375, 10.0625, 0.13, 200.0},
                      // land corner dropped: (2 * 14 e^{i200} + 16 e^{i260}) / 3
                      {FES2004_VELOCITY_EAST, -19.9375, 10.1875, 0.12858201, 221.051724},
                      {FES2004_VELOCITY_EAST, -20.0, 10.3125, 0.17, 260.0},
                      {FES2004_VELOCITY_NORTH, -19.9375, 10.0625, 0.05, 350.0},
                      // land corner dropped: 5 (2 e^{i350} + e^{i10}) / 3
                      {FES2004_VELOCITY_NORTH, -19.9375, 10.1875, 0.04932537, 356.636273},
                      // across 0 degrees: 5 (e^{i350} + e^{i10}) / 2
                      {FES2004_VELOCITY_NORTH, -20.0, 10.1875, 0.04924039, 0.0}}}));

// The unit of a velocity variable as its `units` says, cm/s when it says none (the unit both
// makers ship); a unit that is no velocity leaves the wave's velocities out after one line
// naming the file, and its elevation read.
TEST(VelocityUnits, TakenFromTheFileOrTheMakersConvention) {
  struct Case {
    const char* units;  // replaces "cm/s" in HAMcurrent11a_m2.nc
    double east_m_per_s;
  };
  for (const Case& c : {Case{"UAMP:units = \"cm s-1\"", 0.13}, Case{"UAMP:units = \"m/s\"", 13.0},
                        Case{"UAMP:units = \"mm/s\"", 0.013}, Case{"UAMP:units = \"\"", 0.13}}) {
    SCOPED_TRACE(c.units);
    WrittenAtlas atlas("hamtide11a", "", {{"UAMP:units = \"cm/s\"", c.units}});
    ASSERT_NE(atlas.handle, nullptr);
    double amplitude, phase_deg;
    ASSERT_EQ(atlas.m2(FES2004_VELOCITY_EAST, -19.9375, 10.0625, amplitude, phase_deg), 0);
    EXPECT_NEAR(amplitude, c.east_m_per_s, 1e-6 * c.east_m_per_s);
  }
}

TEST(VelocityFiles, ADamagedOneLeavesItsVelocitiesOutAfterOneLine) {
  struct Case {
    const char* folder;
    const char* atlas;
    std::pair<std::string, std::string> edit;
    const char* file;  // the file the line names, under the written folder
    const char* problem;
    double lat, lon;  // a sea point of the elevations
  };
  const Case cases[] = {
      {"hamtide11a",
       "",
       {"UAMP:units = \"cm/s\"", "UAMP:units = \"knots\""},
       "HAMcurrent11a_m2.nc",
       "velocity variable UAMP has units \"knots\"; expected m/s, cm/s or mm/s",
       -20.0,
       10.0},
      {"fes2014",
       "ocean_tide",
       {"Ua", "Ux"},
       "eastward_velocity/m2.nc",
       "has no Ua and Ug variables",
       40.25,
       10.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    WrittenAtlas atlas(c.folder, c.atlas, {c.edit});
    ASSERT_NE(atlas.handle, nullptr);
    ASSERT_EQ(atlas.lines.size(), 1u);
    EXPECT_EQ(atlas.lines[0], "WARNING: tide atlas " + atlas.path(c.file) + ": " + c.problem +
                                  "; its velocities are not read");
    EXPECT_EQ(fes2004_atlas_gives(atlas.handle, FES2004_VELOCITY_EAST), 0);
    double amplitude, phase_deg;
    EXPECT_EQ(atlas.m2(FES2004_ELEVATION, c.lat, c.lon, amplitude, phase_deg), 0);
    EXPECT_GT(amplitude, 0.0);
  }
}

// The elevation folder of FES2014 without one of its velocity folders beside it, and
// HAMTIDE11a's elevation files without their current file: what is left, without a line.
TEST(VelocityFiles, AbsentOnesLeaveTheRest) {
  struct Case {
    const char* folder;
    const char* atlas;
    const char* removed;  // under the written folder
    int east, north;      // whether the atlas gives them
  };
  const Case cases[] = {
      {"fes2014", "ocean_tide", "eastward_velocity", 0, 1},
      {"fes2014", "ocean_tide", "northward_velocity", 1, 0},
      {"hamtide11a", "", "HAMcurrent11a_m2.nc", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    fixture::TempDir dir;
    write_tree(kLayouts / c.folder, dir.path());
    fs::remove_all(dir.file(c.removed));
    std::vector<std::string> lines;
    fes2004_set_message_handler(library_calls::collect, &lines);
    fes2004_atlas* atlas = fes2004_atlas_open((fs::path(dir.path()) / c.atlas).string().c_str(), 1);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(lines, std::vector<std::string>());
    EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_VELOCITY_EAST), c.east);
    EXPECT_EQ(fes2004_atlas_gives(atlas, FES2004_VELOCITY_NORTH), c.north);
    fes2004_atlas_close(atlas);
    fes2004_set_message_handler(nullptr, nullptr);
  }
}

// The release's top folder is refused with the subfolders a modeller may give: the elevation
// sets, not the velocity folders, which are read beside one of them; given alone, a velocity
// folder is no atlas.
TEST(VelocityFiles, TheirFoldersAreNotOfferedAsAtlases) {
  fixture::TempDir dir;
  write_tree(kLayouts / "fes2014", dir.path());
  for (const char* given : {"", "eastward_velocity", "northward_velocity/"}) {
    SCOPED_TRACE(given);
    std::vector<std::string> lines;
    fes2004_set_message_handler(library_calls::collect, &lines);
    fes2004_atlas* atlas = fes2004_atlas_open((dir.path() + "/" + given).c_str(), 1);
    fes2004_set_message_handler(nullptr, nullptr);
    EXPECT_EQ(atlas, nullptr);
    fes2004_atlas_close(atlas);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ERROR: tide atlas ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find("velocity ("), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("has no amplitude and phase"), std::string::npos) << lines[0];
  }
}

}  // namespace
