// Names taken without regard to case: atlas variables, wave files and constituents are
// spelled in either case by different producers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fes {

// ASCII letters only, as the names are.
constexpr char lower_char(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowercase(std::string text) {
  for (char& c : text) c = lower_char(c);
  return text;
}

// Equal but for the case of letters.
constexpr bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_char(a[i]) != lower_char(b[i])) return false;
  return true;
}

// `text` starts with `prefix`, but for the case of letters.
inline bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_name(text.substr(0, prefix.size()), prefix);
}

// `text` ends with `suffix`, but for the case of letters.
inline bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         same_name(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace fes
