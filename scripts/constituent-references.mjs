#!/usr/bin/env node
// Writes tests/data/constituent-references.csv: the elevation of every constituent of the engine's
// table for unit amplitude and zero Greenwich phase lag, f cos(V + u), at fixed instants, as an
// independent predictor computes it (the npm package @neaps/tide-predictor, with the IHO's and
// Schureman's nodal fundamentals).
//
// Usage, from the project root:
//   npm install --prefix build/neaps @neaps/tide-predictor@0.11.0
//   node scripts/constituent-references.mjs build/neaps > tests/data/constituent-references.csv
import { loadNeaps } from "./neaps-package.mjs";

const { neaps, version } = await loadNeaps("constituent-references.mjs");
const package_ = `@neaps/tide-predictor ${version}`;

// Instants spread over two nodal cycles, within four hours of 12:00 UT, where the engine takes
// f and u for the day, and at various hours so that the solar lines do not all sit at one phase.
// The predictor works on a 10-minute grid: the instants lie on it.
const instants = ["1987-03-14T09:10", "1996-08-30T14:40", "2004-11-07T10:20", "2013-01-22T13:50",
                  "2021-06-05T11:10", "2029-10-18T15:30"].map((t) => new Date(`${t}:00Z`));
const epoch = Date.UTC(1985, 0, 1);
const hours = instants.map((t) => (t.getTime() - epoch) / 3.6e6);

const radians = Math.PI / 180;

// f and V + u (degrees) of a neaps constituent at an instant, from two predictions at unit
// amplitude: phase lag 0 gives f cos(V + u), phase lag 90 gives f sin(V + u).
function corrected(name, fundamentals, time) {
  const level = (phase) => {
    const point = neaps
      .createTidePredictor([{ name, amplitude: 1, phase }], { nodeCorrections: fundamentals })
      .getWaterLevelAtTime({ time });
    if (point.time.getTime() !== time.getTime()) throw new Error(`${time} is off the grid`);
    return point.level;
  };
  const c = level(0), s = level(90);
  return { f: Math.hypot(c, s), argument: Math.atan2(s, c) / radians };
}

// V (degrees) of a neaps constituent.
const argument = (name, time) => neaps.constituents[name].value(neaps.astro(time));

// Elevation of a neaps constituent as neaps predicts it.
const direct = (name, fundamentals) => (time) => {
  const x = corrected(name, fundamentals, time);
  return x.f * Math.cos(x.argument * radians);
};

// Argument of one neaps constituent (or V computed from Doodson numbers over neaps' mean
// longitudes), nodal factor of another.
const mixed = (argumentOf, nodalOf, fundamentals) => (time) => {
  const n = corrected(nodalOf, fundamentals, time);
  const u = n.argument - argument(nodalOf, time);
  const v = typeof argumentOf === "function" ? argumentOf(neaps.astro(time)) : argument(argumentOf, time);
  return n.f * Math.cos((v + u) * radians);
};

// Rows: [engine name, how the row is computed, provenance].
const rows = [];
const both = (engine, neapsName = engine) => {
  for (const f of ["iho", "schureman"])
    rows.push([engine, direct(neapsName, f), `${package_} ${neapsName} (${f} fundamentals)`]);
};
const withNodalOf = (engine, argumentOf, nodalOf, note) => {
  for (const f of ["iho", "schureman"])
    rows.push([engine, mixed(argumentOf, nodalOf, f), `${package_} ${note} (${f} fundamentals)`]);
};

for (const name of ["Sa", "Ssa", "Mm", "Mf", "MSf"]) both(name);
withNodalOf("Mtm", "Mfm", "Mf", "argument of Mfm; f and u of Mf");
withNodalOf("MSqm", "MSqm", "Mf", "argument of MSqm; f and u of Mf");
both("2Q1");
both("SIGMA1", "sigma1");
both("Q1");
both("RHO1", "rho1");
both("O1");
// M1: neaps' fundamentals and the IHO's differ by half a turn at times; this row follows Schureman's
// M1, argument T - s + h - 90 with f and u from his formulas 197, 203, 206 and 207, computed here
// over neaps' astronomy (I, nu, xi and P = p - xi).
rows.push(["M1", (time) => {
  const a = neaps.astro(time);
  const I = a.I.value * radians, P = a.P.value * radians;
  const x = Math.cos(I) / Math.cos(I / 2) ** 2;
  const fO1 = (Math.sin(I) * Math.cos(I / 2) ** 2) / 0.38;
  const f = fO1 * Math.sqrt(0.25 + 1.5 * x * Math.cos(2 * P) + 2.25 * x * x);
  const q = Math.atan2((5 * Math.cos(I) - 1) * Math.sin(P), (7 * Math.cos(I) + 1) * Math.cos(P));
  const v = a["T+h-s"].value - 90;
  return f * Math.cos((v + a.xi.value - a.nu.value) * radians + q);
}, `${package_} astronomy; Schureman (1958) M1 formulas 197 203 206 207`]);
both("CHI1", "chi1");
both("PI1", "pi1");
for (const name of ["P1", "S1", "K1"]) both(name);
both("PSI1", "psi1");
withNodalOf("PHI1", "phi1", "P1", "argument of phi1; f and u of P1 (a solar line: none)");
both("THETA1", "theta1");
for (const name of ["J1", "OO1"]) both(name);
both("EPS2", "eps2");
both("2N2");
both("MU2", "mu2");
both("N2");
both("NU2", "nu2");
// The third-degree line 245.555 (Cartwright & Tayler 1971), 2 tau - s, which neaps lacks.
withNodalOf("3N2", (a) => 2 * a["T+h-s"].value - a.s.value, "N2",
            "V = 2(T + h - s) - s from its mean longitudes; f and u of N2");
// MA2 and MB2: the IHO list's nodal code for them is M2's; neaps reads that code as none.
withNodalOf("MA2", "MA2", "M2", "argument of MA2; f and u of M2");
both("M2");
withNodalOf("MB2", "MB2", "M2", "argument of MB2; f and u of M2");
both("LAMBDA2", "lambda2");
for (const name of ["3L2", "L2", "T2", "S2", "R2", "K2"]) both(name);
for (const name of ["M3", "T3", "S3", "R3"]) both(name);
for (const name of ["MKS2", "2SM2", "MO3", "2MK3", "MK3", "N4", "MN4", "M4", "MS4", "MK4", "S4",
                    "2MO5", "2MK5", "2MN6", "M6", "2MS6", "S6", "M8"])
  both(name);

const lines = [
  "# Elevation f cos(V + u) of each constituent for unit amplitude and zero phase lag at the instants",
  "# of the header row (hours since 1985-01-01 00:00 UT), from an independent predictor.",
  "# Written by scripts/constituent-references.mjs; the last column says where each row comes from.",
  `constituent,${hours.map((h) => h.toFixed(4)).join(",")},source`,
];
for (const [engine, elevation, provenance] of rows) {
  const values = instants.map((t) => elevation(t).toFixed(6));
  lines.push(`${engine},${values.join(",")},${provenance}`);
}
console.log(lines.join("\n"));
