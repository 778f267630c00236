// The table of netCDF types.
#include "reading/netcdf/netcdf_types.hpp"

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

constexpr std::optional<double> kNoFill = std::nullopt;

const NetcdfType kTypes[] = {
    {NC_BYTE, 1, true, false, NC_FILL_BYTE, number_at<signed char>},
    {NC_CHAR, 1, false, false, kNoFill, number_at<char>},
    {NC_SHORT, 2, true, false, NC_FILL_SHORT, number_at<short>},
    {NC_INT, 4, true, false, NC_FILL_INT, number_at<int>},
    {NC_FLOAT, 4, true, false, static_cast<double>(NC_FILL_FLOAT), number_at<float>},
    {NC_DOUBLE, 8, true, false, NC_FILL_DOUBLE, number_at<double>},
    {NC_UBYTE, 1, true, true, NC_FILL_UBYTE, number_at<unsigned char>},
    {NC_USHORT, 2, true, true, NC_FILL_USHORT, number_at<unsigned short>},
    {NC_UINT, 4, true, true, NC_FILL_UINT, number_at<unsigned int>},
    {NC_INT64, 8, true, true, kNoFill, number_at<long long>},
    {NC_UINT64, 8, true, true, kNoFill, number_at<unsigned long long>},
};

}  // namespace

const NetcdfType* find_netcdf_type(long type) {
  for (const NetcdfType& row : kTypes)
    if (row.type == type) return &row;
  return nullptr;
}

}  // namespace fes
