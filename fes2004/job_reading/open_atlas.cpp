// An atlas opened once; the constants of each job read here or in its reader process.
#include "job_reading/open_atlas.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "base/atlas_error.hpp"
#include "base/constituents.hpp"
#include "base/messages.hpp"
#include "job_reading/kept_nodes.hpp"
#include "job_reading/point_waves.hpp"
#include "reading/atlas_family.hpp"

namespace fes {

// An open atlas: the waves read through fields that keep the nodes of the jobs
// (KeptNodesField) when its files are read chunk by chunk, else as the atlas has them.
// The other quantities' fields, per quantity, line up with the atlas's waves: a wave that does
// not give the quantity has no field there.
struct HeldAtlas {
  std::unique_ptr<const Atlas> atlas;
  std::vector<AtlasWave> kept_waves;
  std::vector<std::vector<AtlasWave>> quantity_waves;  // by current_index
  const std::vector<AtlasWave>& waves() const {
    return kept_waves.empty() ? atlas->waves() : kept_waves;
  }
  const std::vector<AtlasWave>& waves(FieldQuantity quantity) const {
    if (quantity == FieldQuantity::elevation) return waves();
    return quantity_waves[current_index(quantity)];
  }
};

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

// The indices into atlas.waves() of the waves `choice` picks.
std::vector<std::size_t> chosen_waves(const Atlas& atlas, const WaveChoice& choice) {
  std::vector<std::size_t> which;
  const std::vector<AtlasWave>& waves = atlas.waves();
  if (choice.constituents && choice.in_listed_order) {
    for (int constituent : *choice.constituents) {
      if (const AtlasWave* wave = atlas.find(constituent))
        which.push_back(static_cast<std::size_t>(wave - waves.data()));
    }
    return which;
  }
  for (std::size_t w = 0; w < waves.size(); ++w) {
    const std::vector<int>* listed = choice.constituents ? &*choice.constituents : nullptr;
    if (!listed || std::find(listed->begin(), listed->end(), waves[w].constituent) != listed->end())
      which.push_back(w);
  }
  return which;
}

// Reads the job from `waves`: those of `atlas`, or fields over them (of the quantity chosen:
// the waves that have no field of it are passed over).
void read_job(const Atlas& atlas, const std::vector<AtlasWave>& waves, const WaveChoice& choice,
              const double* lat_deg, const double* lon_deg, std::size_t n, AtlasReading& reading,
              bool unknown_as_nan, double reach_km) {
  std::vector<std::size_t> which = chosen_waves(atlas, choice);
  which.erase(std::remove_if(which.begin(), which.end(),
                             [&waves](std::size_t w) { return waves[w].field == nullptr; }),
              which.end());
  for (std::size_t w : which) reading.constituents.push_back(waves[w].constituent);
  const std::vector<PointWaves> points = extract_points(
      waves, which, lat_deg, lon_deg, n, unknown_as_nan, reach_km, choice.point_lines);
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
    print_error(atlas_message(path, error.what()));
  }
  return 1;
}

double job_limit_s(std::uintmax_t bytes, std::size_t n) {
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
  if (count > 0) std::memcpy(values.data(), bytes.data() + offset, count * sizeof(T));
  offset += count * sizeof(T);
  return true;
}

// The reading a reader process sent, whole and consistent: offsets from 0 that never
// decrease and end at the values' count, constituents of the table, at most one value of
// each wave read per point. false for anything else (a reader misled by a damaged file).
bool from_bytes(const std::vector<char>& bytes, std::size_t n, AtlasReading& reading) {
  std::size_t offset = 0;
  if (!take_array(bytes, offset, reading.constituents) ||
      !take_array(bytes, offset, reading.first) || !take_array(bytes, offset, reading.known) ||
      offset != bytes.size() || reading.first.size() != n + 1 || reading.first.front() != 0 ||
      reading.first.back() != reading.known.size() ||
      !std::is_sorted(reading.first.begin(), reading.first.end()))
    return false;
  const std::size_t table = constituents().size();
  const auto read = [&](int constituent) {
    return std::find(reading.constituents.begin(), reading.constituents.end(), constituent) !=
           reading.constituents.end();
  };
  for (int constituent : reading.constituents)
    if (constituent < 0 || static_cast<std::size_t>(constituent) >= table) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (reading.first[i + 1] - reading.first[i] > reading.constituents.size()) return false;
  return std::all_of(reading.known.begin(), reading.known.end(),
                     [&](const WaveConstant& value) { return read(value.constituent); });
}

