"""Tidal currents from Python: the Raglan OTIS model of tests/data/otis-raglan (written by another
package, see its SOURCES.md) against M2 transports and depths worked by hand from its raw records
and against an independent predictor; the numpy, xarray and dask forms; a transport file lacking
a wave; an atlas without currents."""
import csv
import shutil
import struct

import dask
import dask.array as da
import numpy as np
import pytest
import xarray as xr

import quelm_tide as qt
from conftest import ROOT

RAGLAN = ROOT / "tests" / "data" / "otis-raglan"

# The M2 transports at four points of the model, and the depths of their faces, worked by hand
# from the raw records of u_rag and grid_rag (Python's struct alone:
# tests/engine/maker-layouts/otis-currents/hand_check.py; the same values stand in
# tests/engine/test_otis_currents.cpp):
# (lat, lon, |U| m^2/s, lag of U deg, H of U m, |V| m^2/s, lag of V deg, H of V m).
HAND_POINTS = {
    "on u-node (3, 4)": (-37.8056263924, 174.7350136893,
                         6.539641, 327.5174, 36.5, 3.097399, 16.1787, 36.25),
    "inside, four wet corners": (-37.8163, 174.7612,
                                 15.129405, 328.1857, 22.9988, 4.487046, 352.2193, 22.1705),
    "beside the coast, three wet corners": (-37.8301262856, 174.7690098354,
                                            9.795788, 321.5761, 12.1765, 8.198501, 324.5854,
                                            11.9795),
    "on v-node (5, 3)": (-37.8187513351, 174.7600108555,
                         13.832434, 326.9779, 22.25, 6.0725, 344.5275, 21.5),
}
# Where each quantity's M2 constant is found in a row of HAND_POINTS: amplitude, lag, and the
# depth a velocity is the transport over (None for a transport).
HAND_COLUMNS = {"U": (2, 3, None), "V": (5, 6, None), "u": (2, 3, 4), "v": (5, 6, 7)}


def hand_m2(quantity):
    """The hand-worked M2 amplitudes and lags of `quantity` at HAND_POINTS, in their order."""
    amplitude, lag, depth = HAND_COLUMNS[quantity]
    rows = list(HAND_POINTS.values())
    return (np.array([r[amplitude] / (r[depth] if depth else 1.0) for r in rows]),
            np.array([r[lag] for r in rows]))


def hand_points():
    rows = list(HAND_POINTS.values())
    return np.array([r[0] for r in rows]), np.array([r[1] for r in rows])


def lag_gap_deg(a, b):
    return np.abs((np.asarray(a) - np.asarray(b) + 180.0) % 360.0 - 180.0)


# To 1e-4 of their size, as the C interface's test holds them: a transport half a cell off, on
# the east face, with the other sign of phase, in cm^2/s, or a velocity over the wrong depth
# misses by far more.
@pytest.mark.parametrize("quantity", ["U", "V", "u", "v"])
def test_m2_constants_match_the_records_worked_by_hand(quantity):
    lat, lon = hand_points()
    expected_amplitude, expected_lag = hand_m2(quantity)
    atlas = qt.Atlas(RAGLAN)
    assert atlas.quantities == ("elevation", "u", "v", "U", "V")
    amplitude, lag = atlas.constants(lat, lon, waves="M2", quantity=quantity)
    assert amplitude.shape == lag.shape == (4, 1)
    np.testing.assert_allclose(amplitude[:, 0], expected_amplitude, rtol=1e-4)
    assert (lag_gap_deg(lag[:, 0], expected_lag) < 1e-4 * 57.3).all()
    # Every wave the transport file holds, M2 among them in the atlas's order.
    every_amplitude, _ = atlas.constants(lat, lon, quantity=quantity)
    assert every_amplitude.shape == (4, len(atlas.waves))
    np.testing.assert_array_equal(every_amplitude[:, atlas.waves.index("M2")], amplitude[:, 0])


