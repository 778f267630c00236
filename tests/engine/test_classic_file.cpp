// Classic NetCDF files (CDF-1, CDF-2, CDF-5) read through their format, without netCDF-C
// (reading/netcdf/classic_file.*): files written by ncgen from the CDL texts below, in the three
// classic formats, read back and checked against the values written in the CDL, and against
// netCDF-C itself (the maker's reader) over every hyperslab of their variables; record
// variables interleaved, the one record variable whose records are not padded, a record count
// left to the file size (STREAMING); headers damaged by hand, hyperslabs out of bounds, reads
// from several threads at once.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/atlas_error.hpp"
#include "netcdf_fixture.hpp"
#include "reading/netcdf/classic_file.hpp"
#include "reading/netcdf/netcdf_header_check.hpp"
#include "reading/netcdf/netcdf_source.hpp"

namespace fs = std::filesystem;

namespace {

using fes::ClassicFile;
using fes::NetcdfAttribute;
using fes::NetcdfLayout;
using fes::NetcdfSource;

// ---------------------------------------------------------------------------------------------
// Fixtures: CDL texts, and the files ncgen makes of them.

// Every type of the classic formats, 1-D to 3-D, a scalar, odd sizes (padded in the file), and
// attributes of every kind: text with the trailing NULs some writers leave, empty text, numbers.
const char* const kTypesCdl = R"(netcdf types {
dimensions:
  z = 2 ;
  y = 3 ;
  x = 5 ;
variables:
  byte b(y, x) ;
    b:valid_range = -127b, 127b ;
  char c(y, x) ;
  short s(y, x) ;
    s:_FillValue = -999s ;
    s:units = "cm" ;
  int i(y, x) ;
  float f(y, x) ;
    f:scale_factor = 0.5f ;
  double d(y, x) ;
    d:long_name = "depth below the geoid" ;
  short cube(z, y, x) ;
  short odd(x) ;
  double scalar ;
  byte after(x) ;

// global attributes:
  :title = "Tide atlas\000\000" ;
  :empty = "" ;
  :bytes = -128b, 0b, 127b ;
  :shorts = -32768s, 32767s ;
  :ints = -2147483647, 2147483647 ;
  :floats = 0.5f, -1.25f, 1e30f ;
  :doubles = 3.141592653589793, -2.5e-300 ;
data:
  b = -128, -1, 0, 1, 127,
      2, 3, 4, 5, 6,
      -7, -8, -9, -10, -11 ;
  c = "abcde", "fghij", "klmno" ;
  s = -32768, -1, 0, 1, 32767,
      100, 200, 300, 400, 500,
      -100, -200, -300, -400, -500 ;
  i = -2147483647, -1, 0, 1, 2147483647,
      10, 20, 30, 40, 50,
      60, 70, 80, 90, 100 ;
  f = 0.5, -0.25, 1e30, -1e-30, 3.5,
      1, 2, 3, 4, 5,
      -1, -2, -3, -4, -5 ;
  d = 3.141592653589793, -2.5e-300, 1e300, 0, -0.125,
      10.5, 20.5, 30.5, 40.5, 50.5,
      -10.5, -20.5, -30.5, -40.5, -50.5 ;
  cube = 0, 1, 2, 3, 4,
         10, 11, 12, 13, 14,
         20, 21, 22, 23, 24,
         100, 101, 102, 103, 104,
         110, 111, 112, 113, 114,
         120, 121, 122, 123, 124 ;
  odd = 1, 2, 3, 4, 5 ;
  scalar = 6.02214076e23 ;
  after = 9, 8, 7, 6, 5 ;
}
)";

// Record variables of several types interleaved, a fixed-size one among them, the record
// dimension not the first defined. Slabs: time 8 bytes, level 6 (padded to 8), flag 1 (to 4),
// field 24, code 3 (to 4): records of 48 bytes. (ncgen 4.9.0 aborts on a char variable over
// (time, y) after one over (time, y, x): code has a dimension of its own.)
const char* const kRecordsCdl = R"(netcdf records {
dimensions:
  x = 3 ;
  time = UNLIMITED ;
  y = 2 ;
  n = 3 ;
variables:
  double time(time) ;
  short level(time, x) ;
  int fixed(x) ;
  byte flag(time) ;
  float field(time, y, x) ;
  char code(time, n) ;
data:
  time = 0.5, 1.5, 2.5, 3.5 ;
  level = 1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33 ;
  fixed = 7, 8, 9 ;
  flag = -1, 0, 1, 2 ;
  field = 0, 1, 2, 10, 11, 12,
          100, 101, 102, 110, 111, 112,
          200, 201, 202, 210, 211, 212,
          300, 301, 302, 310, 311, 312 ;
  code = "abc", "def", "ghi", "jkl" ;
}
)";

// The one record variable, of a type smaller than 4 bytes: its records are not padded (6 and
// 1 byte apart).
const char* const kSingleShortCdl = R"(netcdf single_short {
dimensions:
  time = UNLIMITED ;
  x = 3 ;
variables:
  int fixed(x) ;
  short level(time, x) ;
data:
  fixed = 1, 2, 3 ;
  level = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 ;
}
)";

// With no second dimension, a record is a single byte and seven records take seven bytes. A reader
// that stepped 4 bytes per record would return 5 where record 1 holds -2, and the negative entries
// also show that NC_BYTE is signed.
const char* const kSingleByteCdl = R"(netcdf single_byte {
dimensions:
  time = UNLIMITED ;
variables:
  byte flag(time) ;
data:
  flag = 1, -2, 3, -4, 5, -6, 7 ;
}
)";

// The types of CDF-5 alone: unsigned and 64-bit, fixed and record variables and attributes.
const char* const kWideCdl = R"(netcdf wide {
dimensions:
  time = UNLIMITED ;
  y = 2 ;
  x = 3 ;
variables:
  ubyte ub(y, x) ;
  ushort us(y, x) ;
  uint ui(y, x) ;
  int64 i8(y, x) ;
  uint64 u8(y, x) ;
  ubyte rec_ub(time, x) ;
  int64 rec_i8(time) ;
  ushort rec_us(time) ;

// global attributes:
  :ub = 0UB, 255UB ;
  :us = 65534US ;
  :ui = 4294967294U ;
  :i8 = -1234567890123456789LL, 5LL ;
  :u8 = 18446744073709551615ULL ;
data:
  ub = 0, 1, 127, 128, 200, 255 ;
  us = 0, 1, 32767, 32768, 40000, 65534 ;
  ui = 0, 1, 2147483647, 2147483648, 3000000000, 4294967294 ;
  i8 = -1234567890123456789, -1, 0, 1, 1099511627776, 1234567890123456789 ;
  u8 = 0, 1, 4294967296, 9223372036854775808, 18000000000000000000, 18446744073709551615 ;
  rec_ub = 1, 2, 3, 251, 252, 253 ;
  rec_i8 = -4294967296, 4294967296 ;
  rec_us = 65000, 12 ;
}
)";

// The one record variable of CDF-5's ubyte: records of 1 byte.
const char* const kWideSingleCdl = R"(netcdf wide_single {
dimensions:
  time = UNLIMITED ;
  x = 2 ;
variables:
  uint64 big(x) ;
  ubyte flag(time) ;
data:
  big = 1, 18446744073709551615 ;
  flag = 250, 251, 252, 253, 254 ;
}
)";

// The fixtures are built in each of these formats. An enumerator is turned into ncgen's format
// name by kind_name, into the file's version number by kind_version, and into a short tag by
// label, so a new one needs an answer in all three.
enum class Kind { kClassic, kOffset64, kCdf5 };

// The text is passed to ncgen's -k option as it stands. The space in "64-bit offset" is why make
// puts it in quotes. The CDF-5 name is not used there, since make takes another route for that
// kind.
const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::kClassic:
      return "classic";
    case Kind::kOffset64:
      return "64-bit offset";
    case Kind::kCdf5:
      return "cdf5";
  }
  // The switch covers the three enumerators, so this is reached only with a value outside them. It
  // gives the function a return on that path too.
  return "";
}

// The number is the version byte that follows "CDF" at the start of the file: 1, 2 or 5. It is
// what header().version is compared with.
int kind_version(Kind kind) { return kind == Kind::kClassic ? 1 : kind == Kind::kOffset64 ? 2 : 5; }

// The result goes into file names and into the names of the parameterised tests. GoogleTest
// accepts only letters, digits and underscores there, so kind_name's "64-bit offset" could not
// serve.
std::string label(Kind kind) {
  return kind == Kind::kClassic ? "cdf1" : kind == Kind::kOffset64 ? "cdf2" : "cdf5";
}

