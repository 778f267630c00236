// Constituents named in tests and data files, looked up in the table; an unknown name throws, so
// the test fails loudly instead of reading outside the table.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/constituents.hpp"

namespace lookup {

inline int index_of(std::string_view name) {
  const int index = fes::find_constituent(name);
  if (index < 0) throw std::invalid_argument("no constituent named " + std::string(name));
  return index;
}

inline const fes::Constituent& named(std::string_view name) {
  return fes::constituents()[static_cast<std::size_t>(index_of(name))];
}

}  // namespace lookup
