// The polar tide models read on their own map projections, and how their files name them.
#pragma once

#include <string>
#include <vector>

namespace fes {

struct PolarModel {
  const char* name;  // as its makers call it
  // Lower-case parts of the names of its files and of its control file's conversion routine
  // (the fourth line of Model_*) that name the model.
  std::vector<const char*> markers;
  // Its grid's projection as a PROJ string, x and y in km (sources: docs/atlases.md).
  const char* projection;
};

// The model whose markers `text` (a file name, a conversion routine's name) holds, in any
// case; nullptr when none.
const PolarModel* polar_model_named(const std::string& text);

}  // namespace fes
