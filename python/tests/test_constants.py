"""Harmonic constants from Python: every wave an atlas holds and the 14 extraction columns, the
gauges' own values, the C entry point's, NaN where the atlas has none, the library's messages as
warnings and exceptions, the atlas opened once and closed."""
import pickle
import subprocess
import sys
import threading
import warnings

import numpy as np
import pytest

import quelm_tide as qt
from quelm_tide import _library
from conftest import complex_constant, hobart_amplitudes

WAVES = ("2N2", "K1", "K2", "M2", "M4", "Mf", "Mm", "MSqm", "Mtm", "N2", "O1", "Q1", "P1", "S2")


def c_extraction(path, lat, lon):
    """The extraction entry point called directly, entries prefilled with NaN."""
    n = len(lat)
    amplitude = np.full((n, 14), np.nan)
    phase = np.full((n, 14), np.nan)
    a_rows, a_pointers = _library.rows(amplitude)
    p_rows, p_pointers = _library.rows(phase)
    lat = np.ascontiguousarray(lat, dtype=float)
    lon = np.ascontiguousarray(lon, dtype=float)
    with warnings.catch_warnings(), _library.Messages():
        status = _library.library.fes2004_extraction(
            str(path).encode(), n, _library.doubles(lat), _library.doubles(lon), a_pointers,
            p_pointers, 1)
    assert status == 0
    return amplitude, phase


def test_waves_are_those_the_atlas_holds(sample_atlas, four_wave_atlas, hobart_atlas):
    assert qt.EXTRACTION_WAVES == WAVES
    assert sorted(qt.Atlas(sample_atlas).waves) == sorted(WAVES)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qt.AtlasWarning)  # the extraction columns it lacks
        assert sorted(qt.Atlas(four_wave_atlas).waves) == ["K1", "M2", "M4", "Mf"]
    held = qt.Atlas(hobart_atlas).waves
    assert len(held) == len(set(held)) == 34
    assert {w.upper() for w in held} == set(hobart_amplitudes())


# The sample atlas was made from these gauges by inverse-distance weighting: at a gauge 1.5
# degrees or more from the others it holds the gauge's own constants as single-precision floats,
# within 1 um as complex constants (which bounds the phase error whatever the amplitude). The
# Vigo and La Coruna gauges lie closer together and blend.
def test_constants_at_the_gauges_are_theirs(sample_atlas, gauges):
    stations = ["cadiz-cadi-esp-ieo", "cascais-209-prt-uhslc_fd", "lagos_algarve-723a-prt-uhslc_rq"]
    lat = [gauges[s][0] for s in stations]
    lon = [gauges[s][1] for s in stations]
    amplitude_m, phase_deg = qt.Atlas(sample_atlas).extraction(lat, lon)
    assert amplitude_m.shape == phase_deg.shape == (len(stations), 14)
    for i, station in enumerate(stations):
        expected = complex_constant(*np.transpose([gauges[station][2][w] for w in WAVES]))
        got = complex_constant(amplitude_m[i], phase_deg[i])
        assert np.abs(got - expected).max() < 1e-6, station
        assert np.all((phase_deg[i] >= 0) & (phase_deg[i] < 360))


# A single point (scalars in, one row of 14 out), scattered points, and 10^5 points (on the
# synthetic atlas, read faster than the compressed sample): the same numbers as the C entry
# point, to the bit, as the extraction columns and as the same waves named.
@pytest.mark.parametrize("count, region", [
    (1, (35, 45, -12, -5)), (500, (35, 45, -12, -5)), (100_000, (0, 10, 56, 70))])
def test_constants_are_the_c_entry_points(sample_atlas, coast_atlas, count, region):
    path = sample_atlas if count < 100_000 else coast_atlas
    rng = np.random.default_rng(count)
    lat = rng.uniform(region[0], region[1], count)
    lon = rng.uniform(region[2], region[3], count)
    expected = c_extraction(path, lat, lon)
    atlas = qt.Atlas(path)
    for got in (atlas.extraction(lat, lon), atlas.constants(lat, lon, waves=WAVES)):
        np.testing.assert_array_equal(got[0], expected[0])
        np.testing.assert_array_equal(got[1], expected[1])
        assert np.isfinite(got[0]).all()
    if count == 1:
        single = atlas.extraction(lat[0], lon[0])
        assert single[0].shape == (14,)
        np.testing.assert_array_equal(single[0], expected[0][0])


def test_points_broadcast_and_keep_their_shape(sample_atlas):
    lat = np.array([[36.0, 37.0, 38.0], [39.0, 40.0, 41.0]])
    amplitude_m, phase_deg = qt.Atlas(sample_atlas).constants(lat, -10.0)
    assert amplitude_m.shape == phase_deg.shape == (2, 3, 14)
    flat = qt.Atlas(sample_atlas).constants(lat.ravel(), np.full(6, -10.0))
    np.testing.assert_array_equal(amplitude_m.reshape(6, 14), flat[0])


