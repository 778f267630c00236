// The floor of reading the benchmark's TPXO atlas: reads with pread, once each, the bytes of
// hRe and hIm of the 14 wave files and of the grid file's mz that the points of a job need
// (the 2 x 2 nodes around each point), ranges sorted and merged, nothing else.
//   bench-tpxo-floor read FOLDER POINTS    the job's bytes; POINTS holds "lon lat ..." lines
//   bench-tpxo-floor check FOLDER          the offsets used agree with what netCDF-C reads
//   bench-tpxo-floor drop FOLDER           drops the folder's files from the page cache
// The offsets rest on the layout bench-tpxo-maker writes: each file ends with its 2-D int
// variables (hRe then hIm, or mz), nx x ny 4-byte big-endian values, ny fastest.
#include <dirent.h>
#include <fcntl.h>
#include <netcdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "extraction_waves.hpp"

namespace {

constexpr long kLonCount = 10800, kLatCount = 5400;
constexpr std::uint64_t kVariableBytes = std::uint64_t{kLonCount} * kLatCount * 4;

struct Variable {
  std::string path;
  std::string name;
  int from_end;  // the variable's begin is the file size minus from_end variables
};

std::vector<Variable> variables(const std::string& folder) {
  std::vector<Variable> all{{folder + "/grid_tpxo9_atlas_30_v5.nc", "mz", 1}};
  for (const char* wave : bench::kExtractionWaves) {
    const std::string path = folder + "/h_" + wave + "_tpxo9_atlas_30_v5.nc";
    all.push_back({path, "hRe", 2});
    all.push_back({path, "hIm", 1});
  }
  return all;
}

std::uint64_t begin_of(const Variable& v, int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw std::runtime_error("cannot stat " + v.path);
  return static_cast<std::uint64_t>(status.st_size) - v.from_end * kVariableBytes;
}

int open_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  return fd;
}

// Node index (i * ny + j) of the 2 x 2 nodes around each point come as (i, j) and (i1, j):
// the lower-left node and the node east of it, each with the node north of it.
std::vector<std::pair<long, long>> node_columns(const std::string& points) {
  std::ifstream in(points);
  if (!in) throw std::runtime_error("cannot read " + points);
  std::vector<std::pair<long, long>> nodes;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double lon = 0, lat = 0;
    if (!(fields >> lon >> lat)) continue;
    const double x = std::fmod(std::fmod(lon, 360.0) + 360.0, 360.0) * 30.0 - 0.5;
    const long i = (static_cast<long>(std::floor(x)) + kLonCount) % kLonCount;
    const long j =
        std::clamp(static_cast<long>(std::floor((lat + 90.0) * 30.0 - 0.5)), 0L, kLatCount - 2);
    nodes.push_back({i, j});
    nodes.push_back({(i + 1) % kLonCount, j});
  }
  return nodes;
}

void read_job(const std::string& folder, const std::string& points) {
  const auto nodes = node_columns(points);
  std::uint64_t reads = 0, bytes = 0;
  char buffer[1 << 16];
  for (const Variable& v : variables(folder)) {
    const int fd = open_file(v.path);
    const std::uint64_t begin = begin_of(v, fd);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // [first, end)
    for (const auto& [i, j] : nodes) {
      const std::uint64_t first = begin + (std::uint64_t(i) * kLatCount + j) * 4;
      ranges.push_back({first, first + 8});
    }
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t k = 0; k < ranges.size();) {
      std::uint64_t first = ranges[k].first, end = ranges[k].second;
      for (++k; k < ranges.size() && ranges[k].first <= end; ++k)
        end = std::max(end, ranges[k].second);
      for (; first < end; first += sizeof buffer) {
        const std::size_t want = std::min<std::uint64_t>(sizeof buffer, end - first);
        if (::pread(fd, buffer, want, static_cast<off_t>(first)) != static_cast<ssize_t>(want))
          throw std::runtime_error("cannot read " + v.path);
        ++reads;
        bytes += want;
      }
    }
    ::close(fd);
  }
  std::printf("%llu reads, %llu bytes\n", static_cast<unsigned long long>(reads),
              static_cast<unsigned long long>(bytes));
}

void check(int status, const std::string& doing) {
  if (status != NC_NOERR) throw std::runtime_error(doing + ": " + nc_strerror(status));
}

// Compares a few nodes of every variable read through netCDF-C with the floor's offsets.
void check_offsets(const std::string& folder) {
  const long probes[][2] = {{0, 0}, {kLonCount - 1, kLatCount - 1}, {5400, 2700}, {123, 4567}};
  for (const Variable& v : variables(folder)) {
    int ncid = -1, varid = -1;
    check(nc_open(v.path.c_str(), NC_NOWRITE, &ncid), v.path);
    check(nc_inq_varid(ncid, v.name.c_str(), &varid), v.path + " " + v.name);
    const int fd = open_file(v.path);
    const std::uint64_t begin = begin_of(v, fd);
    for (const auto& probe : probes) {
      const std::size_t index[2] = {std::size_t(probe[0]), std::size_t(probe[1])};
      int expected = 0;
      check(nc_get_var1_int(ncid, varid, index, &expected), v.path);
      unsigned char raw[4];
      const std::uint64_t at = begin + (std::uint64_t(probe[0]) * kLatCount + probe[1]) * 4;
      if (::pread(fd, raw, 4, static_cast<off_t>(at)) != 4)
        throw std::runtime_error("cannot read " + v.path);
      const std::int32_t got =
          static_cast<std::int32_t>(std::uint32_t(raw[0]) << 24 | std::uint32_t(raw[1]) << 16 |
                                    std::uint32_t(raw[2]) << 8 | raw[3]);
      if (got != expected) throw std::runtime_error(v.path + ": " + v.name + " not where expected");
    }
    ::close(fd);
    check(nc_close(ncid), v.path);
  }
  std::printf("offsets agree with netCDF-C\n");
}

void drop(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) throw std::runtime_error("cannot list " + folder);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = open_file(folder + "/" + entry->d_name);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "read" && argc == 4) || ((mode == "check" || mode == "drop") && argc == 3))) {
    std::fprintf(stderr,
                 "usage: bench-tpxo-floor read FOLDER POINTS | check FOLDER | drop FOLDER\n");
    return 2;
  }
  try {
    if (mode == "read") read_job(argv[2], argv[3]);
    if (mode == "check") check_offsets(argv[2]);
    if (mode == "drop") drop(argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench-tpxo-floor: %s\n", error.what());
    return 1;
  }
  return 0;
}
