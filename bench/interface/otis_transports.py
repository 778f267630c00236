"""Writes the transport file of an OTIS binary model that has none (the synthetic models of
quelm-atlas, whose control file names u_NAME without writing it), so that the currents job can
run on a model of any size. The layout is the makers' (OTPS README, docs/atlases.md): the header
record of the elevation file, then per wave one record of U_re U_im V_re V_im (float32,
big-endian, m^2/s) a cell. The values are made from the elevation: U = 100 m^2/s per metre of
it, V the same turned by a quarter period; only their layout and size matter to the timing.

    python3 otis_transports.py MODEL_FOLDER
"""
import struct
import sys
from pathlib import Path

import numpy as np


def main(folder):
    folder = Path(folder)
    name = folder.name
    raw = (folder / f"h_{name}").read_bytes()
    header_size, = struct.unpack(">i", raw[:4])
    nx, ny, waves = struct.unpack(">3i", raw[4:16])
    header = raw[:4 + header_size + 4]
    cells = nx * ny
    with open(folder / f"u_{name}", "wb") as out:
        out.write(header)
        for w in range(waves):
            start = len(header) + w * (8 * cells + 8) + 4
            elevation = np.frombuffer(raw, dtype=">f4", count=2 * cells, offset=start)
            elevation = elevation.reshape(cells, 2)
            transport = np.empty((cells, 4), dtype=">f4")
            transport[:, 0:2] = 100.0 * elevation
            transport[:, 2] = -100.0 * elevation[:, 1]
            transport[:, 3] = 100.0 * elevation[:, 0]
            out.write(struct.pack(">i", 16 * cells))
            out.write(transport.tobytes())
            out.write(struct.pack(">i", 16 * cells))


if __name__ == "__main__":
    main(sys.argv[1])
