// How well the released atlases' wave sets, with the minor constituents inferred from them,
// reproduce real tide gauges.
//
// For every gauge of a table of full harmonic constant sets (station, name, lon_deg, lat_deg,
// constituent, amplitude_m, phase_deg) and every wave set of a released global atlas, predicts
// hourly over 2024 from the gauge's constants of the set's waves (Sa and Ssa left out):
//   (a) the set's waves alone,
//   (b) the set's waves that are not inferred minors, plus every minor inferred from them,
//   (c) the set's waves plus the minors the library infers, as the tools predict from such an
//       atlas,
// and prints, per set, the medians and 90th percentiles over the gauges of the RMS difference
// from all the gauge's constants except Sa and Ssa (seasonal, mostly weather); then the RMS of
// (a) and (c) per gauge and, for each minor inferred from the 14 atlas columns that the gauge
// also has, the inferred and observed constants and their vector difference.
//
// Usage: bench_gauges gauges-full.csv [--without NAME[,NAME...]]
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "atlas_columns.hpp"
#include "base/atlas_waves.hpp"
#include "base/constants.hpp"
#include "base/constituents.hpp"
#include "gauge_table.hpp"
#include "tide_model/epoch.hpp"
#include "tide_model/inference.hpp"
#include "tide_model/prediction.hpp"

namespace {

struct Gauge {
  std::string station;
  std::string name;
  std::vector<fes::WaveConstant> constants;  // every constant the engine knows
  std::vector<std::string> unknown;          // constituent names the engine does not know
};

std::vector<Gauge> read_gauges(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string line;
  std::getline(in, line);  // header
  std::vector<Gauge> gauges;
  std::map<std::string, std::size_t> position;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::vector<std::string> f = atlas::split_csv(line);
    if (f.size() != 7) throw std::runtime_error("bad line in " + path + ": " + line);
    auto [it, added] = position.emplace(f[0], gauges.size());
    if (added) gauges.push_back({f[0], f[1], {}, {}});
    Gauge& g = gauges[it->second];
    const int index = fes::find_constituent(f[4]);
    if (index < 0)
      g.unknown.push_back(f[4]);
    else
      g.constants.push_back({std::stod(f[5]), std::stod(f[6]), index});
  }
  return gauges;
}

const std::string& name_of(int constituent) {
  static std::map<int, std::string> names;
  auto it = names.find(constituent);
  if (it == names.end())
    it = names
             .emplace(constituent,
                      std::string(fes::constituents()[static_cast<std::size_t>(constituent)].name))
             .first;
  return it->second;
}

AtlasColumns atlas_waves_of(const Gauge& g) {
  AtlasColumns atlas;
  for (int c = 0; c < fes::kAtlasWaveCount; ++c) {
    const int wave = fes::kAtlasWaveConstituents[static_cast<std::size_t>(c)];
    for (const fes::WaveConstant& h : g.constants)
      if (h.constituent == wave) {
        atlas.amplitude_m[static_cast<std::size_t>(c)] = h.amplitude_m;
        atlas.phase_deg[static_cast<std::size_t>(c)] = h.phase_deg;
      }
  }
  return atlas;
}

// The wave sets of the released global atlases, as their makers list them, and the 14 atlas
// columns of the sample atlas.
struct WaveSet {
  const char* atlases;
  std::vector<const char*> waves;
};

