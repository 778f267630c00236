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
#include "reading/wave_with_currents.hpp"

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

// The currents of a file that holds them: the volume transports URe + i UIm (eastward) and
// VRe + i VIm (northward), m^2/s, packed as hRe and hIm over the same (constituents, y, x) and
// conjugated as they are, on the elevation nodes and in geographic east and north even on a
// projected grid; and the water column thickness wct (m) on those nodes as the depth of both.
// The makers fill land with values: the mask marks it, as for the elevations.
class Tmd3Currents {
 public:
  // Throws AtlasError naming the file when a current variable is missing or unreadable.
  Tmd3Currents(const std::shared_ptr<const NetcdfFile>& file, const Coordinate& lon,
               const Coordinate& lat, LandMark land,
               std::shared_ptr<const MapProjection> projection, bool lon_major)
      : file_(file),
        lon_(lon),
        lat_(lat),
        land_(std::move(land)),
        projection_(std::move(projection)) {
    const char* parts[4] = {"URe", "UIm", "VRe", "VIm"};
    for (int k = 0; k < 4; ++k) {
      varids_[k] = required_variable(*file, parts[k], "a transport");
      if (stored_lon_major(*file, varids_[k], lon, lat, 0) != lon_major)
        file->fail(std::string("variables ") + parts[k] + " and hRe differ in dimension order");
    }
    depth_varid_ = required_variable(*file, "wct", "the water column thickness");
    if (stored_lon_major(*file, depth_varid_, lon, lat) != lon_major)
      file->fail("variables wct and hRe differ in dimension order");
    shared_planes_ = std::make_shared<SharedPlaneCells>();
    of(0);  // their units and dimensions checked once, here, for every wave
  }

  // The current fields of the wave at `plane` of the constituents dimension.
  CurrentFields of(long plane) const {
    CurrentFields fields;
    for (int east = 1; east >= 0; --east) {
      // The makers' complex transport, conjugated as hRe + i hIm is (TMD 3.0 tmd_harp.m).
      const WaveVariables transport = transport_parts(
          varids_[east ? 0 : 2], varids_[east ? 1 : 3], Pairing::real_imaginary_conjugate,
          east ? FieldQuantity::transport_east : FieldQuantity::transport_north, plane,
          shared_planes_);
      fields[current_index(east ? FieldQuantity::transport_east : FieldQuantity::transport_north)] =
          make_wave_field(file_, transport, lon_, lat_, land_, projection_);
      const WaveVariables depth{depth_varid_, depth_varid_, Pairing::magnitude};
      fields[current_index(east ? FieldQuantity::depth_east : FieldQuantity::depth_north)] =
          make_wave_field(file_, depth, lon_, lat_, land_, projection_);
    }
    return fields;
  }

 private:
  std::shared_ptr<const NetcdfFile> file_;
  Coordinate lon_, lat_;
  LandMark land_;
  std::shared_ptr<const MapProjection> projection_;
  int varids_[4] = {-1, -1, -1, -1};
  int depth_varid_ = -1;
  std::shared_ptr<SharedPlaneCells> shared_planes_;
};

// Whether the file holds any of the current variables.
bool has_currents(const NetcdfFile& file) {
  for (const char* name : {"URe", "UIm", "VRe", "VIm"})
    if (file.find_variable(name)) return true;
  return false;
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
  const LandMark land{shared, mask, true};
  // Currents that cannot be read leave the elevations as they are: one WARNING line.
  std::unique_ptr<const Tmd3Currents> currents;
  try {
    if (has_currents(file))
      currents =
          std::make_unique<const Tmd3Currents>(shared, lon, lat, land, projection, lon_major);
  } catch (const AtlasError& error) {
    warnings.push_back(std::string(error.what()) + "; its currents are not read");
  }
  const auto shared_planes = std::make_shared<SharedPlaneCells>();
  std::vector<AtlasWave> waves;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int constituent = lookup(names[k]);
    if (!take_wave(file.path(), names[k], constituent, waves, warnings)) continue;
    // lag = atan2(hIm, hRe): the makers store the conjugate of the OTIS constant.
    WaveVariables variables{real, imaginary, Pairing::real_imaginary_conjugate};
    variables.plane = static_cast<long>(k);
    variables.shared_planes = shared_planes;
    auto field = make_wave_field(shared, variables, lon, lat, land, projection);
    if (currents)
      field =
          std::make_unique<WaveWithCurrents>(std::move(field), currents->of(static_cast<long>(k)));
    waves.push_back({constituent, names[k], std::move(field)});
  }
  return waves;
}

}  // namespace fes
