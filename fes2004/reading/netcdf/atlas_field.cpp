// Missing-value marks, packing and units of atlas variables.
#include "reading/netcdf/atlas_field.hpp"

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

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

namespace {

// Strips from the end of `text` the first of `suffixes` it ends with (any case); false when none.
bool strip_first_suffix(std::string& text, std::initializer_list<std::string_view> suffixes) {
  for (std::string_view suffix : suffixes)
    if (ends_with(text, suffix)) {
      text.erase(text.size() - suffix.size());
      return true;
    }
  return false;
}

// The unit of length of a rate per second ("cm/s", "cm s-1", "m^2/s" with `squared`), in
// metres to the power; nullopt when `units` is not such a rate.
std::optional<double> per_second(const std::string& units, bool squared) {
  std::string u = lower_trimmed(units);
  if (!strip_first_suffix(u, {"/s", "/sec", "s-1", "s^-1", "s**-1"})) return std::nullopt;
  if (!u.empty() && (u.back() == '.' || u.back() == '*')) u.pop_back();            // "cm.s-1"
  if (squared && !strip_first_suffix(u, {"**2", "^2", "2"})) return std::nullopt;  // m^2, m**2, m2
  const auto metres = metres_per_unit(u);
  if (!metres || u.empty()) return std::nullopt;
  return squared ? *metres * *metres : *metres;
}

// The coding of a rate of `what` ("transport", "velocity"): with `amplitude`, its `units` a length
// (squared with `squared`) per second, which the coding turns into m^2/s or m/s;
// `default_per_unit` of those when absent.
FieldCoding read_rate_coding(const NetcdfFile& file, int varid, bool amplitude, bool squared,
                             double default_per_unit, const char* what, const char* expected) {
  FieldCoding coding = read_field_coding(file, varid, false);
  if (!amplitude) return coding;
  const std::string units = file.text_attribute(varid, "units").value_or("");
  coding.unit_stated = !lower_trimmed(units).empty();
  const auto factor = coding.unit_stated ? per_second(units, squared) : default_per_unit;
  if (!factor)
    file.fail(std::string(what) + " variable " + file.variable_name(varid) + " has units \"" +
              units + "\"; expected " + expected);
  coding.to_unit = *factor;
  return coding;
}

}  // namespace

FieldCoding read_transport_coding(const NetcdfFile& file, int varid, bool amplitude,
                                  double default_m2_per_s_per_unit) {
  return read_rate_coding(file, varid, amplitude, true, default_m2_per_s_per_unit, "transport",
                          "m^2/s or cm^2/s");
}

FieldCoding read_velocity_coding(const NetcdfFile& file, int varid, bool amplitude,
                                 double default_metres_per_unit) {
  return read_rate_coding(file, varid, amplitude, false, default_metres_per_unit, "velocity",
                          "m/s, cm/s or mm/s");
}

}  // namespace fes
