// The nearest sea node within a reach: distances on the sphere, the node taken across the seam
// of a global grid and over a pole, the search's rings against distances, and how much of a
// fine global grid one search reads. Distances worked by hand with the haversine formula on the
// sphere of radius 6371.0088 km (1 degree of a great circle: 111.195 km).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "interpolation/great_circle.hpp"
#include "interpolation/reach_search.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreeKm = 6371.0088 * kPi / 180.0;  // 111.1951 km

// A regular latitude-longitude grid, land but for the sea nodes given, each with its own
// constant. It reads as the gathering readers do (a job reads only the blocks it listed), and
// counts the nodes its jobs list.
class SeaNodesField : public fes::WaveField {
 public:
  SeaNodesField(double lon_first_deg, double lat_first_deg, double step_deg, long nlon, long nlat,
                bool global)
      : path_("sea-nodes") {
    lon_.first_deg = lon_first_deg;
    lon_.step_deg = step_deg;
    lon_.count = nlon;
    lon_.period = global ? nlon : 0;
    lat_.first_deg = lat_first_deg;
    lat_.step_deg = step_deg;
    lat_.count = nlat;
  }

  // Node (i, j) at sea, its amplitude and phase.
  void sea(long i, long j, double amplitude_m, double phase_deg) {
    sea_[{i, j}] = fes::WaveConstant{amplitude_m, phase_deg, -1};
  }

  const std::string& path() const override { return path_; }
  const fes::GridAxis& lon() const override { return lon_; }
  const fes::GridAxis& lat() const override { return lat_; }

  std::unique_ptr<fes::NodeValues> start_job(const fes::BlockLister& list) const override {
    auto values = std::make_unique<Values>(sea_);
    list([&](const fes::NodeBlock& b) {
      values->listed.insert({b.lon_first, b.lon_count, b.lat_first, b.lat_count});
      listed_nodes += b.lon_count * b.lat_count;
      EXPECT_TRUE(b.lon_first >= 0 && b.lon_first + b.lon_count <= lon_.count && b.lat_first >= 0 &&
                  b.lat_first + b.lat_count <= lat_.count)
          << "a block off the grid";
    });
    return values;
  }

  mutable long listed_nodes = 0;

 private:
  using Key = std::tuple<long, long, long, long>;
  struct Values : fes::NodeValues {
    explicit Values(const std::map<std::pair<long, long>, fes::WaveConstant>& sea) : sea(sea) {}
    void read(const fes::NodeBlock& b, std::optional<fes::WaveConstant>* out) const override {
      EXPECT_EQ(listed.count({b.lon_first, b.lon_count, b.lat_first, b.lat_count}), 1u)
          << "a block the job did not list";
      for (long j = 0; j < b.lat_count; ++j) {
        for (long i = 0; i < b.lon_count; ++i) {
          const auto node = sea.find({b.lon_first + i, b.lat_first + j});
          out[j * b.lon_count + i] =
              node == sea.end() ? std::nullopt : std::optional<fes::WaveConstant>(node->second);
        }
      }
    }
    const std::map<std::pair<long, long>, fes::WaveConstant>& sea;
    std::set<Key> listed;
  };

  std::string path_;
  fes::GridAxis lon_, lat_;
  std::map<std::pair<long, long>, fes::WaveConstant> sea_;
};

// The point (lat, lon) placed on the field's grid.
fes::SearchPoint on_grid(const fes::WaveField& field, double lat_deg, double lon_deg) {
  return {lat_deg, lon_deg, (lon_deg - field.lon().first_deg) / field.lon().step_deg,
          (lat_deg - field.lat().first_deg) / field.lat().step_deg};
}

std::optional<fes::ReachedNode> search(const fes::WaveField& field, double lat_deg, double lon_deg,
                                       double reach_km) {
  return fes::nearest_within_reach(field, {on_grid(field, lat_deg, lon_deg)}, reach_km).front();
}

