// Missing-value marks, packing and units of atlas variables.
#include "reading/netcdf/atlas_field.hpp"

#include <cctype>
#include <cmath>
#include <string>

#include "base/constants.hpp"
#include "base/names.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace fes {

namespace {

std::string lower_trimmed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) out += lower_char(c);
  }
  return out;
}

// Metres per amplitude unit; nullopt for a unit that is not a length we know.
std::optional<double> metres_per_unit(const std::string& units) {
  const std::string u = lower_trimmed(units);
  if (u.empty() || u == "m" || u == "meter" || u == "meters" || u == "metre" || u == "metres")
    return 1.0;
  if (u == "cm" || u == "centimeter" || u == "centimeters" || u == "centimetre" ||
      u == "centimetres")
    return kMetresPerCentimetre;
  if (u == "mm" || u == "millimeter" || u == "millimeters" || u == "millimetre" ||
      u == "millimetres")
    return kMetresPerMillimetre;
  return std::nullopt;
}

}  // namespace

std::optional<double> FieldCoding::decode(double raw) const {
  if (std::isnan(raw)) return std::nullopt;
  for (double mark : missing_raw) {
    // A mark given in another type than the data (a double missing_value on float data)
    // matches to float precision.
    if (std::fabs(raw - mark) <= 1e-6 * std::fabs(mark) || raw == mark) return std::nullopt;
  }
  const double value = (raw * scale + offset) * to_unit;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

FieldCoding read_field_coding(const NetcdfFile& file, int varid, bool amplitude,
                              double default_metres_per_unit) {
  FieldCoding coding;
  if (auto fill = file.number_attribute(varid, "_FillValue")) {
    coding.missing_raw.push_back(fill->front());
  } else if (const NetcdfType* type = find_netcdf_type(file.variable_type(varid));
             type && type->default_fill) {
    coding.missing_raw.push_back(*type->default_fill);
  }
  if (auto missing = file.number_attribute(varid, "missing_value"))
    coding.missing_raw.insert(coding.missing_raw.end(), missing->begin(), missing->end());
  if (auto scale = file.number_attribute(varid, "scale_factor")) coding.scale = scale->front();
  if (auto offset = file.number_attribute(varid, "add_offset")) coding.offset = offset->front();
  if (amplitude) {
    const std::string units = file.text_attribute(varid, "units").value_or("");
    coding.unit_stated = !lower_trimmed(units).empty();
    auto factor = coding.unit_stated ? metres_per_unit(units) : default_metres_per_unit;
    if (!factor)
      file.fail("amplitude variable " + file.variable_name(varid) + " has units \"" + units +
                "\"; expected m, cm or mm");
    coding.to_unit = *factor;
  }
  return coding;
}

FieldCoding read_transport_coding(const NetcdfFile& file, int varid, bool amplitude,
                                  double default_m2_per_s_per_unit) {
  FieldCoding coding = read_field_coding(file, varid, false);
  if (!amplitude) return coding;
  const std::optional<std::string> stated = file.text_attribute(varid, "units");
  std::string units = lower_trimmed(stated.value_or(""));
  if (units.empty()) {
    coding.unit_stated = false;
    coding.to_unit = default_m2_per_s_per_unit;
    return coding;
  }
  bool squared = false;
  for (const char* power : {"**2", "^2", "2"}) {  // m^2/s, m**2/s, m2/s
    if (const std::size_t at = units.find(power); !squared && at != std::string::npos) {
      units.replace(at, std::string(power).size(), "");
      squared = true;
    }
  }
  // Per second: "/s", or "/sec" as the TPXO atlas releases write it (centimeter^2/sec).
  std::size_t per = std::string::npos;
  for (const char* second : {"/s", "/sec"}) {
    const std::size_t size = std::string(second).size();
    if (units.size() > size && units.compare(units.size() - size, size, second) == 0)
      per = units.size() - size;
  }
  if (squared && per != std::string::npos) {
    // The length squared: m^2 per m^2 of the unit of length.
    if (const auto metres = metres_per_unit(units.substr(0, per))) {
      coding.to_unit = *metres * *metres;
      return coding;
    }
  }
  file.fail("transport variable " + file.variable_name(varid) + " has units \"" +
            stated.value_or("") + "\"; expected m^2/s or cm^2/s");
}

}  // namespace fes
