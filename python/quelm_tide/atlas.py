"""A tide atlas opened once, and what the library computes from it at points."""
import errno
import functools
import os
import threading
import warnings
import weakref

import numpy as np

from . import _forms
from . import _library as lib

# Times reach the library as hours since 2000-01-01 00:00 UT (its date-reference code 3).
_EPOCH_CODE = 3
_EPOCH = np.datetime64("2000-01-01T00:00:00", "us")
_MICROSECONDS_PER_HOUR = 3.6e9
# Samples (or constants) per call of the library: bounds the position and time of each sample
# (24 bytes a sample) that the C interface takes besides the result, and keeps counts in an int.
_SAMPLES_PER_CALL = 1 << 22

# How the results are labelled when the points come as xarray objects.
_CONSTANTS = (("amplitude", {"units": "m", "long_name": "tide amplitude"}),
              ("phase", {"units": "degree", "long_name": "Greenwich phase lag"}))
_ELEVATION = ("tide_elevation", {"units": "m", "long_name": "tide elevation"})

# The 14 columns of `Atlas.extraction`, in their order (those of the tide-gauge file).
EXTRACTION_WAVES = tuple(lib.library.fes2004_wave_name(c).decode()
                         for c in range(lib.WAVE_COUNT))


class AtlasError(RuntimeError):
    """The library could not use the atlas; the message is the text of its ERROR line."""


class AtlasWarning(UserWarning):
    """A WARNING line of the library (a wave the atlas lacks, a point without atlas values)."""


def as_datetime64(times):
    """Times as a numpy datetime64 array (UTC) of their own shape."""
    times = np.asarray(times)
    if times.dtype.kind != "M":
        if times.dtype.kind not in "OUS":
            raise TypeError(f"times must be numpy datetime64 (UTC), not {times.dtype}")
        times = times.astype("datetime64[us]")
    return times


def hours_since_2000(times):
    """Hours since 2000-01-01 00:00 UT of datetime64 times (UTC), flattened, and which are NaT
    (their hours are meaningless)."""
    times = as_datetime64(times).astype("datetime64[us]").ravel()
    return (times - _EPOCH).astype(np.int64) / _MICROSECONDS_PER_HOUR, np.isnat(times)


def _points(lat_deg, lon_deg):
    lat, lon = np.broadcast_arrays(np.asarray(lat_deg, dtype=np.float64),
                                   np.asarray(lon_deg, dtype=np.float64))
    return (np.ascontiguousarray(lat.ravel()), np.ascontiguousarray(lon.ravel()), lat.shape)


class _CallLines:
    """The library's lines over the pieces of one call: an AtlasError at the first ERROR, each
    distinct WARNING text once, when the call is done."""

    def __init__(self, path):
        self.path = path
        self.warnings = {}  # texts in order of arrival

    def run(self, function, *arguments, failed=lambda status: status != 0):
        """Calls function(*arguments) without the GIL and returns what it returns."""
        with lib.Messages() as messages:
            result = function(*arguments)
        errors = [text for level, text in messages.lines if level == lib.ERROR]
        self.warnings.update((text, None) for level, text in messages.lines if level != lib.ERROR)
        if failed(result) or errors:
            self.warn()
            raise AtlasError("\n".join(errors) or f"tide atlas {self.path}: cannot be used")
        return result

    def warn(self, stacklevel=5):
        """The warnings so far, to the caller of the public method (stacklevel counts from here:
        this method, the numpy work, the form dispatch, the public method)."""
        for text in self.warnings:
            warnings.warn(text, AtlasWarning, stacklevel=stacklevel)
        self.warnings.clear()


