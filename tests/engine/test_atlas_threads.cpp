// Many threads calling the library at once: on one open atlas of each reading path (classic
// NetCDF from its memory map, NetCDF-4 in its reader process, OTIS binary, GOT ASCII and the
// NetCDF layouts of the other families), on one open atlas per thread, and through the
// functions that open the atlas for the call. Every result must be bit for bit what one thread
// alone gets, and every thread's handler must receive its own lines and no other's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fes2004.h"

namespace {

// Under AddressSanitizer and ThreadSanitizer a reader process forked while other threads run
// may stall in the sanitizer's own locks until the library stops it (seen under ThreadSanitizer
// when other tests load both cores); the release build runs the cases that fork so. An atlas
// opened before the threads start forks its reader then, and runs everywhere.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kForkStallsUnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kForkStallsUnderSanitizers = true;
#else
constexpr bool kForkStallsUnderSanitizers = false;
#endif
#else
constexpr bool kForkStallsUnderSanitizers = false;
#endif

constexpr int kThreads = 8;
constexpr auto npos = std::string::npos;
constexpr int kRounds = 3;

std::string atlas_path(const std::string& name) {
  if (name == "iberia-sample.nc") return QUELM_SOURCE_DIR "/data/iberia-sample.nc";
  if (name == "TPXO9_atlas_v5.nc") {
    // The Tide Model Driver 3.0 fixture of test_maker_layouts.cpp, written once by ncgen and
    // removed when the program ends.
    static const struct Written {
      std::string path = std::filesystem::temp_directory_path().string() + "/quelm-threads-" +
                         std::to_string(getpid()) + "-TPXO9_atlas_v5.nc";
      Written() {
        const std::string command = std::string(QUELM_NCGEN) + " -o '" + path + "' '" +
                                    QUELM_SOURCE_DIR +
                                    "/tests/engine/maker-layouts/tmd3global/TPXO9_atlas_v5.nc.cdl'";
        if (std::system(command.c_str()) != 0) path.clear();
      }
      ~Written() { std::filesystem::remove(path); }
    } written;
    return written.path;
  }
  return QUELM_SOURCE_DIR "/tests/tools/library-atlases/" + name;
}

// Sea points of the atlases around Iberia, and one off every grid (a WARNING line each call)
// but that of the global Tide Model Driver 3.0 file.
const std::vector<double> kLat = {38.5, 41.2, 37.0, 39.7, 60.0};
const std::vector<double> kLon = {-10.2, -12.3, -9.5, -11.4, 20.0};

// Lines a thread's handler received.
void collect(int level, const char* text, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(
      (level == FES2004_ERROR ? "ERROR: " : "WARNING: ") + std::string(text));
}

// What one thread computes on an open atlas, and the lines it is told.
struct Results {
  std::vector<double> amplitude_m, phase_deg;  // every held wave at every point
  std::vector<double> column_amplitude_m;      // the 14 extraction columns
  std::vector<double> elevation_m;             // 24 hourly samples at every point
  std::vector<std::string> lines;
  int status = 0;

