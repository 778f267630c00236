// The conversion to double shared by both kinds of NetCDF file.
#include "reading/netcdf/netcdf_source.hpp"

#include <functional>
#include <numeric>

#include "base/atlas_error.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace fes {

void NetcdfSource::read_doubles(int varid, const std::size_t* start, const std::size_t* count,
                                double* out) const {
  const NetcdfVariable& variable = layout().variables.at(static_cast<std::size_t>(varid));
  const NetcdfType* type = find_netcdf_type(variable.type);
  if (!type || !type->number) throw AtlasError("variable " + variable.name + " is not numeric");
  const std::size_t values = std::accumulate(count, count + variable.dimensions.size(),
                                             std::size_t{1}, std::multiplies<>());
  // Values of up to 8 bytes are converted in place, from the back so none is overwritten early.
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  read_stored(varid, start, count, bytes);
  for (std::size_t k = values; k-- > 0;) out[k] = type->to_double(bytes + k * type->bytes);
}

}  // namespace fes