# Land (fill values) and points off the grid are NaN in every column, after one warning each
# with the library's text; sea points beside them are numbers.
def test_land_and_off_grid_points_are_nan_with_a_warning(coast_atlas):
    lat = [5.0, 5.0, 5.0, 60.0]
    lon = [46.0, 65.0, 48.0, 65.0]  # land, sea, land, off the grid
    with pytest.warns(qt.AtlasWarning) as caught:
        amplitude_m, phase_deg = qt.Atlas(coast_atlas).constants(lat, lon)
    for i in (0, 2, 3):
        assert np.isnan(amplitude_m[i]).all() and np.isnan(phase_deg[i]).all()
    assert np.isfinite(amplitude_m[1]).all() and (amplitude_m[1] > 0).all()
    texts = [str(w.message) for w in caught]
    assert texts == [
        f"no tide atlas value at lat {la:g} lon {lo:g} (land or off the grid); "
        "its constants are taken as NaN" for la, lo in ((5, 46), (5, 48), (60, 65))]


# An atlas lacking extraction waves: the extraction, which uses its 14 columns, warns of each
# lacking one (once a call, whatever the points) and gives 0 in its column (the atlas has no such
# wave: not a point without value); opening it, its constants and its prediction, which use the
# waves it holds, say nothing.
def test_waves_the_atlas_lacks_warn_in_the_extraction_and_are_zero(four_wave_atlas):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        atlas = qt.Atlas(four_wave_atlas)
        held_m, _ = atlas.constants([38.7], [-9.4])
        atlas.predict(38.7, -9.4, np.array(["2024-01-01"], "datetime64[s]"))
    assert held_m.shape == (1, 4)
    assert held_m[0, atlas.waves.index("M2")] == pytest.approx(0.965204, abs=1e-6)
    lacking = [w for w in WAVES if w not in ("M2", "K1", "M4", "Mf")]
    for call in range(2):
        with pytest.warns(qt.AtlasWarning) as caught:
            amplitude_m, _ = atlas.extraction([38.7, 38.6], [-9.4, -9.5])
        texts = [str(w.message) for w in caught]
        assert texts == [f"tide atlas {four_wave_atlas} has no {wave}; its amplitude and phase "
                         "are taken as 0" for wave in lacking], call
    for wave in lacking:
        assert (amplitude_m[:, WAVES.index(wave)] == 0).all()
    assert amplitude_m[0, WAVES.index("M2")] == pytest.approx(0.965204, abs=1e-6)


def ncdump_value(path, variable, index):
    """Value `index` (row-major) of a variable of a NetCDF file, as netCDF's own ncdump reads it."""
    dump = subprocess.run(["ncdump", "-v", variable, "-p", "9,17", str(path)], check=True,
                          capture_output=True, text=True).stdout
    values = dump.split(f" {variable} =", 1)[1].split(";", 1)[0].split(",")
    return float(values[index])


# A point the atlas's coastline puts on land (5 N 52.5 E, cells of 1 degree): its nearest sea
# node is 5 N 55 E (row 5, column 10 of the file), 276.930 km away (haversine, sphere of
# 6371.0088 km; the next, 4 N 55 E, 298.603 km). Without a reach, or with 250 km, it has no
# value; with 300 km, that node's constants, after a warning giving the distance. Pickled, the
# atlas keeps its reach; a reach that is no distance is refused.
def test_a_reach_takes_the_nearest_sea_node(coast_atlas):
    lat, lon = 5.0, 52.5
    for atlas in (qt.Atlas(coast_atlas), qt.Atlas(coast_atlas, reach_km=250)):
        with pytest.warns(qt.AtlasWarning, match="no tide atlas value"):
            assert np.isnan(atlas.constants(lat, lon)[0]).all()
    atlas = qt.Atlas(coast_atlas, reach_km=300)
    for reached in (atlas, pickle.loads(pickle.dumps(atlas))):
        assert reached.reach_km == 300
        with pytest.warns(qt.AtlasWarning) as caught:
            amplitude_m, phase_deg = reached.constants(lat, lon, waves=["M2", "K1"])
        assert [str(w.message) for w in caught] == [
            "no sea node of the tide atlas at the corners of the cell of lat 5 lon 52.5; the "
            "nearest sea node within the reach of 300 km is taken, 276.9 km away"]
        node = 5 * 26 + 10
        for k, wave in enumerate(("M2", "K1")):
            assert amplitude_m[k] == pytest.approx(
                ncdump_value(coast_atlas, f"{wave}_amplitude", node), abs=1e-6), wave
            assert phase_deg[k] == pytest.approx(
                ncdump_value(coast_atlas, f"{wave}_phase", node), abs=1e-4), wave
    for refused in (-1.0, float("nan"), float("inf")):
        with pytest.raises(ValueError, match="reach"):
            qt.Atlas(coast_atlas, reach_km=refused)