// Writes `cdl` as a file of the kind with ncgen; returns its path. CDF-5 files are written by
// ncgen as NetCDF-4 and turned into CDF-5 by nccopy (both of netcdf-bin): ncgen 4.9.0 writes
// int64 data of a CDF-5 file as 32-bit values (they read back as other numbers).
std::string make(const fixture::TempDir& dir, const std::string& cdl, const std::string& name,
                 Kind kind) {
  // The CDL source stays in the folder under this name after the call.
  // OpensOnlyClassicFilesAndKeepsNoDescriptor relies on that when it runs ncgen again on
  // types.cdl.
  const std::string source = dir.file(name + ".cdl");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // ncgen opens the file.
  std::ofstream(source) << cdl;
  // The label keeps files of one text in different formats apart when they share a folder.
  const std::string out = dir.file(name + "-" + label(kind) + ".nc");
  std::string command;
  if (kind == Kind::kCdf5) {
    // nccopy is looked for in the folder that holds ncgen. If it is not there, the shell command
    // fails and the exception below reports it.
    const std::string nccopy = (fs::path(QUELM_NCGEN).parent_path() / "nccopy").string();
    const std::string netcdf4 = dir.file(name + "-nc4.nc");
    // The && starts nccopy only after ncgen has succeeded, and the status of the whole command is
    // nonzero if either tool fails. The quotes keep a path with spaces as one argument.
    command = std::string(QUELM_NCGEN) + " -k nc4 -o '" + netcdf4 + "' '" + source + "' && '" +
              nccopy + "' -k cdf5 '" + netcdf4 + "' '" + out + "'";
  } else {
    command = std::string(QUELM_NCGEN) + " -k '" + kind_name(kind) + "' -o '" + out + "' '" +
              source + "'";
  }
  // Throwing, rather than recording a failure, stops the test here, so that it does not go on to
  // open a file that was not written. The message carries the command, which can be rerun by hand.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  return out;
}

// A null from map_classic_file means that the file is not of a classic format. It becomes an
// exception here, so callers can dereference the result at once. An AtlasError about a damaged
// header passes through unchanged.
std::unique_ptr<ClassicFile> open_file(const std::string& path) {
  auto file = fes::map_classic_file(path);
  if (!file) throw std::runtime_error(path + " is not a classic file");
  return file;
}

// A variable's id is its position in layout().variables, the same numbering netCDF-C gives by
// order of definition. An unknown name records a failure and returns -1, an id that the read
// functions refuse with an AtlasError.
int varid(const NetcdfSource& source, const std::string& name) {
  const auto& variables = source.layout().variables;
  for (std::size_t v = 0; v < variables.size(); ++v)
    if (variables[v].name == name) return static_cast<int>(v);
  ADD_FAILURE() << "no variable " << name;
  return -1;
}

// Returns the first attribute of that name, or null, so callers assert the pointer before they use
// it. It points into the list and is valid only as long as the layout that owns the list.
const NetcdfAttribute* attribute(const std::vector<NetcdfAttribute>& list,
                                 const std::string& name) {
  for (const NetcdfAttribute& a : list)
    if (a.name == name) return &a;
  return nullptr;
}

// Reads a hyperslab without conversion. The buffer is sized by T, but read_stored writes values of
// the variable's own type, so T must have exactly that type's size: int16_t for a short, for
// instance. A larger stored type would overrun the vector.
template <typename T>
std::vector<T> stored(const NetcdfSource& source, const std::string& name,
                      std::vector<std::size_t> start, std::vector<std::size_t> count) {
  // The initial size_t{1} does two jobs: it makes the product run in size_t rather than int, and
  // it yields one value for the empty count of a scalar.
  const std::size_t values =
      std::accumulate(count.begin(), count.end(), std::size_t{1}, std::multiplies<>());
  std::vector<T> out(values);
  source.read_stored(varid(source, name), start.data(), count.data(), out.data());
  return out;
}

// The counterpart of stored for values converted to double. The caller need not match the
// variable's type, except that text variables are refused.
std::vector<double> doubles(const NetcdfSource& source, const std::string& name,
                            std::vector<std::size_t> start, std::vector<std::size_t> count) {
  const std::size_t values =
      std::accumulate(count.begin(), count.end(), std::size_t{1}, std::multiplies<>());
  std::vector<double> out(values);
  source.read_doubles(varid(source, name), start.data(), count.data(), out.data());
  return out;
}

// Converts in the same way as a cast to double, rounding included, so 64-bit integers that a
// double cannot hold exactly still have a well-defined expected value: 18446744073709551615
// becomes 18446744073709551616.
template <typename T>
std::vector<double> as_doubles(const std::vector<T>& values) {
  return std::vector<double>(values.begin(), values.end());
}

// The tests assert this instead of skipping themselves, so a machine without the tool shows
// failures and not a green run that checked nothing.
bool tools_present() { return fs::exists(QUELM_NCGEN); }

// The parameter is the file format. A TEST_P of this suite runs once for each of the three kinds
// and builds its files with make in a folder of its own.
class ClassicKinds : public ::testing::TestWithParam<Kind> {};

// The lambda supplies the last part of the test name, so a failure reads as
// Formats/ClassicKinds.HeaderAsWritten/cdf2 rather than ending in a bare index.
INSTANTIATE_TEST_SUITE_P(Formats, ClassicKinds,
                         ::testing::Values(Kind::kClassic, Kind::kOffset64, Kind::kCdf5),
                         [](const auto& info) { return label(info.param); });

// ---------------------------------------------------------------------------------------------
// Against the values written in the CDL.

TEST_P(ClassicKinds, HeaderAsWritten) {
  ASSERT_TRUE(tools_present()) << "ncgen (netcdf-bin) is not installed";
  // Declared before the file, and so destroyed after it: the mapping is released before the folder
  // goes.
  fixture::TempDir dir;
  const auto file = open_file(make(dir, kTypesCdl, "types", GetParam()));
  EXPECT_EQ(file->header().version, kind_version(GetParam()));
  const NetcdfLayout& layout = file->layout();
  // Lengths stand in order of definition, z, y, x, which makes their ids 0, 1 and 2. The id lists
  // checked further down are to be read with that numbering, so {1, 2} is (y, x).
  EXPECT_EQ(layout.dimension_lengths, (std::vector<std::size_t>{2, 3, 5}));
  ASSERT_EQ(layout.variables.size(), 10u);
  // In the order of the CDL. The position is the variable's id, which the indices below rely on: 6
  // is cube, 7 is odd, 8 is scalar.
  const std::vector<std::pair<std::string, nc_type>> names = {
      {"b", NC_BYTE},        {"c", NC_CHAR},    {"s", NC_SHORT},    {"i", NC_INT},
      {"f", NC_FLOAT},       {"d", NC_DOUBLE},  {"cube", NC_SHORT}, {"odd", NC_SHORT},
      {"scalar", NC_DOUBLE}, {"after", NC_BYTE}};
  for (std::size_t v = 0; v < names.size(); ++v) {
    EXPECT_EQ(layout.variables[v].name, names[v].first);
    EXPECT_EQ(layout.variables[v].type, names[v].second) << names[v].first;
    // Classic formats store values contiguously, and an empty chunk shape is how the layout
    // expresses that.
    EXPECT_TRUE(layout.variables[v].chunk.empty());
  }
  EXPECT_EQ(layout.variables[0].dimensions, (std::vector<int>{1, 2}));
  EXPECT_EQ(layout.variables[6].dimensions, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(layout.variables[7].dimensions, (std::vector<int>{2}));
  EXPECT_TRUE(layout.variables[8].dimensions.empty());

  // Global attributes.
  const auto& globals = layout.attributes;
  ASSERT_EQ(globals.size(), 7u);
  const NetcdfAttribute* title = attribute(globals, "title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->type, NC_CHAR);
  EXPECT_EQ(title->text, "Tide atlas");  // the two NULs dropped
  // The length counts the characters as stored, 10 letters and spaces plus 2 NULs, while the text
  // has lost its NULs. The two therefore differ on purpose.
  EXPECT_EQ(title->length, 12u);
  EXPECT_TRUE(title->numbers.empty());
  const NetcdfAttribute* empty = attribute(globals, "empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->text, "");
  EXPECT_EQ(empty->length, 1u);  // ncgen stores "" as one NUL
  // ASSERT_TRUE returns from the lambda alone, so a missing attribute does not keep the later ones
  // from being checked. The length is expected to count values and not bytes: 3 for the three
  // shorts or doubles alike.
  const auto numbers = [&](const char* name, nc_type type, std::vector<double> values) {
    const NetcdfAttribute* a = attribute(globals, name);
    ASSERT_TRUE(a) << name;
    EXPECT_EQ(a->type, type) << name;
    EXPECT_EQ(a->numbers, values) << name;
    EXPECT_EQ(a->length, values.size()) << name;
    EXPECT_TRUE(a->text.empty()) << name;
  };
  numbers("bytes", NC_BYTE, {-128, 0, 127});
  numbers("shorts", NC_SHORT, {-32768, 32767});
  numbers("ints", NC_INT, {-2147483647, 2147483647});
  // The nearest float to 1e30 is not the nearest double to it, so the expected value is the float
  // widened to double. A plain 1e30 would not compare equal.
  numbers("floats", NC_FLOAT, {0.5, -1.25, static_cast<double>(1e30f)});
  numbers("doubles", NC_DOUBLE, {3.141592653589793, -2.5e-300});

  // Variable attributes.
  const auto& b = layout.variables[0].attributes;
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].name, "valid_range");
  EXPECT_EQ(b[0].numbers, (std::vector<double>{-127, 127}));
  const auto& s = layout.variables[2].attributes;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, "_FillValue");
  EXPECT_EQ(s[0].type, NC_SHORT);
  EXPECT_EQ(s[0].numbers, (std::vector<double>{-999}));
  EXPECT_EQ(s[1].name, "units");
  EXPECT_EQ(s[1].text, "cm");
  // at() throws when the list is empty, which fails the test, where operator[] would read outside
  // the vector.
  EXPECT_EQ(layout.variables[4].attributes.at(0).type, NC_FLOAT);
  EXPECT_EQ(layout.variables[4].attributes.at(0).numbers, (std::vector<double>{0.5}));
  EXPECT_EQ(layout.variables[5].attributes.at(0).text, "depth below the geoid");
  EXPECT_TRUE(layout.variables[1].attributes.empty());
}

