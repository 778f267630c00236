// The contract between the atlas opener (reading/atlas.hpp) and the reader of each atlas
// family. A family is a way the makers of an atlas lay it out in files: our single NetCDF
// file, a folder of one NetCDF file per wave, the binary records of a model, text grids...
// Each has a row in the table of reading/atlas_families.cpp: a name, a `find` and an `open`.
//
// Opening an atlas argument (a file or a folder, as typed) goes:
//  1. list_atlas_files: the files to consider, and for a file argument the files beside it.
//  2. Each family's `find`, in table order, is offered the files no earlier family claimed,
//     and claims those that belong to it, looking at their names and, if need be, their
//     first bytes. `find` opens no file with another library (HDF5): this step
//     also decides whether the atlas is read in a child process, before any such library
//     runs. A family finding nothing returns an empty list.
//  3. The opener picks one family and one set of its files (the ocean elevations, set "",
//     when there are several sets), drops files of waves the constituent table does not know
//     and second files of a wave, with a WARNING each, and calls that family's `open` once
//     with the files kept and all the family's companion files.
//  4. `open` parses them and returns one AtlasWave per wave, its field a WaveField
//     (reading/wave_field.hpp). It throws AtlasError, whose text starts "tide atlas FILE: "
//     naming the file at fault, for anything damaged or contradictory (a header whose counts
//     run past the end of the file, a grid file that disagrees with its elevation files...);
//     it never allocates what a damaged header claims before checking it against the file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reading/wave_field.hpp"

namespace fes {

// The files an atlas argument names.
struct AtlasFiles {
  std::string argument;             // as typed
  bool folder = false;              // the argument is a folder
  std::vector<std::string> files;   // a folder's regular files, or the file argument alone
  std::vector<std::string> beside;  // for a file argument, the other files of its folder
                                    // (a grid file, the files a control file names)
};

// The name of the file at `path`, without its folder.
std::string file_name(const std::string& path);

// Lists the files of `argument`, sorted by name. Throws AtlasError when a folder cannot be
// listed.
AtlasFiles list_atlas_files(const std::string& argument);

// A file a family claims.
struct FamilyFile {
  std::string path;
  std::string wave;  // the wave its name stands for, as spelled; "" when the file holds several
  std::string set;   // "" for the ocean elevations, else "load", "extrapolated", ...
  bool unchecked = false;  // not in a classic format (NetCDF-4, HDF5): the calls that open an
                           // atlas with such a file for themselves read it in a reader process
  bool companion = false;  // no wave of its own: a grid file read with the waves, or a file
                           // the family passes over without complaint (transports)
};

// Index of a wave name (any case, aliases) in the constituent table, -1 when it is not there.
using WaveLookup = std::function<int(std::string_view)>;

// One wave the atlas holds.
struct AtlasWave {
  int constituent;   // index in the constituent table
  std::string name;  // as the atlas spells it
  std::unique_ptr<WaveField> field;
};

struct AtlasFamily {
  const char* name;   // as messages name it
  const char* files;  // its file names, as messages list them
  // The files of `offered` (a subset of `all.files`) that belong to the family.
  std::function<std::vector<FamilyFile>(const AtlasFiles& all,
                                        const std::vector<std::string>& offered)>
      find;
  // The waves of `chosen` (files `find` claimed, of one set, each named wave known to
  // `lookup` and given once). A file holding several waves looks their names up itself:
  // those `lookup` does not know are left out with a WARNING line added to `warnings`
  // (without the prefix), and a wave is returned once.
  std::function<std::vector<AtlasWave>(const std::vector<FamilyFile>& chosen, const AtlasFiles& all,
                                       const WaveLookup& lookup,
                                       std::vector<std::string>& warnings)>
      open;
};

// The 14 waves of the extraction, space-separated, as messages list them.
std::string atlas_wave_list();

// Every family the library reads, the most particular first.
const std::vector<AtlasFamily>& atlas_families();

// The files one family claims.
struct FamilyClaim {
  const AtlasFamily* family;
  std::vector<FamilyFile> files;
};

// Offers the files of `all` to each family in turn (step 2 above): the families that claim
// any, in table order. Opens nothing.
std::vector<FamilyClaim> claim_files(const AtlasFiles& all);

}  // namespace fes
