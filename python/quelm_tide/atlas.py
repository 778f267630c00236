"""A tide atlas on disk and what the library computes from it at points."""
import errno
import os
import warnings

import numpy as np

from . import _library as lib

# Times reach the library as hours since 2000-01-01 00:00 UT (its date-reference code 3).
_EPOCH_CODE = 3
_EPOCH = np.datetime64("2000-01-01T00:00:00", "us")
_MICROSECONDS_PER_HOUR = 3.6e9
# Samples per call of the prediction: bounds the position and time of each sample (24 bytes a
# sample) that the C interface takes besides the result.
_SAMPLES_PER_CALL = 1 << 22
# Points per call of the extraction: the C interface counts them in an int.
_POINTS_PER_CALL = 2**31 - 1


class AtlasError(RuntimeError):
    """The library could not use the atlas; the message is the text of its ERROR line."""


class AtlasWarning(UserWarning):
    """A WARNING line of the library (a wave the atlas lacks, a point without atlas values)."""


def _points(lat_deg, lon_deg):
    lat, lon = np.broadcast_arrays(np.asarray(lat_deg, dtype=np.float64),
                                   np.asarray(lon_deg, dtype=np.float64))
    return (np.ascontiguousarray(lat.ravel()), np.ascontiguousarray(lon.ravel()), lat.shape)


def hours_since_2000(times):
    """Hours since 2000-01-01 00:00 UT of datetime64 times (UTC), flattened, and which are NaT
    (their hours are meaningless)."""
    times = np.asarray(times)
    if times.dtype.kind != "M":
        if times.dtype.kind not in "OUS":
            raise TypeError(f"times must be numpy datetime64 (UTC), not {times.dtype}")
        times = times.astype("datetime64[us]")
    times = times.astype("datetime64[us]").ravel()
    return (times - _EPOCH).astype(np.int64) / _MICROSECONDS_PER_HOUR, np.isnat(times)


class Atlas:
    """A tide atlas the library reads: one NetCDF file, or a folder of one file per wave.

    Each call reads only the parts of the atlas around its points.
    """

    def __init__(self, path):
        self.path = os.fspath(path)
        if not os.path.exists(self.path):
            raise FileNotFoundError(errno.ENOENT, "no tide atlas there", self.path)
        self._path = os.fsencode(self.path)

    def __repr__(self):
        return f"Atlas({self.path!r})"

    @property
    def waves(self):
        """Names of the 14 columns of `constants`, in order."""
        return tuple(lib.library.fes2004_wave_name(c).decode() for c in range(lib.WAVE_COUNT))

    def constants(self, lat_deg, lon_deg):
        """Amplitude (m) and Greenwich phase lag (degrees, [0, 360)) of the 14 waves at points.

        lat_deg and lon_deg broadcast together to a shape S; both results have shape S + (14,).
        A wave the atlas lacks is 0 (after an AtlasWarning); a wave without atlas value at a
        point is NaN there.
        """
        lat, lon, shape = _points(lat_deg, lon_deg)
        amplitude_m = np.full((lat.size, lib.WAVE_COUNT), np.nan)
        phase_deg = np.full((lat.size, lib.WAVE_COUNT), np.nan)
        for start in range(0, lat.size, _POINTS_PER_CALL):
            end = min(lat.size, start + _POINTS_PER_CALL)
            # The row pointers live as long as the arrays that hold them (the first of each pair).
            amplitude_rows = lib.rows(amplitude_m[start:end])
            phase_rows = lib.rows(phase_deg[start:end])
            self._call(lib.library.fes2004_extraction, self._path, end - start,
                       lib.doubles(lat[start:end]), lib.doubles(lon[start:end]),
                       amplitude_rows[1], phase_rows[1], lib.FLAG | lib.UNKNOWN_AS_NAN)
        return (amplitude_m.reshape(shape + (lib.WAVE_COUNT,)),
                phase_deg.reshape(shape + (lib.WAVE_COUNT,)))

    def predict(self, lat_deg, lon_deg, times):
        """Tide elevation (m) at points and times: every wave of the atlas the library knows, with
        the minor constituents it infers from them.

        lat_deg and lon_deg broadcast together to a shape S; times are numpy datetime64 (UTC), any
        shape, flattened to T values. The result has shape S + (T,). A point where any wave of the
        atlas has no value is NaN at every time; so is every NaT time.
        """
        lat, lon, shape = _points(lat_deg, lon_deg)
        hours, not_a_time = hours_since_2000(times)
        hours[not_a_time] = 0.0  # a NaN time would spoil the sums of its neighbours
        elevation_m = np.empty((lat.size, hours.size))
        if elevation_m.size == 0:
            return elevation_m.reshape(shape + (hours.size,))
        points_per_call = max(1, _SAMPLES_PER_CALL // hours.size)
        times_per_call = min(hours.size, _SAMPLES_PER_CALL)
        for p0 in range(0, lat.size, points_per_call):
            p1 = min(lat.size, p0 + points_per_call)
            for t0 in range(0, hours.size, times_per_call):
                t1 = min(hours.size, t0 + times_per_call)
                whole_rows = t1 - t0 == hours.size
                result = elevation_m[p0:p1].reshape(-1) if whole_rows else np.empty(t1 - t0)
                block = (p1 - p0, t1 - t0)
                sample_lat = np.ascontiguousarray(np.broadcast_to(lat[p0:p1, None], block)).ravel()
                sample_lon = np.ascontiguousarray(np.broadcast_to(lon[p0:p1, None], block)).ravel()
                sample_hours = np.tile(hours[t0:t1], p1 - p0)
                self._call(lib.library.fes2004_prediction, self._path, _EPOCH_CODE,
                           sample_hours.size, lib.doubles(sample_lat), lib.doubles(sample_lon),
                           lib.doubles(sample_hours), lib.doubles(result),
                           lib.FLAG | lib.UNKNOWN_AS_NAN)
                if not whole_rows:
                    elevation_m[p0, t0:t1] = result
        elevation_m[:, not_a_time] = np.nan
        return elevation_m.reshape(shape + (hours.size,))

    def _call(self, function, *arguments):
        """Runs one library call (without the GIL); its WARNING lines become AtlasWarning
        warnings, its ERROR lines an AtlasError."""
        with lib.Messages() as messages:
            status = function(*arguments)
        errors = []
        for level, text in messages.lines:
            if level == lib.ERROR:
                errors.append(text)
            else:
                warnings.warn(text, AtlasWarning, stacklevel=3)
        if status != 0 or errors:
            raise AtlasError("\n".join(errors) or f"tide atlas {self.path}: cannot be used")
