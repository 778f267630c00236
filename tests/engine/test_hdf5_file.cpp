// NetCDF-4 files read through HDF5 (reading/netcdf/hdf5_file.cpp): their dimensions,
// variables, attributes and values as the CDL texts ncgen wrote them from state them, and as
// netCDF-C reads the same files, over the project's sample atlas too.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hdf5_fixture.hpp"
#include "reading/netcdf/netcdf_source.hpp"
#include "reading/netcdf/netcdf_types.hpp"

namespace {

using fes::NetcdfAttribute;
using fes::NetcdfLayout;

// Each file the tests read, written into `dir`: both CDL texts through ncgen, the sample
// atlas, and plain HDF5 datasets without dimension scales.
struct Fixture {
  // Only a label: for_each_fixture puts it in the failure trace, and no path is built from it.
  const char* name;
  // Gives the path of the file to read. An empty path counts as a failure in for_each_fixture,
  // which then stops before opening anything.
  std::function<std::string(const fixture::TempDir&)> write;
};
const Fixture kFixtures[] = {
    {"every-type (nc4)",
     [](const fixture::TempDir& dir) { return fixture::ncgen_file(dir, "every-type", "nc4"); }},
    {"classic-model (nc4)",
     [](const fixture::TempDir& dir) { return fixture::ncgen_file(dir, "classic-model", "nc4"); }},
    {"classic-model (nc7)",
     [](const fixture::TempDir& dir) { return fixture::ncgen_file(dir, "classic-model", "nc7"); }},
    {"data/iberia-sample.nc",
     [](const fixture::TempDir&) {
       // The sample is read where it stands in the source tree, so the directory argument stays
       // unnamed and nothing is written.
       return std::string(QUELM_SOURCE_DIR) + "/data/iberia-sample.nc";
     }},
    {"plain HDF5",
     [](const fixture::TempDir& dir) {
       const std::string path = dir.file("plain.h5");
       fixture::write_plain_hdf5(path);
       return path;
     }},
};

// Calls check(path, source) for each file of kFixtures, open through HDF5.
void for_each_fixture(
    const std::function<void(const std::string&, const fes::NetcdfSource&)>& check) {
  // A fatal assertion needs a function returning void, hence the callback instead of a returned
  // list of sources. It ends this helper only. A fatal assertion inside `check` likewise leaves
  // just that callback, and the loop goes on to the next file.
  ASSERT_TRUE(std::filesystem::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.name);
    // A new directory on each turn, so the nc4 and nc7 files made from the same classic-model text
    // cannot meet.
    fixture::TempDir dir;
    const std::string path = f.write(dir);
    ASSERT_FALSE(path.empty());
    // The opened source is a temporary that lives until `check` returns. The callback may use the
    // reference freely but must not keep it, or the layout it leads to, beyond the call.
    check(path, *fes::open_hdf5_file(path));
  }
}

// The position in layout.variables is the id that read_stored and read_doubles take. A missing
// name is recorded with ADD_FAILURE, since ASSERT cannot be used in a function that returns a
// value.
int variable_id(const NetcdfLayout& layout, const std::string& name) {
  for (std::size_t id = 0; id < layout.variables.size(); ++id)
    if (layout.variables[id].name == name) return static_cast<int>(id);
  ADD_FAILURE() << "no variable " << name;
  return -1;
}

// The pointer leads into the vector passed in, so it is good only while the layout that owns it
// lives. A null result means the name is absent.
const NetcdfAttribute* attribute(const std::vector<NetcdfAttribute>& attributes,
                                 const std::string& name) {
  for (const NetcdfAttribute& a : attributes)
    if (a.name == name) return &a;
  return nullptr;
}

