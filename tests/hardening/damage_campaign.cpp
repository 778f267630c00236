// Damaged atlases against the built tools: none may crash or hang either tool.
//   damage_campaign BINDIR WORKDIR VARIANTS [FIRST]
// Writes two small deflated, chunked NetCDF-4 atlases of the 14 waves into WORKDIR/seed, one
// single file and one folder of per-wave files, copies the OTIS models (one of them polar) and
// the GOT ASCII grid of tests/hardening/atlases/ beside them (the grid also gzipped), writes its
// Tide Model Driver 3.0 file (tmd3/CATS2008_v2023.cdl) as NetCDF-4 with ncgen, then runs
// variants FIRST to FIRST+VARIANTS-1. Variant v damages a copy of one atlas file, cut short or with
// bytes changed in its first 8 KiB or anywhere, drawn from a generator seeded with v alone, so a
// variant is the same on every run; the layout, the tool and the kind of damage take turns. Each
// run must either complete (status 1, its output written) or be refused (status -1) with an ERROR
// line naming the atlas (the damaged file, or for a folder the folder or one of its files: a reader
// that dies may die in another wave's file than the damaged one), leaving the folder as it was. A
// run still going after 5 minutes is a hang. The damaged atlas and the output of every failed
// variant are kept in WORKDIR/findings. Prints the counts and the time taken; exits with 1 when a
// variant failed.
#include <netcdf.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kWaves[] = {"2N2",  "K1",  "K2", "M2", "M4", "Mf", "Mm",
                              "MSqm", "Mtm", "N2", "O1", "Q1", "P1", "S2"};
constexpr int kLonCount = 24, kLatCount = 16;  // 1-degree grid from 20 W, 30 N
constexpr std::size_t kChunk[2] = {8, 8};      // several chunks per variable
constexpr int kHangSeconds = 300;

void check(int status, const std::string& doing) {
  if (status != NC_NOERR) throw std::runtime_error(doing + ": " + nc_strerror(status));
}

// A NetCDF-4 file over lat and lon holding, for each name, the pair <name>amplitude and
// <name>phase: deflate level 4 with shuffle, 8 x 8 chunks, land (a corner) as fill values.
void write_atlas(const std::string& path, const std::vector<std::string>& prefixes) {
  int ncid = -1, dims[2], lat_var = -1, lon_var = -1;
  check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &ncid), "create " + path);
  check(nc_def_dim(ncid, "lat", kLatCount, &dims[0]), "lat dim");
  check(nc_def_dim(ncid, "lon", kLonCount, &dims[1]), "lon dim");
  check(nc_def_var(ncid, "lat", NC_DOUBLE, 1, &dims[0], &lat_var), "lat var");
  check(nc_def_var(ncid, "lon", NC_DOUBLE, 1, &dims[1], &lon_var), "lon var");
  const float fill = 1e20f;
  std::vector<int> ids;
  for (const std::string& prefix : prefixes) {
    for (const char* part : {"amplitude", "phase"}) {
      int id = -1;
      const std::string name = prefix + part;
      check(nc_def_var(ncid, name.c_str(), NC_FLOAT, 2, dims, &id), "def " + name);
      check(nc_def_var_chunking(ncid, id, NC_CHUNKED, kChunk), "chunking " + name);
      check(nc_def_var_deflate(ncid, id, 1, 1, 4), "deflate " + name);
      check(nc_def_var_fill(ncid, id, 0, &fill), "fill " + name);
      const std::string units = part[0] == 'a' ? "cm" : "degrees";
      check(nc_put_att_text(ncid, id, "units", units.size(), units.c_str()), "units");
      ids.push_back(id);
    }
  }
  check(nc_enddef(ncid), "enddef");
  std::vector<double> lat(kLatCount), lon(kLonCount);
  for (int j = 0; j < kLatCount; ++j) lat[j] = 30 + j;
  for (int i = 0; i < kLonCount; ++i) lon[i] = -20 + i;
  check(nc_put_var_double(ncid, lat_var, lat.data()), "put lat");
  check(nc_put_var_double(ncid, lon_var, lon.data()), "put lon");
  for (std::size_t k = 0; k < ids.size(); ++k) {
    std::vector<float> values(kLatCount * kLonCount);
    for (int j = 0; j < kLatCount; ++j)
      for (int i = 0; i < kLonCount; ++i) {
        const bool land = i > 18 && j > 10;
        const double value = k % 2 == 0 ? 20 + 10 * std::sin(0.3 * i + k) + j
                                        : std::fmod(40.0 * k + 7 * i + 3 * j, 360.0);
        values[j * kLonCount + i] = land ? fill : static_cast<float>(value);
      }
    check(nc_put_var_float(ncid, ids[k], values.data()), "put values");
  }
  check(nc_close(ncid), "close " + path);
}

