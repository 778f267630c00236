#include "build_atlas.hpp"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "atlas_writer.hpp"
#include "family_writer.hpp"
#include "gauge_table.hpp"
#include "idw.hpp"
#include "synthetic.hpp"
#include "waves.hpp"

namespace atlas {
namespace {

std::vector<float> row_buffer(const Request& request, std::size_t waves) {
  return std::vector<float>(waves * static_cast<std::size_t>(request.lon.count));
}

// The writer of the request's layout.
std::unique_ptr<RowWriter> make_writer(
    const Request& request, AtlasFormat format,
    const std::vector<std::pair<std::string, std::string>>& global,
    const std::vector<std::string>& waves) {
  if (request.layout == kSingleFileLayout || request.layout == kPerWaveLayout)
    return std::make_unique<AtlasWriter>(
        request.out_path, request.lon, request.lat, format, global, waves,
        request.layout == kSingleFileLayout ? AtlasLayout::single_file : AtlasLayout::per_wave);
  return make_family_writer(request.layout, request.out_path, request.lon, request.lat, waves);
}

}  // namespace

std::vector<std::string> build_gauge_atlas(const Request& request,
                                           std::vector<std::string>& skipped) {
  const GaugeTable table = read_gauge_table(request.csv_path);
  const std::vector<Gauge>& gauges = table.gauges;
  skipped = table.skipped;
  if (gauges.empty())
    throw std::runtime_error(request.csv_path + ": no gauge constant of a known constituent");
  const std::size_t waves = table.waves.size();

  char comment[200];
  std::snprintf(comment, sizeof comment,
                "Harmonic constants of %zu tide gauges spread over the grid by inverse-distance "
                "weighting (power %g of the great-circle distance) of a*cos(g), a*sin(g): a "
                "demonstration, not a tide model.",
                gauges.size(), kIdwPower);
  std::vector<std::pair<std::string, std::string>> global = {
      {"title", "Tide atlas interpolated from tide gauges"}, {"comment", comment}};
  if (!request.source.empty()) global.emplace_back("source", request.source);

  const std::unique_ptr<RowWriter> writer =
      make_writer(request, AtlasFormat::compressed, global, table.waves);
  std::vector<float> amplitude = row_buffer(request, waves), phase = row_buffer(request, waves);
  const std::size_t n = static_cast<std::size_t>(request.lon.count);
  for (int row = 0; row < request.lat.count; ++row) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto constants =
          idw_constants(gauges, waves, request.lon.at(static_cast<int>(i)), request.lat.at(row));
      for (std::size_t w = 0; w < waves; ++w) {
        amplitude[w * n + i] = static_cast<float>(std::abs(constants[w]));
        phase[w * n + i] = phase_as_float(phase_of_deg(constants[w]));
      }
    }
    writer->write_row(row, amplitude.data(), phase.data());
  }
  writer->close();
  return table.waves;
}

void build_synthetic_atlas(const Request& request) {
  std::vector<std::string> waves;
  for (int c = 0; c < kWaveCount; ++c) waves.emplace_back(wave_name(c));
  const std::unique_ptr<RowWriter> writer =
      make_writer(request, AtlasFormat::fast,
                  {{"title", "Synthetic tide atlas"},
                   {"comment",
                    "Smooth analytic fields with an analytic land mask, for tests and "
                    "benchmarks: not a tide model."}},
                  waves);
  std::vector<float> amplitude = row_buffer(request, waves.size()),
                     phase = row_buffer(request, waves.size());
  for (int row = 0; row < request.lat.count; ++row) {
    synthetic_row(request.lon, request.lat.at(row), amplitude.data(), phase.data());
    writer->write_row(row, amplitude.data(), phase.data());
  }
  writer->close();
}

}  // namespace atlas
