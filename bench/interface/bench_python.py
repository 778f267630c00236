"""The Python package timed on the jobs of bench_c_interface.c, with the same output.

    python3 bench_python.py ATLAS POINTS predict|constants
"""
import resource
import sys
import time
import warnings

import numpy as np

import quelm_tide as qt

PREDICT_POINTS, CONSTANT_POINTS, REPEATS = 100, 10_000, 3


def peak_rss_mib():
    own = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    readers = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return max(own, readers) / 1024


def main(atlas_path, points_path, task):
    wanted = PREDICT_POINTS if task == "predict" else CONSTANT_POINTS
    points = np.loadtxt(points_path, max_rows=wanted)
    lat, lon = points[:, 0], points[:, 1]
    atlas = qt.Atlas(atlas_path)
    times = np.arange("2024-01-01T00", "2025-01-01T00", dtype="datetime64[h]")[:8760]
    warnings.simplefilter("ignore", qt.AtlasWarning)  # land points; the C bench counts them
    best_s = None
    for _ in range(REPEATS):
        start = time.perf_counter()
        if task == "predict":
            elements = atlas.predict(lat, lon, times).size
        else:
            elements = atlas.constants(lat, lon)[0].shape[0]
        took = time.perf_counter() - start
        best_s = took if best_s is None else min(best_s, took)
    print(f"Python  {task:<9} {elements:9d} elements in {best_s:7.3f} s: "
          f"{elements / best_s:12.0f} per s, peak RSS {peak_rss_mib():6.1f} MiB")


if __name__ == "__main__":
    main(*sys.argv[1:4])