// The attributes netCDF-C lists for `varid` (NC_GLOBAL: the file's), in its order, against
// `attributes`.
void expect_attributes_as_netcdf_c(int ncid, int varid,
                                   const std::vector<NetcdfAttribute>& attributes) {
  // The count must agree before the loop, because `k` indexes both netCDF-C's attributes and the
  // vector. This also makes an attribute out of order fail on its name.
  int count = 0;
  fixture::check(nc_inq_varnatts(ncid, varid, &count), "attribute count");
  ASSERT_EQ(attributes.size(), static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const NetcdfAttribute& a = attributes[static_cast<std::size_t>(k)];
    char name[NC_MAX_NAME + 1];
    nc_type type = NC_NAT;
    std::size_t length = 0;
    fixture::check(nc_inq_attname(ncid, varid, k, name), "attribute name");
    fixture::check(nc_inq_att(ncid, varid, name, &type, &length), name);
    SCOPED_TRACE(name);
    EXPECT_EQ(a.name, name);
    EXPECT_EQ(a.type, type);
    EXPECT_EQ(a.length, length);
    if (type == NC_CHAR) {
      // nc_get_att_text writes `length` bytes and adds no NUL. Going through c_str() below cuts
      // the text at its first NUL: an attribute stored as a single NUL has length 1 here but
      // compares as the empty string.
      std::string text(length, '\0');
      fixture::check(nc_get_att_text(ncid, varid, name, text.data()), name);
      EXPECT_EQ(a.text, text.c_str());
    } else if (type == NC_STRING) {
      // netCDF-C allocates the strings, and nc_free_string must give them back. Only the first is
      // compared because NetcdfAttribute's text holds just that one, while its length counts them
      // all.
      std::vector<char*> strings(length);
      fixture::check(nc_get_att_string(ncid, varid, name, strings.data()), name);
      EXPECT_EQ(a.text, strings[0]);
      nc_free_string(length, strings.data());
    } else {
      // Numbers of all types are compared as doubles, exactly and without a tolerance. 64-bit
      // integers beyond 2^53 are therefore compared after rounding.
      std::vector<double> numbers(length);
      fixture::check(nc_get_att_double(ncid, varid, name, numbers.data()), name);
      EXPECT_EQ(a.numbers, numbers);
    }
  }
}

// Every dimension, variable and attribute as netCDF-C numbers and reads them.
TEST(Hdf5Layout, IsWhatNetcdfCReads) {
  for_each_fixture([](const std::string& path, const fes::NetcdfSource& source) {
    const NetcdfLayout& layout = source.layout();
    int ncid = -1, dimensions = 0, variables = 0, globals = 0, unlimited = -1;
    // Opened read-only, since `source` has the same file open through HDF5 at this moment.
    fixture::check(nc_open(path.c_str(), NC_NOWRITE, &ncid), "open " + path);
    fixture::check(nc_inq(ncid, &dimensions, &variables, &globals, &unlimited), "inquire");
    // Fatal, because the loop below indexes dimension_lengths with netCDF-C's own dimension ids,
    // which run from 0.
    ASSERT_EQ(layout.dimension_lengths.size(), static_cast<std::size_t>(dimensions));
    for (int d = 0; d < dimensions; ++d) {
      std::size_t length = 0;
      fixture::check(nc_inq_dimlen(ncid, d, &length), "dimension length");
      EXPECT_EQ(layout.dimension_lengths[static_cast<std::size_t>(d)], length) << "dimension " << d;
    }
    expect_attributes_as_netcdf_c(ncid, NC_GLOBAL, layout.attributes);
    ASSERT_EQ(layout.variables.size(), static_cast<std::size_t>(variables));
    for (int v = 0; v < variables; ++v) {
      const fes::NetcdfVariable& variable = layout.variables[static_cast<std::size_t>(v)];
      char name[NC_MAX_NAME + 1];
      nc_type type = NC_NAT;
      int rank = 0, ids[NC_MAX_VAR_DIMS], storage = 0;
      std::size_t chunk[NC_MAX_VAR_DIMS];
      fixture::check(nc_inq_var(ncid, v, name, &type, &rank, ids, nullptr), "variable");
      // netCDF-C gives chunk lengths only for chunked storage. For other storage the array is left
      // aside and the layout must show an empty vector.
      fixture::check(nc_inq_var_chunking(ncid, v, &storage, chunk), "chunking");
      SCOPED_TRACE(name);
      EXPECT_EQ(variable.name, name);
      EXPECT_EQ(variable.type, type);
      EXPECT_EQ(variable.dimensions, std::vector<int>(ids, ids + rank));
      EXPECT_EQ(variable.chunk, storage == NC_CHUNKED
                                    ? std::vector<std::size_t>(chunk, chunk + rank)
                                    : std::vector<std::size_t>());
      expect_attributes_as_netcdf_c(ncid, v, variable.attributes);
    }
    nc_close(ncid);
  });
}