TEST(GreatCircle, DistancesOfArcsWorkedByHand) {
  const struct {
    double lat1, lon1, lat2, lon2, km;
  } cases[] = {
      {0, 0, 0, 90, 90 * kDegreeKm},          // a quarter of the equator
      {0, 0, 0, 180, 180 * kDegreeKm},        // half of it
      {-30, 20, 60, 20, 90 * kDegreeKm},      // along a meridian
      {89, 0, 89, 180, 2 * kDegreeKm},        // over the pole
      {0, 359.8, 0, 361.0, 1.2 * kDegreeKm},  // longitudes taken modulo 360
      {60, 0, 60, 1, 55.5970},  // 2 R asin(cos 60 sin 0.5 deg); 55.5976 km along the parallel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lat1) + " " + std::to_string(c.lon2));
    EXPECT_NEAR(fes::great_circle_km(c.lat1, c.lon1, c.lat2, c.lon2), c.km, 1e-4);
    EXPECT_NEAR(fes::great_circle_km(c.lat2, c.lon2, c.lat1, c.lon1), c.km, 1e-4);
  }
}

// The cap's longitudes span the meridians tangent to it: the farthest east a point of its edge
// lies, found by walking the edge.
TEST(GreatCircle, CapBoundsHoldTheCapsEdge) {
  for (double lat : {0.0, -17.585, 60.0, 80.0}) {
    for (double km : {10.0, 50.0, 500.0}) {
      SCOPED_TRACE(std::to_string(lat) + " " + std::to_string(km));
      const fes::CapBounds cap = fes::cap_bounds(lat, km);
      EXPECT_NEAR(cap.lat_max_deg - lat, km / kDegreeKm, 1e-12);
      EXPECT_NEAR(lat - cap.lat_min_deg, km / kDegreeKm, 1e-12);
      double east_deg = 0.0;
      for (int k = 0; k <= 36000; ++k) {
        const fes::GeoPoint edge = fes::point_at(lat, 10.0, km, k * 0.01);
        EXPECT_NEAR(fes::great_circle_km(lat, 10.0, edge.lat_deg, edge.lon_deg), km, 1e-6);
        east_deg = std::max(east_deg, edge.lon_deg - 10.0);
      }
      EXPECT_NEAR(cap.lon_half_width_deg, east_deg, 1e-6 * km);
    }
  }
  // Over a pole: every longitude.
  EXPECT_EQ(fes::cap_bounds(89.9, 50.0).lon_half_width_deg, 180.0);
}

// The geometry of a point in King Sound (17.585 S, 123.594 E) on a 1/8-degree grid from
// 122.5 E, 19 S: its cell's corners are nodes (8, 11) to (9, 12). Distances to the sea nodes:
//   (11, 13) at 17.375 S, 123.875 E: 37.861 km, two rings out
//   (12, 11) at 17.625 S, 124.000 E: 43.260 km, three rings out
//   (11, 14) at 17.250 S, 123.875 E: 47.712 km, two rings out
constexpr double kKingLat = -17.585, kKingLon = 123.594;

SeaNodesField king_sound_grid() { return SeaNodesField(122.5, -19.0, 0.125, 17, 17, false); }

TEST(ReachSearch, TakesTheNearestSeaNodeWithinTheReachOnly) {
  SeaNodesField field = king_sound_grid();
  field.sea(11, 13, 1.123, 123.0);
  field.sea(12, 11, 1.121, 121.0);
  field.sea(11, 14, 1.124, 124.0);
  const auto found = search(field, kKingLat, kKingLon, 50.0);
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->distance_km, 37.861, 1e-3);
  EXPECT_EQ(found->value.amplitude_m, 1.123);
  EXPECT_EQ(found->value.phase_deg, 123.0);
  EXPECT_FALSE(search(field, kKingLat, kKingLon, 37.8));
  EXPECT_TRUE(search(field, kKingLat, kKingLon, 37.9));
}

