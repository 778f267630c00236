#!/usr/bin/env python3
"""Writes a small atlas in the layout of the binary release of TPXO9-atlas v5 (one constituent a
file: h_m2_tpxo9_atlas_30_v5, u_m2_tpxo9_atlas_30_v5 beside grid_tpxo9_atlas_30_v5, no control
file) into the folder given. The records are those of the makers' OTPS README: big-endian Fortran
sequential records between 4-byte length markers; an elevation or transport file holds a header
(nx, ny, nc, latitude limits, longitude limits, nc names of 4 characters), then one record per
constituent, x fastest, of complex elevations (real, imaginary) or of U_re, U_im, V_re, V_im a
cell; the grid file a header (nx, ny, limits, dt, nob), the open boundary, hz and mz. U lies on
the west face of a cell, V on its south face. The atlas releases store elevations in mm and
transports in cm^2/s: their NetCDF twins say "millimeter" and "centimeter^2/sec".

The numbers are those of the NetCDF fixture of maker-layouts/tpxo9 (the same global grid of 4 x 3
cells, land at (225 E, 0)), so that the two releases answer alike."""
import os
import struct
import sys

NX, NY = 4, 3
LAT_LIMITS = (-90.0, 90.0)  # cell centres -60, 0, 60
LON_LIMITS = (0.0, 360.0)  # 45 .. 315

# Per cell (i, j), rows j from the south: depth (m), elevation (mm), U and V (cm^2/s).
HZ = [[1000, 2000, 3000, 4000], [1500, 2500, 0, 4500], [2000, 3000, 4000, 5000]]
H = [[(100, 0), (100, 0), (100, 0), (100, 0)],
     [(300, -400), (0, 500), (0, 0), (-600, 0)],
     [(100, 0), (100, 0), (100, 0), (100, 0)]]
U = [[(2000, 300), (4000, -100), (6000, -500), (8000, -900)],
     [(1300, 1200), (3300, 800), (0, 0), (0, 0)],
     [(600, 2100), (2600, 1700), (4600, 1300), (6600, 900)]]
V = [[(-1500, 1200), (-700, 1450), (100, 1700), (900, 1950)],
     [(-900, 700), (-100, 950), (0, 0), (1500, 1450)],
     [(-300, 200), (500, 450), (0, 0), (2100, 950)]]


def record(payload):
    marker = struct.pack(">i", len(payload))
    return marker + payload + marker


def header():
    return record(struct.pack(">3i4f", NX, NY, 1, *LAT_LIMITS, *LON_LIMITS) + b"m2  ")


def elevation():
    values = [part for row in H for cell in row for part in cell]
    return header() + record(struct.pack(">%df" % len(values), *values))


def transport():
    values = []
    for j in range(NY):
        for i in range(NX):
            values.extend(U[j][i] + V[j][i])
    return header() + record(struct.pack(">%df" % len(values), *values))


def grid():
    out = record(struct.pack(">2i5fi", NX, NY, *LAT_LIMITS, *LON_LIMITS, 12.0, 0))
    out += record(struct.pack(">i", 0))  # no open-boundary node
    depth = [float(d) for row in HZ for d in row]
    out += record(struct.pack(">%df" % len(depth), *depth))
    out += record(struct.pack(">%di" % len(depth), *[1 if d > 0 else 0 for d in depth]))
    return out


def main(folder):
    for name, data in (("h_m2_tpxo9_atlas_30_v5", elevation()),
                       ("u_m2_tpxo9_atlas_30_v5", transport()),
                       ("grid_tpxo9_atlas_30_v5", grid())):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
