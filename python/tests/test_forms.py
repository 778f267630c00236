"""Points and times as xarray objects and dask arrays: labelled results, lazy results computed
chunk by chunk, and a Dask cluster of worker processes giving what the direct call gives."""
import dask
import dask.array as da
import numpy as np
import pytest
import xarray as xr
from dask.distributed import Client, LocalCluster

import quelm_tide as qt

LAT = np.array([1.0, 2.5, 3.7, 5.0, 8.2, 9.1])
LON = np.array([56.0, 58.5, 60.4, 63.0, 66.3, 69.9])
TIMES = np.arange("2024-01-01T00", "2024-01-01T12", dtype="datetime64[h]")


def stations():
    names = [f"s{k}" for k in range(LAT.size)]
    lat = xr.DataArray(LAT, dims="station", coords={"station": names})
    lon = xr.DataArray(LON, dims="station", coords={"station": names})
    return lat, lon


# xarray in: the results carry the points' dimensions and coordinates and a wave or time axis
# labelled with the waves and times, holding what the numpy call gives.
def test_xarray_results_are_labelled(coast_atlas):
    atlas = qt.Atlas(coast_atlas)
    lat, lon = stations()
    amplitude, phase = atlas.constants(lat, lon, waves=["M2", "s2", "K1"])
    assert amplitude.dims == phase.dims == ("station", "wave")
    assert list(amplitude.wave.values) == ["M2", "S2", "K1"]
    assert list(amplitude.station.values) == list(lat.station.values)
    assert amplitude.attrs["units"] == "m"
    expected = atlas.constants(LAT, LON, waves=["M2", "S2", "K1"])
    np.testing.assert_array_equal(amplitude.values, expected[0])
    np.testing.assert_array_equal(phase.values, expected[1])
    every_wave, _ = atlas.constants(lat, lon)
    assert tuple(every_wave.wave.values) == atlas.waves
    extraction, _ = atlas.extraction(lat, lon)
    assert tuple(extraction.wave.values) == qt.EXTRACTION_WAVES

    expected = atlas.predict(LAT, LON, TIMES)
    for times in (TIMES, xr.DataArray(TIMES, dims="time"), np.datetime_as_string(TIMES)):
        elevation = atlas.predict(lat, lon, times)
        assert elevation.dims == ("station", "time")
        np.testing.assert_array_equal(elevation.time.values, TIMES.astype("datetime64[ns]"))
        np.testing.assert_array_equal(elevation.values, expected)
    # A grid of points: its two dimensions, each point's series along time.
    grid = atlas.predict(xr.DataArray(LAT[:3], dims="y"), xr.DataArray(LON[3:], dims="x"),
                         TIMES)
    assert grid.dims == ("y", "x", "time")
    np.testing.assert_array_equal(grid.values[1, 2], atlas.predict(LAT[1], LON[5], TIMES))


# dask in (plain or under xarray): nothing is computed until asked, then each chunk on its own;
# the values are those of the numpy call.
def test_dask_inputs_stay_lazy(coast_atlas):
    atlas = qt.Atlas(coast_atlas)
    expected_constants = atlas.constants(LAT, LON)
    expected_elevation = atlas.predict(LAT, LON, TIMES)
    lat = da.from_array(LAT, chunks=2)
    lon = da.from_array(LON, chunks=2)
    amplitude, phase = atlas.constants(lat, lon)
    elevation = atlas.predict(lat, lon, da.from_array(TIMES, chunks=5))
    assert isinstance(amplitude, da.Array) and isinstance(elevation, da.Array)
    assert elevation.numblocks == (3, 1)
    with dask.config.set(scheduler="threads"):
        np.testing.assert_array_equal(amplitude.compute(), expected_constants[0])
        np.testing.assert_array_equal(phase.compute(), expected_constants[1])
        np.testing.assert_array_equal(elevation.compute(), expected_elevation)
    xlat, xlon = (x.chunk({"station": 4}) for x in stations())
    lazy = atlas.predict(xlat, xlon, TIMES)
    assert isinstance(lazy.data, da.Array)
    with dask.config.set(scheduler="threads"):
        np.testing.assert_array_equal(lazy.values, expected_elevation)


# A local Dask cluster of two worker processes: the job of 36 points in 6 chunks gives what the
# direct call gives, and each worker opened the atlas once.
@pytest.mark.filterwarnings("ignore::DeprecationWarning")
def test_a_dask_cluster_gives_the_direct_call(coast_atlas):
    atlas = qt.Atlas(coast_atlas)
    rng = np.random.default_rng(5)
    lat = rng.uniform(0.0, 10.0, (6, 6))
    lon = rng.uniform(56.0, 70.0, (6, 6))
    expected = atlas.predict(lat, lon, TIMES)
    expected_m2 = atlas.constants(lat, lon, waves=["M2"])[0]
    points = {"dims": ("y", "x"), "coords": {"y": np.arange(6), "x": np.arange(6)}}
    lazy_lat = xr.DataArray(lat, **points).chunk({"y": 1})
    lazy_lon = xr.DataArray(lon, **points).chunk({"y": 1})
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        elevation = atlas.predict(lazy_lat, lazy_lon, TIMES)
        amplitude, _ = atlas.constants(lazy_lat, lazy_lon, waves=["M2"])
        got, got_m2 = dask.compute(elevation, amplitude)
        # (a builtin, which the workers unpickle without this test module)
        opened = client.run(eval, "len(__import__('quelm_tide').atlas._PROCESS_ATLASES)")
    assert got.dims == ("y", "x", "time")
    np.testing.assert_array_equal(got.values, expected)
    np.testing.assert_array_equal(got_m2.values, expected_m2)
    assert sorted(opened.values()) == [1, 1]