def neaps_transports():
    """The instants and M2 transports U, V (m^2/s) at the u node (3, 4) that the independent
    predictor computed from the hand-worked constants (scripts/current-references.mjs)."""
    with open(ROOT / "tests" / "data" / "raglan-m2-currents-neaps.csv", newline="") as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    times = np.array([r["utc"].rstrip("Z") for r in rows], dtype="datetime64[m]")
    return times, {"U": np.array([float(r["U_m2_per_s"]) for r in rows]),
                   "V": np.array([float(r["V_m2_per_s"]) for r in rows])}


# M2 alone at the u node (3, 4), over two decades: the transports are what the independent
# predictor makes of the hand-worked constants, to 2 mm per metre of amplitude (the agreement of
# the two predictors on M2 elevations, docs/testing.md; a time an hour off, or the lag's sign
# turned, misses by metres^2/s); the velocities are those transports over the faces' depths
# at every instant.
def test_m2_prediction_matches_an_independent_predictor():
    lat, lon, u_amplitude, _, u_depth_m, v_amplitude, _, v_depth_m = \
        HAND_POINTS["on u-node (3, 4)"]
    times, expected = neaps_transports()
    atlas = qt.Atlas(RAGLAN)
    got = {q: atlas.predict(lat, lon, times, waves=["M2"], minors=False, quantity=q)
           for q in ("U", "V", "u", "v")}
    assert np.abs(got["U"] - expected["U"]).max() < 0.002 * u_amplitude
    assert np.abs(got["V"] - expected["V"]).max() < 0.002 * v_amplitude
    assert np.abs(expected["U"]).max() > 0.9 * u_amplitude
    np.testing.assert_allclose(got["u"], got["U"] / u_depth_m, rtol=1e-9)
    np.testing.assert_allclose(got["v"], got["V"] / v_depth_m, rtol=1e-9)


# xarray in: results named and labelled by quantity, holding the numpy call's values; dask in:
# lazy until computed, then the same values.
def test_xarray_and_dask_forms():
    atlas = qt.Atlas(RAGLAN)
    lat, lon = hand_points()
    times = np.arange("2024-01-01T00", "2024-01-01T13", dtype="datetime64[h]")
    names = list(HAND_POINTS)
    xlat = xr.DataArray(lat, dims="station", coords={"station": names})
    xlon = xr.DataArray(lon, dims="station", coords={"station": names})
    labels = {"u": ("m/s", "eastward depth-averaged tidal velocity"),
              "v": ("m/s", "northward depth-averaged tidal velocity"),
              "U": ("m^2/s", "eastward tidal volume transport"),
              "V": ("m^2/s", "northward tidal volume transport")}
    for quantity, (units, long_name) in labels.items():
        series = atlas.predict(xlat, xlon, times, quantity=quantity)
        assert series.name == quantity and series.dims == ("station", "time")
        assert series.attrs == {"units": units, "long_name": long_name}
        np.testing.assert_array_equal(series.values,
                                      atlas.predict(lat, lon, times, quantity=quantity))
        amplitude, lag = atlas.constants(xlat, xlon, waves=["M2", "K1"], quantity=quantity)
        assert amplitude.attrs["units"] == units and lag.attrs["units"] == "degree"
        assert long_name in amplitude.attrs["long_name"]
        assert list(amplitude.wave.values) == ["M2", "K1"]
        expected = atlas.constants(lat, lon, waves=["M2", "K1"], quantity=quantity)
        np.testing.assert_array_equal(amplitude.values, expected[0])
        np.testing.assert_array_equal(lag.values, expected[1])
    elevation = atlas.predict(xlat, xlon, times)
    assert elevation.name == "tide_elevation" and elevation.attrs["units"] == "m"

    lazy_lat, lazy_lon = da.from_array(lat, chunks=2), da.from_array(lon, chunks=2)
    lazy_u = atlas.predict(lazy_lat, lazy_lon, times, quantity="u")
    lazy_v_amplitude, _ = atlas.constants(lazy_lat, lazy_lon, quantity="v")
    lazy_labelled = atlas.predict(xlat.chunk({"station": 2}), xlon.chunk({"station": 2}), times,
                                  quantity="V")
    assert isinstance(lazy_u, da.Array) and isinstance(lazy_v_amplitude, da.Array)
    assert isinstance(lazy_labelled.data, da.Array) and lazy_labelled.name == "V"
    with dask.config.set(scheduler="threads"):
        np.testing.assert_array_equal(lazy_u.compute(), atlas.predict(lat, lon, times,
                                                                      quantity="u"))
        np.testing.assert_array_equal(lazy_v_amplitude.compute(),
                                      atlas.constants(lat, lon, quantity="v")[0])
        np.testing.assert_array_equal(lazy_labelled.values,
                                      atlas.predict(lat, lon, times, quantity="V"))


