// The table of netCDF types.
#include "reading/netcdf/netcdf_types.hpp"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace fes {

namespace {

template <typename T>
double number_at(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return static_cast<double>(value);
}

// The unsigned integer of T's size, whose bytes a swap reverses.
template <std::size_t Bytes>
struct Unsigned;
template <>
struct Unsigned<1> {
  using type = std::uint8_t;
};
template <>
struct Unsigned<2> {
  using type = std::uint16_t;
};
template <>
struct Unsigned<4> {
  using type = std::uint32_t;
};
template <>
struct Unsigned<8> {
  using type = std::uint64_t;
};

template <typename U>
U reversed(U bits) {
  if constexpr (sizeof(U) == 1)
    return bits;
  else if constexpr (sizeof(U) == 2)
    return __builtin_bswap16(bits);
  else if constexpr (sizeof(U) == 4)
    return __builtin_bswap32(bits);
  else
    return __builtin_bswap64(bits);
}

template <typename T>
void big_endian_to_native(const unsigned char* stored, std::size_t count, void* out) {
  using U = typename Unsigned<sizeof(T)>::type;
  if (sizeof(T) == 1 || __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
    std::memcpy(out, stored, count * sizeof(T));
    return;
  }
  auto* to = static_cast<unsigned char*>(out);
  for (std::size_t k = 0; k < count; ++k) {
    U bits;
    std::memcpy(&bits, stored + k * sizeof(T), sizeof bits);
    bits = reversed(bits);
    std::memcpy(to + k * sizeof(T), &bits, sizeof bits);
  }
}

template <typename T>
void big_endian_to_doubles(const unsigned char* stored, std::size_t count, double* out) {
  using U = typename Unsigned<sizeof(T)>::type;
  for (std::size_t k = 0; k < count; ++k) {
    U bits;
    std::memcpy(&bits, stored + k * sizeof(T), sizeof bits);
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) bits = reversed(bits);
    T value;
    std::memcpy(&value, &bits, sizeof value);
    out[k] = static_cast<double>(value);
  }
}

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

const NetcdfType* find_netcdf_type(long type) {
  for (const NetcdfType& row : kTypes)
    if (row.type == type) return &row;
  return nullptr;
}

}  // namespace fes