enum Layout { kSingleFile, kPerWave, kOtis, kGotAscii, kGotGzipped, kPolar, kTmd3, kLayoutCount };
const char* const kLayoutNames[] = {"single file",
                                    "folder",
                                    "OTIS model",
                                    "GOT ASCII grid",
                                    "gzipped GOT ASCII grid",
                                    "polar OTIS model",
                                    "Tide Model Driver 3.0 file"};
// The seed folder of each folder layout and the files a variant may damage in it.
const char* const kLayoutFolders[] = {"", "folder", "otis", "got", "got-gz", "polar", ""};
const std::vector<std::string> kLayoutFiles[] = {
    {},       {},          {"h_small", "grid_small", "Model_small"},
    {"m2.d"}, {"m2.d.gz"}, {"hf.CATS2008.out", "grid_CATS2008", "Model_CATS2008"},
    {}};
// The seed file of each single-file layout.
const char* const kLayoutSeedFiles[] = {"single.nc", "", "", "", "", "", "tmd3.nc"};

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// SplitMix64 (Steele, Lea & Flood 2014): a small generator whose sequence is fixed by its seed.
struct Generator {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t bound) { return bound ? next() % bound : 0; }
};

enum Kind { kCutShort, kHeadBytes, kAnyBytes };
const char* const kKindNames[] = {"cut short", "bytes changed in the first 8 KiB",
                                  "bytes changed anywhere"};

std::string damage(const std::string& bytes, Kind kind, Generator& random) {
  std::string damaged = bytes;
  if (kind == kCutShort) {
    damaged.resize(random.below(bytes.size()));
    return damaged;
  }
  const std::size_t span =
      kind == kHeadBytes ? std::min<std::size_t>(8192, bytes.size()) : bytes.size();
  const std::size_t changes = 1 + random.below(8);
  for (std::size_t c = 0; c < changes; ++c) {
    const std::size_t at = random.below(span);
    damaged[at] = static_cast<char>(damaged[at] ^ (1 + random.below(255)));
  }
  return damaged;
}

std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    names.insert(fs::relative(entry.path(), dir).string());
  return names;
}

struct Outcome {
  bool hung = false;
  int status = 0;  // as waitpid gives it
};