TEST_P(ClassicKinds, EveryTypeAsWritten) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const auto file = open_file(make(dir, kTypesCdl, "types", GetParam()));
  // The helpers take the abstract source, so these reads go through the NetcdfSource interface and
  // not through anything peculiar to ClassicFile.
  const NetcdfSource& f = *file;
  const std::vector<std::size_t> all = {0, 0}, whole = {3, 5};
  // The extremes -128 and 127 are both present, so a reader that treated the bytes as unsigned
  // would be caught. Multi-byte types below have theirs too, which would expose values left in the
  // file's big-endian order.
  EXPECT_EQ(stored<std::int8_t>(f, "b", all, whole),
            (std::vector<std::int8_t>{-128, -1, 0, 1, 127, 2, 3, 4, 5, 6, -7, -8, -9, -10, -11}));
  const auto chars = stored<char>(f, "c", all, whole);
  EXPECT_EQ(std::string(chars.begin(), chars.end()), "abcdefghijklmno");
  EXPECT_EQ(stored<std::int16_t>(f, "s", all, whole),
            (std::vector<std::int16_t>{-32768, -1, 0, 1, 32767, 100, 200, 300, 400, 500, -100, -200,
                                       -300, -400, -500}));
  EXPECT_EQ(stored<std::int32_t>(f, "i", all, whole),
            (std::vector<std::int32_t>{-2147483647, -1, 0, 1, 2147483647, 10, 20, 30, 40, 50, 60,
                                       70, 80, 90, 100}));
  EXPECT_EQ(
      stored<float>(f, "f", all, whole),
      (std::vector<float>{0.5f, -0.25f, 1e30f, -1e-30f, 3.5f, 1, 2, 3, 4, 5, -1, -2, -3, -4, -5}));
  const std::vector<double> d = {3.141592653589793,
                                 -2.5e-300,
                                 1e300,
                                 0,
                                 -0.125,
                                 10.5,
                                 20.5,
                                 30.5,
                                 40.5,
                                 50.5,
                                 -10.5,
                                 -20.5,
                                 -30.5,
                                 -40.5,
                                 -50.5};
  EXPECT_EQ(stored<double>(f, "d", all, whole), d);
  EXPECT_EQ(doubles(f, "d", all, whole), d);
  // Rows 1 and 2, columns 2 to 4: a block that does not fill its rows, so two columns must be
  // skipped between the two runs of three values.
  EXPECT_EQ(doubles(f, "s", {1, 2}, {2, 3}),
            (std::vector<double>{300, 400, 500, -300, -400, -500}));
  EXPECT_EQ(doubles(f, "b", {0, 0}, {1, 5}), (std::vector<double>{-128, -1, 0, 1, 127}));
  // One value from each row, five apart in the file. The largest 32-bit integer fits a double
  // exactly, so no rounding enters.
  EXPECT_EQ(doubles(f, "i", {0, 4}, {3, 1}), (std::vector<double>{2147483647, 50, 100}));
  EXPECT_EQ(doubles(f, "f", {0, 2}, {1, 2}),
            (std::vector<double>{static_cast<double>(1e30f), static_cast<double>(-1e-30f)}));
  EXPECT_EQ(stored<std::int16_t>(f, "odd", {0}, {5}), (std::vector<std::int16_t>{1, 2, 3, 4, 5}));
  // A scalar has no dimensions: start and count are empty, and the product of no counts is one
  // value.
  EXPECT_EQ(doubles(f, "scalar", {}, {}), (std::vector<double>{6.02214076e23}));
  // After the padding of odd (10 bytes, 12 in the file) and the scalar.
  EXPECT_EQ(doubles(f, "after", {1}, {3}), (std::vector<double>{8, 7, 6}));
  // Text is not a number.
  std::vector<double> out(1);
  // The hyperslab itself is valid, one character at (0, 0), so only the variable's type can be the
  // reason for the exception.
  const std::size_t one[2] = {0, 0}, single[2] = {1, 1};
  EXPECT_THROW(f.read_doubles(varid(f, "c"), one, single, out.data()), fes::AtlasError);
}

// cube(z, y, x) = 100 z + 10 y + x as written in the CDL, over a table of 3-D hyperslabs, and
// 2-D ones of the 2-D variables.
TEST_P(ClassicKinds, Hyperslabs) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const auto file = open_file(make(dir, kTypesCdl, "types", GetParam()));
  struct Slab {
    std::vector<std::size_t> start, count;
  };
  // The shapes vary how much of the slab is adjacent in the file. {1, 3, 5} from z = 1 is one run
  // of 15 values, {2, 1, 5} is two runs of 5, and {2, 3, 1} is six single values. Others start
  // inside a row or stop before its end.
  const Slab slabs3[] = {
      {{0, 0, 0}, {2, 3, 5}}, {{1, 0, 0}, {1, 3, 5}}, {{0, 1, 0}, {2, 1, 5}},
      {{0, 0, 3}, {2, 3, 1}}, {{1, 2, 4}, {1, 1, 1}}, {{0, 1, 1}, {2, 2, 3}},
      {{1, 1, 0}, {1, 2, 5}}, {{0, 2, 2}, {2, 1, 3}}, {{0, 0, 4}, {1, 3, 1}},
  };
  for (const Slab& slab : slabs3) {
    std::vector<double> expected;
    // Walks the slab with the last dimension fastest, the order in which the values must come
    // back. For start (0, 1, 1) and count (2, 2, 3) the list begins 11, 12, 13, 21 and ends 121,
    // 122, 123.
    for (std::size_t z = slab.start[0]; z < slab.start[0] + slab.count[0]; ++z)
      for (std::size_t y = slab.start[1]; y < slab.start[1] + slab.count[1]; ++y)
        for (std::size_t x = slab.start[2]; x < slab.start[2] + slab.count[2]; ++x)
          expected.push_back(100.0 * z + 10.0 * y + x);
    EXPECT_EQ(doubles(*file, "cube", slab.start, slab.count), expected)
        << slab.start[0] << slab.start[1] << slab.start[2];
    // The same slab through the unconverted path, since read_stored and read_doubles are separate
    // entry points and either could go wrong alone.
    EXPECT_EQ(as_doubles(stored<std::int16_t>(*file, "cube", slab.start, slab.count)), expected);
  }
  const std::vector<double> i = {-2147483647, -1, 0,  1,  2147483647, 10, 20, 30,
                                 40,          50, 60, 70, 80,         90, 100};
  const Slab slabs2[] = {{{0, 0}, {3, 5}}, {{1, 0}, {1, 5}}, {{0, 3}, {3, 2}},
                         {{2, 4}, {1, 1}}, {{1, 1}, {2, 3}}, {{0, 2}, {2, 1}}};
  for (const Slab& slab : slabs2) {
    std::vector<double> expected;
    // Element (y, x) is at y * 5 + x of the flat list. The slab from (1, 1) of shape (2, 3) picks
    // the indices 6, 7, 8, 11, 12 and 13, giving 20, 30, 40, 70, 80 and 90.
    for (std::size_t y = slab.start[0]; y < slab.start[0] + slab.count[0]; ++y)
      for (std::size_t x = slab.start[1]; x < slab.start[1] + slab.count[1]; ++x)
        expected.push_back(i[y * 5 + x]);
    EXPECT_EQ(doubles(*file, "i", slab.start, slab.count), expected);
  }
}

TEST_P(ClassicKinds, RecordVariablesInterleaved) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const auto file = open_file(make(dir, kRecordsCdl, "records", GetParam()));
  const auto& header = file->header();
  EXPECT_FALSE(header.streaming);
  EXPECT_EQ(header.records, 4u);
  // Within a record, time starts at byte 0, level at 8, flag at 16, field at 20 and code at 44.
  // The variable fixed lies outside the records and does not count towards their size.
  EXPECT_EQ(header.record_size, 48u);
  // The record dimension is written in the header with length 0. The layout must give the record
  // count in its place, here 4, and keep it at its position of definition, second after x.
  EXPECT_EQ(file->layout().dimension_lengths, (std::vector<std::size_t>{3, 4, 2, 3}));
  const NetcdfSource& f = *file;
  EXPECT_EQ(doubles(f, "time", {0}, {4}), (std::vector<double>{0.5, 1.5, 2.5, 3.5}));
  EXPECT_EQ(doubles(f, "time", {2}, {1}), (std::vector<double>{2.5}));
  EXPECT_EQ(stored<std::int16_t>(f, "level", {0, 0}, {4, 3}),
            (std::vector<std::int16_t>{1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33}));
  // Records 1 to 3, columns 1 and 2. Consecutive rows of the result lie 48 bytes apart in the
  // file, with values of other variables between them.
  EXPECT_EQ(doubles(f, "level", {1, 1}, {3, 2}), (std::vector<double>{12, 13, 22, 23, 32, 33}));
  EXPECT_EQ(doubles(f, "fixed", {0}, {3}), (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(stored<std::int8_t>(f, "flag", {0}, {4}), (std::vector<std::int8_t>{-1, 0, 1, 2}));
  EXPECT_EQ(doubles(f, "flag", {3}, {1}), (std::vector<double>{2}));
  std::vector<double> field;
  for (int t = 0; t < 4; ++t)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) field.push_back(100 * t + 10 * y + x);
  EXPECT_EQ(doubles(f, "field", {0, 0, 0}, {4, 2, 3}), field);
  // Records 1 and 2, row 1, columns 1 and 2. By the formula 100 t + 10 y + x these are 111, 112,
  // 211 and 212.
  EXPECT_EQ(doubles(f, "field", {1, 1, 1}, {2, 1, 2}), (std::vector<double>{111, 112, 211, 212}));
  EXPECT_EQ(as_doubles(stored<float>(f, "field", {3, 0, 2}, {1, 2, 1})),
            (std::vector<double>{302, 312}));
  const auto code = stored<char>(f, "code", {0, 0}, {4, 3});
  EXPECT_EQ(std::string(code.begin(), code.end()), "abcdefghijkl");
  // The middle character of "def", "ghi" and "jkl": one byte from each of three records.
  const auto code2 = stored<char>(f, "code", {1, 1}, {3, 1});
  EXPECT_EQ(std::string(code2.begin(), code2.end()), "ehk");
}

