// The variables and dimensions of a NetCDF-4 file from the datasets of its root group.
#include "reading/netcdf/hdf5_layout.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "reading/netcdf/hdf5_attributes.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace fes {

namespace {

// The NAME netCDF-4 gives the scale of a dimension that has no coordinate variable.
constexpr std::string_view kDimensionOnly = "This is a netCDF dimension but not a netCDF variable";
// netCDF-4's prefix to the dataset of a variable named as a dimension it is not the coordinate
// variable of (its scale takes the plain name).
constexpr std::string_view kNotCoordinate = "_nc4_non_coord_";

struct Dimension {
  hsize_t length;
  bool unlimited;
  bool phony;  // made for an axis without scale
};

// A dataset of the root group, in the order the group lists them.
struct Dataset {
  std::string link;  // its name in the group
  std::string path;  // as HDF5 names it, also when reached through a reference
  Hid id;
  std::vector<hsize_t> extent, max_extent;
  bool scale = false;    // a dimension scale: a dimension, of the length of its first axis
  bool variable = true;  // false for a scale that is a dimension only
  std::optional<double> netcdf_dimid;  // its _Netcdf4Dimid
};

std::string object_path(hid_t object) {
  const ssize_t size = H5Iget_name(object, nullptr, 0);
  std::string path(size > 0 ? static_cast<std::size_t>(size) + 1 : 0, '\0');
  if (size <= 0 || H5Iget_name(object, path.data(), path.size()) != size)
    hdf5_fail("naming an object of the file");
  path.resize(static_cast<std::size_t>(size));
  return path;
}

std::vector<std::size_t> chunk_shape(hid_t dataset, std::size_t rank, const std::string& owner) {
  const Hid creation(H5Dget_create_plist(dataset), H5Pclose);
  const H5D_layout_t layout = creation ? H5Pget_layout(creation.get()) : H5D_LAYOUT_ERROR;
  if (layout == H5D_LAYOUT_ERROR) hdf5_fail("reading the storage of " + owner);
  if (layout != H5D_CHUNKED) return {};
  std::vector<hsize_t> chunk(rank);
  if (H5Pget_chunk(creation.get(), static_cast<int>(rank), chunk.data()) != static_cast<int>(rank))
    hdf5_fail("reading the chunk shape of " + owner);
  return {chunk.begin(), chunk.end()};
}

class ContentsReader {
 public:
  explicit ContentsReader(hid_t file) : root_(H5Gopen2(file, "/", H5P_DEFAULT), H5Gclose) {
    if (!root_) hdf5_fail("opening the root group");
  }

  Hdf5Contents read() {
    open_datasets();
    number_dimensions();
    for (Dataset& dataset : datasets_)
      if (dataset.variable) add_variable(dataset);
    for (const Dimension& dimension : dimensions_)
      contents_.layout.dimension_lengths.push_back(dimension.length);
    contents_.layout.attributes = netcdf_attributes(root_.get(), "the root group");
    return std::move(contents_);
  }

