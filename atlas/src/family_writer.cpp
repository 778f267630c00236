#include "family_writer.hpp"

#include <netcdf.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "angles.h"
#include "atlas_writer.hpp"
#include "got_ascii_writer.hpp"
#include "netcdf_put.hpp"
#include "otis_writer.hpp"

namespace atlas {
namespace {

using quelm::kDegToRad;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The spellings of the 2012-generation files for names the library lists otherwise.
std::string slev2012_spelling(const std::string& wave) {
  if (wave == "EPS2") return "E2";
  if (wave == "LAMBDA2") return "La2";
  if (wave == "MU2") return "Mu2";
  if (wave == "NU2") return "Nu2";
  return wave;
}

// How one family names and stores a wave given as amplitude and phase.
struct PolarFamily {
  const char* layout;
  std::string (*file_name)(const std::string& wave);
  const char* lon_name;  // dimension and coordinate variable
  const char* lat_name;
  const char* amplitude;
  const char* phase;
};

const PolarFamily kPolarFamilies[] = {
    {"got", [](const std::string& w) { return lower(w) + ".nc"; }, "longitude", "latitude",
     "amplitude", "phase"},
    {"eot20", [](const std::string& w) { return upper(w) + "_ocean_eot20.nc"; }, "lon", "lat",
     "amplitude", "phase"},
    {"hamtide",
     [](const std::string& w) { return (w == "2N2" ? "2n" : lower(w)) + ".hamtide11a.nc"; }, "LON",
     "LAT", "AMPL", "PHAS"},
    {"2012", [](const std::string& w) { return slev2012_spelling(w) + "_FES2012_SLEV.nc"; }, "lon",
     "lat", "Ha", "Hg"},
};

class NetcdfFiles {
 public:
  ~NetcdfFiles() {
    for (int ncid : ncids_) nc_close(ncid);
  }
  int create(const std::string& path) {
    int ncid = -1;
    check(nc_create(path.c_str(), NC_CLOBBER | NC_64BIT_OFFSET, &ncid), path, "creating the file");
    ncids_.push_back(ncid);
    paths_.push_back(path);
    int old_mode = 0;
    check(nc_set_fill(ncid, NC_NOFILL, &old_mode), path, "setting the fill mode");
    return ncid;
  }
  const std::string& path(std::size_t k) const { return paths_[k]; }
  int ncid(std::size_t k) const { return ncids_[k]; }
  void close() {
    std::vector<int> ncids;
    ncids.swap(ncids_);
    for (std::size_t k = 0; k < ncids.size(); ++k)
      check(nc_close(ncids[k]), paths_[k], "closing the file");
  }

