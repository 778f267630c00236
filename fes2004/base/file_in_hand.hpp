// The atlas file being read, kept where the process that started the reader can see it
// should the reader die inside an HDF5 call.
#pragma once

#include <cstddef>
#include <string>

namespace fes {

// Where note_file_in_hand writes from now on: `size` bytes at `place` (memory shared with
// another process), or nowhere with a null place.
void keep_file_in_hand_at(char* place, std::size_t size);

// Records `path` as the file being read (cut to the room kept, always zero-terminated).
void note_file_in_hand(const std::string& path);

}  // namespace fes
