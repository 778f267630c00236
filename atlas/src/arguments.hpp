// Command line of quelm-atlas.
#pragma once

#include <string>

#include "axis.hpp"

namespace atlas {

enum class Command { gauges, synthetic };

// The family of files an atlas is written as: NetCDF (a single file or a folder of one file
// per wave), an OTIS binary model, or GOT ASCII grids (both in a folder).
enum class OutputLayout { netcdf, otis, got_ascii };

// What one run of quelm-atlas is asked to build.
struct Request {
  Command command = Command::synthetic;
  std::string csv_path;  // gauges: the table of gauge constants
  std::string out_path;  // the atlas file (or, for gauges, per-wave folder) to write
  Axis lon;              // degrees east
  Axis lat;              // degrees north
  std::string source;    // gauges: attribution written into the file, may be empty
  OutputLayout layout = OutputLayout::netcdf;
};

// Reads the arguments after the program name:
//   gauges CSV OUT --lon A B --lat C D --step DEG [--source TEXT] [--layout L]
//   synthetic OUT.nc --step DEG [--region LON0 LON1 LAT0 LAT1] [--layout L]
// (OUT: OUT.nc or a folder; L: netcdf, otis or got-ascii, the last two writing a folder)
// Options may come in any order after the command word. A synthetic atlas without
// --region is global: longitudes 0 to 360 - step, latitudes -90 to 90, and the step must
// divide 180 degrees. Returns an empty text on success, else what is wrong (request then
// unspecified).
std::string parse_arguments(int count, const char* const* words, Request& request);

// The lines written after an argument error.
const char* usage_text();

}  // namespace atlas
