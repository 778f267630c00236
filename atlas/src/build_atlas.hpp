// The two ways quelm-atlas builds an atlas.
#pragma once

#include <string>
#include <vector>

#include "arguments.hpp"

namespace atlas {

// Interpolates every wave of the gauge table request.csv_path onto the request's grid
// (idw.hpp) and writes an atlas with the attribution request.source in the request's layout
// (compressed for our own two layouts). Returns the names
// of the waves written; the constituent names the table gives that the library does not know
// are not written and are returned in `skipped`. Throws std::runtime_error.
std::vector<std::string> build_gauge_atlas(const Request& request,
                                           std::vector<std::string>& skipped);

// Writes the synthetic fields (synthetic.hpp) of the 14 waves on the request's grid, row by
// row, in the fast format, in the request's layout. Throws std::runtime_error.
void build_synthetic_atlas(const Request& request);

}  // namespace atlas