TEST_P(ClassicKinds, OneRecordVariableIsNotPadded) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  {
    const auto file = open_file(make(dir, kSingleShortCdl, "single_short", GetParam()));
    EXPECT_EQ(file->header().records, 5u);
    // Three shorts make 6 bytes, and padding would make 8. With a step of 8, record 1 would begin
    // at byte 8, on the value 5 instead of 4, so the reads below depend on this number.
    EXPECT_EQ(file->header().record_size, 6u);
    EXPECT_EQ(file->layout().dimension_lengths, (std::vector<std::size_t>{5, 3}));
    EXPECT_EQ(stored<std::int16_t>(*file, "level", {0, 0}, {5, 3}),
              (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // The last column of records 1 to 4. Its values are 6 bytes apart, so an error in the record
    // step grows with each record.
    EXPECT_EQ(doubles(*file, "level", {1, 2}, {4, 1}), (std::vector<double>{6, 9, 12, 15}));
    EXPECT_EQ(doubles(*file, "level", {4, 0}, {1, 3}), (std::vector<double>{13, 14, 15}));
    EXPECT_EQ(doubles(*file, "fixed", {0}, {3}), (std::vector<double>{1, 2, 3}));
  }
  {
    const auto file = open_file(make(dir, kSingleByteCdl, "single_byte", GetParam()));
    EXPECT_EQ(file->header().records, 7u);
    EXPECT_EQ(file->header().record_size, 1u);
    EXPECT_EQ(stored<std::int8_t>(*file, "flag", {0}, {7}),
              (std::vector<std::int8_t>{1, -2, 3, -4, 5, -6, 7}));
    EXPECT_EQ(doubles(*file, "flag", {5}, {2}), (std::vector<double>{-6, 7}));
  }
}

TEST(ClassicFile, Cdf5TypesAsWritten) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  // CDF-5 is named outright because CDF-1 and CDF-2 have no unsigned or 64-bit types and could not
  // hold this text.
  const auto file = open_file(make(dir, kWideCdl, "wide", Kind::kCdf5));
  const NetcdfSource& f = *file;
  EXPECT_EQ(file->header().version, 5);
  const auto& globals = f.layout().attributes;
  ASSERT_EQ(globals.size(), 5u);
  EXPECT_EQ(globals[0].type, NC_UBYTE);
  EXPECT_EQ(globals[0].numbers, (std::vector<double>{0, 255}));
  EXPECT_EQ(globals[1].type, NC_USHORT);
  EXPECT_EQ(globals[1].numbers, (std::vector<double>{65534}));
  EXPECT_EQ(globals[2].type, NC_UINT);
  // Read as a signed 32-bit number, this value would come out as -2.
  EXPECT_EQ(globals[2].numbers, (std::vector<double>{4294967294.0}));
  EXPECT_EQ(globals[3].type, NC_INT64);
  // The literal has more digits than a double can hold, so the expectation applies the same
  // rounding by a cast.
  EXPECT_EQ(globals[3].numbers,
            (std::vector<double>{static_cast<double>(-1234567890123456789LL), 5}));
  EXPECT_EQ(globals[4].type, NC_UINT64);
  EXPECT_EQ(globals[4].numbers,
            (std::vector<double>{static_cast<double>(18446744073709551615ULL)}));

  const std::vector<std::size_t> all = {0, 0}, whole = {2, 3};
  EXPECT_EQ(stored<std::uint8_t>(f, "ub", all, whole),
            (std::vector<std::uint8_t>{0, 1, 127, 128, 200, 255}));
  EXPECT_EQ(stored<std::uint16_t>(f, "us", all, whole),
            (std::vector<std::uint16_t>{0, 1, 32767, 32768, 40000, 65534}));
  EXPECT_EQ(stored<std::uint32_t>(f, "ui", all, whole),
            (std::vector<std::uint32_t>{0, 1, 2147483647, 2147483648u, 3000000000u, 4294967294u}));
  const std::vector<std::int64_t> i8 = {-1234567890123456789LL, -1, 0, 1, 1099511627776LL,
                                        1234567890123456789LL};
  EXPECT_EQ(stored<std::int64_t>(f, "i8", all, whole), i8);
  EXPECT_EQ(doubles(f, "i8", all, whole), as_doubles(i8));
  const std::vector<std::uint64_t> u8 = {0,
                                         1,
                                         4294967296ULL,
                                         9223372036854775808ULL,
                                         18000000000000000000ULL,
                                         18446744073709551615ULL};
  EXPECT_EQ(stored<std::uint64_t>(f, "u8", all, whole), u8);
  // Both values exceed the largest signed 64-bit integer, 9223372036854775807, so a conversion
  // that passed through a signed type would give negative numbers.
  EXPECT_EQ(
      doubles(f, "u8", {1, 1}, {1, 2}),
      as_doubles(std::vector<std::uint64_t>{18000000000000000000ULL, 18446744073709551615ULL}));
  EXPECT_EQ(doubles(f, "ub", {1, 0}, {1, 3}), (std::vector<double>{128, 200, 255}));
  // The last column of both rows, 32767 and 65534. The second one would be negative if the type
  // were taken as a signed short.
  EXPECT_EQ(doubles(f, "us", {0, 2}, {2, 1}), (std::vector<double>{32767, 65534}));
  EXPECT_EQ(doubles(f, "ui", {1, 1}, {1, 2}), (std::vector<double>{3000000000.0, 4294967294.0}));

  // Record variables: ubyte slabs of 3 bytes (padded to 4), int64 of 8, ushort of 2 (to 4).
  EXPECT_EQ(file->header().records, 2u);
  // 4 for the padded ubyte slab, 8 for the int64 and 4 for the padded ushort.
  EXPECT_EQ(file->header().record_size, 16u);
  EXPECT_EQ(stored<std::uint8_t>(f, "rec_ub", {0, 0}, {2, 3}),
            (std::vector<std::uint8_t>{1, 2, 3, 251, 252, 253}));
  EXPECT_EQ(stored<std::int64_t>(f, "rec_i8", {0}, {2}),
            (std::vector<std::int64_t>{-4294967296LL, 4294967296LL}));
  EXPECT_EQ(stored<std::uint16_t>(f, "rec_us", {0}, {2}), (std::vector<std::uint16_t>{65000, 12}));
  EXPECT_EQ(doubles(f, "rec_ub", {1, 1}, {1, 2}), (std::vector<double>{252, 253}));

  // The single record variable again goes unpadded, this time with a type that exists in CDF-5
  // alone. The fixed variable of 64-bit values before it checks that the records begin where they
  // should.
  const auto single = open_file(make(dir, kWideSingleCdl, "wide_single", Kind::kCdf5));
  EXPECT_EQ(single->header().record_size, 1u);
  EXPECT_EQ(stored<std::uint8_t>(*single, "flag", {0}, {5}),
            (std::vector<std::uint8_t>{250, 251, 252, 253, 254}));
  EXPECT_EQ(stored<std::uint64_t>(*single, "big", {0}, {2}),
            (std::vector<std::uint64_t>{1, 18446744073709551615ULL}));
}

// ---------------------------------------------------------------------------------------------
// Against netCDF-C.

