// The atlas file being read, for the process that started the reader.
#include "base/file_in_hand.hpp"

#include <algorithm>
#include <cstring>

namespace fes {

namespace {

char* g_place = nullptr;
std::size_t g_size = 0;

}  // namespace

void keep_file_in_hand_at(char* place, std::size_t size) {
  g_place = size > 0 ? place : nullptr;
  g_size = g_place ? size : 0;
}

void note_file_in_hand(const std::string& path) {
  if (!g_place) return;
  const std::size_t length = std::min(path.size(), g_size - 1);
  std::memcpy(g_place, path.data(), length);
  g_place[length] = '\0';
}

}  // namespace fes
