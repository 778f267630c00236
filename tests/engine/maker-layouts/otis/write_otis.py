#!/usr/bin/env python3
"""Writes a small OTIS binary model (elevation file h_tiny, grid file grid_tiny, control file
Model_tiny) into the folder given, from the layout its makers document: big-endian Fortran
sequential records, each between two 4-byte length markers."""
import os
import struct
import sys

NX, NY = 4, 3
LAT_LIMITS = (10.0, 13.0)  # nodes at cell centres: 10.5, 11.5, 12.5
LON_LIMITS = (0.0, 4.0)  # 0.5 .. 3.5
LAND = {(3, 2)}  # (i, j) where the depth and the mask are 0


def record(payload):
    marker = struct.pack(">i", len(payload))
    return marker + payload + marker


def m2(i, j):
    return (0.0, 0.5) if (i, j) == (1, 1) else (0.3, -0.4)


def k1(i, j):
    return (0.1, 0.0)


def elevation():
    header = struct.pack(">3i4f", NX, NY, 2, *LAT_LIMITS, *LON_LIMITS) + b"m2  k1  "
    out = record(header)
    for wave in (m2, k1):
        values = []
        for j in range(NY):  # x fastest
            for i in range(NX):
                values.extend((0.0, 0.0) if (i, j) in LAND else wave(i, j))
        out += record(struct.pack(">%df" % len(values), *values))
    return out


def grid():
    out = record(struct.pack(">2i5fi", NX, NY, *LAT_LIMITS, *LON_LIMITS, 12.0, 1))
    out += record(struct.pack(">2i", 1, 1))  # one open-boundary node
    depth = [0.0 if (i, j) in LAND else 3000.0 for j in range(NY) for i in range(NX)]
    mask = [0 if (i, j) in LAND else 1 for j in range(NY) for i in range(NX)]
    out += record(struct.pack(">%df" % len(depth), *depth))
    out += record(struct.pack(">%di" % len(mask), *mask))
    return out


def main(folder):
    with open(os.path.join(folder, "h_tiny"), "wb") as f:
        f.write(elevation())
    with open(os.path.join(folder, "grid_tiny"), "wb") as f:
        f.write(grid())
    with open(os.path.join(folder, "Model_tiny"), "w") as f:
        f.write("h_tiny\nUV_tiny\ngrid_tiny\n")


if __name__ == "__main__":
    main(sys.argv[1])