// What the CDL texts state, read without netCDF-C.
TEST(Hdf5Layout, IsWhatTheCdlStates) {
  ASSERT_TRUE(std::filesystem::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  fixture::TempDir dir;
  const auto classic = fes::open_hdf5_file(fixture::ncgen_file(dir, "classic-model", "nc7"));
  const auto source = fes::open_hdf5_file(fixture::ncgen_file(dir, "every-type", "nc4"));
  // lat, lon, wave: numbered as defined, not as their datasets were made (lon's before lat's).
  EXPECT_EQ(classic->layout().dimension_lengths, (std::vector<std::size_t>{4, 5, 3}));
  // lat, lon, band, depth, station, time: 4 records written, none of them in time's own scale.
  EXPECT_EQ(source->layout().dimension_lengths, (std::vector<std::size_t>{3, 4, 2, 2, 2, 4}));
  // Rows are matched to variables by position, not by name, so the rows of one file must keep the
  // order in which it defines its variables. The rows of the two files could be interleaved, as
  // each file has its own counter.
  const struct {
    const fes::NetcdfSource* file;
    const char* name;
    nc_type type;
    // Indices into the file's dimension_lengths, slowest axis first: {2, 0, 1} for constants means
    // wave, lat, lon, that is 3 x 4 x 5 values.
    std::vector<int> dimensions;
    // Chunk lengths in the same axis order; empty when the variable is not chunked.
    std::vector<std::size_t> chunk;
  } variables[] = {
      {classic.get(), "amplitude", NC_FLOAT, {0, 1}, {3, 2}},
      {classic.get(), "phase", NC_FLOAT, {0, 1}, {}},
      {classic.get(), "lon", NC_DOUBLE, {1}, {}},
      {classic.get(), "lat", NC_DOUBLE, {0}, {}},
      {classic.get(), "constants", NC_SHORT, {2, 0, 1}, {2, 2, 3}},
      {classic.get(), "waves", NC_CHAR, {2, 0}, {}},
      {source.get(), "lat", NC_DOUBLE, {0}, {}},
      {source.get(), "lon", NC_FLOAT, {1}, {}},
      {source.get(), "b", NC_BYTE, {0, 1}, {}},
      {source.get(), "ub", NC_UBYTE, {0, 1}, {}},
      {source.get(), "s", NC_SHORT, {0, 1}, {}},
      {source.get(), "us", NC_USHORT, {0, 1}, {}},
      {source.get(), "i", NC_INT, {0, 1}, {}},
      {source.get(), "ui", NC_UINT, {0, 1}, {}},
      {source.get(), "i64", NC_INT64, {0, 1}, {}},
      {source.get(), "ui64", NC_UINT64, {0, 1}, {}},
      {source.get(), "f", NC_FLOAT, {0, 1}, {2, 3}},
      {source.get(), "d", NC_DOUBLE, {3, 0, 1}, {1, 2, 3}},
      {source.get(), "depth", NC_FLOAT, {0}, {}},  // not the coordinate variable of depth
      {source.get(), "code", NC_CHAR, {0, 2}, {}},
      {source.get(), "name", NC_STRING, {2}, {}},
      {source.get(), "station", NC_DOUBLE, {4, 1}, {}},  // station's, over lon too
      {source.get(), "count", NC_INT, {5}, {3}},
  };
  std::map<const fes::NetcdfSource*, std::size_t> ids;  // the next variable's of each file
  for (const auto& v : variables) {
    SCOPED_TRACE(v.name);
    // A file's counter starts at 0 when the map first meets it. at() throws if the table has more
    // rows than the file has variables.
    const fes::NetcdfVariable& variable = v.file->layout().variables.at(ids[v.file]++);
    EXPECT_EQ(variable.name, v.name);
    EXPECT_EQ(variable.type, v.type);
    EXPECT_EQ(variable.dimensions, v.dimensions);
    EXPECT_EQ(variable.chunk, v.chunk);
  }
  // The other direction: without these two checks, a variable that the table does not list would
  // go unnoticed.
  EXPECT_EQ(ids[classic.get()], classic->layout().variables.size());
  EXPECT_EQ(ids[source.get()], source->layout().variables.size());
  const NetcdfLayout& layout = source->layout();
  // Attributes of every kind; none of netCDF-4's own (CLASS, NAME, _Netcdf4Dimid...).
  const auto& lat = layout.variables[0].attributes;
  ASSERT_EQ(lat.size(), 1u);
  EXPECT_EQ(lat[0].text, "degrees_north");
  const auto& globals = layout.attributes;
  // Fatal, so that the indices 0 to 4 below exist.
  ASSERT_EQ(globals.size(), 5u);
  EXPECT_EQ(globals[0].name, "title");
  EXPECT_EQ(globals[0].text, "Every type");
  EXPECT_EQ(globals[0].length, 10u);
  EXPECT_EQ(globals[1].text, "");  // ncgen stores "" as one NUL
  EXPECT_EQ(globals[1].length, 1u);
  EXPECT_EQ(globals[2].type, NC_STRING);
  EXPECT_EQ(globals[2].text, "first");
  // For strings the length counts strings, not characters: two are stored, and the text is the
  // first.
  EXPECT_EQ(globals[2].length, 2u);
  EXPECT_EQ(globals[3].type, NC_SHORT);
  EXPECT_EQ(globals[3].numbers, std::vector<double>{3});
  EXPECT_EQ(globals[4].numbers, (std::vector<double>{-10.5, 40, 0.25}));
  // The indices follow the table above, counted from 0 over the every-type rows: 4 is s, 8 is i64,
  // 9 is ui64 and 16 is count.
  const NetcdfAttribute* fill = attribute(layout.variables[4].attributes, "_FillValue");
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->type, NC_SHORT);
  EXPECT_EQ(fill->numbers, std::vector<double>{-999});
  EXPECT_EQ(attribute(layout.variables[4].attributes, "add_offset")->type, NC_FLOAT);
  // The attribute's numbers are doubles, so the literals round as the stored integers do:
  // -9223372036854775807 becomes -2^63, while 9007199254740992 is 2^53 and stays exact.
  EXPECT_EQ(attribute(layout.variables[8].attributes, "flags")->numbers,
            (std::vector<double>{-9223372036854775807.0, 9007199254740992.0}));
  EXPECT_EQ(attribute(layout.variables[9].attributes, "flags")->numbers,
            std::vector<double>{18446744073709551615.0});
  const NetcdfAttribute* labels = attribute(layout.variables[16].attributes, "labels");
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->text, "one");
  EXPECT_EQ(labels->length, 3u);
}

