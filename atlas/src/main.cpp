// quelm-atlas: writes tide atlases for the tools, from tide gauges or from analytic fields.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "arguments.hpp"
#include "build_atlas.hpp"
#include "waves.hpp"

int main(int argc, char** argv) {
  atlas::Request request;
  const std::string error =
      parse_arguments(argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : argv, request);
  if (!error.empty()) {
    std::fprintf(stderr, "quelm-atlas: %s\n%s", error.c_str(), atlas::usage_text());
    return 255;
  }
  if (request.command == atlas::Command::help) {
    std::fputs(atlas::usage_text(), stdout);
    return 0;
  }
  std::vector<std::string> waves;
  for (int c = 0; c < atlas::kWaveCount; ++c) waves.emplace_back(atlas::wave_name(c));
  std::vector<std::string> skipped;
  try {
    if (request.command == atlas::Command::gauges) {
      waves = atlas::build_gauge_atlas(request, skipped);
    } else {
      atlas::build_synthetic_atlas(request);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quelm-atlas: %s\n", failure.what());
    return 1;
  }
  std::string names;
  for (const std::string& wave : waves) names += " " + wave;
  std::printf("quelm-atlas: wrote %s (%d longitudes x %d latitudes, %zu waves:%s)\n",
              request.out_path.c_str(), request.lon.count, request.lat.count, waves.size(),
              names.c_str());
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& name : skipped) list += " " + name;
    std::printf("quelm-atlas: constituents the library does not know, left out:%s\n", list.c_str());
  }
  return 0;
}