// The most bytes a reading of n points can take: every wave of the table at every point.
std::size_t reading_bytes_bound(std::size_t n) {
  const std::size_t table = constituents().size();
  return 3 * sizeof(std::uint64_t) + table * sizeof(int) + (n + 1) * sizeof(std::size_t) +
         n * table * sizeof(WaveConstant);
}

// A job as its reader process is sent it: whether it prints the atlas's lines, whether it takes
// unknown values as NaN, its reach, the choice of waves, the points.
struct ReaderJob {
  bool print_warnings = false;
  bool unknown_as_nan = false;
  double reach_km = 0.0;
  WaveChoice choice;
  std::vector<double> lat_deg, lon_deg;
};

void append_flag(std::vector<char>& bytes, bool flag) { bytes.push_back(flag ? 1 : 0); }

bool take_flag(const std::vector<char>& bytes, std::size_t& offset, bool& flag) {
  if (offset >= bytes.size()) return false;
  flag = bytes[offset++] != 0;
  return true;
}

std::vector<char> to_bytes(const ReaderJob& job) {
  std::vector<char> bytes;
  append_flag(bytes, job.print_warnings);
  append_flag(bytes, job.unknown_as_nan);
  append(bytes, &job.reach_km, sizeof job.reach_km);
  append_flag(bytes, job.choice.in_listed_order);
  append_flag(bytes, job.choice.constituents.has_value());
  append_array(bytes, job.choice.constituents.value_or(std::vector<int>()));
  append_array(bytes, job.lat_deg);
  append_array(bytes, job.lon_deg);
  return bytes;
}

bool from_bytes(const std::vector<char>& bytes, ReaderJob& job) {
  std::size_t offset = 0;
  bool listed = false;
  std::vector<int> constituents;
  if (!take_flag(bytes, offset, job.print_warnings) ||
      !take_flag(bytes, offset, job.unknown_as_nan) || bytes.size() - offset < sizeof job.reach_km)
    return false;
  std::memcpy(&job.reach_km, bytes.data() + offset, sizeof job.reach_km);
  offset += sizeof job.reach_km;
  if (!take_flag(bytes, offset, job.choice.in_listed_order) || !take_flag(bytes, offset, listed) ||
      !take_array(bytes, offset, constituents) || !take_array(bytes, offset, job.lat_deg) ||
      !take_array(bytes, offset, job.lon_deg))
    return false;
  if (listed) job.choice.constituents = std::move(constituents);
  return offset == bytes.size() && job.lat_deg.size() == job.lon_deg.size();
}

std::shared_ptr<HeldAtlas> hold(std::unique_ptr<const Atlas> atlas, bool keep_nodes) {
  auto held = std::make_shared<HeldAtlas>();
  const std::size_t per_wave = kKeptNodesPerAtlas / std::max<std::size_t>(atlas->waves().size(), 1);
  if (keep_nodes)
    for (const AtlasWave& wave : atlas->waves())
      held->kept_waves.push_back(
          {wave.constituent, wave.name, std::make_unique<KeptNodesField>(*wave.field, per_wave)});
  for (std::size_t q = 0; q < kCurrentFieldCount; ++q) {
    std::vector<AtlasWave>& waves = held->quantity_waves.emplace_back();
    for (const AtlasWave& wave : atlas->waves()) {
      const WaveField* field = wave.field->quantity_field(static_cast<FieldQuantity>(q + 1));
      // Read as they come (a share of 0 nodes kept): the nodes kept are the elevations' alone.
      waves.push_back({wave.constituent, wave.name,
                       field ? std::make_unique<KeptNodesField>(*field, 0) : nullptr});
    }
  }
  held->atlas = std::move(atlas);
  return held;
}

// The constituents of the waves that have a field of each current quantity.
std::array<std::vector<int>, kCurrentFieldCount> constituents_with_fields(const HeldAtlas& held) {
  std::array<std::vector<int>, kCurrentFieldCount> constituents;
  for (std::size_t q = 0; q < kCurrentFieldCount; ++q)
    for (const AtlasWave& wave : held.quantity_waves[q])
      if (wave.field) constituents[q].push_back(wave.constituent);
  return constituents;
}

}  // namespace

