#!/usr/bin/env python3
"""Writes a polar OTIS model at CATS2008's scale into the folder given: Model_CATS2008,
hf.CATS2008.out (10 constituents over 2000 x 1500 cells of 4 km, x -4000..4000 km and
y -3000..3000 km on the CATS2008 projection: 3 million nodes, 240 MB) and grid_CATS2008 (depth
and mask, land inside 300 km of the pole). Records as the OTIS binary layout documents them:
big-endian, each between two 4-byte length markers; the field is smooth, its values matter
only in that they are read."""
import array
import math
import os
import sys

NX, NY, STEP_KM = 2000, 1500, 4.0
X0, Y0 = -4000.0, -3000.0
WAVES = ["m2", "s2", "n2", "k2", "k1", "o1", "p1", "q1", "mf", "mm"]


def write_record(out, values):
    if sys.byteorder == "little":
        values.byteswap()
    size = (len(values) * values.itemsize).to_bytes(4, "big")
    out.write(size)
    values.tofile(out)
    out.write(size)


def land(i, j):
    x, y = X0 + (i + 0.5) * STEP_KM, Y0 + (j + 0.5) * STEP_KM
    return x * x + y * y < 300.0 * 300.0


def main(folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "hf.CATS2008.out"), "wb") as out:
        header = array.array("i", [NX, NY, len(WAVES)])
        limits = array.array("f", [Y0, -Y0, X0, -X0])
        names = "".join(w.ljust(4) for w in WAVES).encode()
        for part in (header, limits):
            if sys.byteorder == "little":
                part.byteswap()
        body = header.tobytes() + limits.tobytes() + names
        out.write(len(body).to_bytes(4, "big") + body + len(body).to_bytes(4, "big"))
        row_phase = [0.002 * i for i in range(NX)]
        for c, _ in enumerate(WAVES):
            amplitude = 0.5 / (c + 1)
            values = array.array("f")
            for j in range(NY):
                shift = 0.001 * j + c
                for i in range(NX):
                    phase = row_phase[i] + shift
                    values.append(amplitude * math.cos(phase))
                    values.append(-amplitude * math.sin(phase))
            write_record(out, values)
    with open(os.path.join(folder, "grid_CATS2008"), "wb") as out:
        head = array.array("i", [NX, NY])
        limits = array.array("f", [Y0, -Y0, X0, -X0, 30.0])
        nob = array.array("i", [0])
        for part in (head, limits, nob):
            if sys.byteorder == "little":
                part.byteswap()
        body = head.tobytes() + limits.tobytes() + nob.tobytes()
        out.write(len(body).to_bytes(4, "big") + body + len(body).to_bytes(4, "big"))
        write_record(out, array.array("i", [0]))
        wet = [not land(i, j) for j in range(NY) for i in range(NX)]
        write_record(out, array.array("f", [3000.0 if w else 0.0 for w in wet]))
        write_record(out, array.array("i", [1 if w else 0 for w in wet]))
    with open(os.path.join(folder, "Model_CATS2008"), "w") as out:
        out.write("hf.CATS2008.out\nuv.CATS2008.out\ngrid_CATS2008\nxy_ll_CATS2008\n")


if __name__ == "__main__":
    main(sys.argv[1])
