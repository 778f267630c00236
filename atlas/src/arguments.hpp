// Command line of quelm-atlas.
#pragma once

#include <string>

#include "axis.hpp"

namespace atlas {

enum class Command { gauges, synthetic, help };

// What one run of quelm-atlas is asked to build.
struct Request {
  Command command = Command::synthetic;
  std::string csv_path;  // gauges: the table of gauge constants
  std::string out_path;  // the atlas file (or, for gauges, per-wave folder) to write
  Axis lon;              // degrees east
  Axis lat;              // degrees north
  std::string source;    // gauges: attribution written into the file, may be empty
  std::string layout;    // "single", "per-wave" or an atlas family's (family_writer.hpp)
};

// Reads the arguments after the program name:
//   gauges CSV OUT --lon A B --lat C D --step DEG [--source TEXT] [--layout L]
//   synthetic OUT --step DEG [--region LON0 LON1 LAT0 LAT1] [--layout L]
//   --help or -h (command help)
// Options may come in any order after the command word. The layout is "single" (one file),
// "per-wave" (a folder) or an atlas family's; by default a gauges atlas is one file when OUT
// ends in ".nc", else a folder, and a synthetic atlas one file. A synthetic atlas without
// --region is global: longitudes 0 to 360 - step, latitudes -90 to 90, and the step must
// divide 180 degrees. Returns an empty text on success, else what is wrong (request then
// unspecified).
std::string parse_arguments(int count, const char* const* words, Request& request);

// The usage: written after an argument error, and for --help.
const char* usage_text();

}  // namespace atlas
