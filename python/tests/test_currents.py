"""Tidal currents from Python: the Raglan OTIS model of tests/data/otis-raglan (written by another
package, see its SOURCES.md) against M2 transports and depths worked by hand from its raw records
and against an independent predictor; the numpy, xarray and dask forms; a transport file lacking
a wave; a model of velocities alone; an atlas without currents; the examples of docs/python.md
run as written."""
import csv
import shutil
import struct
import subprocess
import sys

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


def docs_example(heading):
    """The names the python block of docs/python.md under `## heading` leaves, run as written."""
    sys.path.insert(0, str(ROOT / "scripts"))
    try:
        from docs_examples import run_example
    finally:
        sys.path.pop(0)
    return run_example(heading)


# The ellipse of the docs' example on currents whose ellipse is plain by hand: u = a_u cos(wt -
# g_u), v = a_v cos(wt - g_v) -> (semi-major, semi-minor, inclination, phase).
ELLIPSES_BY_HAND = [
    ((1.0, 0.0, 0.0, 0.0), (1.0, 0.0, 0.0, 0.0)),  # east and west only
    ((0.0, 0.0, 1.0, 30.0), (1.0, 0.0, 90.0, 30.0)),  # north and south, lagging 30 deg
    ((1.0, 0.0, 1.0, 0.0), (np.sqrt(2), 0.0, 45.0, 0.0)),  # north-east and back
    ((1.0, 0.0, 1.0, 180.0), (np.sqrt(2), 0.0, 135.0, 180.0)),  # the north-west end peaks later
    ((2.0, 0.0, 1.0, 90.0), (2.0, 1.0, 0.0, 0.0)),  # v = sin wt: anticlockwise
    ((2.0, 0.0, 1.0, 270.0), (2.0, -1.0, 0.0, 0.0)),  # v = -sin wt: clockwise
    ((1.0, 40.0, 2.0, 310.0), (2.0, -1.0, 90.0, 310.0)),  # the major axis north, clockwise
]


@pytest.mark.parametrize("constants, expected", ELLIPSES_BY_HAND)
def test_docs_ellipse_of_plain_currents(monkeypatch, constants, expected):
    monkeypatch.chdir(ROOT)
    tidal_ellipse = docs_example("A tidal ellipse")["tidal_ellipse"]
    major, minor, inclination, phase = tidal_ellipse(*constants)
    np.testing.assert_allclose([major, minor], expected[:2], rtol=0, atol=1e-12)
    assert 0 <= inclination <= 180 and 0 <= phase < 360
    # The axis's other end half a period on is the same ellipse: (inclination + 180, phase +
    # 180), as at 0 and 180 degrees, where rounding picks one.
    assert lag_gap_deg(2 * inclination, 2 * expected[2]) < 1e-9
    assert lag_gap_deg(inclination - phase, expected[2] - expected[3]) < 1e-9


# The docs' ellipse at its point against u and v predicted from M2 alone over one period: every
# predicted (u, v) turned into the ellipse's axes lies on the ellipse scaled by the nodal factor
# f of M2 (one f for the period); it turns the way the minor axis's sign says; and u is
# f |u| cos(angle along the ellipse + phase - lag of u), which holds the phase to the
# constants' lag.
def test_docs_ellipse_lies_on_the_predicted_currents(monkeypatch):
    monkeypatch.chdir(ROOT)
    example = docs_example("A tidal ellipse")
    major, minor = example["major"], example["minor"]
    inclination, phase = np.radians(example["inclination"]), np.radians(example["phase"])
    times = np.arange("2024-06-01T00:00", "2024-06-01T12:30", np.timedelta64(5, "m"),
                      dtype="datetime64[m]")
    with qt.Atlas(RAGLAN) as atlas:
        u, v = (atlas.predict(-37.8163, 174.7612, times, waves="M2", minors=False, quantity=q)
                for q in ("u", "v"))
    along = u * np.cos(inclination) + v * np.sin(inclination)
    across = -u * np.sin(inclination) + v * np.cos(inclination)
    f = np.hypot(along / major, across / minor)
    assert 0.963 < f.mean() < 1.038  # M2's nodal factor (Schureman 1958)
    np.testing.assert_allclose(f, f.mean(), rtol=1e-6)
    assert np.sign(np.mean(u[:-1] * np.diff(v) - v[:-1] * np.diff(u))) == np.sign(minor)
    angle = np.arctan2(across / minor, along / major)
    u_amplitude, u_lag = example["u"][0], np.radians(example["u_deg"][0])
    np.testing.assert_allclose(u, f * u_amplitude * np.cos(angle + phase - u_lag), rtol=0,
                               atol=1e-6 * u_amplitude)