// A stored value of `type` at `bytes`, exact for every integer type.
long double stored_value(nc_type type, const unsigned char* bytes) {
  // The argument only carries the type; its value is overwritten. memcpy is used because the bytes
  // come from the middle of a byte buffer, which need not be aligned for that type.
  const auto as = [&](auto value) {
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<long double>(value);
  };
  switch (type) {
    case NC_BYTE:
      return as(static_cast<signed char>(0));
    case NC_UBYTE:
      return as(static_cast<unsigned char>(0));
    case NC_SHORT:
      return as(static_cast<short>(0));
    case NC_USHORT:
      return as(static_cast<unsigned short>(0));
    case NC_INT:
      return as(0);
    case NC_UINT:
      return as(0u);
    case NC_INT64:
      return as(0ll);
    case NC_UINT64:
      return as(0ull);
    case NC_FLOAT:
      return as(0.0f);
    // Doubles, and whatever the cases above do not list, read as eight bytes. Characters and
    // strings must not come here; the character variables are compared as text instead.
    default:
      return as(0.0);
  }
}

// Hyperslabs of every type, in 1, 2 and 3 dimensions, read as stored and as doubles; the
// values as the CDL texts write them.
TEST(Hdf5Values, AreWhatTheCdlWrites) {
  ASSERT_TRUE(std::filesystem::exists(QUELM_NCGEN)) << "ncgen (netcdf-bin) is not installed";
  const struct {
    const char* file;  // the CDL text, written by ncgen -k nc4
    const char* kind;
    const char* variable;
    // One entry per axis. The product of `count` must equal the number of values, since the
    // buffers are sized from the values. For f, {1, 1} and {2, 3} take rows 1 to 2 and columns 1
    // to 3, six values that touch all four chunks.
    std::vector<std::size_t> start, count;
    // Last axis fastest. Held as long double because a double would already turn 9007199254740993
    // into 9007199254740992 in the table.
    std::vector<long double> values;
  } cases[] = {
      {"every-type", "nc4", "b", {0, 0}, {1, 4}, {-128, -1, 0, 127}},
      {"every-type", "nc4", "ub", {0, 2}, {1, 2}, {128, 255}},
      {"every-type", "nc4", "s", {0, 0}, {1, 4}, {-999, 100, -32767, 32767}},
      {"every-type", "nc4", "us", {0, 0}, {1, 2}, {0, 65535}},
      {"every-type", "nc4", "i", {0, 0}, {1, 2}, {-2147483647, 2147483647}},
      {"every-type", "nc4", "ui", {0, 0}, {1, 2}, {4294967295.0L, 0}},
      {"every-type", "nc4", "i64", {0, 0}, {1, 2}, {9007199254740993.0L, -9223372036854775807.0L}},
      {"every-type", "nc4", "ui64", {0, 0}, {1, 2}, {18446744073709551615.0L, 9007199254740993.0L}},
      {"every-type", "nc4", "lat", {1}, {2}, {41, 42}},
      {"every-type", "nc4", "lon", {0}, {4}, {-10, -9.5, -9, -8.5}},
      // Across the chunks of 2 x 3 and of 1 x 2 x 3.
      {"every-type", "nc4", "f", {1, 1}, {2, 3}, {5, 6, 7, 9, 10, 11}},
      {"every-type", "nc4", "d", {1, 1, 1}, {1, 2, 3}, {111, 112, 113, 121, 122, 123}},
      {"every-type", "nc4", "d", {0, 2, 3}, {2, 1, 1}, {23, 123}},
      {"every-type", "nc4", "depth", {0}, {3}, {5, 10, 15}},
      {"every-type", "nc4", "station", {1, 1}, {1, 3}, {6, 7, 8}},
      {"every-type", "nc4", "count", {0}, {4}, {1, 2, 3, 4}},
      {"classic-model", "nc7", "amplitude", {2, 0}, {2, 3}, {-9999, 0.5, 0.75, -9999, -9999, 0.25}},
      {"classic-model", "nc7", "phase", {3, 2}, {1, 3}, {33, 43, 53}},
      {"classic-model",
       "nc7",
       "constants",
       {1, 2, 1},
       {2, 2, 2},
       {121, 122, 131, 132, -221, -222, -231, -232}},
      {"classic-model", "nc7", "constants", {2, 3, 4}, {1, 1, 1}, {-234}},
  };
  fixture::TempDir dir;
  // Declared after `dir`, so the sources are destroyed before the directory.
  std::map<std::string, std::unique_ptr<fes::NetcdfSource>> sources;  // by CDL text
  // Runs ncgen once per text and reuses the open source. The key leaves out `kind`, which works
  // because the tables here pair each text with a single kind; a second kind would get the source
  // opened first.
  const auto open = [&](const char* file, const char* kind) -> const fes::NetcdfSource& {
    auto& source = sources[file];
    if (!source) source = fes::open_hdf5_file(fixture::ncgen_file(dir, file, kind));
    return *source;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.variable);
    const fes::NetcdfSource* source = &open(c.file, c.kind);
    const int varid = variable_id(source->layout(), c.variable);
    const nc_type type = source->layout().variables[static_cast<std::size_t>(varid)].type;
    const std::size_t bytes = fes::find_netcdf_type(type)->bytes;
    std::vector<unsigned char> stored(c.values.size() * bytes);
    std::vector<double> doubles(c.values.size());
    source->read_stored(varid, c.start.data(), c.count.data(), stored.data());
    // The doubles are the stored numbers merely converted: s has a _FillValue of -999 and an
    // add_offset, yet -999 is expected back unchanged.
    source->read_doubles(varid, c.start.data(), c.count.data(), doubles.data());
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      // A float variable holds the float nearest to the written number, so the expected value is
      // narrowed in the same way before the comparison.
      EXPECT_EQ(stored_value(type, &stored[k * bytes]),
                static_cast<long double>(type == NC_FLOAT ? static_cast<float>(c.values[k])
                                                          : c.values[k]))
          << "value " << k;
      // Large integers round here: 9007199254740993 must come back as 9007199254740992. The float
      // cases need no narrowing, as their values, such as 0.75, are exact in a float.
      EXPECT_EQ(doubles[k], static_cast<double>(c.values[k])) << "value " << k;
    }
  }
  // Characters: the rows of code(lat, band) and of waves(wave, lat).
  const struct {
    const char* file;
    const char* kind;
    const char* variable;
    std::size_t start[2], count[2];
    const char* text;
  } texts[] = {{"every-type", "nc4", "code", {1, 0}, {2, 2}, "cdef"},
               {"classic-model", "nc7", "waves", {1, 0}, {2, 2}, "S2K1"}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.variable);
    const fes::NetcdfSource* source = &open(t.file, t.kind);
    // Filled with question marks so that a character left unwritten shows up in the comparison.
    std::string text(4, '?');
    source->read_stored(variable_id(source->layout(), t.variable), t.start, t.count, text.data());
    EXPECT_EQ(text, t.text);
  }
}

