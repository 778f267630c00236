#!/usr/bin/env python3
"""M2 currents of the polar fixtures worked by hand from their raw records, for
tests/engine/test_polar_models.cpp. Standard library only, nothing of the library or of PROJ.

    python3 tests/engine/maker-layouts/polar/write_polar.py FOLDER
    python3 tests/engine/maker-layouts/polar/hand_check_currents.py FOLDER

Records (the makers' OTPS README): big-endian Fortran records between 4-byte length markers.
The grid file: a header (nx, ny, the "latitude" limits holding y and the "longitude" limits
holding x, in km, dt, nob), the open boundary, depths hz (float32) and mask mz (int32), x
fastest. The transport file: the header of the elevation file, then per constituent nx * ny
cells of U_re, U_im, V_re, V_im (float32, m^2/s). U of cell (i, j) lies on its west face,
V on its south face; a face is wet where both cells beside it are (one on the grid's edge), its
depth the mean of theirs. Bilinear weights over the wet corners, renormalised.

U and V are the eastward and northward components, on the polar grids too: the makers' record
of CATS2008 (USAP Data Center, doi:10.15784/601235) gives "Currents (u, v) and depth-integrated
transports (U, V) ... as East (u, U) and North (v, V) components", and their Tide Model Driver
3.0 conversion scripts carry the OTIS transports into their east and north variables unturned.
A point's (x, y) on the grid, where the faces lie, comes from Snyder (1987, Map Projections: A
Working Manual): the polar stereographic projection on the WGS84 ellipsoid (21-33, 21-34, 15-9,
14-15); the azimuthal equidistant one of AOTIM-5 on its sphere, rho = R (90 - lat) (25-2).
Velocity: each component over the depth interpolated at the point on its own faces.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from otis_records import records  # noqa: E402
from snyder import equidistant, stereographic  # noqa: E402


# Each model's projection, pole and central meridian.
MODELS = {
    "cats2008": dict(grid="grid_CATS2008", uv="uv.CATS2008.out",
                     to_xy=lambda lat, lon: stereographic(lat, lon, -71.0, -70.0, False)),
    "arc2km_pole": dict(grid="grid_Arc2kmTM_v1", uv="UV_Arc2kmTM_v1",
                        to_xy=lambda lat, lon: stereographic(lat, lon, 70.0, -45.0, True)),
    "aotim5_pole": dict(grid="grid_Arc5km2018", uv="UV_Arc5km2018",
                        to_xy=lambda lat, lon: equidistant(lat, lon, 270.0)),
}

POINTS = [("cats2008", -75.0, -50.0),
          ("arc2km_pole", 80.0, -45.0),   # on the central meridian: x east, y north
          ("arc2km_pole", 80.0, 45.0),    # x points south, y east
          ("arc2km_pole", 80.0, -135.0),  # x points north, y west
          ("arc2km_pole", 80.0, 0.0),
          ("aotim5_pole", 80.0, 30.0)]


def at_point(folder, model, lat, lon):
    grid = records(folder + "/" + model["grid"])
    nx, ny = struct.unpack(">2i", grid[0][:8])
    y0, y1, x0, x1 = struct.unpack(">4f", grid[0][8:24])
    hz = struct.unpack(">%df" % (nx * ny), grid[-2])
    mz = struct.unpack(">%di" % (nx * ny), grid[-1])
    m2 = struct.unpack(">%df" % (4 * nx * ny), records(folder + "/" + model["uv"])[1])
    dx, dy = (x1 - x0) / nx, (y1 - y0) / ny

    def wet(i, j):
        return 0 <= i < nx and 0 <= j < ny and hz[j * nx + i] > 0 and mz[j * nx + i] != 0

    def face(kind, i, j):
        if not (0 <= i < nx and 0 <= j < ny):
            return None
        bi, bj = (i - 1, j) if kind == "u" else (i, j - 1)
        on_edge = bi < 0 or bj < 0
        if not wet(i, j) or not (on_edge or wet(bi, bj)):
            return None
        depth = hz[j * nx + i] if on_edge else (hz[j * nx + i] + hz[bj * nx + bi]) / 2
        k = 4 * (j * nx + i) + (0 if kind == "u" else 2)
        return complex(m2[k], m2[k + 1]), depth

    x, y = model["to_xy"](lat, lon)
    found = {}
    for kind, (sx, sy) in (("u", (0.0, 0.5)), ("v", (0.5, 0.0))):
        fi, fj = (x - x0) / dx - sx, (y - y0) / dy - sy
        i, j = math.floor(fi), math.floor(fj)
        value, depth, weights = 0j, 0.0, 0.0
        for ci, cj, w in ((i, j, (1 - (fi - i)) * (1 - (fj - j))), (i + 1, j, (fi - i) * (1 - (fj - j))),
                          (i, j + 1, (1 - (fi - i)) * (fj - j)), (i + 1, j + 1, (fi - i) * (fj - j))):
            corner = face(kind, ci, cj)
            if corner and w > 0:
                value += w * corner[0]
                depth += w * corner[1]
                weights += w
        found[kind] = (value / weights, depth / weights)
    (u, hu), (v, hv) = found["u"], found["v"]
    return x, y, {
        "transport east": u,
        "transport north": v,
        "velocity east": u / hu,
        "velocity north": v / hv,
    }


def lag_deg(z):  # OTIS convention: lag = atan2(-Im, Re)
    return math.degrees(math.atan2(-z.imag, z.real)) % 360


folder = sys.argv[1]
for name, lat, lon in POINTS:
    x, y, values = at_point(folder + "/" + name, MODELS[name], lat, lon)
    print("%s lat %g lon %g: x %.6f y %.6f km" % (name, lat, lon, x, y))
    for what, z in values.items():
        print("  %-16s %.7f, lag %.4f deg  (%.7f %+.7fi)" % (what, abs(z), lag_deg(z), z.real, z.imag))