 private:
  std::vector<int> ncids_;
  std::vector<std::string> paths_;
};

int define_coordinate(int ncid, const char* name, int dim, const char* units,
                      const std::string& path) {
  int var = -1;
  check(nc_def_var(ncid, name, NC_DOUBLE, 1, &dim, &var), path, "defining a coordinate");
  put_text(ncid, var, "units", units, path);
  return var;
}

std::string folder_file(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Amplitude (cm) and phase variables over (lat, lon), float, land the _FillValue.
class PolarWriter : public RowWriter {
 public:
  PolarWriter(const PolarFamily& family, const std::string& folder, const Axis& lon,
              const Axis& lat, const std::vector<std::string>& waves)
      : lon_count_(static_cast<std::size_t>(lon.count)) {
    make_folder(folder);
    for (const std::string& wave : waves) {
      const std::string path = folder_file(folder, family.file_name(wave));
      const int ncid = files_.create(path);
      int dims[2];
      check(nc_def_dim(ncid, family.lat_name, lat.count, &dims[0]), path, "defining lat");
      check(nc_def_dim(ncid, family.lon_name, lon.count, &dims[1]), path, "defining lon");
      const int lat_var = define_coordinate(ncid, family.lat_name, dims[0], "degrees_north", path);
      const int lon_var = define_coordinate(ncid, family.lon_name, dims[1], "degrees_east", path);
      int amplitude = -1, phase = -1;
      check(nc_def_var(ncid, family.amplitude, NC_FLOAT, 2, dims, &amplitude), path, "amplitude");
      check(nc_def_var(ncid, family.phase, NC_FLOAT, 2, dims, &phase), path, "phase");
      for (int var : {amplitude, phase})
        check(nc_put_att_float(ncid, var, "_FillValue", NC_FLOAT, 1, &kFillValue), path,
              "writing _FillValue");
      put_text(ncid, amplitude, "units", "cm", path);
      put_text(ncid, phase, "units", "degrees", path);
      check(nc_enddef(ncid), path, "leaving define mode");
      put_axis(ncid, lat_var, lat, path);
      put_axis(ncid, lon_var, lon, path);
      amplitude_.push_back(amplitude);
      phase_.push_back(phase);
    }
  }

  void write_row(int row, const float* amplitude_m, const float* phase_deg) override {
    const std::size_t start[2] = {static_cast<std::size_t>(row), 0};
    const std::size_t count[2] = {1, lon_count_};
    std::vector<float> centimetres(lon_count_);
    for (std::size_t w = 0; w < amplitude_.size(); ++w) {
      for (std::size_t i = 0; i < lon_count_; ++i) {
        const float a = amplitude_m[w * lon_count_ + i];
        centimetres[i] = a == kFillValue ? kFillValue : a * 100.0f;
      }
      check(nc_put_vara_float(files_.ncid(w), amplitude_[w], start, count, centimetres.data()),
            files_.path(w), "writing amplitudes");
      check(nc_put_vara_float(files_.ncid(w), phase_[w], start, count, phase_deg + w * lon_count_),
            files_.path(w), "writing phases");
    }
  }

  void close() override { files_.close(); }

 private:
  std::size_t lon_count_;
  NetcdfFiles files_;
  std::vector<int> amplitude_, phase_;
};

// TPXO atlas NetCDF: hRe, hIm (int, mm) over (nx, ny), 0 on land; a grid file whose depth hz
// and mask mz are 0 on land.
class TpxoWriter : public RowWriter {
 public:
  TpxoWriter(const std::string& folder, const Axis& lon, const Axis& lat,
             const std::vector<std::string>& waves)
      : lon_count_(static_cast<std::size_t>(lon.count)) {
    make_folder(folder);
    std::vector<std::string> paths;
    for (const std::string& wave : waves)
      paths.push_back(folder_file(folder, "h_" + lower(wave) + "_tpxo9_atlas_30_v5.nc"));
    paths.push_back(folder_file(folder, "grid_tpxo9_atlas_30_v5.nc"));
    for (std::size_t k = 0; k < paths.size(); ++k) {
      const std::string& path = paths[k];
      const bool grid = k == waves.size();
      const int ncid = files_.create(path);
      int dims[2];
      check(nc_def_dim(ncid, "nx", lon.count, &dims[0]), path, "defining nx");
      check(nc_def_dim(ncid, "ny", lat.count, &dims[1]), path, "defining ny");
      const int lon_var = define_coordinate(ncid, "lon_z", dims[0], "degree_east", path);
      const int lat_var = define_coordinate(ncid, "lat_z", dims[1], "degree_north", path);
      int first = -1, second = -1;
      if (grid) {
        check(nc_def_var(ncid, "hz", NC_FLOAT, 2, dims, &first), path, "defining hz");
        put_text(ncid, first, "units", "meter", path);
        check(nc_def_var(ncid, "mz", NC_INT, 2, dims, &second), path, "defining mz");
      } else {
        check(nc_def_var(ncid, "hRe", NC_INT, 2, dims, &first), path, "defining hRe");
        check(nc_def_var(ncid, "hIm", NC_INT, 2, dims, &second), path, "defining hIm");
        for (int var : {first, second}) put_text(ncid, var, "units", "millimeter", path);
        int name_dim = -1, con = -1;
        check(nc_def_dim(ncid, "nc", 4, &name_dim), path, "defining nc");
        check(nc_def_var(ncid, "con", NC_CHAR, 1, &name_dim, &con), path, "defining con");
        check(nc_enddef(ncid), path, "leaving define mode");
        const std::string name = (lower(waves[k]) + "    ").substr(0, 4);
        check(nc_put_var_text(ncid, con, name.c_str()), path, "writing con");
        check(nc_redef(ncid), path, "entering define mode");
      }
      check(nc_enddef(ncid), path, "leaving define mode");
      put_axis(ncid, lon_var, lon, path);
      put_axis(ncid, lat_var, lat, path);
      first_.push_back(first);
      second_.push_back(second);
    }
  }

  void write_row(int row, const float* amplitude_m, const float* phase_deg) override {
    const std::size_t start[2] = {0, static_cast<std::size_t>(row)};
    const std::size_t count[2] = {lon_count_, 1};
    const std::size_t waves = first_.size() - 1;
    std::vector<int> real(lon_count_), imaginary(lon_count_);
    std::vector<float> depth(lon_count_);
    std::vector<int> wet(lon_count_);
    for (std::size_t i = 0; i < lon_count_; ++i) {
      wet[i] = amplitude_m[i] != kFillValue;
      depth[i] = wet[i] ? 1000.0f : 0.0f;
    }
    for (std::size_t w = 0; w < waves; ++w) {
      for (std::size_t i = 0; i < lon_count_; ++i) {
        const double a = amplitude_m[w * lon_count_ + i], g = phase_deg[w * lon_count_ + i];
        // The complex elevation of lag g: a exp(-i g), whole millimetres.
        real[i] = wet[i] ? static_cast<int>(std::lround(1000.0 * a * std::cos(g * kDegToRad))) : 0;
        imaginary[i] =
            wet[i] ? static_cast<int>(std::lround(-1000.0 * a * std::sin(g * kDegToRad))) : 0;
      }
      check(nc_put_vara_int(files_.ncid(w), first_[w], start, count, real.data()), files_.path(w),
            "writing hRe");
      check(nc_put_vara_int(files_.ncid(w), second_[w], start, count, imaginary.data()),
            files_.path(w), "writing hIm");
    }
    check(nc_put_vara_float(files_.ncid(waves), first_[waves], start, count, depth.data()),
          files_.path(waves), "writing hz");
    check(nc_put_vara_int(files_.ncid(waves), second_[waves], start, count, wet.data()),
          files_.path(waves), "writing mz");
  }

  void close() override { files_.close(); }

 private:
  std::size_t lon_count_;
  NetcdfFiles files_;
  std::vector<int> first_, second_;  // per wave, then the grid file
};

}  // namespace

namespace {

// The family layouts, by the name --layout takes, in the order the help lists them.
struct FamilyLayout {
  std::string name;
  std::function<std::unique_ptr<RowWriter>(const std::string& folder, const Axis& lon,
                                           const Axis& lat, const std::vector<std::string>& waves)>
      make;
};

template <class Writer>
FamilyLayout layout_of(std::string name) {
  return {std::move(name), [](const std::string& folder, const Axis& lon, const Axis& lat,
                              const std::vector<std::string>& waves) {
            return std::unique_ptr<RowWriter>(std::make_unique<Writer>(folder, lon, lat, waves));
          }};
}

const std::vector<FamilyLayout>& family_layout_table() {
  static const std::vector<FamilyLayout> table = [] {
    std::vector<FamilyLayout> rows{layout_of<TpxoWriter>("tpxo")};
    for (const PolarFamily& family : kPolarFamilies)
      rows.push_back(
          {family.layout, [&family](const std::string& folder, const Axis& lon, const Axis& lat,
                                    const std::vector<std::string>& waves) {
             return std::unique_ptr<RowWriter>(
                 std::make_unique<PolarWriter>(family, folder, lon, lat, waves));
           }});
    rows.push_back(layout_of<OtisWriter>("otis"));
    rows.push_back(layout_of<GotAsciiWriter>("got-ascii"));
    return rows;
  }();
  return table;
}

}  // namespace

std::vector<std::string> family_layouts() {
  std::vector<std::string> names;
  for (const FamilyLayout& layout : family_layout_table()) names.push_back(layout.name);
  return names;
}

std::unique_ptr<RowWriter> make_family_writer(const std::string& layout, const std::string& folder,
                                              const Axis& lon, const Axis& lat,
                                              const std::vector<std::string>& waves) {
  for (const FamilyLayout& family : family_layout_table())
    if (family.name == layout) return family.make(folder, lon, lat, waves);
  throw std::runtime_error("unknown layout " + layout);
}

}  // namespace atlas
