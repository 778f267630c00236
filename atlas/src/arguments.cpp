#include "arguments.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "atlas_writer.hpp"
#include "family_writer.hpp"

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

// The options of the commands: name, values taken, and for each command whether it takes
// the option and whether it must be given.
enum class Use { none, optional, required };
struct OptionRow {
  const char* name;
  int value_count;
  Use gauges;
  Use synthetic;
};
constexpr OptionRow kOptions[] = {
    {"--lon", 2, Use::required, Use::none},      {"--lat", 2, Use::required, Use::none},
    {"--step", 1, Use::required, Use::required}, {"--source", 1, Use::optional, Use::none},
    {"--region", 4, Use::none, Use::optional},   {"--layout", 1, Use::optional, Use::optional},
};

// An option of the command at hand, as given.
struct Option {
  const OptionRow* row;
  Use use;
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
  for (int i = 0; i < option.row->value_count; ++i) {
    if (!read_number(option.values[i].c_str(), out[i]))
      return std::string(option.row->name) + " takes numbers, not '" + option.values[i] + "'";
  }
  return "";
}

}  // namespace

std::string parse_arguments(int count, const char* const* words, Request& request) {
  if (count < 1) return "missing command (gauges or synthetic)";
  const std::string command = words[0];
  if (command == "--help" || command == "-h") {
    request.command = Command::help;
    return count == 1 ? "" : "--help takes nothing after it";
  }
  if (command == "gauges") {
    request.command = Command::gauges;
  } else if (command == "synthetic") {
    request.command = Command::synthetic;
  } else {
    return "unknown command '" + command + "'";
  }
  const bool gauges = request.command == Command::gauges;

  std::vector<Option> options;
  for (const OptionRow& row : kOptions) {
    const Use use = gauges ? row.gauges : row.synthetic;
    if (use != Use::none) options.push_back({&row, use, false, {}});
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
      if (word == candidate.row->name) option = &candidate;
    }
    if (option == nullptr) return "unknown option '" + word + "' for " + command;
    if (option->seen) return word + " given twice";
    const int value_count = option->row->value_count;
    if (i + value_count >= count)
      return word + " needs " + std::to_string(value_count) + " value(s)";
    option->seen = true;
    for (int v = 0; v < value_count; ++v) option->values.push_back(words[++i]);
  }

  const std::size_t wanted = gauges ? 2 : 1;
  if (positional.size() != wanted) {
    return gauges ? "gauges takes a CSV table and an output file"
                  : "synthetic takes one output file";
  }
  for (const Option& option : options) {
    if (!option.seen && option.use == Use::required)
      return std::string(option.row->name) + " is required";
  }
  auto find = [&options](const char* name) -> const Option& {
    for (const Option& option : options) {
      if (std::strcmp(option.row->name, name) == 0) return option;
    }
    return options.front();  // not reached: every name asked for is in the list
  };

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
  const Option& layout = find("--layout");
  if (layout.seen) {
    request.layout = layout.values[0];
    const std::vector<std::string> families = family_layouts();
    if (request.layout != kSingleFileLayout && request.layout != kPerWaveLayout &&
        std::find(families.begin(), families.end(), request.layout) == families.end()) {
      std::string names = std::string(kSingleFileLayout) + ", " + kPerWaveLayout + ",";
      for (const std::string& family : families) names += " " + family;
      return "--layout takes " + names + ", not '" + request.layout + "'";
    }
  } else {
    const std::string& out = request.out_path;
    const bool nc = out.size() >= 3 && out.compare(out.size() - 3, 3, ".nc") == 0;
    request.layout = gauges && !nc ? kPerWaveLayout : kSingleFileLayout;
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
         "  quelm-atlas --help\n"
         "gauges:    interpolates the harmonic constants of a table of tide gauges (columns\n"
         "           station,name,lon_deg,lat_deg,constituent,amplitude_m,phase_deg) onto the\n"
         "           grid A..B degrees east, C..D degrees north, by inverse-distance weighting;\n"
         "           every constituent of the table is written, into one file when OUT ends\n"
         "           in .nc, else into the folder OUT as one file per wave; --source is\n"
         "           written into the files as their attribution.\n"
         "synthetic: smooth analytic fields with a land mask, global (longitudes 0..360) or\n"
         "           over the region given.\n"
         "--layout:  single (one file OUT), per-wave (a folder OUT of WAVE.nc files), or the\n"
         "           layout of an atlas family, in the folder OUT: tpxo (TPXO atlas NetCDF),\n"
         "           got (GOT 5.x), eot20, hamtide (HAMTIDE11a), 2012 (2012-generation files),\n"
         "           otis (OTIS binary model), got-ascii (GOT 4.x ASCII grids).\n"
         "Example:\n"
         "  quelm-atlas gauges data/iberia-gauges.csv iberia.nc --lon -12 -5 --lat 35 45 --step "
         "0.1\n"
         "  quelm-atlas synthetic global.nc --step 0.125\n";
}

}  // namespace atlas
