"""Tide prediction from Python: an independent predictor far from the library's epochs and over the
34 waves of an atlas, every wave or those named, with or without the inferred minors, the C entry
point under every date-reference code, datetime64 in any unit, NaN where the atlas has no value,
calls split into pieces."""
import csv
import datetime
import warnings

import numpy as np
import pytest

import quelm_tide as qt
from quelm_tide import _library
from conftest import HERE, ROOT, canonical, hobart_amplitudes

CASCAIS = (38.692, -9.417)

# Modified Julian Day of 1 January 00:00 UT of each date-reference code's year.
EPOCH_MJD = {0: 33282, 1: 36204, 2: 46066, 3: 51544}


def c_prediction(path, code, lat, lon, hours):
    lat, lon, hours = (np.ascontiguousarray(x, dtype=float) for x in (lat, lon, hours))
    out = np.full(hours.size, -99.0)
    with _library.Messages():
        status = _library.library.fes2004_prediction(
            str(path).encode(), code, hours.size, _library.doubles(lat), _library.doubles(lon),
            _library.doubles(hours), _library.doubles(out), 1)
    assert status == 0
    return out


def hours_since_mjd(times, mjd):
    days = (times - np.datetime64("1858-11-17", "us")).astype(np.int64) / 86400e6
    return (days - mjd) * 24.0


# 1890 and 2150, far outside the epochs the tools take: the four waves of the atlas alone against
# an independent predictor fed with the same constants. Two predictors of these conventions agree
# to under a millimetre; a time off by one minute moves M2 (0.97 m) by up to 8 mm.
def test_far_from_the_epochs_matches_an_independent_predictor(four_wave_atlas):
    with open(HERE / "cascais-four-waves-1890-2150.csv", newline="") as f:
        rows = list(csv.DictReader(f))
    times = np.array([r["utc"].rstrip("Z") for r in rows], dtype="datetime64[s]")
    expected_m = np.array([float(r["elevation_m"]) for r in rows])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", qt.AtlasWarning)  # the ten waves the atlas lacks
        got_m = qt.Atlas(four_wave_atlas).predict(*CASCAIS, times)
    assert got_m.shape == times.shape
    assert times[0].astype(object).year == 1890 and times[-1].astype(object).year == 2150
    # The independent predictor takes the times as UT for the Moon's and Sun's longitudes too; the
    # library takes those on Terrestrial Time, UT + delta T, which turns each wave by its
    # astronomical rate (its speed less 15 deg/h a cycle a day) times delta T. Delta T is within
    # 10 s in 1890 and 400 s in 2150 (Espenak & Meeus 2006), so besides 1 mm the two may differ by
    # the sum of amplitude x rate x delta T: 0.05 mm in 1890, 2 mm in 2150 (an hour's error in
    # reading the times would be decimetres).
    rate_deg_per_hour = {"M2": 28.9841042 - 30.0, "K1": 15.0410686 - 15.0,
                         "M4": 57.9682084 - 60.0, "Mf": 1.0980331}
    amplitude_m = {"M2": 0.965204, "K1": 0.068523, "M4": 0.010942, "Mf": 0.004388}  # the CSV
    per_second_m = sum(amplitude_m[w] * np.radians(abs(rate_deg_per_hour[w])) / 3600.0
                       for w in amplitude_m)
    delta_t_bound_s = np.where(times < np.datetime64("2000-01-01"), 10.0, 400.0)
    assert (np.abs(got_m - expected_m) < 1e-3 + per_second_m * delta_t_bound_s).all()


# The same instants handed to the C entry point as hours since each code's epoch.
@pytest.mark.parametrize("code", sorted(EPOCH_MJD))
def test_agrees_with_the_c_entry_point_under_each_epoch(sample_atlas, code):
    times = np.array(["1949-12-31T23:00", "1957-06-01T12:30", "1984-12-31T23:59:59",
                      "2000-01-01T00:00", "2024-02-29T06:00", "2101-03-01T18:00"],
                     dtype="datetime64[s]")
    got = qt.Atlas(sample_atlas).predict(*CASCAIS, times)
    hours = hours_since_mjd(times.astype("datetime64[us]"), EPOCH_MJD[code])
    expected = c_prediction(sample_atlas, code, np.full(6, CASCAIS[0]), np.full(6, CASCAIS[1]),
                            hours)
    np.testing.assert_allclose(got, expected, rtol=0, atol=1e-7)
    assert np.abs(got).max() > 0.2


