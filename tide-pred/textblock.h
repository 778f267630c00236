// Text for a stream gathered in one reusable block and handed to the stream when the block
// fills or when asked: numbers are formatted straight into the block, nothing is flushed
// per line.
#ifndef QUELM_TEXTBLOCK_H
#define QUELM_TEXTBLOCK_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

// The block of one stream; `used` bytes of `text` wait to be written. After a failed write
// the stream takes no more text and `error` holds its errno.
struct TextBlock {
  std::FILE* out;
  std::vector<char> text;
  std::size_t used = 0;
  int error = 0;
  explicit TextBlock(std::FILE* stream);
};

// Room for the text of one number of fixedtext or digitstext.
constexpr std::size_t numberroom = 330;

// The most characters that room may be asked for.
constexpr std::size_t largestroom = 1024;

// Appends the characters of `s`.
void puttext(TextBlock& block, std::string_view s);

// Appends `value` as printf's "%f" writes it: fixed notation, six decimals.
void putfixed(TextBlock& block, double value);

// Hands the waiting text to the stream (without flushing the stream) and empties the block.
void writeblock(TextBlock& block);

// A pointer to `bytes` (at most largestroom) free characters at the end of the block,
// writing the block out first when they do not fit. Text written there joins the block
// with settle.
inline char* room(TextBlock& block, std::size_t bytes) {
  if (block.used + bytes > block.text.size()) writeblock(block);
  return block.text.data() + block.used;
}

// Ends the text written from the pointer room gave at `end`.
inline void settle(TextBlock& block, const char* end) {
  block.used = static_cast<std::size_t>(end - block.text.data());
}

// The characters printf's "%f" writes for `value`, from `first`; returns the end.
char* fixedtext(char* first, double value);

// The characters printf's "%N.Nd" writes for `value` with N = `digits` (at most 12), from
// `first`: at least that many digits, zero-filled, after a minus sign for a value below 0.
// Returns the end.
char* digitstext(char* first, int value, int digits);

// The two digits of 0 to 99, at twice the number.
inline constexpr char digitpairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the two digits of `value` (0 to 99) from `first`.
inline void twodigits(char* first, unsigned value) {
  std::memcpy(first, digitpairs + 2 * value, 2);
}

// Bytes that copytext copies in one piece, whatever the size asked for up to that.
constexpr std::size_t shortcopy = 48;

// Copies `size` bytes from `from` to `to` and returns the end of the copy. Both must hold at
// least shortcopy bytes: a short text is copied as a whole block of that size, one move of
// fixed length instead of a call for a length known only at run time.
inline char* copytext(char* to, const char* from, std::size_t size) {
  if (size <= shortcopy)
    std::memcpy(to, from, shortcopy);
  else
    std::memcpy(to, from, size);
  return to + size;
}

#endif
