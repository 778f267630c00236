"""Paths of the data the tests read, all inside the repository."""
import csv
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent / "data"


@pytest.fixture(scope="session")
def sample_atlas():
    return ROOT / "data" / "iberia-sample.nc"


@pytest.fixture(scope="session")
def coast_atlas():
    """Synthetic 14-wave atlas over lon 45..70, lat 0..10 at 1 degree: land west of lon 53."""
    return HERE / "synthetic-coast.nc"


@pytest.fixture(scope="session")
def four_wave_atlas():
    """Only M2, K1, M4 and Mf of the Cascais gauge, the same at every node."""
    return HERE / "cascais-four-waves.nc"


@pytest.fixture(scope="session")
def gauges():
    """{station: (lat, lon, {wave: (amplitude_m, phase_deg)})} of the Iberian gauges."""
    table = {}
    with open(ROOT / "tests" / "data" / "iberia-gauges.csv", newline="") as f:
        for row in csv.DictReader(f):
            lat, lon, waves = table.setdefault(
                row["station"], (float(row["lat_deg"]), float(row["lon_deg"]), {}))
            waves[row["constituent"]] = (float(row["amplitude_m"]), float(row["phase_deg"]))
    return table


def complex_constant(amplitude_m, phase_deg):
    return np.asarray(amplitude_m) * np.exp(1j * np.radians(phase_deg))
