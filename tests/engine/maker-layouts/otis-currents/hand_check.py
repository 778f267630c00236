#!/usr/bin/env python3
"""M2 transports, face depths and velocities of the Raglan OTIS model worked by hand from its raw
records, for tests/engine/test_otis_currents.cpp. Standard library only, nothing of the library.

    python3 tests/engine/maker-layouts/otis-currents/hand_check.py tests/data/otis-raglan

Layout (the makers' OTPS README): big-endian Fortran records between 4-byte length markers.
The grid file: a header (nx, ny, latitude then longitude limits, dt, nob), the open boundary,
depths hz (float32) and mask mz (int32), x fastest. The transport file: the header of the
elevation file, then per constituent nx * ny cells of U_re, U_im, V_re, V_im (float32, m^2/s);
U on the west face of a cell, V on its south face.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from otis_records import records  # noqa: E402


folder = sys.argv[1]
grid = records(folder + "/grid_rag")
nx, ny = struct.unpack(">2i", grid[0][:8])
lat0, lat1, lon0, lon1 = struct.unpack(">4f", grid[0][8:24])
hz = struct.unpack(">%df" % (nx * ny), grid[-2])
mz = struct.unpack(">%di" % (nx * ny), grid[-1])
m2 = struct.unpack(">%df" % (4 * nx * ny), records(folder + "/u_rag")[1])
dx, dy = (lon1 - lon0) / nx, (lat1 - lat0) / ny


def wet(i, j):
    return 0 <= i < nx and 0 <= j < ny and hz[j * nx + i] > 0 and mz[j * nx + i] != 0


# A face is wet where both cells beside it are (one on the grid's edge); its depth is their mean.
FACES = {
    "u": dict(value=lambda i, j: complex(m2[4 * (j * nx + i)], m2[4 * (j * nx + i) + 1]),
              beyond=lambda i, j: (i - 1, j), shift=(0.0, 0.5)),
    "v": dict(value=lambda i, j: complex(m2[4 * (j * nx + i) + 2], m2[4 * (j * nx + i) + 3]),
              beyond=lambda i, j: (i, j - 1), shift=(0.5, 0.0)),
}


def face(kind, i, j):
    bi, bj = FACES[kind]["beyond"](i, j)
    on_edge = bi < 0 or bj < 0
    if not wet(i, j) or not (on_edge or wet(bi, bj)):
        return None
    depth = hz[j * nx + i] if on_edge else (hz[j * nx + i] + hz[bj * nx + bi]) / 2
    return FACES[kind]["value"](i, j), depth


def at_point(kind, lon, lat):
    sx, sy = FACES[kind]["shift"]
    x, y = (lon - lon0) / dx - sx, (lat - lat0) / dy - sy
    i0, j0 = math.floor(x), math.floor(y)
    tx, ty = x - i0, y - j0
    total, depth, weight = 0, 0, 0
    for di, dj, w in ((0, 0, (1 - tx) * (1 - ty)), (1, 0, tx * (1 - ty)), (0, 1, (1 - tx) * ty),
                      (1, 1, tx * ty)):
        node = face(kind, i0 + di, j0 + dj)
        if w > 0 and node:
            total += w * node[0]
            depth += w * node[1]
            weight += w
    return total / weight, depth / weight


POINTS = (("on u-node (3, 4)", lon0 + 3 * dx, lat0 + 4.5 * dy), ("inside", 174.7612, -37.8163),
          ("beside the coast", lon0 + 6.4 * dx, lat0 + 1.7 * dy),
          ("on v-node (5, 3)", lon0 + 5.5 * dx, lat0 + 3 * dy))
for name, lon, lat in POINTS:
    line = "%-18s lon %.10f lat %.10f" % (name, lon, lat)
    for kind in "uv":
        transport, depth = at_point(kind, lon, lat)
        lag = math.degrees(math.atan2(-transport.imag, transport.real)) % 360
        line += "  %s: |T| %.6f m^2/s lag %.4f deg H %.4f m |T|/H %.6f m/s" % (
            kind, abs(transport), lag, depth, abs(transport) / depth)
    print(line)