# One set of instants in every form numpy takes them: the same elevations.
@pytest.mark.parametrize("form", [
    lambda t: t.astype("datetime64[ns]"),
    lambda t: t.astype("datetime64[s]"),
    lambda t: t.astype("datetime64[m]"),
    lambda t: [x.astype(datetime.datetime) for x in t.astype("datetime64[us]")],
    lambda t: np.datetime_as_string(t, unit="m"),
    lambda t: t.astype("datetime64[m]").reshape(2, 2),
], ids=["ns", "s", "minutes", "datetime", "iso-strings", "2-d"])
def test_times_in_any_datetime64_unit(sample_atlas, form):
    base = np.array(["1955-06-01T06:00", "1969-12-31T23:30", "1970-01-01T00:30", "2250-01-01T00:00"],
                    dtype="datetime64[m]")
    expected = qt.Atlas(sample_atlas).predict(*CASCAIS, base)
    got = qt.Atlas(sample_atlas).predict(*CASCAIS, form(base))
    np.testing.assert_allclose(got, expected, rtol=0, atol=1e-9)


def test_not_a_time_is_nan_and_numbers_are_refused(sample_atlas):
    times = np.array(["2024-01-01T00:00", "NaT", "2024-01-01T02:00"], dtype="datetime64[s]")
    got = qt.Atlas(sample_atlas).predict(*CASCAIS, times)
    assert np.isnan(got[1]) and np.isfinite(got[[0, 2]]).all()
    with pytest.raises(TypeError):
        qt.Atlas(sample_atlas).predict(*CASCAIS, np.array([0.0, 1.0]))


# A point on land or off the grid: NaN at every time, one warning; its neighbours are numbers.
def test_land_point_is_nan_at_every_time(coast_atlas):
    times = np.arange("2024-01-01T00", "2024-01-01T06", dtype="datetime64[h]")
    with pytest.warns(qt.AtlasWarning) as caught:
        got = qt.Atlas(coast_atlas).predict([5.0, 5.0, 5.0], [65.0, 46.0, 66.0], times)
    assert got.shape == (3, 6)
    assert np.isnan(got[1]).all()
    assert np.isfinite(got[[0, 2]]).all() and np.abs(got[0]).max() > 0.1
    assert len(caught) == 1 and "lat 5 lon 46" in str(caught[0].message)


def independent_unit_waves():
    """{upper-case name: f cos(V + u) at the instants} from the independent predictor with
    Schureman's nodal formulas (tests/data/constituent-references.csv), and the instants."""
    with open(ROOT / "tests" / "data" / "constituent-references.csv", newline="") as f:
        lines = [line for line in f if not line.startswith("#")]
    rows = list(csv.reader(lines))
    hours = np.array([float(h) for h in rows[0][1:-1]])
    times = np.datetime64("1985-01-01T00:00", "s") + np.round(hours * 3600).astype("timedelta64[s]")
    table = {row[0].upper(): np.array([float(x) for x in row[1:-1]])
             for row in rows[1:] if "schureman" in row[-1] or "Schureman" in row[-1]}
    return table, times


# The 34 waves of the Hobart atlas (phase lags 0) summed without inferred minors, all of them or
# those named, against the independent predictor's f cos(V + u) of each wave at six instants
# from 1987 to 2029 times its amplitude. The tolerance, 4 mm per metre of amplitude, is what each
# wave agrees to (docs/testing.md): 1.9 mm for M2 and K1, where leaving out either or summing the
# wrong one misses by a decimetre.
@pytest.mark.parametrize("waves", [None, ("M2", "K1"), ("S2", "n2", "Mf", "MU2", "la2", "M4")],
                         ids=["every wave", "two", "six by other spellings"])
def test_waves_summed_match_the_independent_predictor(hobart_atlas, waves):
    amplitude_m = hobart_amplitudes()
    unit, times = independent_unit_waves()
    names = [canonical(w) for w in waves] if waves else list(amplitude_m)
    expected_m = sum(amplitude_m[w] * unit[w] for w in names)
    got_m = qt.Atlas(hobart_atlas).predict(-42.88, 147.34, times, waves=waves, minors=False)
    tolerance_m = 0.004 * sum(amplitude_m[w] for w in names)
    assert np.abs(got_m - expected_m).max() < tolerance_m