 private:
  void open_datasets() {
    const auto names = names_in_creation_order<H5L_info_t>(
        [&](H5_index_t index, H5L_iterate_t collect, void* to) {
          hsize_t at = 0;
          return H5Literate(root_.get(), index, H5_ITER_INC, &at, collect, to);
        },
        // Soft and external links are names of objects, not objects of the group.
        +[](const H5L_info_t* info) { return info->type == H5L_TYPE_HARD; },
        "the objects of the root group");
    // The readers read whole chunks into buffers of their own: a chunk cache would hold a
    // second copy of each.
    const Hid access(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
    if (!access || H5Pset_chunk_cache(access.get(), 0, 0, 1.0) < 0)
      hdf5_fail("setting the chunk cache off");
    for (const std::string& name : names) {
      const Hid object(H5Oopen(root_.get(), name.c_str(), H5P_DEFAULT), H5Oclose);
      if (!object) hdf5_fail("opening " + name);
      if (H5Iget_type(object.get()) == H5I_DATASET) open_dataset(name, access.get());
    }
  }

  void open_dataset(const std::string& name, hid_t access) {
    Dataset dataset;
    dataset.link = name;
    dataset.id = Hid(H5Dopen2(root_.get(), name.c_str(), access), H5Dclose);
    if (!dataset.id) hdf5_fail("opening variable " + name);
    dataset.path = object_path(dataset.id.get());
    const Hid space(H5Dget_space(dataset.id.get()), H5Sclose);
    const int rank = space ? H5Sget_simple_extent_ndims(space.get()) : -1;
    if (rank < 0) hdf5_fail("reading the shape of " + name);
    dataset.extent.resize(static_cast<std::size_t>(rank));
    dataset.max_extent.resize(static_cast<std::size_t>(rank));
    if (H5Sget_simple_extent_dims(space.get(), dataset.extent.data(), dataset.max_extent.data()) <
        0)
      hdf5_fail("reading the shape of " + name);
    const std::string owner = "variable " + name;
    const auto text = [&](const char* attribute) {
      const auto found = find_attribute(dataset.id.get(), attribute, owner);
      return found && found->type == NC_CHAR ? found->text : std::string();
    };
    dataset.scale = rank > 0 && text("CLASS") == "DIMENSION_SCALE";
    if (dataset.scale) {
      dataset.variable =
          std::string_view(text("NAME")).substr(0, kDimensionOnly.size()) != kDimensionOnly;
      const auto dimid = find_attribute(dataset.id.get(), "_Netcdf4Dimid", owner);
      if (dimid && dimid->numbers.size() == 1) dataset.netcdf_dimid = dimid->numbers[0];
    }
    datasets_.push_back(std::move(dataset));
  }

  // Every scale a dimension: numbered by _Netcdf4Dimid when each has its own, else in order.
  void number_dimensions() {
    std::vector<const Dataset*> scales;
    std::set<double> netcdf_dimids;
    for (const Dataset& dataset : datasets_) {
      if (!dataset.scale) continue;
      scales.push_back(&dataset);
      if (dataset.netcdf_dimid) netcdf_dimids.insert(*dataset.netcdf_dimid);
    }
    if (netcdf_dimids.size() == scales.size())
      std::stable_sort(scales.begin(), scales.end(), [](const Dataset* a, const Dataset* b) {
        return *a->netcdf_dimid < *b->netcdf_dimid;
      });
    for (const Dataset* scale : scales) {
      const int id = static_cast<int>(dimensions_.size());
      dimensions_.push_back({scale->extent[0], scale->max_extent[0] == H5S_UNLIMITED, false});
      by_path_.emplace(scale->path, id);
      if (scale->netcdf_dimid) by_netcdf_dimid_.emplace(*scale->netcdf_dimid, id);
    }
  }

  void add_variable(Dataset& dataset) {
    NetcdfVariable variable;
    variable.name = dataset.link;
    if (std::string_view(variable.name).substr(0, kNotCoordinate.size()) == kNotCoordinate)
      variable.name.erase(0, kNotCoordinate.size());
    const std::string owner = "variable " + variable.name;
    const std::size_t rank = dataset.extent.size();
    std::vector<std::optional<int>> axes(rank);
    if (dataset.scale)
      axes = coordinate_dimensions(dataset, owner);
    else if (const htri_t listed = H5Aexists(dataset.id.get(), "DIMENSION_LIST"); listed > 0)
      axes = listed_dimensions(dataset, owner);
    else if (listed < 0)
      hdf5_fail("looking for the dimensions of " + owner);
    for (std::size_t axis = 0; axis < rank; ++axis) {
      const hsize_t length = dataset.extent[axis];
      const int id = axes[axis] ? *axes[axis]
                                : phony_dimension(length, dataset.max_extent[axis] == H5S_UNLIMITED,
                                                  variable.dimensions);
      Dimension& dimension = dimensions_[static_cast<std::size_t>(id)];
      if (dimension.unlimited)
        dimension.length = std::max(dimension.length, length);
      else if (dimension.length != length)
        throw Hdf5Error(owner + " has " + std::to_string(length) + " values along its axis " +
                        std::to_string(axis + 1) + ", whose dimension is " +
                        std::to_string(dimension.length) + " long");
      variable.dimensions.push_back(id);
    }

    const Hid type(H5Dget_type(dataset.id.get()), H5Tclose);
    if (!type) hdf5_fail("reading the type of " + owner);
    variable.type = netcdf_type(type.get());
    if (variable.type == NC_CHAR && H5Tget_size(type.get()) != 1) variable.type = NC_NAT;
    Hid memory_type;
    if (find_netcdf_type(variable.type)) {
      memory_type = Hid(H5Tget_native_type(type.get(), H5T_DIR_ASCEND), H5Tclose);
      if (!memory_type) hdf5_fail("reading the type of " + owner);
    }
    variable.attributes = netcdf_attributes(dataset.id.get(), owner);
    variable.chunk = chunk_shape(dataset.id.get(), rank, owner);
    contents_.layout.variables.push_back(std::move(variable));
    contents_.variables.push_back(
        {std::move(dataset.id), std::move(memory_type), std::move(dataset.extent)});
  }

  // A coordinate variable is the first of its dimensions; netCDF-4 names the others of a
  // coordinate variable of several axes in _Netcdf4Coordinates (netCDF dimension ids).
  std::vector<std::optional<int>> coordinate_dimensions(const Dataset& dataset,
                                                        const std::string& owner) const {
    std::vector<std::optional<int>> axes(dataset.extent.size());
    axes[0] = by_path_.at(dataset.path);
    const auto coordinates = find_attribute(dataset.id.get(), "_Netcdf4Coordinates", owner);
    if (!coordinates || coordinates->numbers.size() != axes.size()) return axes;
    for (std::size_t axis = 1; axis < axes.size(); ++axis)
      if (const auto found = by_netcdf_dimid_.find(coordinates->numbers[axis]);
          found != by_netcdf_dimid_.end())
        axes[axis] = found->second;
    return axes;
  }

  // The scales DIMENSION_LIST refers to, one list of object references per axis (the first of
  // each is netCDF's dimension); nullopt for an axis whose list is empty.
  std::vector<std::optional<int>> listed_dimensions(const Dataset& dataset,
                                                    const std::string& owner) const {
    const std::string what = "reading the dimension list of " + owner;
    const Hid attribute(H5Aopen(dataset.id.get(), "DIMENSION_LIST", H5P_DEFAULT), H5Aclose);
    const Hid space(attribute ? H5Aget_space(attribute.get()) : -1, H5Sclose);
    const Hid memory(H5Tvlen_create(H5T_STD_REF_OBJ), H5Tclose);
    const hssize_t entries = space ? H5Sget_simple_extent_npoints(space.get()) : -1;
    if (entries < 0 || !memory) hdf5_fail(what);
    const std::size_t rank = dataset.extent.size();
    if (static_cast<std::size_t>(entries) != rank)
      throw Hdf5Error(owner + " has a dimension list of " + std::to_string(entries) +
                      " entries for " + std::to_string(rank) + " axes");
    std::vector<hvl_t> lists(rank);
    if (H5Aread(attribute.get(), memory.get(), lists.data()) < 0) hdf5_fail(what);
    std::vector<std::optional<std::string>> paths(rank);
    {
      const VlenMemory given(memory.get(), space.get(), lists.data());
      for (std::size_t axis = 0; axis < rank; ++axis) {
        if (lists[axis].len == 0) continue;
        hobj_ref_t reference = static_cast<const hobj_ref_t*>(lists[axis].p)[0];
        const Hid scale(H5Rdereference2(dataset.id.get(), H5P_DEFAULT, H5R_OBJECT, &reference),
                        H5Oclose);
        if (!scale) hdf5_fail(what);
        paths[axis] = object_path(scale.get());
      }
    }
    std::vector<std::optional<int>> axes(rank);
    for (std::size_t axis = 0; axis < rank; ++axis) {
      if (!paths[axis]) continue;
      const auto found = by_path_.find(*paths[axis]);
      if (found == by_path_.end())
        throw Hdf5Error(owner + " has " + *paths[axis] + " for dimension " +
                        std::to_string(axis + 1) + ", which is no dimension of the root group");
      axes[axis] = found->second;
    }
    return axes;
  }

  // The first dimension made for axes without scale of this length and kind that the
  // variable (its dimensions `taken` so far) does not use yet; else a new one.
  int phony_dimension(hsize_t length, bool unlimited, const std::vector<int>& taken) {
    for (std::size_t id = 0; id < dimensions_.size(); ++id) {
      const Dimension& dimension = dimensions_[id];
      if (dimension.phony && dimension.length == length && dimension.unlimited == unlimited &&
          std::find(taken.begin(), taken.end(), static_cast<int>(id)) == taken.end())
        return static_cast<int>(id);
    }
    dimensions_.push_back({length, unlimited, true});
    return static_cast<int>(dimensions_.size() - 1);
  }

  Hid root_;
  std::vector<Dataset> datasets_;
  std::vector<Dimension> dimensions_;      // by id
  std::map<std::string, int> by_path_;     // the id of each scale
  std::map<double, int> by_netcdf_dimid_;  // the id of each scale's _Netcdf4Dimid
  Hdf5Contents contents_;
};

}  // namespace

Hdf5Contents read_hdf5_contents(hid_t file) { return ContentsReader(file).read(); }

}  // namespace fes