// A larger file of every type over (time, y, x), (y, x) and (x), its values from a formula.
std::string generated_cdl(bool cdf5) {
  std::vector<std::string> types = {"byte", "short", "int", "float", "double", "char"};
  if (cdf5) types.insert(types.end(), {"ubyte", "ushort", "uint", "int64", "uint64"});
  // ny and nx must agree with the lengths written as text just below. The number of records is not
  // written anywhere: ncgen derives it from the number of values, and 5 * 7 * 9 = 315 of them make
  // 5 records.
  const int records = 5, ny = 7, nx = 9;
  std::string cdl =
      "netcdf generated {\ndimensions:\n  time = UNLIMITED ;\n  y = 7 ;\n  x = 9 ;\n"
      "variables:\n";
  // Record and fixed variables alternate in the definitions. A byte record is 63 bytes and a short
  // one 126, so their slabs need padding, to 64 and 128, which the reader must include in the
  // record size.
  for (const auto& type : types) {
    cdl += "  " + type + " rec_" + type + "(time, y, x) ;\n";
    cdl += "  " + type + " grid_" + type + "(y, x) ;\n";
    cdl += "  " + type + " row_" + type + "(x) ;\n";
  }
  cdl += "data:\n";
  // Gives the k-th value of a type as CDL text. It need not be recomputed when checking, because
  // the comparison is with what netCDF-C reads from the same file.
  const auto value = [](const std::string& type, long k) -> std::string {
    // v runs over 0 to 250. Because 251 is prime, 251 consecutive k give 251 different values, so
    // a read shifted by a few places does not match by chance, except for char, which folds them
    // onto 26 letters.
    const long v = (k * 37 + 11) % 251;
    // Capital letters only, so no character needs escaping inside a CDL string.
    if (type == "char") return std::string(1, static_cast<char>('A' + v % 26));
    if (type == "byte") return std::to_string(v - 125);
    if (type == "ubyte") return std::to_string(v);
    if (type == "short") return std::to_string((v - 125) * 211);
    if (type == "ushort") return std::to_string(v * 257);
    // At most 125 * 16777213 = 2097151625, below the int limit of 2147483647. The unsigned line
    // after it reaches 4194303250, which needs the L suffix because the product no longer fits an
    // int.
    if (type == "int") return std::to_string((v - 125) * 16777213L);
    if (type == "uint") return std::to_string(v * 16777213L);
    // Multiples of a quarter up to 31.25 are exact both in a float and in the six decimals that
    // to_string prints.
    if (type == "float") return std::to_string((v - 125) * 0.25);
    if (type == "int64") return std::to_string((v - 125) * 73786976294838L);
    // At most 250 * 73469012615487203 = 18367253153871800750, just within 64 unsigned bits. From v
    // = 126 on, the values exceed the signed range, which is why v is cast before multiplying.
    if (type == "uint64")
      return std::to_string(static_cast<unsigned long>(v) * 73469012615487203UL);
    return std::to_string((v - 125) * 1.0e-3 + 1.0 / 3.0);
  };
  for (const auto& type : types) {
    const std::pair<std::string, int> vars[] = {
        {"rec_", records * ny * nx}, {"grid_", ny * nx}, {"row_", nx}};
    for (const auto& [prefix, count] : vars) {
      cdl += "  " + prefix + type + " = ";
      // The index passed on is k + count, so the three variables of a type start at different
      // points of the sequence: row_ at 9, grid_ at 63 and rec_ at 315, where v is 93, 83 and 120.
      // Reading one variable's data for another's is thus noticed.
      for (int k = 0; k < count; ++k) {
        // Text as one string per row of x (ncgen pads each string to a whole row).
        if (type == "char")
          cdl += (k == 0        ? "\""
                  : k % nx == 0 ? "\", \""
                                : "") +
                 value(type, k + count) + (k == count - 1 ? "\"" : "");
        else
          cdl += (k ? ", " : "") + value(type, k + count);
      }
      cdl += " ;\n";
    }
  }
  return cdl + "}\n";
}

// Every hyperslab of a variable (all of them for small shapes, else a spread of them).
std::vector<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> hyperslabs(
    const std::vector<std::size_t>& shape) {
  std::vector<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> all;
  std::vector<std::size_t> start(shape.size()), count(shape.size());
  // A std::function, because the lambda has to call itself. The recursion fills start and count in
  // place, one dimension per level, and copies them once they are complete.
  std::function<void(std::size_t)> walk = [&](std::size_t d) {
    // Past the last dimension the pair is complete. For a scalar this holds at once, which gives a
    // single pair of empty vectors.
    if (d == shape.size()) {
      all.push_back({start, count});
      return;
    }
    // A dimension of length n has n(n + 1)/2 pairs of start and count, none of them empty. Shape
    // (2, 3, 5) gives 3 * 6 * 15 = 270 hyperslabs, and (5, 7, 9) gives 15 * 28 * 45 = 18900.
    for (start[d] = 0; start[d] < shape[d]; ++start[d])
      for (count[d] = 1; start[d] + count[d] <= shape[d]; ++count[d]) walk(d + 1);
  };
  walk(0);
  if (all.size() > 3000) {  // keep every k-th, and the last (the whole variable at the end)
    // For 18900 hyperslabs the step is 18900 / 3000 + 1 = 7, which leaves 2700. The added 1 keeps
    // the result below the limit despite the integer division.
    const std::size_t step = all.size() / 3000 + 1;
    std::vector<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> some;
    for (std::size_t k = 0; k < all.size(); k += step) some.push_back(all[k]);
    all = std::move(some);
  }
  // The whole variable is added separately, since thinning may have dropped it. For small shapes
  // it then appears twice, which costs one more comparison and nothing else.
  std::vector<std::size_t> zero(shape.size(), 0);
  all.push_back({zero, shape});
  return all;
}

// For calls whose result is a netCDF status. ASSERT_EQ requires a function returning void and
// leaves only this one: after a failure the caller carries on with its next statement, so outputs
// of the failed call keep their initial values.
void check(int status, const char* doing) {
  ASSERT_EQ(status, NC_NOERR) << doing << ": " << nc_strerror(status);
}

// The layout, and every variable over its hyperslabs, as netCDF-C reads them.
void compare_with_netcdf_c(const std::string& path) {
  SCOPED_TRACE(path);
  const auto file = open_file(path);
  const NetcdfLayout& layout = file->layout();
  int ncid = -1;
  check(nc_open(path.c_str(), NC_NOWRITE, &ncid), "nc_open");
  int ndims = 0, nvars = 0, ngatts = 0, unlimited = -1;
  check(nc_inq(ncid, &ndims, &nvars, &ngatts, &unlimited), "nc_inq");
  ASSERT_EQ(layout.dimension_lengths.size(), static_cast<std::size_t>(ndims));
  for (int d = 0; d < ndims; ++d) {
    std::size_t length = 0;
    // For the record dimension netCDF-C reports the current number of records, so this loop
    // compares the two record counts as well.
    check(nc_inq_dimlen(ncid, d, &length), "nc_inq_dimlen");
    EXPECT_EQ(layout.dimension_lengths[static_cast<std::size_t>(d)], length);
  }
  // Handles the global attributes and those of a variable alike. The list is also compared in
  // order, because attribute a of netCDF-C is set against entry a of the layout.
  const auto compare_attributes = [&](int var, const std::vector<NetcdfAttribute>& ours) {
    int natts = 0;
    if (var == NC_GLOBAL)
      natts = ngatts;
    else
      check(nc_inq_varnatts(ncid, var, &natts), "nc_inq_varnatts");
    // Fatal, because the loop below indexes our list up to netCDF-C's count.
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(natts));
    for (int a = 0; a < natts; ++a) {
      char name[NC_MAX_NAME + 1];
      check(nc_inq_attname(ncid, var, a, name), "nc_inq_attname");
      const NetcdfAttribute& mine = ours[static_cast<std::size_t>(a)];
      EXPECT_EQ(mine.name, name);
      nc_type type = NC_NAT;
      std::size_t length = 0;
      check(nc_inq_att(ncid, var, name, &type, &length), "nc_inq_att");
      EXPECT_EQ(mine.type, type) << name;
      EXPECT_EQ(mine.length, length) << name;
      if (type == NC_CHAR) {
        // netCDF-C copies exactly the stored characters and adds no terminator, so the string is
        // sized beforehand. The trailing NULs are then removed to match the reader's text. Nothing
        // is lost by this, as the full lengths have already been compared.
        std::string text(length, '\0');
        check(nc_get_att_text(ncid, var, name, text.data()), "nc_get_att_text");
        while (!text.empty() && text.back() == '\0') text.pop_back();
        EXPECT_EQ(mine.text, text) << name;
      } else {
        // netCDF-C does not convert between text and numbers, hence the separate branch. Both
        // sides hold doubles here, so 64-bit attributes are compared after the same rounding.
        std::vector<double> values(length);
        check(nc_get_att_double(ncid, var, name, values.data()), "nc_get_att_double");
        EXPECT_EQ(mine.numbers, values) << name;
      }
    }
  };
  compare_attributes(NC_GLOBAL, layout.attributes);
  ASSERT_EQ(layout.variables.size(), static_cast<std::size_t>(nvars));
  for (int v = 0; v < nvars; ++v) {
    const auto& mine = layout.variables[static_cast<std::size_t>(v)];
    char name[NC_MAX_NAME + 1];
    nc_type type = NC_NAT;
    int rank = 0;
    int dims[NC_MAX_VAR_DIMS];
    check(nc_inq_var(ncid, v, name, &type, &rank, dims, nullptr), "nc_inq_var");
    SCOPED_TRACE(name);
    EXPECT_EQ(mine.name, name);
    EXPECT_EQ(mine.type, type);
    // Fatal, because the shape built below looks these ids up in the dimension lengths.
    ASSERT_EQ(mine.dimensions, std::vector<int>(dims, dims + rank));
    compare_attributes(v, mine.attributes);
    std::vector<std::size_t> shape;
    for (int d = 0; d < rank; ++d) shape.push_back(layout.dimension_lengths[dims[d]]);
    // The width of one stored value, which sizes the raw buffers for variables of different types.
    const std::size_t size = fes::find_netcdf_type(type)->bytes;
    std::size_t failures = 0;
    for (const auto& [start, count] : hyperslabs(shape)) {
      const std::size_t values =
          std::accumulate(count.begin(), count.end(), std::size_t{1}, std::multiplies<>());
      // The unconverted values are compared as bytes, so the loop needs no case per type. netCDF-C
      // returns them in the machine's byte order, which makes equality a check of the reader's
      // byte swapping too.
      std::vector<unsigned char> theirs(values * size), ours(values * size);
      check(nc_get_vara(ncid, v, start.data(), count.data(), theirs.data()), "nc_get_vara");
      file->read_stored(v, start.data(), count.data(), ours.data());
      bool same = theirs == ours;
      // Text is left out: read_doubles throws on it, and netCDF-C reports an error for the same
      // request.
      if (type != NC_CHAR) {
        std::vector<double> their_doubles(values), our_doubles(values);
        check(nc_get_vara_double(ncid, v, start.data(), count.data(), their_doubles.data()),
              "nc_get_vara_double");
        file->read_doubles(v, start.data(), count.data(), our_doubles.data());
        same = same && their_doubles == our_doubles;
      }
      // Mismatches are all counted, but only the first three of a variable are described, since a
      // wrong offset could otherwise print thousands of lines. The increment stands after the &&,
      // so matching hyperslabs do not count.
      if (!same && ++failures <= 3) {
        std::string where;
        for (std::size_t d = 0; d < start.size(); ++d)
          where += std::to_string(start[d]) + "+" + std::to_string(count[d]) + " ";
        ADD_FAILURE() << "hyperslab " << where << "differs from netCDF-C";
      }
    }
    EXPECT_EQ(failures, 0u);
  }
  nc_close(ncid);
}

