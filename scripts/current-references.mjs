#!/usr/bin/env node
// Writes tests/data/raglan-m2-currents-neaps.csv: the M2 transports U and V (m^2/s) at the u node
// (3, 4) of the Raglan model (tests/data/otis-raglan) as an independent predictor (the npm
// package @neaps/tide-predictor, Schureman's nodal fundamentals) computes them from the M2
// constants worked by hand from the model's raw records
// (tests/engine/maker-layouts/otis-currents/hand_check.py; tests/engine/test_otis_currents.cpp).
//
// Usage, from the project root:
//   npm install --prefix build/neaps @neaps/tide-predictor@0.11.0
//   node scripts/current-references.mjs build/neaps > tests/data/raglan-m2-currents-neaps.csv
import { loadNeaps } from "./neaps-package.mjs";

const { neaps, version } = await loadNeaps("current-references.mjs");

// The hand-worked M2 constants at the u node (3, 4): amplitude (m^2/s), Greenwich phase lag (deg).
const transports = { U: [6.539641, 327.5174], V: [3.097399, 16.1787] };

// Within four hours of 12:00 UT (where the engine takes f and u for the day), on the
// predictor's 10-minute grid, over a nodal cycle and at several phases of M2.
const instants = ["2019-02-11T09:20", "2021-07-30T12:00", "2024-01-01T10:50", "2024-01-01T13:00",
                  "2026-05-17T15:40", "2029-11-03T08:30", "2033-08-21T11:10", "2037-03-06T14:20"]
  .map((t) => new Date(`${t}:00Z`));

const level = (amplitude, phase, time) => {
  const point = neaps
    .createTidePredictor([{ name: "M2", amplitude, phase }], { nodeCorrections: "schureman" })
    .getWaterLevelAtTime({ time });
  if (point.time.getTime() !== time.getTime()) throw new Error(`${time} is off the grid`);
  return point.level;
};

const lines = [
  "# M2 volume transports (m^2/s) at the u node (3, 4) of tests/data/otis-raglan, lat",
  "# -37.8056263924 lon 174.7350136893, from its hand-worked M2 constants (U 6.539641 at",
  "# 327.5174 deg, V 3.097399 at 16.1787 deg), predicted by",
  `# @neaps/tide-predictor ${version} (Schureman fundamentals).`,
  "# Written by scripts/current-references.mjs.",
  "utc,U_m2_per_s,V_m2_per_s",
];
for (const time of instants) {
  const values = Object.values(transports).map(([a, g]) => level(a, g, time).toFixed(6));
  lines.push(`${time.toISOString().slice(0, 16)}Z,${values.join(",")}`);
}
console.log(lines.join("\n"));