const std::vector<WaveSet>& wave_sets() {
  static const std::vector<WaveSet> sets = {
      {"the 14 atlas columns",
       {"2n2", "k1", "k2", "m2", "m4", "mf", "mm", "msqm", "mtm", "n2", "o1", "q1", "p1", "s2"}},
      {"TPXO9-atlas, TPXO10-atlas",
       {"m2", "s2", "n2", "k2", "k1", "o1", "p1", "q1", "mm", "mf", "m4", "mn4", "ms4", "2n2",
        "s1"}},
      {"TPXO7.2", {"m2", "s2", "n2", "k2", "k1", "o1", "p1", "q1", "mf", "mm", "m4", "ms4", "mn4"}},
      {"EOT20",
       {"2n2", "j1", "k1", "k2", "m2", "m4", "mf", "mm", "n2", "o1", "p1", "q1", "s1", "s2", "sa",
        "ssa", "t2"}},
      {"GOT5.5",
       {"2n2", "j1", "k1", "k2", "m2", "m4", "ms4", "mu2", "n2", "o1", "oo1", "p1", "q1", "s1",
        "s2", "sig1"}},
      {"GOT5.6",
       {"2n2", "j1", "k1", "k2", "m2", "m4", "ms4", "mu2", "n2", "o1", "oo1", "p1", "q1", "s1",
        "s2", "sig1", "m3"}},
      {"GOT4.10c, DTU23", {"m2", "s2", "k2", "n2", "k1", "o1", "p1", "q1", "m4", "s1"}},
      {"HAMTIDE11a", {"2n2", "k1", "k2", "m2", "n2", "o1", "p1", "q1", "s2"}},
      {"FES2014, FES2022",
       {"2n2", "eps2", "j1", "k1",  "k2",  "l2",  "la2",  "m2",  "m3",  "m4", "m6", "m8",
        "mf",  "mks2", "mm", "mn4", "ms4", "msf", "msqm", "mtm", "mu2", "n2", "n4", "nu2",
        "o1",  "p1",   "q1", "r2",  "s1",  "s2",  "s4",   "sa",  "ssa", "t2"}},
  };
  return sets;
}

// The gauge's constants of a wave set, Sa and Ssa left out.
std::vector<fes::WaveConstant> held_of(const Gauge& g, const WaveSet& set) {
  constexpr int sa = fes::find_constituent("Sa"), ssa = fes::find_constituent("Ssa");
  static_assert(sa >= 0 && ssa >= 0, "the table knows Sa and Ssa");
  std::vector<fes::WaveConstant> held;
  for (const char* name : set.waves) {
    const int wave = fes::find_constituent(name);
    if (wave < 0) throw std::logic_error(std::string("no constituent named ") + name);
    if (wave == sa || wave == ssa) continue;
    for (const fes::WaveConstant& h : g.constants)
      if (h.constituent == wave) held.push_back(h);
  }
  return held;
}

bool is_inferred_minor(int constituent) {
  return fes::constituents()[static_cast<std::size_t>(constituent)].inference ==
         fes::Inference::minor;
}

double rms_mm(const std::vector<double>& x, const std::vector<double>& y) {
  double sum = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) sum += (x[i] - y[i]) * (x[i] - y[i]);
  return 1000.0 * std::sqrt(sum / static_cast<double>(x.size()));
}

// Percentile by linear interpolation between order statistics (rank p (n - 1)).
double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const double rank = p * static_cast<double>(v.size() - 1);
  const auto low = static_cast<std::size_t>(rank);
  if (low + 1 >= v.size()) return v.back();
  return v[low] + (rank - static_cast<double>(low)) * (v[low + 1] - v[low]);
}

std::complex<double> as_complex(double amplitude_m, double phase_deg) {
  return std::polar(amplitude_m, -phase_deg * fes::kDegToRad);
}