  bool operator==(const Results& other) const {
    auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
      return a.size() == b.size() &&
             (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
    };
    return same(amplitude_m, other.amplitude_m) && same(phase_deg, other.phase_deg) &&
           same(column_amplitude_m, other.column_amplitude_m) &&
           same(elevation_m, other.elevation_m) && lines == other.lines && status == other.status;
  }
};

// Constants, extraction and prediction at the points (lats, lons) on `atlas`; with a null
// atlas, the functions that open `path` for the call.
Results compute(fes2004_atlas* atlas, const std::string& path,
                const std::vector<double>& lats = kLat, const std::vector<double>& lons = kLon) {
  Results r;
  fes2004_set_message_handler(collect, &r.lines);
  const int n = static_cast<int>(lats.size());
  if (atlas) {
    const int waves = fes2004_atlas_wave_count(atlas);
    r.amplitude_m.assign(static_cast<std::size_t>(n * waves), -1.0);
    r.phase_deg.assign(r.amplitude_m.size(), -1.0);
    r.status |= fes2004_atlas_constants(atlas, n, lats.data(), lons.data(), waves, nullptr,
                                        r.amplitude_m.data(), r.phase_deg.data(),
                                        1 | FES2004_UNKNOWN_AS_NAN);
  }
  std::vector<double> amplitude(static_cast<std::size_t>(n * FES2004_WAVE_COUNT), -1.0);
  std::vector<double> phase(amplitude.size(), -1.0);
  std::vector<double*> amplitude_rows, phase_rows;
  for (int i = 0; i < n; ++i) {
    amplitude_rows.push_back(&amplitude[static_cast<std::size_t>(i * FES2004_WAVE_COUNT)]);
    phase_rows.push_back(&phase[static_cast<std::size_t>(i * FES2004_WAVE_COUNT)]);
  }
  r.status |= atlas ? fes2004_atlas_extraction(atlas, n, lats.data(), lons.data(),
                                               amplitude_rows.data(), phase_rows.data(), 1)
                    : fes2004_extraction(path.c_str(), n, lats.data(), lons.data(),
                                         amplitude_rows.data(), phase_rows.data(), 1);
  r.column_amplitude_m = amplitude;
  std::vector<double> lat, lon, hours;
  for (int i = 0; i < n; ++i) {
    for (int h = 0; h < 24; ++h) {
      lat.push_back(lats[static_cast<std::size_t>(i)]);
      lon.push_back(lons[static_cast<std::size_t>(i)]);
      hours.push_back(8760.0 * 3 + h);
    }
  }
  r.elevation_m.assign(hours.size(), -1.0);
  const int count = static_cast<int>(hours.size());
  r.status |= atlas ? fes2004_atlas_prediction(atlas, 2, count, lat.data(), lon.data(),
                                               hours.data(), 0, nullptr, r.elevation_m.data(), 1)
                    : fes2004_prediction(path.c_str(), 2, count, lat.data(), lon.data(),
                                         hours.data(), r.elevation_m.data(), 1);
  fes2004_set_message_handler(nullptr, nullptr);
  return r;
}

// Runs `work(t)` on kThreads threads released together.
template <typename Work>
void on_threads(const Work& work) {
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < kThreads) std::this_thread::yield();
      work(t);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

struct ThreadCase {
  const char* atlas;
  const char* path;  // the reading path it takes
};

const ThreadCase kCases[] = {
    {"tpxo", "classic NetCDF, TPXO atlas files and their grid file"},
    {"iberia-sample.nc", "NetCDF-4, read by its reader process"},
    {"TPXO9_atlas_v5.nc", "NetCDF-4 file of the Tide Model Driver 3.0, all waves in one file"},
    {"otis", "OTIS binary records"},
    {"got-ascii", "GOT ASCII grids"},
    {"got", "classic NetCDF, GOT layout"},
    {"eot20", "classic NetCDF, EOT20 layout"},
    {"hamtide", "classic NetCDF, HAMTIDE layout"},
    {"2012", "classic NetCDF, per-wave files"},
};

// The NetCDF-4 atlases, read by a reader process.
bool read_by_a_reader_process(const ThreadCase& c) {
  return std::string(c.atlas).find(".nc") != npos;
}

class AtlasThreads : public testing::TestWithParam<ThreadCase> {};

TEST_P(AtlasThreads, OneOpenAtlasGivesEveryThreadWhatOneThreadGets) {
  const std::string path = atlas_path(GetParam().atlas);
  fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
  ASSERT_NE(atlas, nullptr) << path;
  ASSERT_GT(fes2004_atlas_wave_count(atlas), 0);
  const Results alone = compute(atlas, path);
  ASSERT_EQ(alone.status, 0);
  // The point off every grid: at least a line for each of the three calls.
  if (std::string(GetParam().atlas) != "TPXO9_atlas_v5.nc") {
    ASSERT_GE(alone.lines.size(), 3u);
  }
  std::vector<std::vector<Results>> got(kThreads, std::vector<Results>(kRounds));
  on_threads([&](int t) {
    for (int round = 0; round < kRounds; ++round) got[t][round] = compute(atlas, path);
  });
  fes2004_atlas_close(atlas);
  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round)
      EXPECT_TRUE(got[t][round] == alone) << "thread " << t << " round " << round;
}