// Runs `words` in `dir` with standard output to `stdout_path`.
Outcome run_tool(const std::vector<std::string>& words, const fs::path& dir,
                 const std::string& stdout_path) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !freopen(stdout_path.c_str(), "w", stdout)) _exit(125);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(126);
  }
  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
  for (;;) {
    const pid_t done = waitpid(pid, &outcome.status, WNOHANG);
    if (done == pid) return outcome;
    if (std::chrono::steady_clock::now() > deadline) {
      outcome.hung = true;
      kill(pid, SIGKILL);
      waitpid(pid, &outcome.status, 0);
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Whether standard output holds an ERROR line naming the atlas `atlas`: "tide atlas <atlas>: "
// or, for a folder, "tide atlas <atlas>/<file>: ".
bool error_names(const std::string& printed, const std::string& atlas, bool folder) {
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("ERROR: tide atlas " + atlas + ": ", 0) == 0) return true;
    if (folder && line.rfind("ERROR: tide atlas " + atlas + "/", 0) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "usage: damage_campaign BINDIR WORKDIR VARIANTS [FIRST]\n";
    return 2;
  }
  const fs::path bindir = fs::absolute(argv[1]);
  const fs::path work = fs::absolute(argv[2]);
  const long variants = std::atol(argv[3]);
  const long first = argc == 5 ? std::atol(argv[4]) : 0;
  const auto started = std::chrono::steady_clock::now();

  // The two seed atlases and the inputs of the two tools.
  const fs::path seed = work / "seed";
  fs::remove_all(work);
  fs::create_directories(seed / "folder");
  std::vector<std::string> prefixes;
  for (const char* wave : kWaves) prefixes.push_back(std::string(wave) + "_");
  write_atlas((seed / "single.nc").string(), prefixes);
  for (const char* wave : kWaves)
    write_atlas((seed / "folder" / (std::string(wave) + ".nc")).string(), {""});
  fs::copy(fs::path(QUELM_HARDENING_ATLASES) / "otis", seed / "otis");
  fs::copy(fs::path(QUELM_HARDENING_ATLASES) / "got", seed / "got");
  fs::create_directories(seed / "got-gz");
  const std::string grid = read_bytes((seed / "got" / "m2.d").string());
  gzFile packed = gzopen((seed / "got-gz" / "m2.d.gz").string().c_str(), "wb");
  if (packed == nullptr ||
      gzwrite(packed, grid.data(), static_cast<unsigned>(grid.size())) !=
          static_cast<int>(grid.size()) ||
      gzclose(packed) != Z_OK)
    throw std::runtime_error("cannot write the gzipped GOT grid");
  fs::copy(fs::path(QUELM_HARDENING_ATLASES) / "polar", seed / "polar");
  // The makers' consolidated file of CATS2008-v2023 as they write it: NetCDF-4, deflated.
  const std::string tmd3 = std::string(QUELM_NCGEN) + " -k nc7 -o '" + (seed / "tmd3.nc").string() +
                           "' '" QUELM_HARDENING_ATLASES "/tmd3/CATS2008_v2023.cdl'";
  if (std::system(tmd3.c_str()) != 0) throw std::runtime_error("cannot write " + tmd3);
  // Points on each atlas's grid, at sea and on land (off the polar grid, across its pole).
  const std::string netcdf_points = "-9.5 38.7\n0.3 40.2\n-15.2 32.4\n";
  const std::string text_binary_points = "-15.5 -4\n-12 3\n5.2 -5.1\n";
  const std::string polar_points = "-50 -75\n-49.82 -74.88\n0 80\n";

  long completed = 0, refused = 0, crashes = 0, hangs = 0, other = 0;
  const fs::path run = work / "run";
  for (long v = first; v < first + variants; ++v) {
    Generator random{static_cast<std::uint64_t>(v)};
    const Layout layout = static_cast<Layout>(v % kLayoutCount);
    const bool folder = *kLayoutFolders[layout] != '\0';
    const bool pred = v / kLayoutCount % 2 == 1;
    const Kind kind = static_cast<Kind>(v / (2 * kLayoutCount) % 3);
    fs::remove_all(run);
    fs::create_directories(run);
    std::string damaged;  // the damaged file, as the tools name it
    if (!folder) {
      fs::copy(seed / kLayoutSeedFiles[layout], run / "atlas.nc");
      damaged = "atlas.nc";
    } else {
      fs::copy(seed / kLayoutFolders[layout], run / "atlas");
      const std::vector<std::string> files = kLayoutFiles[layout];
      damaged = "atlas/" + (layout == kPerWave ? std::string(kWaves[random.below(14)]) + ".nc"
                                               : files[random.below(files.size())]);
    }
    const std::string& points = layout == kPerWave || layout == kSingleFile ? netcdf_points
                                : layout == kPolar || layout == kTmd3       ? polar_points
                                                                            : text_binary_points;
    const std::string gauge_input = "<begin_xyz>\n" + points + "<end_xyz>\n";
    const std::string pred_input =
        "START : 1985 01 01 00 00 00\nEND : 1985 01 02 00 00 00\nDT : 3600\n<begin_xyz>\n" +
        points + "<end_xyz>\n";
    write_bytes((run / damaged).string(),
                damage(read_bytes((run / damaged).string()), kind, random));
    write_bytes((run / "in").string(), pred ? pred_input : gauge_input);
    const std::set<std::string> before = listing(run);
    const std::string atlas = folder ? "atlas" : "atlas.nc";
    const std::vector<std::string> words =
        pred ? std::vector<std::string>{(bindir / "quelm-tide-pred").string(), atlas, "in", "out"}
             : std::vector<std::string>{
                   (bindir / "quelm-tide").string(), atlas, "in", "out.dat", "0", "0"};
    const std::string stdout_path = (work / "stdout").string();
    const Outcome outcome = run_tool(words, run, stdout_path);
    const std::string printed = read_bytes(stdout_path);

    std::string failure;
    if (outcome.hung) {
      ++hangs;
      failure = "still running after " + std::to_string(kHangSeconds) + " s";
    } else if (WIFSIGNALED(outcome.status)) {
      ++crashes;
      failure = "ended on signal " + std::to_string(WTERMSIG(outcome.status));
    } else if (WEXITSTATUS(outcome.status) == 1 &&
               fs::exists(run / (pred ? "out0.srh" : "out.dat"))) {
      ++completed;
    } else if (WEXITSTATUS(outcome.status) == 255 && error_names(printed, atlas, folder) &&
               listing(run) == before) {
      ++refused;
    } else {
      ++other;
      failure = "status " + std::to_string(WEXITSTATUS(outcome.status)) +
                " without its output, or refused without an ERROR line naming " + atlas +
                " or leaving files behind";
    }
    if (!failure.empty()) {
      const fs::path kept = work / "findings" / ("variant-" + std::to_string(v));
      fs::create_directories(kept);
      fs::copy(run, kept / "run", fs::copy_options::recursive);
      fs::copy_file(stdout_path, kept / "stdout");
      std::cout << "variant " << v << " (" << kLayoutNames[layout] << ", "
                << (pred ? "quelm-tide-pred" : "quelm-tide") << ", " << kKindNames[kind] << ", "
                << damaged << "): " << failure << std::endl;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "damaged atlases: " << variants << " variants from " << first << ": completed "
            << completed << ", refused with an ERROR line " << refused << ", crashes " << crashes
            << ", hangs " << hangs << ", other failures " << other << "; " << std::lround(seconds)
            << " s" << std::endl;
  return crashes + hangs + other > 0 ? 1 : 0;
}
