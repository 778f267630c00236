"""The package in a program whose other threads read NetCDF files with netCDF4 (netCDF-C
underneath, as xarray and dask workers use it): every call on atlases of each NetCDF kind,
opened while that thread runs, gives what it gives with no other thread running."""
import subprocess
import threading
import warnings

import netCDF4
import numpy as np
import quelm_tide as qt

KINDS = ["classic", "64-bit offset", "netCDF-4"]
POINTS = (np.array([38.5, 41.2, 37.0, 39.7]), np.array([-10.2, -12.3, -9.5, -11.4]))
TIMES = np.arange("2024-01-01T00", "2024-01-02T00", dtype="datetime64[h]")


def results(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        with qt.Atlas(path) as atlas:
            amplitude, phase = atlas.constants(*POINTS)
            return amplitude, phase, atlas.predict(*POINTS, TIMES)


def test_a_thread_reading_with_netcdf4_changes_no_result(sample_atlas, tmp_path):
    paths = []
    for kind in KINDS:
        path = tmp_path / (kind.replace(" ", "-") + ".nc")
        subprocess.run(["nccopy", "-k", kind, str(sample_atlas), str(path)], check=True)
        paths.append(path)
    alone = [results(path) for path in paths]
    stop, failures, rounds = threading.Event(), [], [0]

    def read_with_netcdf4():
        while not stop.is_set():
            for path in paths:
                try:
                    with netCDF4.Dataset(path) as dataset:
                        dataset.variables[next(iter(dataset.variables))][:]
                except Exception as error:  # noqa: BLE001 - any failure of the host's reading
                    failures.append(error)
            rounds[0] += 1

    reader = threading.Thread(target=read_with_netcdf4)
    reader.start()
    try:
        for _ in range(3):
            for path, expected in zip(paths, alone):
                for got, want in zip(results(path), expected):
                    np.testing.assert_array_equal(got, want)
    finally:
        stop.set()
        reader.join()
    assert rounds[0] > 0 and not failures
