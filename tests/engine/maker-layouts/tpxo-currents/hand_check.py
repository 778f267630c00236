#!/usr/bin/env python3
"""M2 transports, node depths and velocities of the TPXO fixtures of maker-layouts/ worked by hand
from their raw values, for tests/engine/test_tpxo_currents.cpp. Standard library only, nothing of
the library:

    python3 tests/engine/maker-layouts/tpxo-currents/hand_check.py

The NetCDF releases (tpxo9, tpxo10, tpxo8) are read from the data of their CDL texts: U at
(lon_u, lat_u), V at (lon_v, lat_v), uRe + i uIm in cm^2/s over (nx, ny); the depths hu, hv of
the grid file, land where the mask mu, mv (else the depth) is 0. The binaries (tpxo9binary,
tpxo8compact) are written by their scripts into a temporary folder and read with struct: U on
the west face of a cell, V on its south face; a face is wet where both cells beside it are (the
grid's edge: its one cell), its depth the mean of theirs; the west face of the first column of
a global grid lies beside the last. Bilinear weights over the wet corners, renormalised;
amplitude |U|, Greenwich lag atan2(-Im, Re); velocity |U| / H, H interpolated alike.
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from otis_records import records  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LAYOUTS = os.path.dirname(HERE)


def cdl_data(path):
    """The values of the data section of a CDL text, by variable name."""
    text = open(path).read()
    data = text[text.index("data:") + 5:]
    values = {}
    for name, body in re.findall(r"(\w+)\s*=\s*([^;]*);", data):
        if '"' not in body:
            values[name] = [float(v) for v in body.replace("\n", " ").split(",")]
    return values


class Nodes:
    """Values over a regular grid of nodes: first and step of each axis, value(i, j) or None."""

    def __init__(self, lons, lats, value):
        self.lon0, self.dlon, self.nlon = lons[0], lons[1] - lons[0], len(lons)
        self.lat0, self.dlat, self.nlat = lats[0], lats[1] - lats[0], len(lats)
        self.wraps = abs(self.nlon * self.dlon - 360) < 1e-9
        self.value = value

    def at(self, lon, lat):
        x = (lon - self.lon0) / self.dlon
        if self.wraps:
            x %= self.nlon
        y = (lat - self.lat0) / self.dlat
        i0, j0 = math.floor(x), math.floor(y)
        tx, ty = x - i0, y - j0
        total, depth, weight = 0, 0, 0
        for di, dj, w in ((0, 0, (1 - tx) * (1 - ty)), (1, 0, tx * (1 - ty)),
                          (0, 1, (1 - tx) * ty), (1, 1, tx * ty)):
            i, j = i0 + di, j0 + dj
            if self.wraps:
                i %= self.nlon
            if w <= 0 or not (0 <= i < self.nlon and 0 <= j < self.nlat):
                continue
            node = self.value(i, j)
            if node:
                total += w * node[0]
                depth += w * node[1]
                weight += w
        return total / weight, depth / weight


def netcdf_release(folder, grid_name, transport_name):
    grid = cdl_data(os.path.join(LAYOUTS, folder, grid_name))
    t = cdl_data(os.path.join(LAYOUTS, folder, transport_name))
    ny = len(t["lat_u"])

    def kind(k, depth, mask):
        land = grid.get(mask, grid[depth])

        def value(i, j):
            n = i * ny + j  # stored over (nx, ny)
            if land[n] <= 0:
                return None
            # cm^2/s to m^2/s
            return complex(t[k + "Re"][n], t[k + "Im"][n]) * 1e-4, grid[depth][n]
        return Nodes(t["lon_" + k], t["lat_" + k], value)
    return kind("u", "hu", "mu"), kind("v", "hv", "mv")



def otis_binary(writer, transport_name, grid_name, m2_per_s_per_unit):
    folder = tempfile.mkdtemp()
    subprocess.run([sys.executable, os.path.join(LAYOUTS, writer), folder], check=True)
    grid = records(os.path.join(folder, grid_name))
    nx, ny = struct.unpack(">2i", grid[0][:8])
    lat0, lat1, lon0, lon1 = struct.unpack(">4f", grid[0][8:24])
    hz = struct.unpack(">%df" % (nx * ny), grid[2])
    mz = struct.unpack(">%di" % (nx * ny), grid[3])
    m2 = struct.unpack(">%df" % (4 * nx * ny), records(os.path.join(folder, transport_name))[1])
    dx, dy = (lon1 - lon0) / nx, (lat1 - lat0) / ny
    wraps = abs(lon1 - lon0 - 360) < 1e-6

    def wet(i, j):
        return hz[j * nx + i] > 0 and mz[j * nx + i] != 0

    def face(part, beyond):
        def value(i, j):
            bi, bj = beyond(i, j)
            if wraps and bi < 0:
                bi = nx - 1
            on_edge = bi < 0 or bj < 0
            if not wet(i, j) or not (on_edge or wet(bi, bj)):
                return None
            depth = hz[j * nx + i] if on_edge else (hz[j * nx + i] + hz[bj * nx + bi]) / 2
            n = 4 * (j * nx + i) + part
            return complex(m2[n], m2[n + 1]) * m2_per_s_per_unit, depth
        return value

    lons_u = [lon0 + i * dx for i in range(nx)]
    lats_u = [lat0 + (j + 0.5) * dy for j in range(ny)]
    lons_v = [lon0 + (i + 0.5) * dx for i in range(nx)]
    lats_v = [lat0 + j * dy for j in range(ny)]
    return (Nodes(lons_u, lats_u, face(0, lambda i, j: (i - 1, j))),
            Nodes(lons_v, lats_v, face(2, lambda i, j: (i, j - 1))))


FIXTURES = (
    ("tpxo9", netcdf_release("tpxo9", "grid_tpxo9_atlas_30_v5.nc.cdl",
                             "u_m2_tpxo9_atlas_30_v5.nc.cdl"),
     ((-30, 30), (20, 200), (0, 90))),
    ("tpxo9binary", otis_binary("tpxo9binary/write_tpxo9_binary.py", "u_m2_tpxo9_atlas_30_v5",
                                "grid_tpxo9_atlas_30_v5", 1e-4),
     ((-30, 30), (20, 200), (0, 90))),
    ("tpxo10", netcdf_release("tpxo10", "grid_tpxo10atlas_v2.nc.cdl",
                              "u_m2_tpxo10_atlas_30_v2.nc.cdl"), ((-5.2, 101.3),)),
    ("tpxo8", netcdf_release("tpxo8", "grid_tpxo8atlas_30_v1.nc.cdl",
                             "uv.m2_tpxo8_atlas_30c_v1.nc.cdl"), ((50.6, 0.8), (50.9, 1.4))),
    ("tpxo8compact", otis_binary("tpxo8compact/write_compact.py", "uv.tpxo8_atlas_30_v1",
                                 "grid_tpxo8atlas_30_v1", 1.0), ((41.2, 1.3), (41.8, 2.8))),
)

for name, (u_nodes, v_nodes), points in FIXTURES:
    for lat, lon in points:
        line = "%-13s lat %6.2f lon %6.2f" % (name, lat, lon)
        for kind, nodes in (("U", u_nodes), ("V", v_nodes)):
            transport, depth = nodes.at(lon, lat)
            lag = math.degrees(math.atan2(-transport.imag, transport.real)) % 360
            line += "  %s %.7f m^2/s lag %.4f H %.4f m" % (kind, abs(transport), lag, depth)
        print(line)
