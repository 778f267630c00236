#include "textblock.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "outputfile.h"

namespace {

constexpr std::size_t blockbytes = 1 << 16;

// "%f" of the largest double has 309 integer digits.
static_assert(numberroom >= 1 + 309 + 1 + 6, "room for any fixed notation");

}  // namespace

TextBlock::TextBlock(std::FILE* stream) : out(stream), text(blockbytes + largestroom) {}

void puttext(TextBlock& block, std::string_view s) {
  if (s.size() > block.text.size()) {
    writeblock(block);
    writestream(block.out, s.data(), s.size(), block.error);
    return;
  }
  std::memcpy(room(block, s.size()), s.data(), s.size());
  block.used += s.size();
}

namespace {

// Below this magnitude a million times a value fits an unsigned 64-bit integer.
constexpr double integerpathlimit = 1e13;

// A million times the magnitude of a double with a fraction below integerpathlimit, given
// by its bits, rounded to the nearest whole number, a tie to the even one. The magnitude is
// m * 2^e with a 53-bit integer m and e below 0 (below 2^44 a fraction needs e < 0), so a
// million times it is the integer m * 10^6 shifted right by -e places, rounded by the bits
// shifted out.
std::uint64_t exactmillionths(std::uint64_t bits) {
  const int biased = static_cast<int>(bits >> 52) & 0x7ff;
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // subnormal
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  if (exponent <= -128) return 0;  // below 2^73 / 2^128: far under half a millionth
  using u128 = unsigned __int128;
  const int shift = -exponent;
  const u128 scaled = static_cast<u128>(mantissa) * 1000000;
  const auto millionths = static_cast<std::uint64_t>(scaled >> shift);
  const u128 rest = scaled - (static_cast<u128>(millionths) << shift);
  const u128 half = u128{1} << (shift - 1);
  return millionths + ((rest > half) | ((rest == half) & (millionths & 1)));
}

// Below this magnitude a million times a value is below 2^52, where adding and taking away
// 2^52 rounds a double to a whole number: the hours and seconds of a run and its elevations.
constexpr double smallpathlimit = 0x1p32;

// A million times `magnitude` (below smallpathlimit) rounded to the nearest whole number, a
// tie to the even one, as exactmillionths gives it. The product is rounded to a double y and
// y to a whole number. Below 2^52 every point halfway between two whole numbers is a double,
// so rounding the product to y never carries it across one: the whole number nearest to y is
// that nearest to the product, unless y lies exactly halfway, where the exact product decides.
std::uint64_t millionths(double magnitude) {
  const double y = magnitude * 1e6;
  const double nearest = (y + 0x1p52) - 0x1p52;
  if (std::fabs(y - nearest) != 0.5) return static_cast<std::uint64_t>(nearest);
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  return exactmillionths(bits);
}

}  // namespace

// The fixed notation with six decimals of C (7.21.6.1), which rounds the exact binary value
// to the nearest millionth, a tie to the even millionth: small values by a rounded product
// checked for closeness to a tie, whole numbers directly, other values below
// integerpathlimit in integers, larger ones by std::to_chars with a precision, which gives
// the same digits ([utility.to.chars]).
char* fixedtext(char* first, double value) {
  const double magnitude = std::fabs(value);
  std::uint64_t whole = 0;
  unsigned fraction = 0;
  if (magnitude < smallpathlimit) {
    const std::uint64_t scaled = millionths(magnitude);
    whole = scaled / 1000000;
    fraction = static_cast<unsigned>(scaled % 1000000);
  } else if (magnitude < 0x1p53 &&
             magnitude == static_cast<double>(static_cast<std::uint64_t>(magnitude))) {
    whole = static_cast<std::uint64_t>(magnitude);
  } else if (magnitude < integerpathlimit) {
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const std::uint64_t scaled = exactmillionths(bits);
    whole = scaled / 1000000;
    fraction = static_cast<unsigned>(scaled % 1000000);
  } else {
    return std::to_chars(first, first + numberroom, value, std::chars_format::fixed, 6).ptr;
  }
  char* p = first;
  if (std::signbit(value)) *p++ = '-';
  p = std::to_chars(p, first + numberroom, whole).ptr;
  *p++ = '.';
  twodigits(p, fraction / 10000);
  twodigits(p + 2, fraction / 100 % 100);
  twodigits(p + 4, fraction % 100);
  return p + 6;
}

void putfixed(TextBlock& block, double value) {
  settle(block, fixedtext(room(block, numberroom), value));
}

char* digitstext(char* first, int value, int digits) {
  if (digits == 2 && value >= 0 && value < 100) {  // the month, day and clock fields
    twodigits(first, static_cast<unsigned>(value));
    return first + 2;
  }
  char* p = first;
  if (value < 0) *p++ = '-';
  // The magnitude as unsigned: the most negative int has no positive counterpart.
  const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : value;
  char number[16];
  char* const end = std::to_chars(number, number + sizeof number, magnitude).ptr;
  for (std::ptrdiff_t fill = digits - (end - number); fill > 0; --fill) *p++ = '0';
  std::memcpy(p, number, end - number);
  return p + (end - number);
}

void writeblock(TextBlock& block) {
  writestream(block.out, block.text.data(), block.used, block.error);
  block.used = 0;
}
