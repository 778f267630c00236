#!/usr/bin/env python3
"""Writes a small atlas in the layout of the compact binary release of TPXO8-atlas
(hf.tpxo8_atlas_30_v1 beside uv.tpxo8_atlas_30_v1 and grid_tpxo8atlas_30_v1, as distributed,
without a control file)
into the folder given. The layout is the one the pyTMD reader of that release takes
(pyTMD, read_tide_model.py / io/OTIS.py: read_atlas_grid, read_atlas_elevation): big-endian
Fortran sequential records, each between two 4-byte length markers; an OTIS global model on a
coarse grid, followed by local solutions at finer resolution, each a header record, a record of
node indices and one record of values per constituent. The transport file's local solutions as
pyTMD's read_atlas_transport takes them: a header with the counts of u and v nodes (nx, ny, nc,
nu, nv), a record of u-node indices and one of v-node indices, then per constituent a record of U
at the u nodes and one of V at the v nodes. Transports in m^2/s (OTPS README), U_re, U_im, V_re,
V_im a cell; U on the west face of a cell, V on its south face."""
import os
import struct
import sys

NX, NY = 4, 3
LAT_LIMITS = (40.0, 43.0)  # global nodes at cell centres: 40.5, 41.5, 42.5
LON_LIMITS = (0.0, 4.0)  # 0.5 .. 3.5
LAND = {(3, 2)}  # (i, j) where the depth and the mask are 0

# One local solution at 1/4 degree over 1..2 E, 41..42 N, with values far from the global
# ones: a reader that took them would say so.
LOCAL_NX, LOCAL_NY = 4, 4
LOCAL_LAT, LOCAL_LON = (41.0, 42.0), (1.0, 2.0)
LOCAL_NODES = [(1, 1), (2, 1), (1, 2), (2, 2), (3, 3)]  # (i, j) from 1


def record(payload):
    marker = struct.pack(">i", len(payload))
    return marker + payload + marker


def m2(i, j):
    return (0.2, -0.1) if (i, j) == (1, 1) else (0.3, 0.4)


def k1(i, j):
    return (0.0, 0.05)


def elevation():
    out = record(struct.pack(">3i4f", NX, NY, 2, *LAT_LIMITS, *LON_LIMITS) + b"m2  k1  ")
    for wave in (m2, k1):
        values = []
        for j in range(NY):  # x fastest
            for i in range(NX):
                values.extend((0.0, 0.0) if (i, j) in LAND else wave(i, j))
        out += record(struct.pack(">%df" % len(values), *values))
    nz = len(LOCAL_NODES)
    out += record(struct.pack(">4i4f", LOCAL_NX, LOCAL_NY, 2, nz, *LOCAL_LAT, *LOCAL_LON)
                  + b"m2  k1  " + b"tiny_patch".ljust(20))
    out += record(struct.pack(">%di" % (2 * nz), *[i for i, _ in LOCAL_NODES],
                              *[j for _, j in LOCAL_NODES]))
    for _ in ("m2", "k1"):
        out += record(struct.pack(">%df" % (2 * nz), *([9.0, 9.0] * nz)))
    return out


def m2_transport(i, j):
    """U_re, U_im, V_re, V_im (m^2/s) of cell (i, j); 0 at the faces of the land cell."""
    if (i, j) in LAND:
        return (0.0, 0.0, 0.0, 0.0)
    return (0.5 + 0.1 * i, -0.2 + 0.05 * j, 0.3 - 0.05 * i, 0.1 * j + 0.02 * i)


def k1_transport(i, j):
    return (0.1, 0.0, 0.0, 0.1)


LOCAL_U_NODES = [(1, 1), (2, 1), (2, 2)]  # (i, j) from 1
LOCAL_V_NODES = [(1, 2), (2, 2)]


def transport():
    """The transports beside: the global part, then one local solution with values 9 + 9i."""
    out = record(struct.pack(">3i4f", NX, NY, 2, *LAT_LIMITS, *LON_LIMITS) + b"m2  k1  ")
    for wave in (m2_transport, k1_transport):
        values = []
        for j in range(NY):  # x fastest
            for i in range(NX):
                values.extend(wave(i, j))
        out += record(struct.pack(">%df" % len(values), *values))
    nu, nv = len(LOCAL_U_NODES), len(LOCAL_V_NODES)
    out += record(struct.pack(">5i4f", LOCAL_NX, LOCAL_NY, 2, nu, nv, *LOCAL_LAT, *LOCAL_LON)
                  + b"m2  k1  " + b"tiny_patch".ljust(20))
    for nodes in (LOCAL_U_NODES, LOCAL_V_NODES):
        out += record(struct.pack(">%di" % (2 * len(nodes)), *[i for i, _ in nodes],
                                  *[j for _, j in nodes]))
    for _ in ("m2", "k1"):
        out += record(struct.pack(">%df" % (2 * nu), *([9.0, 9.0] * nu)))
        out += record(struct.pack(">%df" % (2 * nv), *([9.0, 9.0] * nv)))
    return out


def grid():
    out = record(struct.pack(">2i5fi", NX, NY, *LAT_LIMITS, *LON_LIMITS, 12.0, 0))
    out += record(struct.pack(">i", 0))  # no open-boundary node
    depth = [0.0 if (i, j) in LAND else 3000.0 for j in range(NY) for i in range(NX)]
    mask = [0 if (i, j) in LAND else 1 for j in range(NY) for i in range(NX)]
    out += record(struct.pack(">%df" % len(depth), *depth))
    out += record(struct.pack(">%di" % len(mask), *mask))
    out += record(struct.pack(">%di" % len(mask), *mask))  # pmask
    nd = len(LOCAL_NODES)
    out += record(struct.pack(">3i4f", LOCAL_NX, LOCAL_NY, nd, *LOCAL_LAT, *LOCAL_LON)
                  + b"tiny_patch".ljust(20))
    out += record(struct.pack(">%di" % (2 * nd), *[i for i, _ in LOCAL_NODES],
                              *[j for _, j in LOCAL_NODES]))
    out += record(struct.pack(">%df" % nd, *([100.0] * nd)))
    return out


def main(folder):
    with open(os.path.join(folder, "hf.tpxo8_atlas_30_v1"), "wb") as f:
        f.write(elevation())
    with open(os.path.join(folder, "uv.tpxo8_atlas_30_v1"), "wb") as f:
        f.write(transport())
    with open(os.path.join(folder, "grid_tpxo8atlas_30_v1"), "wb") as f:
        f.write(grid())


if __name__ == "__main__":
    main(sys.argv[1])