TEST_P(ClassicKinds, SameAsNetcdfC) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const Kind kind = GetParam();
  // The generated text gets the five further types only for CDF-5, since the other two formats
  // cannot store them.
  for (const auto& [cdl, name] : std::vector<std::pair<std::string, std::string>>{
           {kTypesCdl, "types"},
           {kRecordsCdl, "records"},
           {kSingleShortCdl, "single_short"},
           {kSingleByteCdl, "single_byte"},
           {generated_cdl(kind == Kind::kCdf5), "generated"}})
    compare_with_netcdf_c(make(dir, cdl, name, kind));
  // These two texts use types that CDF-1 and CDF-2 lack, so they can be compared in this format
  // alone.
  if (kind == Kind::kCdf5) {
    compare_with_netcdf_c(make(dir, kWideCdl, "wide", kind));
    compare_with_netcdf_c(make(dir, kWideSingleCdl, "wide_single", kind));
  }
}

// The netCDF-C writer through its API (the fixtures of the other tests): a single-file atlas.
TEST(ClassicFile, SameAsNetcdfCOnAnAtlasFixture) {
  // These files come from the netCDF library directly, so the test does not need ncgen and runs
  // where the tool is absent.
  fixture::TempDir dir;
  fixture::Grid grid;
  grid.lon_deg = fixture::axis(-20, 0.5, 37);
  grid.lat_deg = fixture::axis(30, 0.5, 21);
  auto pair = fixture::wave_pair(
      "M2",
      fixture::field(grid, [](double lon, double lat) { return 1 + lon * 0.01 + lat * 1e-3; }),
      fixture::field(grid, [](double lon, double lat) { return 180 + lon - lat; }));
  // 0 leaves the creation flags at the classic format, CDF-1. The other two ask for CDF-2 and
  // CDF-5.
  for (const int format : {0, NC_64BIT_OFFSET, NC_64BIT_DATA}) {
    const std::string path = dir.file("atlas" + std::to_string(format) + ".nc");
    fixture::write_netcdf(path, grid, pair, format);
    compare_with_netcdf_c(path);
  }
}

// ---------------------------------------------------------------------------------------------
// The record count, the file's edges.

void patch(const std::string& path, std::size_t at, const std::string& bytes) {
  // Opening for both input and output keeps the existing contents, where output alone would
  // truncate the file. The bytes are overwritten in place, so the offsets stored in the header
  // stay right.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(at));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_P(ClassicKinds, StreamingRecordCountFromTheFileSize) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const std::string path = make(dir, kRecordsCdl, "records", GetParam());
  // The record count directly follows the four bytes of the signature. CDF-5 widened it to 64
  // bits, so overwriting four bytes there would leave a huge count and not the marker.
  const std::size_t numrecs_bytes = GetParam() == Kind::kCdf5 ? 8 : 4;
  // A count with all bits set is the format's STREAMING marker. It means that the number of
  // records is unknown to the header and has to be worked out from the file size.
  patch(path, 4, std::string(numrecs_bytes, '\xFF'));
  const auto file = open_file(path);
  EXPECT_TRUE(file->header().streaming);
  EXPECT_EQ(file->header().records, 4u);
  // The derived count must also replace the length of the time dimension, because the reads are
  // bounded by the layout and not by the header field.
  EXPECT_EQ(file->layout().dimension_lengths[1], 4u);
  EXPECT_EQ(doubles(*file, "level", {3, 0}, {1, 3}), (std::vector<double>{31, 32, 33}));
  // A record cut short at the end of the file is not counted.
  fs::resize_file(path, fs::file_size(path) - 1);
  // The records now take 4 * 48 - 1 = 191 bytes, and 191 / 48 gives 3 whole ones. The file is
  // opened anew because the count is determined on opening.
  EXPECT_EQ(open_file(path)->header().records, 3u);
}

TEST_P(ClassicKinds, RecordsCutShortAreRefusedAsTheyAreRead) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const std::string path = make(dir, kRecordsCdl, "records", GetParam());
  fs::resize_file(path, fs::file_size(path) - 20);  // into the last record's field
  const auto file = open_file(path);
  // Here the header states 4 records, so the file still opens with 4. Of the last record 28 bytes
  // remain: time, level and flag take 20, and then come two floats of field.
  EXPECT_EQ(file->header().records, 4u);
  EXPECT_EQ(doubles(*file, "level", {0, 0}, {4, 3}),
            (std::vector<double>{1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33}));
  // The first value of the cut record occupies its bytes 20 to 23, within the 28 that are left. It
  // must be readable although its neighbours are gone.
  EXPECT_EQ(doubles(*file, "field", {3, 0, 0}, {1, 1, 1}), (std::vector<double>{300}));
  std::vector<double> out(6);
  // The whole of field in the last record spans bytes 20 to 43, past the 28 that remain.
  const std::size_t start[3] = {3, 0, 0}, count[3] = {1, 2, 3};
  try {
    file->read_doubles(varid(*file, "field"), start, count, out.data());
    // Reached only if the read returned. ADD_FAILURE does not throw, so the catch below is not
    // entered by it.
    ADD_FAILURE() << "read past the end of the file";
  } catch (const fes::AtlasError& error) {
    EXPECT_EQ(std::string(error.what()),
              "tide atlas " + path +
                  ": reading field: its values run past the end of the file: it is cut short");
  }
  // code starts at byte 44 of the record, entirely beyond the cut, so even its first character
  // must be refused. This goes through read_stored, where the case above used read_doubles.
  const std::size_t code_start[2] = {3, 0}, code_count[2] = {1, 2};
  char code[2];
  EXPECT_THROW(file->read_stored(varid(*file, "code"), code_start, code_count, code),
               fes::AtlasError);
}

TEST_P(ClassicKinds, HyperslabsOutOfBoundsThrow) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const std::string path = make(dir, kRecordsCdl, "records", GetParam());
  const auto file = open_file(path);
  const int level = varid(*file, "level");  // (time = 4, x = 3)
  // Larger than any slab accepted below. The oversized requests have to be refused before values
  // are written, or they would overrun it.
  std::vector<double> out(64);
  const auto read = [&](std::vector<std::size_t> start, std::vector<std::size_t> count) {
    file->read_doubles(level, start.data(), count.data(), out.data());
  };
  // The last element of the variable: the largest start that still leaves room for one value.
  EXPECT_NO_THROW(read({3, 2}, {1, 1}));
  EXPECT_NO_THROW(read({4, 3}, {0, 0}));  // empty, at the end
  EXPECT_THROW(read({4, 0}, {1, 1}), fes::AtlasError);
  EXPECT_THROW(read({0, 3}, {1, 1}), fes::AtlasError);
  // The start is valid, but 3 + 2 = 5 records would be needed and there are 4.
  EXPECT_THROW(read({3, 0}, {2, 1}), fes::AtlasError);
  EXPECT_THROW(read({0, 1}, {1, 3}), fes::AtlasError);
  // An empty count does not excuse a start beyond the end. 4 is accepted with a count of 0, and 5
  // is not.
  EXPECT_THROW(read({5, 0}, {0, 1}), fes::AtlasError);
  // SIZE_MAX + 2 wraps round to 1, so a check of start + count <= 3 alone would let this pass. The
  // line after it does the same through the count, where 1 + SIZE_MAX wraps to 0.
  EXPECT_THROW(read({0, SIZE_MAX}, {1, 2}), fes::AtlasError);
  EXPECT_THROW(read({0, 1}, {1, SIZE_MAX}), fes::AtlasError);
  try {
    // Column 2 plus 2 values makes 4, past the 3 columns. The message must name start, count and
    // shape, with the record count standing as the first length of the shape.
    read({1, 2}, {1, 2});
    ADD_FAILURE() << "no exception";
  } catch (const fes::AtlasError& error) {
    EXPECT_EQ(std::string(error.what()),
              "tide atlas " + path +
                  ": reading level: start (1, 2) and count (1, 2) lie outside its shape (4, 3)");
  }
  // One entry suffices, because the id must be refused before start and count are looked at. -1 is
  // also what varid returns for an unknown name, and 99 is beyond the file's six variables.
  const std::size_t none[1] = {0};
  EXPECT_THROW(file->read_stored(-1, none, none, out.data()), fes::AtlasError);
  EXPECT_THROW(file->read_stored(99, none, none, out.data()), fes::AtlasError);
  EXPECT_THROW(file->read_doubles(99, none, none, out.data()), fes::AtlasError);
}