// Rings of cells are not circles: a node three rings out may be nearer than one two rings out,
// and the search goes on past the ring where it found one.
TEST(ReachSearch, GoesPastTheRingOfTheFirstNodeFound) {
  SeaNodesField field = king_sound_grid();
  field.sea(12, 11, 1.121, 121.0);  // 43.260 km, three rings out
  field.sea(11, 14, 1.124, 124.0);  // 47.712 km, two rings out
  const auto found = search(field, kKingLat, kKingLon, 50.0);
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->distance_km, 43.260, 1e-3);
  EXPECT_EQ(found->value.amplitude_m, 1.121);
}

// A global 1-degree grid (longitudes 0 to 359): the nearest sea node lies across the seam, or
// across the pole.
TEST(ReachSearch, ReachesAcrossTheSeamAndThePole) {
  SeaNodesField field(0.0, -90.0, 1.0, 360, 181, true);
  field.sea(1, 90, 1.0, 10.0);    // 0 N 1 E: 1.2 degrees of arc from 0 N 359.8 E, 133.434 km
  field.sea(357, 90, 2.0, 20.0);  // 0 N 357 E: 2.8 degrees, 311.346 km
  const auto seam = search(field, 0.0, 359.8, 200.0);
  ASSERT_TRUE(seam);
  EXPECT_NEAR(seam->distance_km, 133.434, 1e-3);
  EXPECT_EQ(seam->value.amplitude_m, 1.0);
  field.sea(180, 179, 3.0, 30.0);  // 89 N 180 E: 1.5 degrees over the pole from 89.5 N 0 E
  field.sea(0, 177, 4.0, 40.0);    // 87 N 0 E: 2.5 degrees
  const auto pole = search(field, 89.5, 0.0, 200.0);
  ASSERT_TRUE(pole);
  EXPECT_NEAR(pole->distance_km, 1.5 * kDegreeKm, 1e-3);
  EXPECT_EQ(pole->value.amplitude_m, 3.0);
}

// On a global 1/30-degree grid (58 million nodes), a search reads the nodes around its point
// out to the reach and no farther: a point 300 km from the sea with a reach of 100 km reads a
// box of some 60 x 60 km / 3.7 km cells; with a reach of 1000 km and the sea 20 km away, it
// stops soon after the ring of that node.
TEST(ReachSearch, ReadsOnlyAroundThePoint) {
  SeaNodesField field(0.0, -90.0, 1.0 / 30, 10800, 5401, true);
  // 45 N 10 E: node (300, 4050); 1 degree of longitude there is 78.6 km.
  EXPECT_FALSE(search(field, 45.0, 10.0, 100.0));
  const double cap_nodes = (2 * 100 / (kDegreeKm / 30) + 2) * (2 * 100 / (78.6 / 30) + 2);
  EXPECT_LT(field.listed_nodes, 2 * cap_nodes);
  EXPECT_GT(field.listed_nodes, cap_nodes / 2);

  field.listed_nodes = 0;
  field.sea(300, 4050 + 5, 1.0, 0.0);  // 1/6 degree north: 18.533 km
  const auto found = search(field, 45.0, 10.0, 1000.0);
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->distance_km, kDegreeKm / 6, 1e-3);
  EXPECT_LT(field.listed_nodes, 1000);  // a box of 1000 km would be some 300,000 nodes
}

// Several points searched together, each for itself; a point whose cap misses the grid finds
// nothing.
TEST(ReachSearch, SearchesEachPointForItself) {
  SeaNodesField field = king_sound_grid();
  field.sea(11, 13, 1.123, 123.0);
  field.sea(0, 0, 1.0, 0.0);  // 19 S 122.5 E
  const auto found =
      fes::nearest_within_reach(field,
                                {on_grid(field, kKingLat, kKingLon), on_grid(field, -18.9, 122.55),
                                 on_grid(field, -10.0, 122.55)},
                                50.0);
  ASSERT_EQ(found.size(), 3u);
  ASSERT_TRUE(found[0] && found[1]);
  EXPECT_EQ(found[0]->value.amplitude_m, 1.123);
  EXPECT_EQ(found[1]->value.amplitude_m, 1.0);
  EXPECT_FALSE(found[2]);
}

}  // namespace