# The 34 waves of a per-wave atlas generation, each with the Hobart gauge's amplitude: every
# wave held, or those named (by any spelling the constituent table knows) in the order named.
def test_every_wave_held_or_those_named(hobart_atlas):
    atlas = qt.Atlas(hobart_atlas)
    gauge = hobart_amplitudes()
    amplitude_m, phase_deg = atlas.constants(-42.88, 147.34)
    assert amplitude_m.shape == phase_deg.shape == (34,)
    for wave, a in zip(atlas.waves, amplitude_m):
        assert a == pytest.approx(gauge[wave.upper()], abs=1e-7), wave
    assert np.all((phase_deg < 1e-4) | (phase_deg > 360 - 1e-4))
    named_m, _ = atlas.constants([-42.88, -43.2], 147.34, waves=["la2", "EP2", "m2", "MSQM"])
    assert named_m.shape == (2, 4)
    np.testing.assert_allclose(named_m[1], [gauge["LAMBDA2"], gauge["EPS2"], gauge["M2"],
                                            gauge["MSQM"]], rtol=0, atol=1e-7)
    with pytest.raises(ValueError, match="XYZ"):
        atlas.constants(-42.88, 147.34, waves=["M2", "XYZ"])


# A wave of the constituent table the atlas does not hold: the library's ERROR line, for the
# constants and for the prediction alike.
def test_a_wave_the_atlas_lacks_is_an_error_when_named(four_wave_atlas):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qt.AtlasWarning)  # the extraction columns it lacks
        atlas = qt.Atlas(four_wave_atlas)
    times = np.array(["2024-01-01"], "datetime64[s]")
    for call in (lambda: atlas.constants(38.7, -9.4, waves=["M2", "S2"]),
                 lambda: atlas.predict(38.7, -9.4, times, waves=["S2"])):
        with pytest.raises(qt.AtlasError, match="S2"):
            call()


@pytest.mark.parametrize("content", [b"", b"not an atlas at all", b"CDF\x01" + bytes(60)])
def test_an_unusable_atlas_raises_the_error_line(tmp_path, content):
    path = tmp_path / "atlas.nc"
    path.write_bytes(content)
    with pytest.raises(qt.AtlasError) as raised:
        qt.Atlas(path)
    message = str(raised.value)
    assert message.startswith(f"tide atlas {path}: "), message
    assert "\n" not in message and "ERROR" not in message


# Closed by hand or by its context: a later call is refused, closing again does nothing.
def test_a_closed_atlas_refuses_calls(sample_atlas):
    with qt.Atlas(sample_atlas) as atlas:
        assert np.isfinite(atlas.constants(38.7, -9.4)[0]).all()
    assert atlas.closed
    with pytest.raises(ValueError, match="closed"):
        atlas.constants(38.7, -9.4)
    atlas.close()
    other = qt.Atlas(sample_atlas)
    other.close()
    with pytest.raises(ValueError, match="closed"):
        other.predict(38.7, -9.4, np.array(["2024-01-01"], "datetime64[s]"))


# Eight threads on one open atlas, each with points of its own: each gets, to the bit, what it
# gets alone, and the warning of each thread's land point comes through.
def test_threads_share_one_atlas(coast_atlas):
    atlas = qt.Atlas(coast_atlas)
    rng = np.random.default_rng(3)
    jobs = [(np.append(rng.uniform(0, 10, 300), 5.0),
             np.append(rng.uniform(56, 70, 300), 46.0 + k / 10)) for k in range(8)]
    times = np.arange("2024-01-01T00", "2024-01-02T00", dtype="datetime64[h]")
    results = [None] * len(jobs)

    def run(k):
        results[k] = (atlas.constants(*jobs[k]), atlas.predict(*jobs[k], times))

    # The warnings module's state is the process's: it is recorded around all threads at once.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        threads = [threading.Thread(target=run, args=(k,)) for k in range(len(jobs))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    assert {str(w.message).split(" (")[0] for w in caught} == {
        f"no tide atlas value at lat 5 lon {46.0 + k / 10:g}" for k in range(len(jobs))}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for (lat, lon), (constants, elevation) in zip(jobs, results):
            np.testing.assert_array_equal(constants[0], atlas.constants(lat, lon)[0])
            np.testing.assert_array_equal(elevation, atlas.predict(lat, lon, times))
            assert np.isnan(elevation[-1]).all() and np.isfinite(elevation[:-1]).all()


def test_a_missing_atlas_is_file_not_found(tmp_path):
    with pytest.raises(FileNotFoundError):
        qt.Atlas(tmp_path / "nowhere.nc")


# After a call from Python, the library writes to standard output again as the tools need it,
# and without the NaN of Python's calls, the values of points without atlas value are 0.
def test_standard_output_gets_the_lines_again_after_a_call(sample_atlas):
    script = f"""
import warnings, numpy as np, quelm_tide as qt
from quelm_tide import _library as lib
warnings.simplefilter("ignore")
qt.Atlas({str(sample_atlas)!r}).constants([50.0], [0.0])
row = np.zeros((1, 14)); keep_a, a = lib.rows(row); keep_p, p = lib.rows(row.copy())
lat, lon = np.array([50.0]), np.array([1.0])
lib.library.fes2004_extraction({str(sample_atlas).encode()!r}, 1, lib.doubles(lat),
                               lib.doubles(lon), a, p, 1)
"""
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert run.stdout == ("WARNING: no tide atlas value at lat 50 lon 1 (land or off the grid); "
                          "its constants are taken as 0\n")