// Hyperslabs over the shape of a variable: the whole, its first and last values, a block from
// a third of each axis, and lines through the middle along its last and its first axis.
std::vector<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> hyperslabs(
    const std::vector<std::size_t>& shape) {
  // Each axis must have at least one value, or n - 1 below would wrap round. For a shape of {3,
  // 4}, slab 3 starts at {1, 1} with count {1, 2}, slab 4 at {1, 0} with {1, 4}, and slab 5 at {0,
  // 2} with {3, 1}. With a single axis, slabs 4 and 5 are both the whole of it.
  const std::size_t rank = shape.size();
  std::vector<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> slabs(6);
  for (auto& [start, count] : slabs) {
    // Start 0 and count 1 on each axis is already the first value, so slab 1 is not touched again.
    start.assign(rank, 0);
    count.assign(rank, 1);
  }
  for (std::size_t axis = 0; axis < rank; ++axis) {
    const std::size_t n = shape[axis];
    slabs[0].second[axis] = n;
    slabs[2].first[axis] = n - 1;
    slabs[3].first[axis] = n / 3;
    // An axis of length 1 would otherwise give a count of 0. The block stays inside the axis, as a
    // third plus a half is less than the whole.
    slabs[3].second[axis] = std::max<std::size_t>(n / 2, 1);
    slabs[4].first[axis] = axis + 1 == rank ? 0 : n / 2;
    slabs[4].second[axis] = axis + 1 == rank ? n : 1;
    slabs[5].first[axis] = axis == 0 ? 0 : n / 2;
    slabs[5].second[axis] = axis == 0 ? n : 1;
  }
  return slabs;
}

