// WARNING and ERROR lines: on standard output, to the caller's handler, or to a file.
#include "base/messages.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace fes {

namespace {

struct Handler {
  fes2004_message_handler call = nullptr;
  void* context = nullptr;
};

thread_local Handler handler;

// The file of a child process's records, -1 when its lines are not diverted.
int diverted_fd = -1;

// A record: the level as one byte, the text, a NUL byte.
void write_record(int level, const std::string& text) {
  std::string record(1, static_cast<char>(level));
  record += text;
  record += '\0';
  const char* data = record.data();
  std::size_t left = record.size();
  while (left > 0) {
    const ssize_t written = ::write(diverted_fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// The one place the library's lines go: each line whole, and on standard output flushed, so
// that it keeps its place among the tools' own lines.
void print_line(int level, const std::string& text) {
  if (diverted_fd >= 0) {
    write_record(level, text);
  } else if (handler.call) {
    handler.call(level, text.c_str(), handler.context);
  } else {
    std::fputs(level == FES2004_ERROR ? "ERROR: " : "WARNING: ", stdout);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

}  // namespace

void print_warning(const std::string& text) { print_line(FES2004_WARNING, text); }

void print_error(const std::string& text) { print_line(FES2004_ERROR, text); }

void set_message_handler(fes2004_message_handler call, void* context) {
  handler = {call, call ? context : nullptr};
}

void divert_messages(int fd) { diverted_fd = fd; }

void replay_messages(int fd) {
  std::vector<char> bytes;
  char block[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, block, sizeof block, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.insert(bytes.end(), block, block + got);
    offset += got;
  }
  std::size_t start = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] != '\0') continue;
    if (k > start) print_line(bytes[start], std::string(&bytes[start + 1], &bytes[k]));
    start = k + 1;
  }
}

std::string number_text(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace fes
