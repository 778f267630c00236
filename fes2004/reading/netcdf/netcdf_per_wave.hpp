// The atlas families of one NetCDF file per wave, each holding an amplitude and a phase
// variable over 1-D coordinates: they differ in file names, variable names and units.
#pragma once

#include "reading/atlas_family.hpp"

namespace fes {

// Where a family keeps the velocities of a wave, and how it names them: one component (east
// or north) in a file of each wave, in a folder beside the elevation files' folder or in the
// same folder.
struct VelocityFiles {
  FieldQuantity quantity;  // velocity_east or velocity_north
  const char* folder;      // the folder beside the elevations' ("" for their own folder)
  // The wave a file name stands for; false when the name is not of this component's files.
  bool (*match)(const std::string& name, std::string& wave);
  std::string amplitude;  // variable names, any case
  std::string phase;
};

// How one family names its files and variables.
struct PerWaveLayout {
  // The wave and the set a file name stands for; false when the name is not the family's.
  bool (*match)(const std::string& name, std::string& wave, std::string& set);
  std::string amplitude;  // variable names, any case
  std::string phase;
  std::vector<std::string> lon_names;
  std::vector<std::string> lat_names;
  double default_metres_per_unit;  // amplitude unit when the variable has no units
  bool zero_is_land;               // amplitude = phase = 0 marks land, besides fill values
  bool folder_only;  // a file argument of such a name is read as our single-file layout
  std::vector<VelocityFiles> velocities = {};  // none when the family ships no currents
};

// The family of a layout: it claims the files of a folder whose names it matches (and a file
// argument of such a name) and reads each as one wave.
AtlasFamily per_wave_family(const char* name, const char* files, PerWaveLayout layout);

// Layouts of the per-wave families.
extern const PerWaveLayout kEot20Layout;     // <WAVE>_ocean_eot20.nc, <WAVE>_load_eot20.nc
extern const PerWaveLayout kHamtideLayout;   // <wave>.hamtide11a.nc
extern const PerWaveLayout kSlev2012Layout;  // <Wave>_FES2012_SLEV.nc
extern const PerWaveLayout kGotLayout;       // <wave>.nc, <wave>_<anything>.nc; <wave>x, <wave>load

}  // namespace fes