@pytest.fixture
def raglan_without_m4_currents(tmp_path):
    """The Raglan model with a transport file of its first eight waves (M4, the ninth, left out):
    the header record rewritten for nc = 8 and the last record dropped, in the makers' layout of
    big-endian Fortran records (docs/atlases.md, the transport file)."""
    folder = tmp_path / "raglan"
    shutil.copytree(RAGLAN, folder)
    raw = (RAGLAN / "u_rag").read_bytes()
    header_size, = struct.unpack(">i", raw[:4])
    nx, ny, nc = struct.unpack(">3i", raw[4:16])
    assert (header_size, nc) == (28 + 4 * 9, 9)
    limits, names = raw[16:32], raw[32:4 + header_size]
    header = struct.pack(">3i", nx, ny, 8) + limits + names[:4 * 8]
    record = 4 + 16 * nx * ny + 4
    start = 4 + header_size + 4
    body = raw[start:start + 8 * record]
    (folder / "u_rag").write_bytes(struct.pack(">i", len(header)) + header +
                                   struct.pack(">i", len(header)) + body)
    return folder


# A transport file lacking a wave: the currents of every wave are those it holds, the wave it
# lacks is refused with the library's ERROR; its elevation stays.
def test_a_wave_without_currents(raglan_without_m4_currents):
    atlas = qt.Atlas(raglan_without_m4_currents)
    lat, lon = hand_points()
    assert "M4" in atlas.waves and "u" in atlas.quantities
    amplitude, phase = atlas.constants(lat, lon, quantity="u")
    assert amplitude.shape == (4, len(atlas.waves) - 1)
    eight = [w for w in atlas.waves if w != "M4"]
    np.testing.assert_array_equal(amplitude, atlas.constants(lat, lon, waves=eight,
                                                             quantity="u")[0])
    times = np.arange("2024-01-01T00", "2024-01-01T06", dtype="datetime64[h]")
    np.testing.assert_allclose(atlas.predict(lat, lon, times, quantity="u"),
                               atlas.predict(lat, lon, times, waves=eight, quantity="u"),
                               rtol=0, atol=1e-12)
    with pytest.raises(qt.AtlasError, match="gives no currents of M4"):
        atlas.constants(lat, lon, waves=["M2", "M4"], quantity="U")
    assert atlas.constants(lat, lon, waves=["M4"])[0].shape == (4, 1)


# An atlas without currents refuses them at the call, whatever the form of the points, with the
# library's ERROR text; a quantity of no name the package knows is a ValueError.
def test_an_atlas_without_currents_refuses_them(sample_atlas):
    atlas = qt.Atlas(sample_atlas)
    assert atlas.quantities == ("elevation",)
    times = np.array(["2024-01-01T00:00"], dtype="datetime64[m]")
    lazy = da.from_array(np.array([38.6, 38.7]), chunks=1)
    refused = [lambda q: atlas.constants(38.692, -9.417, quantity=q),
               lambda q: atlas.predict(38.692, -9.417, times, quantity=q),
               lambda q: atlas.predict(lazy, lazy * 0 - 9.5, times, quantity=q)]
    for call in refused:
        for quantity in ("u", "v", "U", "V"):
            with pytest.raises(qt.AtlasError) as caught:
                call(quantity)
            text = str(caught.value)
            assert text.startswith(f"tide atlas {sample_atlas}: gives no tidal currents"), text
        with pytest.raises(ValueError, match="'W'"):
            call("W")
    np.testing.assert_array_equal(atlas.predict(38.692, -9.417, times, quantity="elevation"),
                                  atlas.predict(38.692, -9.417, times))