double wrapped_deg(double d) {
  d = std::fmod(d, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

// Constituent indices of a comma-separated list of names; an unknown name is an error.
std::set<int> constituent_list(const std::string& names) {
  std::set<int> list;
  std::istringstream in(names);
  std::string name;
  while (std::getline(in, name, ',')) {
    const int index = fes::find_constituent(name);
    if (index < 0) throw std::runtime_error("unknown constituent " + name);
    list.insert(index);
  }
  return list;
}

struct Difference {
  double observed_mm;
  double difference_mm;
  double phase_difference_deg;
};

}  // namespace

int main(int argc, char** argv) {
  const bool omitting = argc == 4 && std::string(argv[2]) == "--without";
  if (argc != 2 && !omitting) {
    std::cerr << "usage: bench_gauges gauges-full.csv [--without NAME[,NAME...]]\n";
    return 2;
  }
  std::vector<Gauge> gauges;
  std::set<int> omitted;
  try {
    gauges = read_gauges(argv[1]);
    if (omitting) omitted = constituent_list(argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << "\n";
    return 1;
  }

  // Hourly over 2024, in hours since 1985-01-01 (date-reference code 2).
  constexpr int kDateCode = 2;
  constexpr double kMjd20240101 = 60310.0;
  const int hours = 366 * 24;
  std::vector<double> t(static_cast<std::size_t>(hours));
  for (int i = 0; i < hours; ++i)
    t[static_cast<std::size_t>(i)] = (kMjd20240101 - fes::epoch_mjd(kDateCode)) * 24.0 + i;

  constexpr int sa = fes::find_constituent("Sa"), ssa = fes::find_constituent("Ssa");
  static_assert(sa >= 0 && ssa >= 0, "the table knows Sa and Ssa");
  const std::vector<WaveSet>& sets = wave_sets();
  // rms[set][column][gauge], columns (a), (b), (c).
  std::vector<std::array<std::vector<double>, 3>> rms(sets.size());
  std::map<std::string, std::vector<Difference>> by_constituent;
  std::vector<double> predicted(t.size()), truth_m(t.size());

  std::ostringstream details;
  for (const Gauge& g : gauges) {
    std::vector<fes::WaveConstant> truth;
    for (const fes::WaveConstant& h : g.constants)
      if (h.constituent != sa && h.constituent != ssa) truth.push_back(h);
    fes::predict_harmonics(truth, kDateCode, t.data(), hours, truth_m.data());

    for (std::size_t s = 0; s < sets.size(); ++s) {
      const std::vector<fes::WaveConstant> held = held_of(g, sets[s]);
      // (b): the set's waves that are not inferred minors, and every minor inferred from them.
      std::vector<fes::WaveConstant> every_minor;
      for (const fes::WaveConstant& h : held)
        if (!is_inferred_minor(h.constituent)) every_minor.push_back(h);
      const std::vector<fes::WaveConstant> all_inferred =
          fes::infer_minor_constituents(every_minor);
      every_minor.insert(every_minor.end(), all_inferred.begin(), all_inferred.end());
      // (c): the set's waves and the minors the library infers from them.
      std::vector<fes::WaveConstant> library = held;
      for (const fes::WaveConstant& h : fes::infer_minor_constituents(held))
        if (omitted.count(h.constituent) == 0) library.push_back(h);
      const std::array<const std::vector<fes::WaveConstant>*, 3> column = {&held, &every_minor,
                                                                           &library};
      for (std::size_t k = 0; k < 3; ++k) {
        fes::predict_harmonics(*column[k], kDateCode, t.data(), hours, predicted.data());
        rms[s][k].push_back(rms_mm(predicted, truth_m));
      }
    }

    details << g.station << "\n";
    if (!g.unknown.empty()) {
      details << "  not in the constituent table:";
      for (const std::string& u : g.unknown) details << " " << u;
      details << "\n";
    }
    // The minors inferred from the 14 atlas columns against the gauge's own.
    for (const fes::WaveConstant& minor :
         fes::infer_minor_constituents(atlas_harmonics(atlas_waves_of(g)))) {
      for (const fes::WaveConstant& observed : truth) {
        if (observed.constituent != minor.constituent) continue;
        const double diff_mm =
            1000.0 * std::abs(as_complex(minor.amplitude_m, minor.phase_deg) -
                              as_complex(observed.amplitude_m, observed.phase_deg));
        const double dphase = wrapped_deg(minor.phase_deg - observed.phase_deg);
        char row[160];
        std::snprintf(row, sizeof row,
                      "  %-8s inferred %7.1f mm %6.1f deg  observed %7.1f mm %6.1f deg  "
                      "difference %7.1f mm %7.1f deg\n",
                      name_of(minor.constituent).c_str(), 1000.0 * minor.amplitude_m,
                      minor.phase_deg, 1000.0 * observed.amplitude_m, observed.phase_deg, diff_mm,
                      dphase);
        details << row;
        by_constituent[name_of(minor.constituent)].push_back(
            {1000.0 * observed.amplitude_m, diff_mm, dphase});
      }
    }
  }

  // Analyses that lack nu2 (records shorter than the 206 days that separate it from N2 by the
  // Rayleigh criterion) fold the semidiurnal minors into N2, M2 and S2: their constants are no
  // reference for the minors.
  constexpr int nu2 = fes::find_constituent("NU2");
  std::vector<std::size_t> resolved;
  for (std::size_t i = 0; i < gauges.size(); ++i)
    for (const fes::WaveConstant& h : gauges[i].constants)
      if (h.constituent == nu2) resolved.push_back(i);
  const auto table = [&](const std::vector<std::size_t>& which, const char* title) {
    std::printf("%s (%zu gauges)\n", title, which.size());
    std::printf("%-28s %5s %15s %15s %15s  %s\n", "wave set", "waves", "(a)", "(b)", "(c)", "goal");
    for (std::size_t s = 0; s < sets.size(); ++s) {
      double median[3], tail[3];
      for (std::size_t k = 0; k < 3; ++k) {
        std::vector<double> v;
        for (std::size_t i : which) v.push_back(rms[s][k][i]);
        median[k] = percentile(v, 0.5);
        tail[k] = percentile(v, 0.9);
      }
      const bool met =
          median[2] <= std::min(median[0], median[1]) + 1e-9 && tail[2] <= tail[0] + 1e-9;
      std::printf("%-28s %5zu %7.1f / %5.1f %7.1f / %5.1f %7.1f / %5.1f  %s\n", sets[s].atlases,
                  sets[s].waves.size(), median[0], tail[0], median[1], tail[1], median[2], tail[2],
                  met ? "met" : "not met");
    }
    std::printf("\n");
  };
  std::printf(
      "RMS against each gauge's full constants (Sa, Ssa left out), hourly over 2024, mm: median / "
      "90th percentile\n(a) the set's waves alone, (b) the set's waves other than "
      "inferred minors, plus every minor inferred, (c) as the library predicts\n\n");
  table(resolved, "Gauges whose analysis resolves nu2");
  std::vector<std::size_t> every(gauges.size());
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
  table(every, "Every gauge");
  std::printf("\nPer gauge, (a) / (c)\n%-50s", "gauge");
  for (std::size_t s = 0; s < sets.size(); ++s) std::printf(" %13.13s", sets[s].atlases);
  std::printf("\n");
  for (std::size_t i = 0; i < gauges.size(); ++i) {
    std::printf("%-50s",
                (gauges[i].station.substr(0, 32) + " " + gauges[i].name).substr(0, 50).c_str());
    for (std::size_t s = 0; s < sets.size(); ++s)
      std::printf(" %6.1f/%6.1f", rms[s][0][i], rms[s][2][i]);
    std::printf("\n");
  }

  std::printf(
      "\nInferred against observed constants, per gauge (difference: vector |inferred - "
      "observed|, phase inferred - observed)\n%s",
      details.str().c_str());

  std::printf("\nPer inferred constituent over the gauges that have it\n");
  std::printf("%-8s %6s %16s %18s %22s\n", "", "gauges", "median observed", "median difference",
              "median |phase diff|");
  for (auto& [name, list] : by_constituent) {
    std::vector<double> obs, diff, phase;
    for (const Difference& d : list) {
      obs.push_back(d.observed_mm);
      diff.push_back(d.difference_mm);
      phase.push_back(std::fabs(d.phase_difference_deg));
    }
    std::printf("%-8s %6zu %13.1f mm %15.1f mm %18.1f deg\n", name.c_str(), list.size(),
                percentile(obs, 0.5), percentile(diff, 0.5), percentile(phase, 0.5));
  }
  return 0;
}