// Every variable of numbers or characters of each file, over a table of hyperslabs: the
// bytes netCDF-C reads, and its doubles.
TEST(Hdf5Values, AreWhatNetcdfCReads) {
  for_each_fixture([](const std::string& path, const fes::NetcdfSource& source) {
    const NetcdfLayout& layout = source.layout();
    for (std::size_t v = 0; v < layout.variables.size(); ++v) {
      const fes::NetcdfVariable& variable = layout.variables[v];
      const fes::NetcdfType* type = fes::find_netcdf_type(variable.type);
      // Types without an entry, such as strings, have no fixed-size bytes to compare here.
      if (!type) continue;
      const std::vector<std::size_t> shape = fixture::shape_of(layout, static_cast<int>(v));
      for (const auto& [start, count] : hyperslabs(shape)) {
        SCOPED_TRACE(variable.name + " from " + ::testing::PrintToString(start) + " count " +
                     ::testing::PrintToString(count));
        const auto expected =
            fixture::netcdf_c_read(path, variable.name, start, count, type->bytes, type->number);
        // Sized from what netCDF-C returned, so the two buffers compare byte for byte over the
        // same slab.
        std::vector<unsigned char> stored(expected.stored.size());
        source.read_stored(static_cast<int>(v), start.data(), count.data(), stored.data());
        EXPECT_EQ(stored, expected.stored);
        // Characters are compared as bytes only; they have no reading as doubles.
        if (!type->number) continue;
        std::vector<double> doubles(expected.doubles.size());
        source.read_doubles(static_cast<int>(v), start.data(), count.data(), doubles.data());
        EXPECT_EQ(doubles, expected.doubles);
      }
    }
  });
}

}  // namespace
