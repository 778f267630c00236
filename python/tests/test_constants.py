"""Harmonic constants from Python: the gauges' own values, the C entry point's, NaN where the
atlas has none, the library's messages as warnings and exceptions."""
import subprocess
import sys
import warnings

import numpy as np
import pytest

import quelm_tide as qt
from quelm_tide import _library
from conftest import complex_constant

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


def test_waves_are_the_fourteen_columns(sample_atlas):
    assert qt.Atlas(sample_atlas).waves == WAVES


# The sample atlas was made from these gauges by inverse-distance weighting: at a gauge 1.5
# degrees or more from the others it holds the gauge's own constants as single-precision floats,
# within 1 um as complex constants (which bounds the phase error whatever the amplitude). The
# Vigo and La Coruna gauges lie closer together and blend.
def test_constants_at_the_gauges_are_theirs(sample_atlas, gauges):
    stations = ["cadiz-cadi-esp-ieo", "cascais-209-prt-uhslc_fd", "lagos_algarve-723a-prt-uhslc_rq"]
    lat = [gauges[s][0] for s in stations]
    lon = [gauges[s][1] for s in stations]
    amplitude_m, phase_deg = qt.Atlas(sample_atlas).constants(lat, lon)
    assert amplitude_m.shape == phase_deg.shape == (len(stations), 14)
    for i, station in enumerate(stations):
        expected = complex_constant(*np.transpose([gauges[station][2][w] for w in WAVES]))
        got = complex_constant(amplitude_m[i], phase_deg[i])
        assert np.abs(got - expected).max() < 1e-6, station
        assert np.all((phase_deg[i] >= 0) & (phase_deg[i] < 360))


# A single point (scalars in, one row of 14 out), scattered points, and 10^5 points (on the
# synthetic atlas, read faster than the compressed sample): the same numbers as the C entry
# point, to the bit.
@pytest.mark.parametrize("count, region", [
    (1, (35, 45, -12, -5)), (500, (35, 45, -12, -5)), (100_000, (0, 10, 56, 70))])
def test_constants_are_the_c_entry_points(sample_atlas, coast_atlas, count, region):
    path = sample_atlas if count < 100_000 else coast_atlas
    rng = np.random.default_rng(count)
    lat = rng.uniform(region[0], region[1], count)
    lon = rng.uniform(region[2], region[3], count)
    expected = c_extraction(path, lat, lon)
    got = qt.Atlas(path).constants(lat, lon)
    np.testing.assert_array_equal(got[0], expected[0])
    np.testing.assert_array_equal(got[1], expected[1])
    assert np.isfinite(got[0]).all()
    if count == 1:
        single = qt.Atlas(path).constants(lat[0], lon[0])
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


# An atlas lacking waves: a warning names each, and their columns are 0 (the atlas has no such
# wave: not a point without value).
def test_waves_the_atlas_lacks_warn_and_are_zero(four_wave_atlas):
    with pytest.warns(qt.AtlasWarning) as caught:
        amplitude_m, _ = qt.Atlas(four_wave_atlas).constants([38.7], [-9.4])
    lacking = [w for w in WAVES if w not in ("M2", "K1", "M4", "Mf")]
    texts = [str(w.message) for w in caught]
    assert len(texts) == len(lacking)
    for wave in lacking:
        assert any(f" has no {wave};" in t for t in texts), wave
        assert amplitude_m[0, WAVES.index(wave)] == 0
    assert amplitude_m[0, WAVES.index("M2")] == pytest.approx(0.965204, abs=1e-6)


@pytest.mark.parametrize("content", [b"", b"not an atlas at all", b"CDF\x01" + bytes(60)])
def test_an_unusable_atlas_raises_the_error_line(tmp_path, content):
    path = tmp_path / "atlas.nc"
    path.write_bytes(content)
    atlas = qt.Atlas(path)
    for call in (lambda: atlas.constants([40.0], [-10.0]),
                 lambda: atlas.predict([40.0], [-10.0], np.array(["2024-01-01"], "datetime64[s]"))):
        with pytest.raises(qt.AtlasError) as raised:
            call()
        message = str(raised.value)
        assert message.startswith(f"tide atlas {path}: "), message
        assert "\n" not in message and "ERROR" not in message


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
