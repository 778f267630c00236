// One row per polar model: the markers of its files and its grid's projection.
#include "reading/polar/polar_models.hpp"

#include "base/names.hpp"

namespace fes {

namespace {

// Polar stereographic, WGS84, true scale at 71 S, central meridian 70 W (CATS2008 README).
constexpr const char* kStereographicSouth71 =
    "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=-70 +ellps=WGS84 +units=km";
// Polar stereographic, WGS84, true scale at 70 N, central meridian 45 W (Arc2kmTM, Gr1kmTM).
constexpr const char* kStereographicNorth70 =
    "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +ellps=WGS84 +units=km";
// Azimuthal equidistant about the North Pole on a sphere, central meridian 270 E (AOTIM-5).
constexpr const char* kEquidistantNorth =
    "+proj=aeqd +lat_0=90 +lon_0=270 +R=6399938.5716 +units=km";

const std::vector<PolarModel>& polar_models() {
  static const std::vector<PolarModel> models = {
      {"CATS2008", {"cats2008"}, kStereographicSouth71},
      {"Arc2kmTM", {"arc2km"}, kStereographicNorth70},
      {"Gr1kmTM", {"gr1km"}, kStereographicNorth70},
      {"AOTIM-5", {"arc5km", "aotim", "aodtm"}, kEquidistantNorth},
  };
  return models;
}

}  // namespace

const PolarModel* polar_model_named(const std::string& text) {
  const std::string lower = lowercase(text);
  for (const PolarModel& model : polar_models()) {
    for (const char* marker : model.markers) {
      if (lower.find(marker) != std::string::npos) return &model;
    }
  }
  return nullptr;
}

}  // namespace fes
