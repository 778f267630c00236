// Reading the atlas constants of a job, here or in a child process.
#include "job_reading/atlas_reading.hpp"

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "base/atlas_error.hpp"
#include "base/constituents.hpp"
#include "base/messages.hpp"
#include "job_reading/point_waves.hpp"
#include "job_reading/reader_process.hpp"
#include "reading/atlas_family.hpp"

namespace fes {

namespace {

// Fills an AtlasReading with the constants at a job's points, in this process when no file of the
// atlas is marked unchecked, else through read_in_child under a time limit. Both ways run
// read_here: directly it fills the caller's reading, while the child's job packs its result with
// to_bytes for from_bytes to unpack and check. Those two must keep the same array order, and the
// element types must stay copyable as bytes.
static_assert(std::is_trivially_copyable_v<WaveConstant>,
              "the constants of points pass between processes as bytes");

// The files of an atlas: whether any needs a child process to be read, and their size.
struct AtlasSurvey {
  bool need_child = false;
  std::uintmax_t bytes = 0;
};

AtlasSurvey survey(const std::string& path) {
  AtlasSurvey survey;
  std::error_code error;
  try {
    for (const FamilyClaim& claim : claim_files(list_atlas_files(path))) {
      for (const FamilyFile& file : claim.files) {
        survey.need_child = survey.need_child || file.unchecked;
        // The error_code form does not throw, so a file whose size cannot be had just adds nothing
        // to the time limit.
        const std::uintmax_t size = std::filesystem::file_size(file.path, error);
        if (!error) survey.bytes += size;
      }
    }
  } catch (const AtlasError&) {
    // reported by the reader, before any file is read
  }
  return survey;
}

// Appends to `reading` without clearing it, so it must come in empty; after a failure it may hold
// the constituents without the points.
int read_here(const std::string& path, const WaveChoice& choose, const double* lat_deg,
              const double* lon_deg, std::size_t n, AtlasReading& reading, bool unknown_as_nan) {
  try {
    const Atlas atlas(path, [](std::string_view name) { return find_constituent(name); });
    for (const std::string& warning : atlas.warnings()) print_warning(warning);
    for (const AtlasWave& wave : atlas.waves()) reading.constituents.push_back(wave.constituent);
    const std::vector<std::size_t> which = choose(atlas);
    const std::vector<PointWaves> points =
        extract_points(atlas, which, lat_deg, lon_deg, n, unknown_as_nan);
    // With this leading 0, n points give n + 1 offsets: points with 2, 0 and 3 constants give 0,
    // 2, 2, 5, the equal pair marking the point that knows none.
    reading.first.push_back(0);
    for (const PointWaves& point : points) {
      reading.known.insert(reading.known.end(), point.known.begin(), point.known.end());
      reading.first.push_back(reading.known.size());
    }
    return 0;
  } catch (const AtlasError& error) {
    print_error(error.what());
  } catch (const std::exception& error) {  // out of memory and the like
    print_error(atlas_message(path, error.what()));
  }
  return 1;
}

// The reading as bytes: three counts, then the three arrays.
void append(std::vector<char>& bytes, const void* data, std::size_t size) {
  const char* from = static_cast<const char*>(data);
  bytes.insert(bytes.end(), from, from + size);
}

// Each count goes as 64 bits right before its own array, so three 8-byte offsets take 8 + 24 = 32
// bytes.
template <typename T>
void append_array(std::vector<char>& bytes, const std::vector<T>& values) {
  const std::uint64_t count = values.size();
  append(bytes, &count, sizeof count);
  append(bytes, values.data(), values.size() * sizeof(T));
}

std::vector<char> to_bytes(const AtlasReading& reading) {
  std::vector<char> bytes;
  append_array(bytes, reading.constituents);
  append_array(bytes, reading.first);
  append_array(bytes, reading.known);
  return bytes;
}

// The array at `offset` of `bytes`; false when the bytes end before it does.
template <typename T>
bool take_array(const std::vector<char>& bytes, std::size_t& offset, std::vector<T>& values) {
  std::uint64_t count = 0;
  if (bytes.size() - offset < sizeof count) return false;
  std::memcpy(&count, bytes.data() + offset, sizeof count);
  offset += sizeof count;
  // Divides because count * sizeof(T) could overflow: with 20 bytes left and 8-byte elements, 20 /
  // 8 = 2, so a count of 3 is refused before resize allocates for it.
  if (count > (bytes.size() - offset) / sizeof(T)) return false;
  values.resize(count);
  std::memcpy(values.data(), bytes.data() + offset, count * sizeof(T));
  offset += count * sizeof(T);
  return true;
}

bool from_bytes(const std::vector<char>& bytes, std::size_t n, AtlasReading& reading) {
  std::size_t offset = 0;
  // No byte may be left over, and the size test must precede back(), which needs a non-empty
  // vector. On false, `reading` may already be partly overwritten.
  return take_array(bytes, offset, reading.constituents) &&
         take_array(bytes, offset, reading.first) && take_array(bytes, offset, reading.known) &&
         offset == bytes.size() && reading.first.size() == n + 1 &&
         reading.first.back() == reading.known.size();
}

}  // namespace

int read_atlas(const char* atlas_path, const WaveChoice& choose, const double* lat_deg,
               const double* lon_deg, std::size_t n, AtlasReading& reading, bool unknown_as_nan) {
  if (!atlas_path) {
    print_error("no tide atlas path given");
    return 1;
  }
  const std::string path = atlas_path;
  const AtlasSurvey files = survey(path);
  if (!files.need_child)
    return read_here(path, choose, lat_deg, lon_deg, n, reading, unknown_as_nan);
  // For 512 MiB of files and 1000 points: 10 + 512 + 10 = 532 seconds.
  const double limit_s = kReadingBaseSeconds +
                         kReadingSecondsPerMiB * static_cast<double>(files.bytes) / (1 << 20) +
                         kReadingSecondsPerPoint * static_cast<double>(n);
  std::vector<char> bytes;
  const int result = read_in_child(path, limit_s, bytes, [&] {
    if (read_here(path, choose, lat_deg, lon_deg, n, reading, unknown_as_nan) != 0) return 1;
    bytes = to_bytes(reading);
    return 0;
  });
  if (result != 0) return result;
  if (!from_bytes(bytes, n, reading)) {
    print_error(atlas_message(path, "its reader sent values that do not hold together"));
    return 1;
  }
  return 0;
}

}  // namespace fes
