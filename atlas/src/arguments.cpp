#include "arguments.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace atlas {
namespace {

// Grids beyond this many nodes would pass the 4 GiB limit of one float variable.
constexpr double kMaxNodes = 1 << 30;

// The whole word as a finite decimal number.
bool read_number(const char* word, double& value) {
  const char* end = word + std::strlen(word);
  if (*word == '+') ++word;
  auto [stop, error] = std::from_chars(word, end, value);
  return error == std::errc() && stop == end && word != end && std::isfinite(value);
}

struct Option {
  Option(const char* option_name, int values_taken)
      : name(option_name), value_count(values_taken) {}
  const char* name;
  int value_count;
  bool seen = false;
  std::vector<std::string> values;
};

std::string check_box(double lon0, double lon1, double lat0, double lat1, double step_deg) {
  if (!(step_deg > 0.0)) return "--step must be positive";
  if (!(lon0 < lon1)) return "the longitude range must be ascending";
  if (!(lat0 < lat1)) return "the latitude range must be ascending";
  if (lon1 - lon0 > 360.0) return "the longitude range spans more than 360 degrees";
  if (lat0 < -90.0 || lat1 > 90.0) return "latitudes must lie within -90 and 90";
  const double nodes_lon = std::floor((lon1 - lon0) / step_deg + 1e-6) + 1;
  const double nodes_lat = std::floor((lat1 - lat0) / step_deg + 1e-6) + 1;
  if (nodes_lon < 2 || nodes_lat < 2) return "--step leaves fewer than two nodes along an axis";
  if (nodes_lon * nodes_lat > kMaxNodes) return "the grid has too many nodes";
  return "";
}

std::string parse_numbers(const Option& option, double* out) {
  for (int i = 0; i < option.value_count; ++i) {
    if (!read_number(option.values[i].c_str(), out[i]))
      return std::string(option.name) + " takes numbers, not '" + option.values[i] + "'";
  }
  return "";
}

}  // namespace

std::string parse_arguments(int count, const char* const* words, Request& request) {
  if (count < 1) return "missing command (gauges or synthetic)";
  const std::string command = words[0];
  if (command == "gauges") {
    request.command = Command::gauges;
  } else if (command == "synthetic") {
    request.command = Command::synthetic;
  } else {
    return "unknown command '" + command + "'";
  }
  const bool gauges = request.command == Command::gauges;

  std::vector<Option> options;
  if (gauges) {
    options = {{"--lon", 2}, {"--lat", 2}, {"--step", 1}, {"--source", 1}, {"--layout", 1}};
  } else {
    options = {{"--step", 1}, {"--region", 4}, {"--layout", 1}};
  }
  std::vector<std::string> positional;
  for (int i = 1; i < count; ++i) {
    const std::string word = words[i];
    if (word.rfind("--", 0) != 0) {
      positional.push_back(word);
      continue;
    }
    Option* option = nullptr;
    for (Option& candidate : options) {
      if (word == candidate.name) option = &candidate;
    }
    if (option == nullptr) return "unknown option '" + word + "' for " + command;
    if (option->seen) return word + " given twice";
    if (i + option->value_count >= count)
      return word + " needs " + std::to_string(option->value_count) + " value(s)";
    option->seen = true;
    for (int v = 0; v < option->value_count; ++v) option->values.push_back(words[++i]);
  }

  const std::size_t wanted = gauges ? 2 : 1;
  if (positional.size() != wanted) {
    return gauges ? "gauges takes a CSV table and an output file"
                  : "synthetic takes one output file";
  }
  for (const Option& option : options) {
    const bool optional = std::strcmp(option.name, "--source") == 0 ||
                          std::strcmp(option.name, "--region") == 0 ||
                          std::strcmp(option.name, "--layout") == 0;
    if (!option.seen && !optional) return std::string(option.name) + " is required";
  }
  auto find = [&options](const char* name) -> const Option& {
    for (const Option& option : options) {
      if (std::strcmp(option.name, name) == 0) return option;
    }
    return options.front();  // not reached: every name asked for is in the list
  };

  if (find("--layout").seen) {
    const std::string& layout = find("--layout").values[0];
    if (layout == "otis") {
      request.layout = OutputLayout::otis;
    } else if (layout == "got-ascii") {
      request.layout = OutputLayout::got_ascii;
    } else if (layout != "netcdf") {
      return "--layout takes netcdf, otis or got-ascii, not '" + layout + "'";
    }
  }
  double step_deg = 0.0;
  std::string error = parse_numbers(find("--step"), &step_deg);
  if (!error.empty()) return error;
  double lon[2] = {0.0, 0.0};
  double lat[2] = {0.0, 0.0};
  if (gauges) {
    request.csv_path = positional[0];
    request.out_path = positional[1];
    if (!(error = parse_numbers(find("--lon"), lon)).empty()) return error;
    if (!(error = parse_numbers(find("--lat"), lat)).empty()) return error;
    if (find("--source").seen) request.source = find("--source").values[0];
  } else {
    request.out_path = positional[0];
    const Option& region = find("--region");
    if (region.seen) {
      double box[4];
      if (!(error = parse_numbers(region, box)).empty()) return error;
      lon[0] = box[0], lon[1] = box[1], lat[0] = box[2], lat[1] = box[3];
    } else {
      // Global: the step must tile the circle so that the last column meets the first.
      if (step_deg > 0.0 && std::fabs(180.0 / step_deg - std::round(180.0 / step_deg)) > 1e-6)
        return "a global atlas needs a step that divides 180 degrees";
      lon[0] = 0.0, lon[1] = 360.0 - step_deg, lat[0] = -90.0, lat[1] = 90.0;
    }
  }
  error = check_box(lon[0], lon[1], lat[0], lat[1], step_deg);
  if (!error.empty()) return error;
  request.lon = make_axis(lon[0], lon[1], step_deg);
  request.lat = make_axis(lat[0], lat[1], step_deg);
  return "";
}

const char* usage_text() {
  return "Usage:\n"
         "  quelm-atlas gauges CSV OUT --lon A B --lat C D --step DEG [--source TEXT] [--layout "
         "L]\n"
         "  quelm-atlas synthetic OUT --step DEG [--region LON0 LON1 LAT0 LAT1] [--layout L]\n"
         "gauges:    interpolates the harmonic constants of a table of tide gauges (columns\n"
         "           station,name,lon_deg,lat_deg,constituent,amplitude_m,phase_deg) onto the\n"
         "           grid A..B degrees east, C..D degrees north, by inverse-distance weighting;\n"
         "           every constituent of the table is written, into one file when OUT ends\n"
         "           in .nc, else into the folder OUT as one file per wave; --source is\n"
         "           written into the files as their attribution.\n"
         "synthetic: smooth analytic fields with a land mask, global (longitudes 0..360) or\n"
         "           over the region given.\n"
         "--layout:  netcdf (default), otis (an OTIS binary model in the folder OUT) or\n"
         "           got-ascii (GOT ASCII grids WAVE.d in the folder OUT).\n"
         "Example:\n"
         "  quelm-atlas gauges data/iberia-gauges.csv iberia.nc --lon -12 -5 --lat 35 45 --step "
         "0.1\n"
         "  quelm-atlas synthetic global.nc --step 0.125\n";
}

}  // namespace atlas
