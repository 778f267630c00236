// The library's messages: WARNING and ERROR lines, all through one sink. A line goes to the
// handler the calling thread set, else to standard output; in a reader process, to a file its
// owner passes on.
#pragma once

#include <string>

#include "fes2004.h"

namespace fes {

// Writes "WARNING: <text>" as one flushed line, or passes it to the handler.
void print_warning(const std::string& text);
// Writes "ERROR: <text>" as one flushed line, or passes it to the handler.
void print_error(const std::string& text);

// `value` as the printf conversion `format` of one double writes it ("%g", "%.1f", "%g m"), for
// the text of a line.
std::string number_text(const char* format, double value);

// The handler of the calling thread's lines (nullptr: standard output).
void set_message_handler(fes2004_message_handler handler, void* context);
// From now on this process's lines are written to the open file `fd` as records (in a reader
// process, whose owner passes them on to the sink of the thread whose job it serves).
void divert_messages(int fd);
// Passes the records of the file `fd`, from its start, to the calling thread's sink in order.
void replay_messages(int fd);

}  // namespace fes
