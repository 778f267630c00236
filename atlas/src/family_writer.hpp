// Writes the waves of an atlas into a folder in the layout of one of the atlas families the
// library reads, as their makers lay them out (see docs/atlases.md): file names, wave
// spellings, variable and coordinate names, units, land marking. Classic NetCDF files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "axis.hpp"
#include "row_writer.hpp"

namespace atlas {

// The family layouts, by the name --layout takes: "tpxo", "got", "eot20", "hamtide", "2012",
// and the non-NetCDF "otis" (otis_writer.hpp) and "got-ascii" (got_ascii_writer.hpp).
std::vector<std::string> family_layouts();

// Opens the files of `waves` (names as the library lists them) in the folder `folder`
// (created when absent) for the family `layout`. Throws std::runtime_error.
std::unique_ptr<RowWriter> make_family_writer(const std::string& layout, const std::string& folder,
                                              const Axis& lon, const Axis& lat,
                                              const std::vector<std::string>& waves);

}  // namespace atlas