// Counts the entries of Linux's /proc/self/fd. The iterator holds a descriptor of its own while it
// runs, which is included every time, so two results can be compared with each other but neither
// is an exact count.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(ClassicFile, OpensOnlyClassicFilesAndKeepsNoDescriptor) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const std::string classic = make(dir, kTypesCdl, "types", Kind::kClassic);
  // Taken after ncgen has finished and before the first open, so that later differences can come
  // only from the library's calls.
  const std::size_t before = open_descriptors();
  {
    const auto source = fes::open_classic_file(classic);
    ASSERT_TRUE(source);
    // A memory mapping stays valid after its descriptor is closed. The count must therefore be
    // back to its old value while the source is still in use, and the read that follows must work
    // without a descriptor.
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(doubles(*source, "odd", {0}, {5}), (std::vector<double>{1, 2, 3, 4, 5}));
  }
  EXPECT_EQ(open_descriptors(), before);

  const std::string netcdf4 = dir.file("types-nc4.nc");
  // Uses the CDL text that make left in the folder. The result is a real NetCDF-4 file, which is
  // valid NetCDF but not classic.
  ASSERT_EQ(std::system((std::string(QUELM_NCGEN) + " -k nc4 -o '" + netcdf4 + "' '" +
                         dir.file("types.cdl") + "'")
                            .c_str()),
            0);
  // Null means "not a classic file", as distinct from the AtlasError for a classic file that is
  // damaged. The cases that follow expect the same answer for plain text, an empty file, an
  // unknown version after "CDF", and a folder.
  EXPECT_EQ(fes::open_classic_file(netcdf4), nullptr);
  std::ofstream(dir.file("text.nc")) << "lon lat\n-9.5 38.7\n";
  EXPECT_EQ(fes::open_classic_file(dir.file("text.nc")), nullptr);
  // Opening the stream is what creates the file. With no bytes in it there is no signature to look
  // at.
  std::ofstream(dir.file("empty.nc")).flush();
  EXPECT_EQ(fes::open_classic_file(dir.file("empty.nc")), nullptr);
  std::ofstream(dir.file("cdf3.nc")) << "CDF\x03 and more";
  EXPECT_EQ(fes::open_classic_file(dir.file("cdf3.nc")), nullptr);
  EXPECT_EQ(fes::open_classic_file(dir.path()), nullptr);  // a folder
  try {
    // A path that does not exist is an error and not a null, so the reason given by the system
    // reaches the user.
    fes::open_classic_file(dir.file("nowhere.nc"));
    ADD_FAILURE() << "no exception";
  } catch (const fes::AtlasError& error) {
    EXPECT_EQ(std::string(error.what()), "tide atlas " + dir.file("nowhere.nc") +
                                             ": cannot be opened as NetCDF (No such file or "
                                             "directory)");
  }
  // The refused files and the missing one were opened or tried as well, so this shows that those
  // paths release their descriptors too.
  EXPECT_EQ(open_descriptors(), before);
}

