// How well the inferred minor constituents reproduce real tide gauges.
//
// For every gauge of a table of full harmonic constant sets (station, name, lon_deg, lat_deg,
// constituent, amplitude_m, phase_deg), predicts hourly over 2024:
//   (a) from the gauge's constants of the 14 atlas waves alone,
//   (b) from (a) plus the minor constituents the engine infers from them, as the tools predict,
//   (c) from all the gauge's constants except Sa and Ssa (seasonal, mostly weather),
//   (d) from the gauge's constants among the 34 waves of per-wave atlases (Sa and Ssa left
//       out) plus the minors inferred from them, as the tools predict from such an atlas,
//   (e) from the same waves as (d) without any inference,
// and prints the RMS of (a), (b), (d) and (e) - (c) per gauge, their medians and 90th percentiles,
// and for each inferred constituent the gauge also has, the inferred and observed constants and
// their vector difference. A third column, (b') - (c), adds to (a) only the inferred minors the
// gauge's own analysis has: it separates errors of the inference from minors the analysis lacks.
//
// Usage: bench_gauges gauges-full.csv [--without NAME[,NAME...]]
#include <algorithm>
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

// The waves of per-wave atlases: one file each, named as here in any case.
constexpr const char* kPerWaveAtlasWaves[] = {
    "2n2", "eps2", "j1", "k1",  "k2",  "l2",  "la2",  "m2",  "m3",  "m4", "m6", "m8",
    "mf",  "mks2", "mm", "mn4", "ms4", "msf", "msqm", "mtm", "mu2", "n2", "n4", "nu2",
    "o1",  "p1",   "q1", "r2",  "s1",  "s2",  "s4",   "sa",  "ssa", "t2"};

// The gauge's constants of the per-wave atlas waves, Sa and Ssa left out.
std::vector<fes::WaveConstant> per_wave_atlas_of(const Gauge& g) {
  constexpr int sa = fes::find_constituent("Sa"), ssa = fes::find_constituent("Ssa");
  static_assert(sa >= 0 && ssa >= 0, "the table knows Sa and Ssa");
  std::vector<fes::WaveConstant> held;
  for (const char* name : kPerWaveAtlasWaves) {
    const int wave = fes::find_constituent(name);
    if (wave < 0) throw std::logic_error(std::string("no constituent named ") + name);
    if (wave == sa || wave == ssa) continue;
    for (const fes::WaveConstant& h : g.constants)
      if (h.constituent == wave) held.push_back(h);
  }
  return held;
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
  std::vector<double> rms_a, rms_b, rms_b_shared, rms_d, rms_e;
  std::map<std::string, std::vector<Difference>> by_constituent;
  std::vector<double> a(t.size()), b(t.size()), b_shared(t.size()), c(t.size()), d(t.size()),
      e(t.size());

  std::printf("%-50s %5s %9s %9s %9s %9s %9s\n", "gauge", "waves", "(a)-(c)", "(b)-(c)", "(b')-(c)",
              "(d)-(c)", "(e)-(c)");
  std::ostringstream details;
  for (const Gauge& g : gauges) {
    const AtlasColumns atlas = atlas_waves_of(g);
    std::vector<fes::WaveConstant> truth;
    for (const fes::WaveConstant& h : g.constants)
      if (h.constituent != sa && h.constituent != ssa) truth.push_back(h);

    const std::vector<fes::WaveConstant> inferred =
        fes::infer_minor_constituents(atlas_harmonics(atlas));
    std::vector<fes::WaveConstant> kept = atlas_harmonics(atlas);
    std::vector<fes::WaveConstant> shared = kept;
    for (const fes::WaveConstant& h : inferred) {
      if (omitted.count(h.constituent) != 0) continue;
      kept.push_back(h);
      for (const fes::WaveConstant& observed : truth)
        if (observed.constituent == h.constituent) shared.push_back(h);
    }

    fes::predict_harmonics(atlas_harmonics(atlas), kDateCode, t.data(), hours, a.data());
    if (omitted.empty())
      fes::predict_harmonics(atlas_harmonics_with_minors(atlas), kDateCode, t.data(), hours,
                             b.data());
    else
      fes::predict_harmonics(kept, kDateCode, t.data(), hours, b.data());
    fes::predict_harmonics(shared, kDateCode, t.data(), hours, b_shared.data());
    fes::predict_harmonics(truth, kDateCode, t.data(), hours, c.data());

    const std::vector<fes::WaveConstant> held = per_wave_atlas_of(g);
    std::vector<fes::WaveConstant> with_minors = held;
    for (const fes::WaveConstant& h : fes::infer_minor_constituents(held))
      if (omitted.count(h.constituent) == 0) with_minors.push_back(h);
    fes::predict_harmonics(with_minors, kDateCode, t.data(), hours, d.data());
    fes::predict_harmonics(held, kDateCode, t.data(), hours, e.data());

    rms_a.push_back(rms_mm(a, c));
    rms_b.push_back(rms_mm(b, c));
    rms_b_shared.push_back(rms_mm(b_shared, c));
    rms_d.push_back(rms_mm(d, c));
    rms_e.push_back(rms_mm(e, c));
    std::printf("%-50s %5zu %9.1f %9.1f %9.1f %9.1f %9.1f\n",
                (g.station.substr(0, 32) + " " + g.name).substr(0, 50).c_str(), truth.size(),
                rms_a.back(), rms_b.back(), rms_b_shared.back(), rms_d.back(), rms_e.back());

    details << g.station << "\n";
    if (!g.unknown.empty()) {
      details << "  not in the constituent table:";
      for (const std::string& u : g.unknown) details << " " << u;
      details << "\n";
    }
    for (const fes::WaveConstant& minor : inferred) {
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
  for (const double p : {0.5, 0.9})
    std::printf("%-50s %5s %9.1f %9.1f %9.1f %9.1f %9.1f\n",
                p == 0.5 ? "median" : "90th percentile", "", percentile(rms_a, p),
                percentile(rms_b, p), percentile(rms_b_shared, p), percentile(rms_d, p),
                percentile(rms_e, p));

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
