// An atlas opened once; the constants of each job read here or in a child process.
#include "job_reading/open_atlas.hpp"

#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "base/atlas_error.hpp"
#include "base/messages.hpp"
#include "job_reading/point_waves.hpp"
#include "job_reading/reader_process.hpp"
#include "reading/atlas_family.hpp"
#include "tide_model/constituents.hpp"

namespace fes {

namespace {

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
        const std::uintmax_t size = std::filesystem::file_size(file.path, error);
        if (!error) survey.bytes += size;
      }
    }
  } catch (const AtlasError&) {
    // reported by the reader, before any file is read
  }
  return survey;
}

// The atlas at `path`, its WARNING lines printed with `print_warnings`. Throws AtlasError.
std::unique_ptr<const Atlas> open_here(const std::string& path, bool print_warnings) {
  auto atlas = std::make_unique<const Atlas>(
      path, [](std::string_view name) { return find_constituent(name); });
  if (print_warnings)
    for (const std::string& warning : atlas->warnings()) print_warning(warning);
  return atlas;
}

std::vector<int> held_constituents(const Atlas& atlas) {
  std::vector<int> held;
  for (const AtlasWave& wave : atlas.waves()) held.push_back(wave.constituent);
  return held;
}

void read_job(const Atlas& atlas, const WaveChoice& choose, const double* lat_deg,
              const double* lon_deg, std::size_t n, AtlasReading& reading, bool unknown_as_nan) {
  const std::vector<std::size_t> which = choose(atlas);
  for (std::size_t w : which) reading.constituents.push_back(atlas.waves()[w].constituent);
  const std::vector<PointWaves> points =
      extract_points(atlas, which, lat_deg, lon_deg, n, unknown_as_nan);
  reading.first.push_back(0);
  for (const PointWaves& point : points) {
    reading.known.insert(reading.known.end(), point.known.begin(), point.known.end());
    reading.first.push_back(reading.known.size());
  }
}

// Runs `step`; 0, or 1 after the ERROR line of what it threw.
int reported(const std::string& path, const std::function<void()>& step) {
  try {
    step();
    return 0;
  } catch (const AtlasError& error) {
    print_error(error.what());
  } catch (const std::exception& error) {  // out of memory and the like
    print_error("tide atlas " + path + ": " + error.what());
  }
  return 1;
}

double child_limit_s(std::uintmax_t bytes, std::size_t n) {
  return kReadingBaseSeconds + kReadingSecondsPerMiB * static_cast<double>(bytes) / (1 << 20) +
         kReadingSecondsPerPoint * static_cast<double>(n);
}

// The reading as bytes: three counts, then the three arrays.
void append(std::vector<char>& bytes, const void* data, std::size_t size) {
  const char* from = static_cast<const char*>(data);
  bytes.insert(bytes.end(), from, from + size);
}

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
  if (count > (bytes.size() - offset) / sizeof(T)) return false;
  values.resize(count);
  std::memcpy(values.data(), bytes.data() + offset, count * sizeof(T));
  offset += count * sizeof(T);
  return true;
}

bool from_bytes(const std::vector<char>& bytes, std::size_t n, AtlasReading& reading) {
  std::size_t offset = 0;
  return take_array(bytes, offset, reading.constituents) &&
         take_array(bytes, offset, reading.first) && take_array(bytes, offset, reading.known) &&
         offset == bytes.size() && reading.first.size() == n + 1 &&
         reading.first.back() == reading.known.size();
}

}  // namespace

std::unique_ptr<OpenAtlas> OpenAtlas::open(const char* atlas_path, bool check_now) {
  if (!atlas_path) {
    print_error("no tide atlas path given");
    return nullptr;
  }
  std::unique_ptr<OpenAtlas> opened(new OpenAtlas(atlas_path));
  const std::string& path = opened->path_;
  const AtlasSurvey files = survey(path);
  if (!files.need_child) {
    const int result = reported(path, [&] {
      opened->atlas_ = open_here(path, true);
      opened->constituents_ = held_constituents(*opened->atlas_);
    });
    return result == 0 ? std::move(opened) : nullptr;
  }
  opened->child_bytes_ = files.bytes;
  if (!check_now) {
    opened->warnings_due_ = true;
    return opened;
  }
  std::vector<char> bytes;
  const int result = read_in_child(path, child_limit_s(files.bytes, 0), bytes, [&] {
    return reported(path, [&] {
      bytes.clear();
      append_array(bytes, held_constituents(*open_here(path, true)));
    });
  });
  if (result != 0) return nullptr;
  std::size_t offset = 0;
  if (!take_array(bytes, offset, opened->constituents_) || offset != bytes.size()) {
    print_error("tide atlas " + path + ": its reader sent values that do not hold together");
    return nullptr;
  }
  return opened;
}

int OpenAtlas::read(const WaveChoice& choose, const double* lat_deg, const double* lon_deg,
                    std::size_t n, AtlasReading& reading, bool unknown_as_nan) const {
  if (atlas_)
    return reported(
        path_, [&] { read_job(*atlas_, choose, lat_deg, lon_deg, n, reading, unknown_as_nan); });
  return read_in_child_process(choose, lat_deg, lon_deg, n, reading, unknown_as_nan);
}

int OpenAtlas::read_in_child_process(const WaveChoice& choose, const double* lat_deg,
                                     const double* lon_deg, std::size_t n, AtlasReading& reading,
                                     bool unknown_as_nan) const {
  const bool print_warnings = warnings_due_.exchange(false);
  std::vector<char> bytes;
  const int result = read_in_child(path_, child_limit_s(child_bytes_, n), bytes, [&] {
    const int read = reported(path_, [&] {
      read_job(*open_here(path_, print_warnings), choose, lat_deg, lon_deg, n, reading,
               unknown_as_nan);
    });
    if (read == 0) bytes = to_bytes(reading);
    return read;
  });
  if (result != 0) return result;
  if (!from_bytes(bytes, n, reading)) {
    print_error("tide atlas " + path_ + ": its reader sent values that do not hold together");
    return 1;
  }
  return 0;
}

}  // namespace fes
