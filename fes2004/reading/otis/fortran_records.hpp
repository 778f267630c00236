// A read-only binary file of Fortran unformatted sequential records, big-endian: each record
// is framed by two 4-byte length markers. Reads go by offset (pread), so a reader fetches only
// the bytes it needs, never a whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fes {

class FortranRecords {
 public:
  // Opens `path`; throws AtlasError naming it when it cannot be opened.
  explicit FortranRecords(std::string path);
  ~FortranRecords();
  FortranRecords(const FortranRecords&) = delete;
  FortranRecords& operator=(const FortranRecords&) = delete;

  const std::string& path() const { return path_; }
  std::uint64_t size_bytes() const { return size_bytes_; }

  // The payload length of the record starting at `offset`, after checking that the record
  // lies inside the file and that its closing marker repeats its opening one. Throws
  // AtlasError naming the file and `what` (the record's role) otherwise.
  std::uint64_t record_length(std::uint64_t offset, const std::string& what) const;

  // Reads `bytes` bytes at `offset`; throws AtlasError naming the file when the file ends first.
  void read(std::uint64_t offset, std::size_t bytes, void* out) const;

  // Big-endian numbers at `offset`.
  std::int32_t read_int32(std::uint64_t offset) const;
  float read_float32(std::uint64_t offset) const;

  // Throws AtlasError "tide atlas <path>: <what>".
  [[noreturn]] void fail(const std::string& what) const;

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_bytes_ = 0;
};

// Big-endian 4-byte words in memory.
std::uint32_t big_endian_word(const unsigned char* bytes);
float big_endian_float(const unsigned char* bytes);

}  // namespace fes
