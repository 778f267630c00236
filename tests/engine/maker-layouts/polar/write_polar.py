#!/usr/bin/env python3
"""Writes small polar tide models in the OTIS binary layout their makers document (big-endian
Fortran sequential records between 4-byte length markers; the header's "latitude" limits hold
y and its "longitude" limits x, in km, on the model's projection; nodes at cell centres), one
folder each, named as the makers name the files of each model:

  cats2008/  Model_CATS2008 (fourth line: the conversion routine), hf.CATS2008.out, grid_CATS2008
  arc2km/    h_Arc2kmTM_v1, grid_Arc2kmTM_v1 (no control file)
  gr1km/     h_Gr1kmTM_v1, grid_Gr1kmTM_v1
  aotim5/    Model_AOTIM5, h_Arc5km2018, grid_Arc5km2018
  arc2km_pole/, aotim5_pole/  as arc2km/ and aotim5/, centred on the North Pole in cells of
             700 km: points on every side of the pole, where an x or a y of the wrong sign
             reads another value instead of falling off the grid

Each holds m2 and k1 over 6 x 6 cells of STEP km around (XC, YC), with
m2 = (0.3 + 0.2i) + 0.01 (x - XC) + 0.005i (y - YC) (m, x and y in km) and k1 = m2 / 2, linear
in x and y so that the constant at a point is the formula at the point's x and y. In cats2008/
the nodes with i >= 4 and j >= 4 are land. Depths are 500 + (50 (x - XC) + 20 (y - YC)) / STEP m
at the cell centres.

cats2008/, arc2km_pole/ and aotim5_pole/ also hold the transport file the makers ship beside
(uv.CATS2008.out, UV_Arc2kmTM_v1, UV_Arc5km2018): the header of the elevation file, then per
constituent one record of U_re, U_im, V_re, V_im (float32, m^2/s) a cell, x fastest (OTPS
README), U of cell (i, j) on its west face at (x_min + i STEP, y of the centre), V on its south
face at (x of the centre, y_min + j STEP), both along the grid's x and y, with
U = (0.5 + 0.3i) + (0.1 (x - XC) + 0.05i (y - YC)) / STEP and
V = (-0.2 + 0.4i) + (0.04i (x - XC) + 0.08 (y - YC)) / STEP at their faces for m2, half of it
for k1, 0 in land cells. hand_check_currents.py works the currents at points from these
records."""
import os
import struct
import sys

N = 6  # cells along x and along y


def record(payload):
    marker = struct.pack(">i", len(payload))
    return marker + payload + marker


def m2(x, y, xc, yc):
    return complex(0.3 + 0.01 * (x - xc), 0.2 + 0.005 * (y - yc))


def transport_u(x, y, xc, yc, step):
    return complex(0.5 + 0.1 * (x - xc) / step, 0.3 + 0.05 * (y - yc) / step)


def transport_v(x, y, xc, yc, step):
    return complex(-0.2 + 0.08 * (y - yc) / step, 0.4 + 0.04 * (x - xc) / step)


def write_model(folder, elevation_name, grid_name, xc, yc, step, land, control=None,
                transports=None):
    os.makedirs(folder, exist_ok=True)
    x_limits = (xc - 3 * step, xc + 3 * step)
    y_limits = (yc - 3 * step, yc + 3 * step)
    centres = [(x_limits[0] + (i + 0.5) * step, y_limits[0] + (j + 0.5) * step, i, j)
               for j in range(N) for i in range(N)]  # x fastest, rows from y_min up
    header = struct.pack(">3i4f", N, N, 2, *y_limits, *x_limits) + b"m2  k1  "
    out = record(header)
    for scale in (1.0, 0.5):
        values = []
        for x, y, i, j in centres:
            h = (0j if (i, j) in land else m2(x, y, xc, yc)) * scale
            values.extend((h.real, h.imag))
        out += record(struct.pack(">%df" % len(values), *values))
    with open(os.path.join(folder, elevation_name), "wb") as f:
        f.write(out)

    grid = record(struct.pack(">2i5fi", N, N, *y_limits, *x_limits, 30.0, 0))
    grid += record(struct.pack(">i", 0))  # no open-boundary node
    depth = [0.0 if (i, j) in land else 500.0 + (50.0 * (x - xc) + 20.0 * (y - yc)) / step
             for x, y, i, j in centres]
    mask = [0 if (i, j) in land else 1 for _, _, i, j in centres]
    grid += record(struct.pack(">%df" % len(depth), *depth))
    grid += record(struct.pack(">%di" % len(mask), *mask))
    with open(os.path.join(folder, grid_name), "wb") as f:
        f.write(grid)
    if transports:
        out = record(header)
        for scale in (1.0, 0.5):
            values = []
            for x, y, i, j in centres:
                u = transport_u(x - step / 2, y, xc, yc, step)  # on the west face
                v = transport_v(x, y - step / 2, xc, yc, step)  # on the south face
                if (i, j) in land:
                    u = v = 0j
                values.extend((u.real * scale, u.imag * scale, v.real * scale, v.imag * scale))
            out += record(struct.pack(">%df" % len(values), *values))
        with open(os.path.join(folder, transports), "wb") as f:
            f.write(out)
    if control:
        name, lines = control
        with open(os.path.join(folder, name), "w") as f:
            f.write("\n".join(lines) + "\n")


def main(root):
    cats_land = {(i, j) for i in (4, 5) for j in (4, 5)}
    write_model(os.path.join(root, "cats2008"), "hf.CATS2008.out", "grid_CATS2008", 560.0,
                1540.0, 5.0, cats_land,
                ("Model_CATS2008", ["DATA/hf.CATS2008.out", "DATA/uv.CATS2008.out",
                                    "DATA/grid_CATS2008", "xy_ll_CATS2008"]),
                "uv.CATS2008.out")
    write_model(os.path.join(root, "arc2km"), "h_Arc2kmTM_v1", "grid_Arc2kmTM_v1", 1580.0,
                -420.0, 5.0, set())
    write_model(os.path.join(root, "gr1km"), "h_Gr1kmTM_v1", "grid_Gr1kmTM_v1", -260.0,
                -2116.0, 2.0, set())
    write_model(os.path.join(root, "aotim5"), "h_Arc5km2018", "grid_Arc5km2018", -1890.0,
                -690.0, 5.0, set(),
                ("Model_AOTIM5", ["h_Arc5km2018", "UV_Arc5km2018", "grid_Arc5km2018"]))
    write_model(os.path.join(root, "arc2km_pole"), "h_Arc2kmTM_v1", "grid_Arc2kmTM_v1", 0.0, 0.0,
                700.0, set(), transports="UV_Arc2kmTM_v1")
    write_model(os.path.join(root, "aotim5_pole"), "h_Arc5km2018", "grid_Arc5km2018", 0.0, 0.0,
                700.0, set(), transports="UV_Arc5km2018")


if __name__ == "__main__":
    main(sys.argv[1])
