// The table of netCDF types.
#include "reading/netcdf/netcdf_types.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace fes {

namespace {

// The bytes are copied into a T rather than read through a cast pointer, so `bytes` may have any
// alignment. A 64-bit integer beyond 2^53 in magnitude is rounded to the nearest double.
template <typename T>
double number_at(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return static_cast<double>(value);
}

// The value of type T stored big-endian at `stored` (the byte order of the classic formats).
template <typename T>
T from_big_endian(const unsigned char* stored) {
  // On a little-endian machine the bytes are reversed first: a short stored as 01 02 becomes 02 01
  // in memory, which reads back as 258.
  unsigned char bytes[sizeof(T)];
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
    std::reverse_copy(stored, stored + sizeof(T), bytes);
  else
    std::memcpy(bytes, stored, sizeof(T));
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <typename T>
void big_endian_to_native(const unsigned char* stored, std::size_t count, void* out) {
  // Values of one byte have no byte order, and on a big-endian machine the stored order is already
  // the native one, so one copy does for the whole run.
  if (sizeof(T) == 1 || __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
    std::memcpy(out, stored, count * sizeof(T));
    return;
  }
  auto* to = static_cast<unsigned char*>(out);
  for (std::size_t k = 0; k < count; ++k) {
    const T value = from_big_endian<T>(stored + k * sizeof(T));
    std::memcpy(to + k * sizeof(T), &value, sizeof value);
  }
}

template <typename T>
void big_endian_to_doubles(const unsigned char* stored, std::size_t count, double* out) {
  for (std::size_t k = 0; k < count; ++k)
    out[k] = static_cast<double>(from_big_endian<T>(stored + k * sizeof(T)));
}

// The size and the three converters all come from T, so they agree with each other; only the
// pairing of T with `type` rests on the table below.
template <typename T>
constexpr NetcdfType row(nc_type type, bool number, bool cdf5_only, std::optional<double> fill) {
  return {type,
          sizeof(T),
          number,
          cdf5_only,
          fill,
          number_at<T>,
          big_endian_to_native<T>,
          big_endian_to_doubles<T>};
}

constexpr std::optional<double> kNoFill = std::nullopt;

const NetcdfType kTypes[] = {
    row<signed char>(NC_BYTE, true, false, NC_FILL_BYTE),
    row<char>(NC_CHAR, false, false, kNoFill),
    row<short>(NC_SHORT, true, false, NC_FILL_SHORT),
    row<int>(NC_INT, true, false, NC_FILL_INT),
    row<float>(NC_FLOAT, true, false, static_cast<double>(NC_FILL_FLOAT)),
    row<double>(NC_DOUBLE, true, false, NC_FILL_DOUBLE),
    row<unsigned char>(NC_UBYTE, true, true, NC_FILL_UBYTE),
    row<unsigned short>(NC_USHORT, true, true, NC_FILL_USHORT),
    row<unsigned int>(NC_UINT, true, true, NC_FILL_UINT),
    row<long long>(NC_INT64, true, true, kNoFill),
    row<unsigned long long>(NC_UINT64, true, true, kNoFill),
};

}  // namespace

// The result points into the static table, so callers may keep it and must not free it.
const NetcdfType* find_netcdf_type(long type) {
  for (const NetcdfType& row : kTypes)
    if (row.type == type) return &row;
  return nullptr;
}

}  // namespace fes
