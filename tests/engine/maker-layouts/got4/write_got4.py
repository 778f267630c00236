#!/usr/bin/env python3
"""Writes small GOT 4.x ASCII grids into the folder given: m2.d.gz (gzip, as the 4.x releases
ship them), k1.d (plain) and the load tide m2load.d.gz (mm).

Layout of the maker's grid routine, as the independent Python reader of GOT ASCII grids reads
it (pyTMD, pyTMD/io/GOT.py, read_ascii_file: the lines it indexes) and as the GOT releases
describe their grids: the 160-character title as two lines of 80, the grid size (latitudes,
longitudes), the latitude limits, the longitude limits, the land values, the Fortran format
(11f7.2); then each latitude row, south to north, 11 values a line, a new line for each row;
then the phase block under the same seven header lines."""
import gzip
import os
import sys

LATS = (-10.0, 10.0)  # 3 rows: -10, 0, 10
LONS = (0.0, 330.0)  # 12 columns, 30 degrees apart: a row is a line of 11 and a line of 1
NLAT, NLON = 3, 12
LAND = 999.0
LAND_NODES = {(1, 5)}  # (row, column): 0 N, 150 E


def block(title, values):
    lines = [title[:80].ljust(80), "grid of the fixture".ljust(80)]
    lines.append("%6d%6d" % (NLAT, NLON))
    lines.append("%9.3f%9.3f" % LATS)
    lines.append("%9.3f%9.3f" % LONS)
    lines.append("%9.3f%9.3f" % (LAND, LAND))
    lines.append("(11f7.2)")
    for j in range(NLAT):
        row = [LAND if (j, i) in LAND_NODES else values(i, j) for i in range(NLON)]
        for start in range(0, NLON, 11):
            lines.append("".join("%7.2f" % v for v in row[start:start + 11]))
    return lines


def grid(name, amplitude, phase):
    return "\n".join(block(name + " amplitude", amplitude) + block(name + " phase", phase)) + "\n"


def main(folder):
    m2 = grid("GOT4.7 M2 ocean tide (cm)", lambda i, j: 20 + 5 * j + i, lambda i, j: 10 * i + 100 * j)
    k1 = grid("GOT4.7 K1 ocean tide (cm)", lambda i, j: 3, lambda i, j: 45)
    load = grid("GOT4.7 M2 load tide (mm)", lambda i, j: 7, lambda i, j: 300)
    with gzip.open(os.path.join(folder, "m2.d.gz"), "wt") as f:
        f.write(m2)
    with open(os.path.join(folder, "k1.d"), "w") as f:
        f.write(k1)
    with gzip.open(os.path.join(folder, "m2load.d.gz"), "wt") as f:
        f.write(load)


if __name__ == "__main__":
    main(sys.argv[1])
