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
def hobart_atlas():
    """The 34 waves of the per-wave atlases, each the same at every node: the Hobart gauge's
    amplitude, phase lag 0."""
    return HERE / "hobart-34-waves-phase-0.nc"


def canonical(name):
    """The upper-case canonical name of a constituent the library knows by name."""
    from quelm_tide import _library as lib

    index = lib.library.fes2004_constituent_index(name.encode())
    return lib.constituent_name(index).upper() if index >= 0 else None


def hobart_amplitudes():
    """{upper-case canonical name: amplitude (m)} of the Hobart atlas's waves, from the gauge."""
    held = set("2N2 EPS2 J1 K1 K2 L2 LAMBDA2 M2 M3 M4 M6 M8 MF MKS2 MM MN4 MS4 MSF MSQM MTM MU2 "
               "N2 N4 NU2 O1 P1 Q1 R2 S1 S2 S4 SA SSA T2".split())
    amplitudes = {}
    with open(ROOT / "tests" / "data" / "gauges-full.csv", newline="") as f:
        for row in csv.DictReader(f):
            name = canonical(row["constituent"])
            if row["station"] == "ticon-hobart-61220-aus-bom" and name in held:
                amplitudes[name] = float(row["amplitude_m"])
    assert len(amplitudes) == len(held)
    return amplitudes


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
