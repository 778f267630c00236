// Many threads calling the library at once: on one open atlas of each reading path (classic
// NetCDF from its memory map, NetCDF-4 through HDF5, OTIS binary, GOT ASCII and the NetCDF
// layouts of the other families), on one open atlas per thread, and through the functions that
// open the atlas for the call (a NetCDF-4 atlas in a reader process each). Every result must be
// bit for bit what one thread alone gets, and every thread's handler must receive its own lines
// and no other's.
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
#include "library_calls.hpp"

namespace {

using library_calls::collect;
using library_calls::compute;
using library_calls::kLat;
using library_calls::kLon;
using library_calls::Results;

constexpr int kThreads = 8;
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