# The docs' boundary job, run as written in a folder of its own: the file holds u and v of the
# eight west-edge nodes, hourly over January 2024, with their units, as the package predicts
# them there.
def test_docs_boundary_job_writes_the_currents(monkeypatch, tmp_path):
    (tmp_path / "tests").symlink_to(ROOT / "tests")
    monkeypatch.chdir(tmp_path)
    docs_example("A boundary job")
    with xr.open_dataset(tmp_path / "raglan-west-boundary.nc") as written:
        written.load()
    assert written.u.dims == ("node", "time") and written.u.shape == (8, 31 * 24)
    assert written.u.attrs["units"] == written.v.attrs["units"] == "m/s"
    assert str(written.time.values[-1]).startswith("2024-01-31T23:00")
    np.testing.assert_allclose(written.lon.values, 174.705)
    with qt.Atlas(RAGLAN) as atlas:
        for q in ("u", "v"):
            expected = atlas.predict(written.lat.values, written.lon.values, written.time.values,
                                     quantity=q)
            np.testing.assert_array_equal(written[q].values, expected)
    assert np.isfinite(written.u.values).all() and np.abs(written.v.values).max() > 0.1


@pytest.fixture
def fes2014_velocities(tmp_path):
    """The FES2014 layout of tests/engine/maker-layouts/fes2014 (folders and variables as AVISO's
    distribution and the reader pyTMD name them: its SOURCES.md), written by ncgen: M2 elevations
    in ocean_tide/, velocities (cm/s) on their own nodes in eastward_velocity/ and
    northward_velocity/, no depth. The folder given is ocean_tide/."""
    layouts = ROOT / "tests" / "engine" / "maker-layouts" / "fes2014"
    for cdl in layouts.rglob("*.cdl"):
        out = tmp_path / cdl.relative_to(layouts).with_suffix("")
        out.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["ncgen", "-o", str(out), str(cdl)], check=True)
    return tmp_path / "ocean_tide"


# A model that ships velocities without depths: u and v (the constants worked by hand from the
# fixture's numbers in tests/engine/test_velocity_atlases.cpp), no transports, refused with the
# library's text.
def test_a_model_of_velocities_alone(fes2014_velocities):
    atlas = qt.Atlas(fes2014_velocities)
    assert atlas.quantities == ("elevation", "u", "v")
    cases = [("u", 40.25, 10.5, 0.3, 30.0), ("u", 40.75, 11.0, 0.4055175, 55.284996),
             ("v", 40.5, 10.75, 0.3, 300.0)]
    for quantity, lat, lon, amplitude_m_per_s, lag_deg in cases:
        amplitude, lag = atlas.constants(lat, lon, quantity=quantity)
        assert amplitude.shape == (1,)  # M2, the one wave
        np.testing.assert_allclose(amplitude, amplitude_m_per_s, rtol=1e-6)
        assert lag_gap_deg(lag, lag_deg) < 1e-4
    for quantity in ("U", "V"):
        with pytest.raises(qt.AtlasError, match="gives velocities but no volume transports"):
            atlas.predict(40.25, 10.5, np.datetime64("2024-01-01T00"), quantity=quantity)
