// Tidal currents of the TPXO atlas releases through the C interface: the NetCDF releases (8, 9,
// 10), the one-constituent binaries of the 9 release and the global solution of the compact
// binary of the 8 release, each in the layout its makers' header dumps and documents show
// (tests/engine/maker-layouts/, the source named beside each fixture), against M2 transports,
// node depths and velocities worked by hand from their raw values
// (tests/engine/maker-layouts/tpxo-currents/hand_check.py, nothing of the library). The NetCDF
// and the binary fixtures of the 9 release hold the same model in their two layouts: each is read
// to the same numbers, one by its stated nodes and depths, the other by the C-grid of its cells.
//
// U on its own nodes, V on theirs, each as the elevations: bilinear over the wet corners,
// renormalised; amplitude |U| in m^2/s (the releases store cm^2/s, the compact binary m^2/s),
// Greenwich lag atan2(-Im, Re); the velocity |U| / H with H interpolated with the same weights.
// A transport half a cell off, read at the elevation nodes, with the other sign of phase, scaled
// by 100 or by 10,000, or taking land from the depth where the grid gives a mask, misses these
// by far more than their tolerance of 1e-4 of the size.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "currents_by_hand.hpp"
#include "fes2004.h"
#include "library_calls.hpp"
#include "netcdf_fixture.hpp"

namespace {

// One point and its M2 currents worked by hand.
struct HandPoint {
  double lat_deg, lon_deg;
  double transport_east_m2_per_s, transport_east_phase_deg, depth_east_m;
  double transport_north_m2_per_s, transport_north_phase_deg, depth_north_m;
};

struct Release {
  const char* name;
  const char* folder;    // under tests/engine/maker-layouts
  const char* argument;  // the file of the folder passed as the atlas ("": the folder)
  std::vector<HandPoint> points;
  std::vector<std::string> lines = {};  // the WARNINGs the opening must give, one a line
};

void PrintTo(const Release& r, std::ostream* os) { *os << r.name; }

// The 9 release's model (NetCDF and binary alike): global, 4 x 3 cells, land at (225 E, 0).
const std::vector<HandPoint> kTpxo9 = {
    // U between four wet u-nodes; V across the seam, on the row of v-nodes at 30 S.
    {-30, 30, 0.2397336, 345.0942, 2416.6667, 0.0964689, 238.7816, 1750.0},
    // Beside the land cell: two u-nodes and two v-nodes of its faces dry.
    {20, 200, 0.5187794, 346.4995, 3722.2222, 0.0666667, 306.8699, 2666.6667},
    // On the u-node (90 E, 0).
    {0, 90, 0.3395585, 346.3730, 2000.0, 0.0608790, 250.8210, 2000.0},
};

class TpxoAtlas : public testing::Test {
 protected:
  void TearDown() override {
    fes2004_set_message_handler(nullptr, nullptr);
    if (atlas_) fes2004_atlas_close(atlas_);
  }

  // Writes the fixture of maker-layouts/`folder` into dir_.
  void write(const char* folder) {
    ASSERT_TRUE(std::filesystem::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
    ASSERT_TRUE(fixture::write_maker_layout(folder, dir_.path()));
  }

  // Writes NAME of dir_ again from maker-layouts/`folder`/NAME.cdl without its lines holding any
  // of `left_out`.
  void rewrite_without(const char* folder, const std::string& name,
                       const std::vector<std::string>& left_out) {
    std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/tests/engine/maker-layouts/" + folder + "/" +
                     name + ".cdl");
    std::ofstream out(dir_.file(name + ".cdl"));
    for (std::string line; std::getline(in, line);) {
      bool kept = true;
      for (const std::string& text : left_out) kept = kept && line.find(text) == std::string::npos;
      if (kept) out << line << "\n";
    }
    out.close();
    const std::string command = std::string(QUELM_NCGEN) + " -o '" + dir_.file(name) + "' '" +
                                dir_.file(name + ".cdl") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Opens the 9 release's fixture, its file NAME written without the lines holding any of
  // `left_out`: the opening says one line, holding `line`.
  void open_tpxo9_without(const std::string& name, const std::vector<std::string>& left_out,
                          const std::string& line) {
    write("tpxo9");
    if (HasFatalFailure()) return;
    rewrite_without("tpxo9", name, left_out);
    if (HasFatalFailure()) return;
    open();
    if (HasFatalFailure()) return;
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find(line), std::string::npos) << lines_[0];
  }

  // Opens dir_, or its file `argument`, the lines said kept.
  void open(const char* argument = "") {
    fes2004_set_message_handler(library_calls::collect, &lines_);
    atlas_ = fes2004_atlas_open((*argument ? dir_.file(argument) : dir_.path()).c_str(), 1);
    ASSERT_NE(atlas_, nullptr) << (lines_.empty() ? "" : lines_.front());
  }