TEST_P(AtlasThreads, AtlasesOpenedForEachCallGiveWhatOneThreadGets) {
  if (kForkStallsUnderSanitizers && read_by_a_reader_process(GetParam()))
    GTEST_SKIP() << "a NetCDF-4 reader process forked for each call while threads run, under a "
                    "sanitizer";
  const std::string path = atlas_path(GetParam().atlas);
  const Results alone = compute(nullptr, path);
  ASSERT_EQ(alone.status, 0);
  std::vector<Results> got(kThreads);
  on_threads([&](int t) { got[t] = compute(nullptr, path); });
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(got[t] == alone) << "thread " << t;
}

// Threads asking for other points at once: a reader that keeps what one job read for the next
// wave of that job (the land mask of an OTIS model) must give each job its own nodes.
TEST_P(AtlasThreads, ThreadsAtPointsOfTheirOwnGetWhatEachGetsAlone) {
  const std::string path = atlas_path(GetParam().atlas);
  fes2004_atlas* atlas = fes2004_atlas_open(path.c_str(), 1);
  ASSERT_NE(atlas, nullptr) << path;
  // Thread t asks for sea point t % 4 alone: the points lie 1.7 to 5 degrees apart, more than a
  // cell of the OTIS model (1 degree), so that each of its jobs reads cells of its own.
  auto points_of = [](int t, const std::vector<double>& all) {
    return std::vector<double>{all[static_cast<std::size_t>(t % 4)]};
  };
  std::vector<Results> alone;
  for (int t = 0; t < kThreads; ++t)
    alone.push_back(compute(atlas, path, points_of(t, kLat), points_of(t, kLon)));
  std::vector<std::vector<Results>> got(kThreads, std::vector<Results>(kRounds));
  on_threads([&](int t) {
    for (int round = 0; round < kRounds; ++round)
      got[t][round] = compute(atlas, path, points_of(t, kLat), points_of(t, kLon));
  });
  fes2004_atlas_close(atlas);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(alone[t].status, 0);
    for (int round = 0; round < kRounds; ++round)
      EXPECT_TRUE(got[t][round] == alone[t]) << "thread " << t << " round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(ReadingPaths, AtlasThreads, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ThreadCase>& info) {
                           std::string name = info.param.atlas;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return "atlas_" + name;
                         });

// Each thread opens, reads and closes atlases of another family, all at once.
TEST(AtlasThreadsAcrossFamilies, OneOpenAtlasPerThread) {
  if (kForkStallsUnderSanitizers)
    GTEST_SKIP() << "NetCDF-4 reader processes forked as threads open atlases, under a "
                    "sanitizer";
  std::vector<Results> alone;
  for (const ThreadCase& c : kCases) {
    fes2004_atlas* atlas = fes2004_atlas_open(atlas_path(c.atlas).c_str(), 1);
    ASSERT_NE(atlas, nullptr) << c.atlas;
    alone.push_back(compute(atlas, ""));
    fes2004_atlas_close(atlas);
  }
  std::vector<std::vector<Results>> got(kThreads);
  std::vector<int> opened(kThreads, 0);
  on_threads([&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      const std::size_t family = static_cast<std::size_t>(t + round) % std::size(kCases);
      std::vector<std::string> lines;
      fes2004_set_message_handler(collect, &lines);
      fes2004_atlas* atlas = fes2004_atlas_open(atlas_path(kCases[family].atlas).c_str(), 1);
      fes2004_set_message_handler(nullptr, nullptr);
      if (!atlas) continue;
      ++opened[t];
      got[t].push_back(compute(atlas, ""));
      fes2004_atlas_close(atlas);
      EXPECT_TRUE(got[t].back() == alone[family]) << "thread " << t << ", " << kCases[family].atlas;
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(opened[t], kRounds) << "thread " << t;
}

}  // namespace