# The minors: the 34 waves hold every minor the library infers but eight diurnal ones (2Q1,
# sigma1, rho1 from Q1 and O1; chi1, pi1, phi1, theta1, OO1 from O1 and K1), which the prediction
# adds unless told not to. Waves named are taken as an atlas holding exactly those: from M2 alone
# nothing is inferred (no pair of neighbours), from Q1, O1, K1 with or without J1 the diurnal
# minors are; naming every wave is the atlas itself.
def test_minors_are_added_unless_left_out(hobart_atlas):
    atlas = qt.Atlas(hobart_atlas)
    times = np.arange("2024-01-01T00", "2024-01-08T00", dtype="datetime64[h]")
    with_minors = atlas.predict(-42.88, 147.34, times)
    without = atlas.predict(-42.88, 147.34, times, minors=False)
    assert 0.002 < np.abs(with_minors - without).max() < 0.05  # O1 0.15 m, K1 0.22 m
    every_wave_named = atlas.predict(-42.88, 147.34, times, waves=atlas.waves[::-1])
    np.testing.assert_allclose(every_wave_named, with_minors, rtol=0, atol=1e-9)
    np.testing.assert_array_equal(atlas.predict(-42.88, 147.34, times, waves=["M2"]),
                                  atlas.predict(-42.88, 147.34, times, waves=["M2"], minors=False))
    for waves in (["Q1", "O1", "K1"], ["Q1", "O1", "K1", "J1"]):
        named = atlas.predict(-42.88, 147.34, times, waves=waves)
        assert np.abs(named - atlas.predict(-42.88, 147.34, times, waves=waves,
                                            minors=False)).max() > 0.002


# A call split into pieces (whole points per piece, or one point's times in pieces) gives what
# one call gives.
@pytest.mark.parametrize("samples_per_call", [4, 5, 8])
def test_split_calls_give_the_same_values(sample_atlas, monkeypatch, samples_per_call):
    lat = [36.0, 38.692, 40.0]
    lon = [-7.0, -9.417, -10.0]
    times = np.arange("2024-03-01T00", "2024-03-01T07", dtype="datetime64[h]")  # 7 times
    whole = qt.Atlas(sample_atlas).predict(lat, lon, times)
    monkeypatch.setattr(qt.atlas, "_SAMPLES_PER_CALL", samples_per_call)
    pieces = qt.Atlas(sample_atlas).predict(lat, lon, times)
    # Each call sums its own pieces: the rounding differs by well under a nanometre.
    np.testing.assert_allclose(pieces, whole, rtol=0, atol=1e-9)


# A land point whose times are split over pieces: one warning for the call, not one a piece.
def test_a_point_split_over_pieces_warns_once(coast_atlas, monkeypatch):
    monkeypatch.setattr(qt.atlas, "_SAMPLES_PER_CALL", 4)
    times = np.arange("2024-01-01T00", "2024-01-01T10", dtype="datetime64[h]")
    with pytest.warns(qt.AtlasWarning) as caught:
        got = qt.Atlas(coast_atlas).predict([5.0, 5.0], [46.0, 65.0], times)
    assert np.isnan(got[0]).all() and np.isfinite(got[1]).all()
    assert len(caught) == 1 and "lat 5 lon 46" in str(caught[0].message)


# One point and 10^5 sea points: the C entry point, fed the same samples in another order
# (times outer, points inner: no two neighbouring samples share a point), gives the same numbers.
@pytest.mark.parametrize("count", [1, 100_000])
def test_one_and_many_points_agree_with_the_c_entry_point(coast_atlas, count):
    rng = np.random.default_rng(count)
    lat = rng.uniform(0, 10, count)
    lon = rng.uniform(56, 70, count)
    times = np.array(["2024-01-01T00:00", "2024-01-01T03:20"], dtype="datetime64[s]")
    got = qt.Atlas(coast_atlas).predict(lat, lon, times)
    assert got.shape == (count, 2)
    hours = hours_since_mjd(times.astype("datetime64[us]"), EPOCH_MJD[3])
    expected = c_prediction(coast_atlas, 3, np.tile(lat, 2), np.tile(lon, 2),
                            np.repeat(hours, count))
    np.testing.assert_allclose(got.T.ravel(), expected, rtol=0, atol=1e-9)
    assert np.isfinite(got).all()
    if count == 1:
        assert qt.Atlas(coast_atlas).predict(lat[0], lon[0], times).shape == (2,)