ServeJob serve_atlas_jobs(const std::string& path) {
  return [path, held = std::shared_ptr<HeldAtlas>()](const JobBytes& request,
                                                     JobBytes& reply) mutable {
    ReaderJob job;
    if (!from_bytes(request, job)) {
      print_error(atlas_message(path, "its reader was sent a job that does not hold together"));
      return 1;
    }
    AtlasReading reading;
    const int read = reported(path, [&] {
      if (!held) held = hold(open_here(path, job.print_warnings), false);
      read_job(*held->atlas, held->waves(), job.choice, job.lat_deg.data(), job.lon_deg.data(),
               job.lat_deg.size(), reading, job.unknown_as_nan, job.reach_km);
    });
    if (read == 0) reply = to_bytes(reading);
    return read;
  };
}

std::unique_ptr<OpenAtlas> OpenAtlas::open(const char* atlas_path) {
  return open(atlas_path, false);
}

std::unique_ptr<OpenAtlas> OpenAtlas::open_guarded(const char* atlas_path) {
  return open(atlas_path, true);
}

std::unique_ptr<OpenAtlas> OpenAtlas::open(const char* atlas_path, bool guarded) {
  if (!atlas_path) {
    print_error("no tide atlas path given");
    return nullptr;
  }
  std::unique_ptr<OpenAtlas> opened(new OpenAtlas(atlas_path));
  const std::string& path = opened->path_;
  // Files read chunk by chunk (NetCDF-4, HDF5) are those a reader process guards.
  const AtlasSurvey files = survey(path);
  if (!guarded || !files.need_child) {
    const int result = reported(path, [&] {
      opened->held_ = hold(open_here(path, true), files.need_child);
      opened->constituents_ = held_constituents(*opened->held_->atlas);
      opened->field_constituents_ = constituents_with_fields(*opened->held_);
    });
    return result == 0 ? std::move(opened) : nullptr;
  }
  const std::optional<std::string> program = installed_reader_program();
  opened->reader_ = std::make_unique<ReaderProcess>(
      path, ReaderProgram{program.value_or(""), {path}}, serve_atlas_jobs(path));
  opened->reader_bytes_ = files.bytes;
  opened->warnings_due_ = true;
  // The first job, at no point: the atlas opened, its lines printed, its waves listed.
  AtlasReading reading;
  if (opened->read_in_reader(WaveChoice{}, nullptr, nullptr, 0, reading, false, 0.0) != 0)
    return nullptr;
  opened->constituents_ = std::move(reading.constituents);
  return opened;
}

int OpenAtlas::read(const WaveChoice& choice, const double* lat_deg, const double* lon_deg,
                    std::size_t n, AtlasReading& reading, bool unknown_as_nan,
                    double reach_km) const {
  if (held_)
    return reported(path_, [&] {
      read_job(*held_->atlas, held_->waves(choice.quantity), choice, lat_deg, lon_deg, n, reading,
               unknown_as_nan, reach_km);
    });
  if (choice.quantity != FieldQuantity::elevation) {
    print_error(atlas_message(path_, "its currents are read only on an atlas opened once"));
    return 1;
  }
  return read_in_reader(choice, lat_deg, lon_deg, n, reading, unknown_as_nan, reach_km);
}

int OpenAtlas::read_in_reader(const WaveChoice& choice, const double* lat_deg,
                              const double* lon_deg, std::size_t n, AtlasReading& reading,
                              bool unknown_as_nan, double reach_km) const {
  ReaderJob job;
  job.unknown_as_nan = unknown_as_nan;
  job.reach_km = reach_km;
  job.choice = choice;
  if (n > 0) {
    job.lat_deg.assign(lat_deg, lat_deg + n);
    job.lon_deg.assign(lon_deg, lon_deg + n);
  }
  JobBytes reply;
  {
    const std::lock_guard<std::mutex> one_job_at_a_time(jobs_);
    job.print_warnings = std::exchange(warnings_due_, false);
    if (reader_->run(to_bytes(job), job_limit_s(reader_bytes_, n), reading_bytes_bound(n), reply) !=
        0)
      return 1;
  }
  if (!from_bytes(reply, n, reading)) {
    print_error(atlas_message(path_, "its reader sent values that do not hold together"));
    return 1;
  }
  return 0;
}

}  // namespace fes
