// The search for the nearest sea node within a reach, on a global 1/30-degree grid (58 million
// nodes) held in memory, of smooth "continents" covering about a quarter of the globe: 100 land
// points spread over the globe, searched together, for reaches of 50, 200 and 1000 km. The
// counters give the nodes listed per point (what a gathering reader would read) and the points
// served; a search bounded by its reach lists about the cells of the reach's cap, never the grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "continents.hpp"
#include "interpolation/reach_search.hpp"

namespace {

using bench::is_land;
using bench::kPi;

constexpr int kCellsPerDegree = 30;
constexpr int kPoints = 100;

// The grid's nodes computed as they are read, counting those listed.
class ContinentsField : public fes::WaveField {
 public:
  ContinentsField() : path_("continents") {
    lon_.step_deg = lat_.step_deg = 1.0 / kCellsPerDegree;
    lon_.count = lon_.period = 360 * kCellsPerDegree;
    lat_.first_deg = -90.0;
    lat_.count = 180 * kCellsPerDegree + 1;
  }
  const std::string& path() const override { return path_; }
  const fes::GridAxis& lon() const override { return lon_; }
  const fes::GridAxis& lat() const override { return lat_; }
  std::unique_ptr<fes::NodeValues> start_job(const fes::BlockLister& list) const override {
    list([this](const fes::NodeBlock& b) { listed_nodes += b.lon_count * b.lat_count; });
    return std::make_unique<Values>(*this);
  }
  mutable double listed_nodes = 0;

 private:
  struct Values : fes::NodeValues {
    explicit Values(const ContinentsField& field) : field(field) {}
    void read(const fes::NodeBlock& b, std::optional<fes::WaveConstant>* out) const override {
      for (long j = 0; j < b.lat_count; ++j) {
        for (long i = 0; i < b.lon_count; ++i) {
          const double lat = field.lat_.first_deg + (b.lat_first + j) * field.lat_.step_deg;
          const double lon = (b.lon_first + i) * field.lon_.step_deg;
          out[j * b.lon_count + i] =
              is_land(lat, lon) ? std::nullopt : std::optional<fes::WaveConstant>({1.0, lon, -1});
        }
      }
    }
    const ContinentsField& field;
  };
  std::string path_;
  fes::GridAxis lon_, lat_;
};

// 100 land points spread over the globe (a Fibonacci spiral), on the grid.
std::vector<fes::SearchPoint> land_points() {
  std::vector<fes::SearchPoint> points;
  const double golden_angle_deg = 180.0 * (3.0 - std::sqrt(5.0));
  constexpr int kSpiral = 10000;
  for (int k = 0; k < kSpiral && static_cast<int>(points.size()) < kPoints; k += 7) {
    const double lat = std::asin(-1.0 + (2.0 * k + 1.0) / kSpiral) * 180 / kPi;
    const double lon = std::fmod(k * golden_angle_deg, 360.0);
    if (!is_land(lat, lon) || lat < -78) continue;
    points.push_back({lat, lon, lon * kCellsPerDegree, (lat + 90.0) * kCellsPerDegree});
  }
  return points;
}

void BM_ReachSearch100Points(benchmark::State& state) {
  const ContinentsField field;
  const std::vector<fes::SearchPoint> points = land_points();
  const double reach_km = static_cast<double>(state.range(0));
  double served = 0;
  for (auto _ : state) {
    field.listed_nodes = 0;
    const auto found = fes::nearest_within_reach(field, points, reach_km);
    served = 0;
    for (const auto& node : found) served += node ? 1 : 0;
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["nodes_per_point"] = field.listed_nodes / kPoints;
  state.counters["points_served"] = served;
}
BENCHMARK(BM_ReachSearch100Points)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