// Reads of one file from several threads at once, more than kReadsPerRelease of them each (the
// map's pages are let go as they go on).
TEST(ClassicFile, ReadsFromSeveralThreads) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const std::string path = make(dir, generated_cdl(false), "generated", Kind::kOffset64);
  const auto file = open_file(path);
  // Record and fixed variables with values of 1, 2, 4 and 8 bytes, so the threads work in
  // different parts of the file and with different conversions at the same time.
  const std::vector<std::string> names = {"rec_short", "rec_double", "grid_float", "rec_byte"};
  // The whole of each variable, as netCDF-C reads it.
  std::vector<std::vector<double>> whole;
  std::vector<std::vector<std::size_t>> shapes;
  int ncid = -1;
  // The expected values are read before any thread starts. netCDF-C is not thread-safe, so it must
  // not be called from the readers, and only the reader under test runs concurrently.
  ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR);
  for (const auto& name : names) {
    const int v = varid(*file, name);
    std::vector<std::size_t> shape;
    for (int d : file->layout().variables[static_cast<std::size_t>(v)].dimensions)
      shape.push_back(file->layout().dimension_lengths[static_cast<std::size_t>(d)]);
    std::vector<double> values(
        std::accumulate(shape.begin(), shape.end(), std::size_t{1}, std::multiplies<>()));
    ASSERT_EQ(nc_get_var_double(ncid, v, values.data()), NC_NOERR);
    whole.push_back(std::move(values));
    shapes.push_back(std::move(shape));
  }
  nc_close(ncid);

  // The threads count mismatches here instead of asserting each value. The main thread makes the
  // single assertion once they have finished.
  std::atomic<int> wrong{0};
  const auto reader = [&](unsigned seed) {
    // Each thread owns its generator. With the fixed seeds 1 to 4, the requests of a thread are
    // the same in every run, though the way the threads interleave is not.
    std::mt19937 random(seed);
    for (int n = 0; n < 2000; ++n) {
      const std::size_t k = random() % names.size();
      const auto& shape = shapes[k];
      std::vector<std::size_t> start(shape.size()), count(shape.size());
      for (std::size_t d = 0; d < shape.size(); ++d) {
        // start is below the length and count lies between 1 and what is left, so the request is
        // valid and not empty. For length 9 and start 7, count is 1 or 2.
        start[d] = random() % shape[d];
        count[d] = 1 + random() % (shape[d] - start[d]);
      }
      std::vector<double> out(
          std::accumulate(count.begin(), count.end(), std::size_t{1}, std::multiplies<>()));
      file->read_doubles(varid(*file, names[k]), start.data(), count.data(), out.data());
      // The same values picked out of the whole variable.
      std::size_t at = 0;
      // index is the position inside the hyperslab and advances like an odometer, last dimension
      // fastest, in step with at, the position in the returned values.
      std::vector<std::size_t> index(shape.size(), 0);
      for (;;) {
        std::size_t flat = 0;
        // Row-major position in the whole variable. For shape (5, 7, 9), the element (1, 2, 3) is
        // at (1 * 7 + 2) * 9 + 3 = 84.
        for (std::size_t d = 0; d < shape.size(); ++d) flat = flat * shape[d] + start[d] + index[d];
        if (out[at++] != whole[k][flat]) ++wrong;
        // Steps the last index and carries to the left while an index reaches its count. With
        // counts (2, 3), index (0, 2) becomes (1, 0) and d stops at 1. After (1, 2) both wrap, d
        // reaches 0 and the loop ends.
        std::size_t d = shape.size();
        while (d > 0 && ++index[d - 1] == count[d - 1]) index[--d] = 0;
        if (d == 0) break;
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(reader, t + 1);
  // The readers use file, whole and shapes by reference, so they must be joined before those are
  // destroyed and before the result is read.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// ---------------------------------------------------------------------------------------------
// Damaged headers.

// A small CDF-1 file built byte by byte: dimensions x = 2 and the record dimension t, a global
// text attribute, and the variables v(x) short and r(t) int, with one record.
struct TinyFile {
  // The defaults describe a valid file. The tests change single fields, and most fields alter only
  // the number written and not the data that follows, so header and contents contradict each other
  // in a controlled way.
  std::uint32_t dimension_tag = 0x0A;
  std::uint32_t dimension_count = 2;
  std::uint32_t name_length = 0;  // 0: each name's own length
  std::uint32_t attribute_count = 1;
  std::uint32_t attribute_type = NC_CHAR;
  std::uint32_t attribute_length = 5;
  // The bytes really written, kept apart from attribute_length so that the stated length can be
  // false. It must be a multiple of 4, to keep the header aligned, and at least 4, because bytes()
  // subtracts the four letters.
  std::size_t attribute_bytes = 8;  // "tide" and NULs
  std::uint32_t variable_count = 2;
  std::uint32_t rank = 1;  // more: v(x, x, ...)
  // Written for each dimension of v, except the second one when record_dimension_second is set. 0
  // is x and 1 is t.
  std::uint32_t dimension_id = 0;
  std::uint32_t variable_type = NC_SHORT;
  std::uint32_t begin_extra = 0;         // added to v's begin
  bool record_dimension_second = false;  // v(x, t)

  std::string bytes() const {
    std::string out = "CDF\x01";
    const auto u32 = [&](std::uint32_t value) {
      // Numbers in a classic header are big-endian, so the highest byte goes first: 0x0102 is
      // written as 00 00 01 02.
      for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
    };
    const auto name = [&](const std::string& text) {
      // A nonzero name_length replaces the stated length of every name in the file, while the text
      // itself is still written in its true size.
      u32(name_length ? name_length : static_cast<std::uint32_t>(text.size()));
      out += text;
      // Names are padded to a multiple of 4: "x" gets three NULs, and so does "title". The outer %
      // 4 makes the padding 0, not 4, when the size is already a multiple.
      out.append((4 - text.size() % 4) % 4, '\0');
    };
    u32(1);  // numrecs
    u32(dimension_tag);
    u32(dimension_count);
    name("x");
    u32(2);
    name("t");
    // A length of 0 marks t as the record dimension. Its length as read comes from the record
    // count above.
    u32(0);
    u32(0x0C);
    u32(attribute_count);
    name("title");
    u32(attribute_type);
    u32(attribute_length);
    out += "tide" + std::string(attribute_bytes - 4, '\0');
    u32(0x0B);
    u32(variable_count);
    // Each variable: name 8 bytes, rank 4, its dimension ids, ABSENT attributes 8, type 4,
    // vsize 4, begin 4. The values follow the header: v's 4 bytes, then r's record.
    const std::uint32_t v_rank = record_dimension_second ? 2 : rank;
    // Two variables of 32 fixed bytes each, plus 4 for each dimension id of v and the single one
    // of r. By default 84 bytes are already written, so the header ends at 84 + 64 + 8 = 156,
    // where v begins. r follows at 160 and the file ends at 164.
    const std::size_t header = out.size() + 2 * 32 + 4 * (v_rank + 1);
    name("v");
    u32(v_rank);
    for (std::uint32_t d = 0; d < v_rank; ++d)
      u32(d == 1 && record_dimension_second ? 1 : dimension_id);
    u32(0);
    u32(0);
    u32(variable_type);
    // The stated size stays 4 whatever the type and rank are. When v is made NC_DOUBLE, this field
    // still claims that it fits, so the refusal must come from the size worked out from shape and
    // type.
    u32(4);
    u32(static_cast<std::uint32_t>(header + begin_extra));
    name("r");
    u32(1);
    u32(1);
    u32(0);
    u32(0);
    u32(NC_INT);
    u32(4);
    u32(static_cast<std::uint32_t>(header + 4));
    // The length is passed explicitly because the literal contains NULs, at the first of which a
    // plain conversion to string would stop.
    out += std::string("\x00\x07\x00\x09", 4);  // v = 7, 9
    // -2 as a big-endian two's complement integer. It is the only record, so it also ends the
    // file.
    out += std::string("\xFF\xFF\xFF\xFE", 4);  // r = -2
    return out;
  }
};

// What the parser finds wrong with the header of the file at `path`, from the ERROR it throws;
// nullopt when the file opens, or fails for another reason (it cannot be opened at all).
std::optional<std::string> header_problem(const std::string& path) {
  try {
    // The returned source is dropped. What matters is whether the call throws, and with which
    // text.
    fes::open_classic_file(path);
  } catch (const fes::AtlasError& error) {
    const std::string prefix = "tide atlas " + path + ": has a damaged NetCDF header (";
    const std::string what = error.what();
    // Both the prefix and the closing bracket must match before the text between them is cut out,
    // so that an error of another kind is not mistaken for a header problem.
    if (what.rfind(prefix, 0) == 0 && what.back() == ')')
      return what.substr(prefix.size(), what.size() - prefix.size() - 1);
  }
  return std::nullopt;
}

std::string damage(const fixture::TempDir& dir, const TinyFile& tiny) {
  // The same name serves each call, and the stream truncates the old contents. TinyFileBuiltByHand
  // relies on the file still being there after the call.
  const std::string path = dir.file("tiny.nc");
  std::ofstream(path, std::ios::binary) << tiny.bytes();
  try {
    fes::open_classic_file(path);
  } catch (const fes::AtlasError& error) {
    const std::string prefix = "tide atlas " + path + ": has a damaged NetCDF header (";
    const std::string what = error.what();
    // Unlike header_problem, this treats an error of another form as a test failure, since a file
    // that was just written must at least open. An empty result therefore stands for a header that
    // was accepted.
    EXPECT_EQ(what.substr(0, prefix.size()), prefix) << what;
    EXPECT_EQ(what.back(), ')') << what;
    // substr would throw if the message were shorter than the prefix, so a mismatch, already
    // recorded above, yields an empty string.
    return what.substr(0, prefix.size()) == prefix
               ? what.substr(prefix.size(), what.size() - prefix.size() - 1)
               : "";
  }
  return "";
}

TEST(ClassicFile, TinyFileBuiltByHand) {
  fixture::TempDir dir;
  // The control for the damage tests: with its defaults the file is accepted, so a refusal
  // elsewhere comes from the field that was changed. The call also writes the tiny.nc that is
  // opened next.
  EXPECT_EQ(damage(dir, TinyFile{}), "");
  const auto file = open_file(dir.file("tiny.nc"));
  EXPECT_EQ(file->layout().dimension_lengths, (std::vector<std::size_t>{2, 1}));
  EXPECT_EQ(file->layout().attributes.at(0).text, "tide");
  EXPECT_EQ(doubles(*file, "v", {0}, {2}), (std::vector<double>{7, 9}));
  EXPECT_EQ(doubles(*file, "r", {0}, {1}), (std::vector<double>{-2}));
}

TEST(ClassicFile, DamagedHeadersAreRefused) {
  fixture::TempDir dir;
  // Applies one change to a fresh default TinyFile, so no damage carries over from one expectation
  // to the next.
  const auto with = [](auto change) {
    TinyFile tiny;
    change(tiny);
    return tiny;
  };
  // 0x0B is the tag of the variable list, valid in itself but not where the dimensions are
  // expected.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.dimension_tag = 0x0B; })), "bad dimension list");
  // More than 500 million dimensions in a file of 164 bytes. The message shows that the count is
  // judged against what the file can hold, and not discovered by running off its end.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.dimension_count = 0x20000000; })),
            "impossible dimension count");
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.attribute_count = 0x10000; })),
            "impossible attribute count");
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.attribute_length = 0x7FFFFFFF; })),
            "impossible attribute length");
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.attribute_type = 0; })), "bad attribute type");
  // Attributes of up to 16 Mi values, not one more (each number would be a double).
  EXPECT_EQ(damage(dir, with([](TinyFile& t) {
                     // 16777217 characters, written with padding to the next multiple of 4. They
                     // are really in the file, so the refusal can come only from the limit and not
                     // from missing data.
                     t.attribute_length = (1u << 24) + 1;
                     t.attribute_bytes = (1u << 24) + 4;
                   })),
            "impossible attribute length");
  EXPECT_EQ(damage(dir, with([](TinyFile& t) {
                     // Exactly 16777216 characters, already a multiple of 4 and so without
                     // padding. Together with the case above, this fixes the limit to the value.
                     t.attribute_length = 1u << 24;
                     t.attribute_bytes = 1u << 24;
                   })),
            "");
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.attribute_type = NC_UBYTE; })),
            "bad attribute type");  // CDF-5's alone
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.variable_count = 0x1000000; })),
            "impossible variable count");
  // The whole file is shorter than 300 bytes, yet the message speaks of the name's length and not
  // of the end of the file: the length is judged before the name is read.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.name_length = 300; })), "bad name length");
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.name_length = 0x7FFFFFF0; })), "bad name length");
  // bytes() really writes 2000 ids, so the header does not run out and the rank itself is what
  // must be refused.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.rank = 2000; })), "bad variable rank");
  // The file has two dimensions, with ids 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.dimension_id = 2; })), "bad dimension id");
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.variable_type = 12; })), "bad variable type");
  // A type known to the format family but reserved for CDF-5, while this file states version 1.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.variable_type = NC_INT64; })),
            "bad variable type");
  // v would begin at 156 + 8 = 164, exactly the end of the file, with none of its 4 bytes inside.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.begin_extra = 8; })),
            "the values of v run past the end of the file: it is cut short");
  // The offset becomes 2147483548, still positive as a signed 32-bit number, as CDF-1 stores it.
  // It must be compared with the file size without overflowing when the length is added.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.begin_extra = 0x7FFFFF00; })),
            "the values of v run past the end of the file: it is cut short");
  // Two doubles from byte 156 would end at 172, but the file has 164 bytes.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.variable_type = NC_DOUBLE; })),
            "the values of v run past the end of the file: it is cut short");
  // Records are laid out one after another along the first dimension, so a shape v(x, t) has no
  // place in the format.
  EXPECT_EQ(damage(dir, with([](TinyFile& t) { t.record_dimension_second = true; })),
            "the record dimension is not the first dimension of v");

  // Cut anywhere in the header.
  const std::string whole = TinyFile{}.bytes();
  // The last 8 bytes are the values of v and r, so the cuts leave 4 to 155 bytes of the 156-byte
  // header. They begin at 4 because a shorter file lacks the full signature and is not recognised
  // as classic.
  for (std::size_t size = 4; size < whole.size() - 8; ++size) {
    const std::string path = dir.file("cut.nc");
    std::ofstream(path, std::ios::binary) << whole.substr(0, size);
    const auto problem = header_problem(path);
    ASSERT_TRUE(problem) << size;
    // Which message appears depends on where the cut falls: a field may be missing, or a count may
    // no longer fit in what is left. The test accepts these forms but not an unrelated complaint.
    EXPECT_TRUE(*problem == "header runs past the end of the file" ||
                *problem == "the values of v run past the end of the file: it is cut short" ||
                problem->rfind("impossible ", 0) == 0)
        << size << ": " << *problem;
    EXPECT_THROW(fes::open_classic_file(path), fes::AtlasError) << size;
  }
}

TEST_P(ClassicKinds, DamagedNcgenFilesAreRefused) {
  ASSERT_TRUE(tools_present());
  fixture::TempDir dir;
  const std::string path = make(dir, kTypesCdl, "types", GetParam());
  const std::string copy = dir.file("copy.nc");
  // Cut in the values of the last variable, then in the header.
  fs::copy_file(path, copy);
  // Four of the five values stay in the file. Cutting 3 bytes would remove nothing but padding.
  fs::resize_file(copy, fs::file_size(path) - 4);  // after (5 bytes) is padded to 8
  EXPECT_EQ(header_problem(copy),
            "the values of after run past the end of the file: it is cut short");
  fs::resize_file(copy, 200);
  const auto problem = header_problem(copy);
  ASSERT_TRUE(problem);
  // Cut in the variable list: a count that cannot fit in what is left, or a field past the end.
  EXPECT_TRUE(*problem == "header runs past the end of the file" ||
              *problem == "impossible attribute count")
      << *problem;
  // header_problem strips the frame of the message, so the complete text, with path and brackets,
  // is checked once here.
  try {
    fes::open_classic_file(copy);
    ADD_FAILURE() << "no exception";
  } catch (const fes::AtlasError& error) {
    EXPECT_EQ(std::string(error.what()),
              "tide atlas " + copy + ": has a damaged NetCDF header (" + *problem + ")");
  }
  // Two ways of having no header problem: the undamaged original opens, and a missing file fails
  // with an error of another form, which header_problem passes over.
  EXPECT_FALSE(header_problem(path));
  EXPECT_FALSE(header_problem(dir.file("nowhere.nc")));
}

}  // namespace
