// The failure of an atlas that cannot be used at all, and the form of every line about an atlas
// file.
#pragma once

#include <stdexcept>
#include <string>

namespace fes {

// "tide atlas PATH": how every line names an atlas, or a file of one.
inline std::string atlas_named(const std::string& path) { return "tide atlas " + path; }

// "tide atlas PATH: WHAT": the line naming the atlas file at fault, without level prefix.
inline std::string atlas_message(const std::string& path, const std::string& what) {
  return atlas_named(path) + ": " + what;
}

// Carries one line of text naming the file at fault, without the "ERROR: " prefix.
class AtlasError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  AtlasError(const std::string& path, const std::string& what)
      : std::runtime_error(atlas_message(path, what)) {}
};

}  // namespace fes
