// Fortran unformatted sequential records read by offset.
#include "reading/otis/fortran_records.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/atlas_error.hpp"

namespace fes {

std::uint32_t big_endian_word(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

float big_endian_float(const unsigned char* bytes) {
  const std::uint32_t word = big_endian_word(bytes);
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

FortranRecords::FortranRecords(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) fail(std::string("cannot be opened (") + std::strerror(errno) + ")");
  struct stat status;
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    fail("is not a regular file");
  }
  size_bytes_ = static_cast<std::uint64_t>(status.st_size);
}

FortranRecords::~FortranRecords() {
  if (fd_ >= 0) ::close(fd_);
}

void FortranRecords::fail(const std::string& what) const { throw AtlasError(path_, what); }

void FortranRecords::read(std::uint64_t offset, std::size_t bytes, void* out) const {
  if (offset > size_bytes_ || bytes > size_bytes_ - offset)
    fail("is cut short: it ends before byte " + std::to_string(offset + bytes));
  auto* place = static_cast<char*>(out);
  while (bytes > 0) {
    const ssize_t got = ::pread(fd_, place, bytes, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (got == 0) fail("is cut short: it ends before byte " + std::to_string(offset + bytes));
    place += got;
    offset += static_cast<std::uint64_t>(got);
    bytes -= static_cast<std::size_t>(got);
  }
}

std::int32_t FortranRecords::read_int32(std::uint64_t offset) const {
  unsigned char bytes[4];
  read(offset, 4, bytes);
  return static_cast<std::int32_t>(big_endian_word(bytes));
}

float FortranRecords::read_float32(std::uint64_t offset) const {
  unsigned char bytes[4];
  read(offset, 4, bytes);
  return big_endian_float(bytes);
}

std::uint64_t FortranRecords::record_length(std::uint64_t offset, const std::string& what) const {
  if (offset > size_bytes_ || size_bytes_ - offset < 8)
    fail("is cut short: the " + what + " record is missing");
  const std::uint64_t length = static_cast<std::uint32_t>(read_int32(offset));
  if (length > size_bytes_ - offset - 8)
    fail("is cut short or damaged: the " + what + " record claims " + std::to_string(length) +
         " bytes, past the end of the file");
  const std::uint64_t closing = static_cast<std::uint32_t>(read_int32(offset + 4 + length));
  if (closing != length)
    fail("is damaged: the length markers of the " + what + " record disagree (" +
         std::to_string(length) + " and " + std::to_string(closing) + ")");
  return length;
}

}  // namespace fes
