// How the stored numbers of an amplitude or phase variable become values.
#pragma once

#include <optional>
#include <vector>

#include "reading/netcdf/netcdf_file.hpp"

namespace fes {

struct FieldCoding {
  std::vector<double> missing_raw;  // _FillValue, missing_value, else the type's default fill
  double scale = 1.0;               // scale_factor
  double offset = 0.0;              // add_offset
  double to_unit = 1.0;             // factor to metres for amplitudes, 1 for phases
  bool unit_stated = true;          // false for an amplitude without a units attribute

  // The value of a stored number; nullopt for a missing one (a mark or NaN).
  std::optional<double> decode(double raw) const;
};

// The coding of a variable from its attributes. With `amplitude`, its `units` must be
// m, cm or mm (`default_metres_per_unit` when absent); any other unit throws AtlasError
// naming the file.
FieldCoding read_field_coding(const NetcdfFile& file, int varid, bool amplitude,
                              double default_metres_per_unit = 1.0);

// The coding of a variable of volume transports: with `amplitude`, its `units` must be m^2/s or
// cm^2/s (m^2/s when absent), which the coding turns into m^2/s; else as read_field_coding.
FieldCoding read_transport_coding(const NetcdfFile& file, int varid, bool amplitude,
                                  double /*default_metres_per_unit*/);

// The coding of a variable of velocities: with `amplitude`, its `units` must be m/s, cm/s or
// mm/s (also written "cm s-1"; `default_metres_per_unit` metres a second when absent), which the
// coding turns into m/s; else as read_field_coding.
FieldCoding read_velocity_coding(const NetcdfFile& file, int varid, bool amplitude,
                                 double default_metres_per_unit);

}  // namespace fes
