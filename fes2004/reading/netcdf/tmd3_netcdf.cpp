// Reading the Tide Model Driver 3.0 consolidated NetCDF layout.
#include "reading/netcdf/tmd3_netcdf.hpp"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "base/atlas_error.hpp"
#include "base/names.hpp"
#include "reading/netcdf/netcdf_wave_field.hpp"
#include "reading/polar/map_projection.hpp"
#include "reading/polar/polar_models.hpp"

namespace fes {

namespace {

constexpr const char* kOrder = "constituent_order";

int required_variable(const NetcdfFile& file, const char* name, const char* what) {
  const auto varid = file.find_variable(name);
  if (!varid) file.fail(std::string("has no variable ") + name + " (" + what + ")");
  return *varid;
}

// The constituent names the attribute lists, as many as the first dimension of hRe holds.
std::vector<std::string> constituent_names(const NetcdfFile& file, int real_varid) {
  const int varid = required_variable(file, "constituents", "its constituent_order names them");
  const auto order = file.text_attribute(varid, kOrder);
  if (!order) file.fail("has no text attribute constituents:constituent_order naming its waves");
  std::vector<std::string> names;
  std::istringstream words(*order);
  for (std::string word; words >> word;) names.push_back(word);
  const std::vector<int> dims = file.variable_dimensions(real_varid);
  if (dims.size() != 3)
    file.fail("variable hRe is not 3-D over (constituents, y, x) or (constituents, lat, lon)");
  const std::size_t planes = file.dimension_length(dims[0]);
  if (names.empty() || names.size() != planes)
    file.fail("constituents:constituent_order names " + std::to_string(names.size()) +
              " constituents, but hRe holds " + std::to_string(planes));
  return names;
}

// Kilometres per unit of a projected coordinate's `units` (km when absent, as the makers write).
double km_per_unit(const NetcdfFile& file, int varid) {
  const std::string units = lowercase(file.text_attribute(varid, "units").value_or("km"));
  for (const char* km : {"km", "kilometer", "kilometers", "kilometre", "kilometres"})
    if (units == km) return 1.0;
  for (const char* m : {"m", "meter", "meters", "metre", "metres"})
    if (units == m) return 0.001;
  file.fail("coordinate " + file.variable_name(varid) + " has units \"" + units +
            "\"; expected km or m");
}

// A projected coordinate, its axis in km.
Coordinate projected_coordinate(const NetcdfFile& file, const char* name) {
  Coordinate coordinate = read_coordinate(file, {name}, false);
  const double scale = km_per_unit(file, *file.find_variable(name));
  coordinate.axis.first_deg *= scale;
  coordinate.axis.step_deg *= scale;
  return coordinate;
}

// The projection text a variable (the makers' `mapping`) states, nullopt when none does.
std::optional<std::string> stated_projection(const NetcdfFile& file) {
  for (int varid = 0; varid < file.variable_count(); ++varid)
    if (auto text = file.text_attribute(varid, "spatial_proj4")) return text;
  return std::nullopt;
}

// What a stated projection may hold: PROJ's stereographic and azimuthal equidistant
// projections (the polar models' grids), their numeric parameters and named ellipsoids, no
// more. A file's text goes to PROJ, which would also take pipelines, grid files by path and
// network resources: nothing outside this list is passed on.
const char* const kProjections[] = {"stere", "aeqd"};
const char* const kNumberParameters[] = {"lat_0", "lon_0", "lat_ts", "k", "k_0", "x_0",
                                         "y_0",   "R",     "a",      "b", "rf",  "f"};
const char* const kEllipsoids[] = {"WGS84", "GRS80", "WGS72", "sphere"};
const char* const kDatums[] = {"WGS84"};
const char* const kFlags[] = {"no_defs", "south"};

template <std::size_t N>
bool listed(const std::string& value, const char* const (&names)[N]) {
  for (const char* name : names)
    if (value == name) return true;
  return false;
}

bool finite_number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// The stated PROJ string made to give x and y in km: its units and its CRS marking dropped
// (the grid's own units are read from its coordinates), every other word checked.
std::string projection_in_km(const NetcdfFile& file, const std::string& stated) {
  std::istringstream words(stated);
  std::string out;
  bool projected = false;
  for (std::string word; words >> word;) {
    const std::string lower = lowercase(word);
    if (lower == "+proj=longlat" || lower == "+proj=latlong" || lower == "+proj=lonlat")
      file.fail("has x and y coordinates, but its projection '" + stated +
                "' is longitude and latitude");
    if (lower == "+type=crs" || starts_with(word, "+units=") || starts_with(word, "+to_meter="))
      continue;
    const std::size_t equals = word.find('=');
    const std::string key = word.substr(1, equals == std::string::npos ? equals : equals - 1);
    const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    const bool taken =
        word[0] == '+' && (equals == std::string::npos
                               ? listed(key, kFlags)
                               : (key == "proj" && listed(value, kProjections)) ||
                                     (listed(key, kNumberParameters) && finite_number(value)) ||
                                     (key == "ellps" && listed(value, kEllipsoids)) ||
                                     (key == "datum" && listed(value, kDatums)));
    if (!taken)
      file.fail("has a projection that is not read: '" + stated + "' (" + word +
                "; read are the stereographic and azimuthal equidistant projections, stere and " +
                "aeqd, with numeric parameters and the ellipsoids WGS84, GRS80, WGS72 or sphere)");
    projected = projected || key == "proj";
    out += word + " ";
  }
  if (!projected) file.fail("has a projection that is not read: '" + stated + "' (no +proj)");
  return out + "+units=km";
}

// The projection of a grid of x and y: the file's own, else the polar model its name names.
std::shared_ptr<const MapProjection> grid_projection(const NetcdfFile& file,
                                                     std::vector<std::string>& warnings) {
  std::string definition;
  if (auto stated = stated_projection(file)) {
    definition = projection_in_km(file, *stated);
  } else if (const PolarModel* model = polar_model_named(file_name(file.path()))) {
    definition = model->projection;
    warnings.push_back(atlas_message(file.path(), std::string("states no projection (no ") +
                                                      "spatial_proj4 attribute); it is read on " +
                                                      "that of " + model->name + ", which its " +
                                                      "name names: " + definition));
  } else {
    file.fail(
        "has x and y coordinates but states no projection (no spatial_proj4 attribute), and "
        "its name names none of the polar models read");
  }
  try {
    return std::make_shared<const MapProjection>(definition);
  } catch (const AtlasError&) {
    file.fail("has a projection PROJ does not take: '" + definition + "'");
  }
}

}  // namespace

bool is_tmd3_file(const NetcdfFile& file) {
  if (file.find_variable("hRe") || file.find_variable("hIm")) return true;
  const auto constituents = file.find_variable("constituents");
  return constituents && file.text_attribute(*constituents, kOrder).has_value();
}

std::vector<AtlasWave> open_tmd3(const std::shared_ptr<const NetcdfFile>& shared,
                                 const WaveLookup& lookup, std::vector<std::string>& warnings) {
  const NetcdfFile& file = *shared;
  const int real = required_variable(file, "hRe", "real part of the elevation");
  const int imaginary = required_variable(file, "hIm", "imaginary part of the elevation");
  const int mask = required_variable(file, "mask", "1 at sea, land elsewhere");
  const std::vector<std::string> names = constituent_names(file, real);
  // A regional model on a projection has x and y; a global one lon and lat, both 1-D.
  const bool projected = file.find_variable("x") && file.find_variable("y");
  const Coordinate lon = projected ? projected_coordinate(file, "x") : read_coordinate(file, true);
  const Coordinate lat = projected ? projected_coordinate(file, "y") : read_coordinate(file, false);
  const auto projection = projected ? grid_projection(file, warnings) : nullptr;
  const bool lon_major = stored_lon_major(file, real, lon, lat, 0);
  if (stored_lon_major(file, mask, lon, lat) != lon_major)
    file.fail("variables mask and hRe differ in dimension order");
  const auto shared_planes = std::make_shared<SharedPlaneCells>();
  std::vector<AtlasWave> waves;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int constituent = lookup(names[k]);
    if (!take_wave(file.path(), names[k], constituent, waves, warnings)) continue;
    WaveVariables variables{real, imaginary, Pairing::real_imaginary_conjugate};
    variables.plane = static_cast<long>(k);
    variables.shared_planes = shared_planes;
    waves.push_back(
        {constituent, names[k],
         make_wave_field(shared, variables, lon, lat, {shared, mask, true}, projection)});
  }
  return waves;
}

}  // namespace fes
