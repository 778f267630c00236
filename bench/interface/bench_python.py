"""The Python package timed on the jobs of bench_c_interface.c, with the same output.

    python3 bench_python.py ATLAS POINTS job|currents|calls
"""
import resource
import sys
import time
import warnings

import numpy as np

import quelm_tide as qt

JOB_POINTS, CALLS, CALL_HOURS, REPEATS = 100, 10_000, 24, 3
# What each job computes: the quantities, each in turn, at its first points over its hours.
JOBS = {"job": (("elevation",), JOB_POINTS, ("2024-01-01T00", "2025-01-01T00")),
        "currents": (("u", "v"), 1000, ("2024-01-01T00", "2024-02-01T00"))}


def peak_rss_mib():
    own = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    readers = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return max(own, readers) / 1024


def job(atlas_path, quantities, lat, lon, times):
    """Open, constants of every held wave, prediction (each quantity in turn), close: the seconds
    of each part."""
    start = time.perf_counter()
    with qt.Atlas(atlas_path) as atlas:
        before_constants = time.perf_counter()
        for quantity in quantities:
            atlas.constants(lat, lon, quantity=quantity)
        before_prediction = time.perf_counter()
        for quantity in quantities:
            atlas.predict(lat, lon, times, quantity=quantity)
        after_prediction = time.perf_counter()
    return (before_prediction - before_constants, after_prediction - before_prediction,
            time.perf_counter() - start)


def calls(atlas_path, lat, lon):
    """One point a call on an atlas opened once: microseconds per call of each kind."""
    times = np.arange("2024-01-01T00", "2024-01-02T00", dtype="datetime64[h]")[:CALL_HOURS]
    with qt.Atlas(atlas_path) as atlas:
        start = time.perf_counter()
        for i in range(CALLS):
            atlas.constants(lat[i], lon[i])
        constants_us = (time.perf_counter() - start) / CALLS * 1e6
        start = time.perf_counter()
        for i in range(CALLS):
            atlas.predict(lat[i], lon[i], times)
        prediction_us = (time.perf_counter() - start) / CALLS * 1e6
    return constants_us, prediction_us


def main(atlas_path, points_path, task):
    quantities, job_points, (first, end) = JOBS.get(task, (None, CALLS, (None, None)))
    points = np.loadtxt(points_path, max_rows=job_points)
    lat, lon = points[:, 0], points[:, 1]
    warnings.simplefilter("ignore", qt.AtlasWarning)  # land points; the C bench counts them
    if quantities:
        times = np.arange(first, end, dtype="datetime64[h]")
        best = min((job(atlas_path, quantities, lat, lon, times) for _ in range(REPEATS)),
                   key=lambda t: t[2])
        print(f"Python  {task:5} {best[2]:7.3f} s: constants {best[0]:7.3f} s, prediction "
              f"{best[1]:7.3f} s; peak RSS {peak_rss_mib():6.1f} MiB")
    else:
        constants_us, prediction_us = calls(atlas_path, lat, lon)
        print(f"Python  calls {constants_us:7.1f} us a call of the constants, {prediction_us:7.1f} "
              "us of a 24-hour prediction")


if __name__ == "__main__":
    main(*sys.argv[1:4])