class Atlas:
    """A tide atlas the library reads (a file, or a folder of one file per wave), opened once.

    The library keeps its files open and its headers and grids read for the later calls (the
    data around the points of each call is read by that call). Close it with
    `close()`, or use it as a context manager; threads may share it. Pickled (to another
    process, a Dask worker), it stands for the atlas at its path, opened once in each process.

    A point none of whose grid cell's corners holds a value (the atlas's coastline puts it on
    land) takes the constants of the nearest valid node within two grid cells; with `reach_km`,
    those of the nearest sea node within that great-circle distance (km), after an AtlasWarning
    giving its distance. A point with no such node has none.
    """

    def __init__(self, path, reach_km=None):
        self.path = os.fspath(path)
        if not os.path.exists(self.path):
            raise FileNotFoundError(errno.ENOENT, "no tide atlas there", self.path)
        lines = _CallLines(self.path)
        pointer = lines.run(lib.library.fes2004_atlas_open, os.fsencode(self.path), lib.FLAG,
                            failed=lambda pointer: pointer is None)
        lines.warn(stacklevel=3)
        self._pointer = pointer
        self._close = weakref.finalize(self, lib.library.fes2004_atlas_close, pointer)
        self.reach_km = reach_km
        if reach_km is not None:
            try:
                lines.run(lib.library.fes2004_atlas_set_reach, pointer, float(reach_km))
            except AtlasError as refused:
                self._close()
                raise ValueError(str(refused)) from None
        self._users = 0
        self._idle = threading.Condition()
        held = lib.library.fes2004_atlas_wave_count(pointer)
        self._waves = tuple(lib.constituent_name(lib.library.fes2004_atlas_wave(pointer, i))
                            for i in range(held))

    def __repr__(self):
        reach = "" if self.reach_km is None else f", reach_km={self.reach_km!r}"
        return f"Atlas({self.path!r}{reach})" + (" (closed)" if self.closed else "")

    def __reduce__(self):
        return _atlas_in_this_process, (os.path.abspath(self.path), self.reach_km)

    def __enter__(self):
        return self

    def __exit__(self, *_exc):
        self.close()
        return False

    @property
    def closed(self):
        return not self._close.alive

    def close(self):
        """Closes the atlas once the calls running on it (in other threads) have returned; later
        calls raise ValueError. Closing a closed atlas does nothing."""
        with self._idle:
            self._pointer = None
            self._idle.wait_for(lambda: self._users == 0)
        self._close()

    @property
    def waves(self):
        """Names of every wave the atlas holds that the library knows, in the atlas's order."""
        return self._waves

    def constants(self, lat_deg, lon_deg, waves=None):
        """Amplitude (m) and Greenwich phase lag (degrees, [0, 360)) of the waves at points.

        lat_deg and lon_deg broadcast together to a shape S; both results have shape S + (W,),
        W the waves named (names or aliases, any case), every wave the atlas holds when waves is
        None. A wave without atlas value at a point is NaN there.
        """
        indices, names = self._chosen(waves)
        core = functools.partial(self._constants_numpy, indices)
        return _forms.per_point(core, lat_deg, lon_deg, "wave", names, _CONSTANTS)

    def extraction(self, lat_deg, lon_deg):
        """The 14 columns of the tide-gauge file (EXTRACTION_WAVES, in that order), as
        `constants`: a wave the atlas lacks is 0 there, after an AtlasWarning (one a call)."""
        return _forms.per_point(self._extraction_numpy, lat_deg, lon_deg, "wave",
                                EXTRACTION_WAVES, _CONSTANTS)

    def predict(self, lat_deg, lon_deg, times, waves=None, minors=True):
        """Tide elevation (m) at points and times.

        The waves named (names or aliases, any case), every wave the atlas holds when waves is
        None, and unless minors is False the minor constituents the library infers from them.
        lat_deg and lon_deg broadcast together to a shape S; times are numpy datetime64 (UTC),
        any shape, flattened to T values. The result has shape S + (T,). A point where any of
        the waves has no value is NaN at every time; so is every NaT time.
        """
        indices, _names = self._chosen(waves)
        flag = lib.FLAG | lib.UNKNOWN_AS_NAN | (0 if minors else lib.NO_MINORS)
        core = functools.partial(self._predict_numpy, indices, flag)
        return _forms.per_point_and_time(core, lat_deg, lon_deg, times, as_datetime64, _ELEVATION)

    def _chosen(self, waves):
        """Constituent-table indices (a C int array, None for every held wave) and names."""
        if waves is None:
            return None, self.waves
        if isinstance(waves, str):
            waves = [waves]
        indices = []
        for name in waves:
            index = lib.library.fes2004_constituent_index(str(name).encode())
            if index < 0:
                raise ValueError(f"no constituent is named {name!r}")
            indices.append(index)
        return (np.array(indices, dtype=np.intc),
                tuple(lib.constituent_name(i) for i in indices))

    def _lent(self):
        """The C handle for one call; refuses a closed atlas."""
        with self._idle:
            if self._pointer is None:
                raise ValueError(f"tide atlas {self.path}: closed")
            self._users += 1
            return self._pointer

    def _returned(self):
        with self._idle:
            self._users -= 1
            self._idle.notify_all()

    def _constants_numpy(self, indices, lat_deg, lon_deg):
        lat, lon, shape = _points(lat_deg, lon_deg)
        wave_count = len(self.waves) if indices is None else indices.size
        amplitude_m = np.full((lat.size, wave_count), np.nan)
        phase_deg = np.full((lat.size, wave_count), np.nan)
        lines = _CallLines(self.path)
        pointer = self._lent()
        try:
            step = max(1, _SAMPLES_PER_CALL // max(1, wave_count))
            for start in range(0, lat.size, step):
                end = min(lat.size, start + step)
                lines.run(lib.library.fes2004_atlas_constants, pointer, end - start,
                          lib.doubles(lat[start:end]), lib.doubles(lon[start:end]), wave_count,
                          lib.ints(indices), lib.doubles(amplitude_m[start:end]),
                          lib.doubles(phase_deg[start:end]), lib.FLAG | lib.UNKNOWN_AS_NAN)
        finally:
            self._returned()
        lines.warn()
        return (amplitude_m.reshape(shape + (wave_count,)),
                phase_deg.reshape(shape + (wave_count,)))

    def _extraction_numpy(self, lat_deg, lon_deg):
        lat, lon, shape = _points(lat_deg, lon_deg)
        columns = lib.WAVE_COUNT
        amplitude_m = np.full((lat.size, columns), np.nan)
        phase_deg = np.full((lat.size, columns), np.nan)
        lines = _CallLines(self.path)
        pointer = self._lent()
        try:
            step = _SAMPLES_PER_CALL // columns
            for start in range(0, lat.size, step):
                end = min(lat.size, start + step)
                # The row pointers live as long as the arrays that hold them (the first of each).
                amplitude_rows = lib.rows(amplitude_m[start:end])
                phase_rows = lib.rows(phase_deg[start:end])
                lines.run(lib.library.fes2004_atlas_extraction, pointer, end - start,
                          lib.doubles(lat[start:end]), lib.doubles(lon[start:end]),
                          amplitude_rows[1], phase_rows[1], lib.FLAG | lib.UNKNOWN_AS_NAN)
        finally:
            self._returned()
        lines.warn()
        return amplitude_m.reshape(shape + (columns,)), phase_deg.reshape(shape + (columns,))

    def _predict_numpy(self, indices, flag, lat_deg, lon_deg, times):
        lat, lon, shape = _points(lat_deg, lon_deg)
        hours, not_a_time = hours_since_2000(times)
        hours[not_a_time] = 0.0  # a NaN time would spoil the sums of its neighbours
        elevation_m = np.empty((lat.size, hours.size))
        if elevation_m.size == 0:
            return elevation_m.reshape(shape + (hours.size,))
        wave_count = len(self.waves) if indices is None else indices.size
        points_per_call = max(1, _SAMPLES_PER_CALL // hours.size)
        times_per_call = min(hours.size, _SAMPLES_PER_CALL)
        lines = _CallLines(self.path)
        pointer = self._lent()
        try:
            for p0 in range(0, lat.size, points_per_call):
                p1 = min(lat.size, p0 + points_per_call)
                for t0 in range(0, hours.size, times_per_call):
                    t1 = min(hours.size, t0 + times_per_call)
                    whole_rows = t1 - t0 == hours.size
                    result = elevation_m[p0:p1].reshape(-1) if whole_rows else np.empty(t1 - t0)
                    sample_lat = np.repeat(lat[p0:p1], t1 - t0)
                    sample_lon = np.repeat(lon[p0:p1], t1 - t0)
                    sample_hours = np.tile(hours[t0:t1], p1 - p0)
                    lines.run(lib.library.fes2004_atlas_prediction, pointer, _EPOCH_CODE,
                              sample_hours.size, lib.doubles(sample_lat), lib.doubles(sample_lon),
                              lib.doubles(sample_hours), wave_count, lib.ints(indices),
                              lib.doubles(result), flag)
                    if not whole_rows:
                        elevation_m[p0, t0:t1] = result
        finally:
            self._returned()
        lines.warn()
        elevation_m[:, not_a_time] = np.nan
        return elevation_m.reshape(shape + (hours.size,))


# The atlases of this process that came by pickle (to a Dask worker, say): one open per path.
_PROCESS_ATLASES = {}
_PROCESS_ATLASES_LOCK = threading.Lock()


def _atlas_in_this_process(path, reach_km=None):
    """The atlas at path, opened once in this process (for each reach) for every copy of it
    pickled here."""
    key = (os.getpid(), path, reach_km)
    with _PROCESS_ATLASES_LOCK:
        atlas = _PROCESS_ATLASES.get(key)
        if atlas is None or atlas.closed:
            atlas = _PROCESS_ATLASES[key] = Atlas(path, reach_km)
        return atlas