  fixture::TempDir dir_;
  fes2004_atlas* atlas_ = nullptr;
  std::vector<std::string> lines_;
};

class TpxoCurrents : public TpxoAtlas, public testing::WithParamInterface<Release> {};

TEST_P(TpxoCurrents, M2TransportsAndVelocitiesAgreeWithTheValuesWorkedByHand) {
  const Release& r = GetParam();
  write(r.folder);
  if (HasFatalFailure()) return;
  open(r.argument);
  if (HasFatalFailure()) return;
  ASSERT_EQ(lines_.size(), r.lines.size()) << (lines_.empty() ? "" : lines_.front());
  for (std::size_t k = 0; k < lines_.size(); ++k)
    EXPECT_NE(lines_[k].find(r.lines[k]), std::string::npos) << lines_[k];
  for (int quantity : {FES2004_TRANSPORT_EAST, FES2004_TRANSPORT_NORTH, FES2004_VELOCITY_EAST,
                       FES2004_VELOCITY_NORTH})
    EXPECT_EQ(fes2004_atlas_gives(atlas_, quantity), 1) << quantity;

  currents_by_hand::expect_m2_currents(atlas_, r.points);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, TpxoCurrents,
    testing::Values(
        // TPXO9-atlas v5 NetCDF: hu, hv and the mask mz in the grid file.
        Release{"tpxo9_netcdf", "tpxo9", "", kTpxo9},
        // Its wave named alone: the grid and the transport file are found beside it.
        Release{"tpxo9_netcdf_file", "tpxo9", "h_m2_tpxo9_atlas_30_v5.nc", kTpxo9},
        // TPXO9-atlas v5 binary: OTIS records of one constituent, mm and cm^2/s.
        Release{"tpxo9_binary", "tpxo9binary", "", kTpxo9},
        // TPXO10-atlas v2: the mask mu makes the u-node (101 E, 4.5 S) land, its depth hu not.
        Release{"tpxo10",
                "tpxo10",
                "",
                {{-5.2, 101.3, 0.2562267, 352.3824, 25.1121, 0.0108, 270.0, 24.16}}},
        // TPXO8-atlas NetCDF: uv.<wave>_... files; the depth hu alone makes (0.5 E, 50.75 N)
        // land. Its 1/6 degree wave Mf has no transport file: it keeps its elevations.
        Release{"tpxo8",
                "tpxo8",
                "",
                {{50.6, 0.8, 0.0906497, 6.8637, 50.3333, 0.0379886, 259.0746, 43.5},
                 {50.9, 1.4, 0.1075639, 5.8696, 56.6, 0.0324039, 291.7357, 44.7}}},
        // The compact binary: the global transports of uv.tpxo8_atlas_30_v1, its local
        // solution (values 9 + 9i) left out as the elevations' is.
        Release{"tpxo8_compact",
                "tpxo8compact",
                "",
                {{41.2, 1.3, 0.6512488, 14.6764, 3000.0, 0.2934212, 332.3870, 3000.0},
                 {41.8, 2.8, 0.7873491, 10.6902, 3000.0, 0.2911612, 312.3259, 3000.0}},
                {"uv.tpxo8_atlas_30_v1: holds 1 local solution at finer resolution after its "
                 "global grid (tiny_patch), not read: the currents come from the global grid "
                 "alone",
                 "hf.tpxo8_atlas_30_v1: holds 1 local solution at finer resolution after its "
                 "global grid (tiny_patch), not read: the waves come from the global grid alone"}}),
    [](const testing::TestParamInfo<Release>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A transport file whose variables state no unit is read in cm^2/s, the releases' unit, after one
// WARNING line naming it: the same transports as with the unit stated.
TEST_F(TpxoAtlas, TransportsWithoutUnitsAreReadAsTheReleasesStateThemAfterAWarning) {
  open_tpxo9_without("u_m2_tpxo9_atlas_30_v5.nc", {"Re:units", "Im:units"},
                     "u_m2_tpxo9_atlas_30_v5.nc: its transports uRe, uIm, vRe, vIm have no "
                     "units attribute: read as cm^2/s");
  if (HasFatalFailure()) return;
  currents_by_hand::expect_m2_currents(atlas_, kTpxo9);
}

// A grid file without the depths of the u and v nodes leaves the elevations, after one WARNING
// line: the atlas gives no currents.
TEST_F(TpxoAtlas, AGridFileWithoutTransportDepthsLeavesTheElevations) {
  open_tpxo9_without("grid_tpxo9_atlas_30_v5.nc", {"hu(", "hu:", " hu ="},
                     "grid_tpxo9_atlas_30_v5.nc: has no depths hu and hv of the transport "
                     "nodes; its currents are not read");
  if (HasFatalFailure()) return;
  EXPECT_EQ(fes2004_atlas_gives(atlas_, FES2004_ELEVATION), 1);
  EXPECT_EQ(fes2004_atlas_gives(atlas_, FES2004_TRANSPORT_EAST), 0);
  EXPECT_EQ(fes2004_atlas_gives(atlas_, FES2004_VELOCITY_NORTH), 0);
}

}  // namespace
