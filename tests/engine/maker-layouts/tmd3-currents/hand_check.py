#!/usr/bin/env python3
"""Currents of the Tide Model Driver 3.0 fixtures (tests/engine/maker-layouts/tmd3/
CATS2008_v2023.nc.cdl and tmd3global/TPXO9_atlas_v5.nc.cdl) worked by hand from the numbers of
their CDL texts, for tests/engine/test_polar_models.cpp. Standard library only, nothing of the
library, of netCDF or of PROJ.

    python3 tests/engine/maker-layouts/tmd3-currents/hand_check.py

As the makers document the layout (the page "TMD3.0 Model File Format" and
tide-model-conversions/CATS_to_NetCDF.m of chadagreene/Tide-Model-Driver): URe, UIm, VRe, VIm
are int16 times their own scale_factor, m^2/s, over (constituents, y, x) or (constituents, lat,
lon) on the nodes of hRe; U eastward and V northward in geographic terms, also on a projected
grid; the complex value URe + i UIm is the conjugate of the OTIS constant, lag =
atan2(UIm, URe) (TMD 3.0 tmd_harp.m predicts Re cos + Im sin of the argument); wct (m) the water
column thickness on the same nodes; land and nodes outside the domain where mask is not 1. A
point's x and y by Snyder's formulas (snyder.py) on the projected grid, its longitude and
latitude on the global one, whose repeated end columns the makers store for interpolating
across 0 E; bilinear weights over the corners at sea, renormalised; the depth with the same
weights; velocity = transport / depth (the library's rule, docs/atlases.md "Velocity"; the
makers' tmd_data.m divides each node by max(wct, 10 m) before interpolating).
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from snyder import stereographic  # noqa: E402


class Cdl:
    def __init__(self, path):
        self.text = open(path).read()
        self.data = self.text[self.text.index("\ndata:"):]

    def numbers(self, name):
        found = re.search(r"\n %s =([^;]*);" % name, self.data).group(1)
        return [float(v) for v in found.replace("\n", " ").split(",")]

    def attribute(self, name, key):
        return float(re.search(r"%s:%s = ([-0-9.e]+)" % (name, key), self.text).group(1))

    def order(self):
        return re.search(r'constituent_order = "([^"]*)"', self.text).group(1).split()


def at_point(cdl, x_name, y_name, x, y, wave):
    xs, ys = cdl.numbers(x_name), cdl.numbers(y_name)
    nx, ny = len(xs), len(ys)
    mask, wct = cdl.numbers("mask"), cdl.numbers("wct")
    plane = cdl.order().index(wave)
    # The cell around the point: x ascending, y stored from north to south.
    i = max(k for k in range(nx - 1) if xs[k] <= x)
    j = max(k for k in range(ny - 1) if ys[k] >= y)
    fx, fy = (x - xs[i]) / (xs[i + 1] - xs[i]), (y - ys[j]) / (ys[j + 1] - ys[j])
    corners = [(i, j, (1 - fx) * (1 - fy)), (i + 1, j, fx * (1 - fy)),
               (i, j + 1, (1 - fx) * fy), (i + 1, j + 1, fx * fy)]
    sea = [(ci, cj, w) for ci, cj, w in corners if mask[cj * nx + ci] == 1 and w > 0]
    total = sum(w for _, _, w in sea)

    def node(name, ci, cj):
        return cdl.numbers(name)[plane * nx * ny + cj * nx + ci] * cdl.attribute(name, "scale_factor")

    values = {}
    for component, (re_name, im_name) in (("east", ("URe", "UIm")), ("north", ("VRe", "VIm"))):
        z = sum(w * complex(node(re_name, ci, cj), node(im_name, ci, cj))
                for ci, cj, w in sea) / total
        values[component] = z.conjugate()  # the OTIS convention: lag = atan2(-Im, Re)
    depth = sum(w * wct[cj * nx + ci] for ci, cj, w in sea) / total
    return values, depth


def lag_deg(z):
    return math.degrees(math.atan2(-z.imag, z.real)) % 360


def report(what, values, depth):
    print("%s, depth %.4f m" % (what, depth))
    for component, z in values.items():
        print("  transport %-5s %.7f m^2/s, lag %.4f deg; velocity %.9f m/s"
              % (component, abs(z), lag_deg(z), abs(z) / depth))


cats = Cdl(os.path.join(HERE, "..", "tmd3", "CATS2008_v2023.nc.cdl"))
for lat, lon in ((-75.0, -50.0), (-74.98, -50.05)):
    for wave in ("m2", "s2"):
        x, y = stereographic(lat, lon, -71.0, -70.0, False)
        report("CATS2008_v2023 lat %g lon %g %s: x %.6f y %.6f km" % (lat, lon, wave, x, y),
               *at_point(cats, "x", "y", x, y, wave))

tpxo = Cdl(os.path.join(HERE, "..", "tmd3global", "TPXO9_atlas_v5.nc.cdl"))
for lat, lon in ((0.0, 0.0), (30.0, 90.0), (0.0, 202.5)):
    report("TPXO9_atlas_v5 lat %g lon %g m2" % (lat, lon),
           *at_point(tpxo, "lon", "lat", lon, lat, "m2"))
