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

# What the calls give, by the name a caller asks for it: its enum fes2004_quantity value, and how
# the results are labelled when the points come as xarray objects (the name of a prediction, the
# unit, the long names of a prediction and of the constants' amplitude).
_QUANTITIES = {
    "elevation": (lib.ELEVATION, "tide_elevation", "m", "tide elevation", "tide amplitude"),
    "u": (lib.VELOCITY_EAST, "u", "m/s", "eastward depth-averaged tidal velocity",
          "amplitude of the eastward depth-averaged tidal velocity"),
    "v": (lib.VELOCITY_NORTH, "v", "m/s", "northward depth-averaged tidal velocity",
          "amplitude of the northward depth-averaged tidal velocity"),
    "U": (lib.TRANSPORT_EAST, "U", "m^2/s", "eastward tidal volume transport",
          "amplitude of the eastward tidal volume transport"),
    "V": (lib.TRANSPORT_NORTH, "V", "m^2/s", "northward tidal volume transport",
          "amplitude of the northward tidal volume transport"),
}
_PHASE = ("phase", {"units": "degree", "long_name": "Greenwich phase lag"})


def _constants_labels(quantity):
    _code, _name, units, _long_name, amplitude_name = _QUANTITIES[quantity]
    return ("amplitude", {"units": units, "long_name": amplitude_name}), _PHASE


def _prediction_label(quantity):
    _code, name, units, long_name, _amplitude_name = _QUANTITIES[quantity]
    return name, {"units": units, "long_name": long_name}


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
        self._quantities = tuple(name for name, (code, *_labels) in _QUANTITIES.items()
                                 if lib.library.fes2004_atlas_gives(pointer, code))
        self._waves_of_quantity = {name: self._waves_giving(pointer, name)
                                   for name in self._quantities}
        self._waves = self._waves_of_quantity["elevation"]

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

    @property
    def quantities(self):
        """What the atlas gives: "elevation", and where its makers ship currents "u", "v"
        (eastward and northward depth-averaged velocity, m/s) and "U", "V" (volume transport,
        m^2/s), the names the calls take as `quantity`."""
        return self._quantities

    def constants(self, lat_deg, lon_deg, waves=None, quantity="elevation"):
        """Amplitude (m, or the unit of `quantity`) and Greenwich phase lag (degrees, [0, 360))
        of the waves at points.

        lat_deg and lon_deg broadcast together to a shape S; both results have shape S + (W,),
        W the waves named (names or aliases, any case), every wave the atlas holds (that gives
        the quantity) when waves is None. A wave without atlas value at a point is NaN there.
        """
        code = self._quantity_code(quantity)
        indices, names = self._chosen(waves, quantity)
        core = functools.partial(self._constants_numpy, code, indices)
        return _forms.per_point(core, lat_deg, lon_deg, "wave", names,
                                _constants_labels(quantity))

    def extraction(self, lat_deg, lon_deg):
        """The 14 columns of the tide-gauge file (EXTRACTION_WAVES, in that order), as
        `constants`: a wave the atlas lacks is 0 there, after an AtlasWarning (one a call)."""
        return _forms.per_point(self._extraction_numpy, lat_deg, lon_deg, "wave",
                                EXTRACTION_WAVES, _constants_labels("elevation"))

    def predict(self, lat_deg, lon_deg, times, waves=None, minors=True, quantity="elevation"):
        """Tide elevation (m), or the current `quantity` names (see `quantities`), at points and
        times.

        The waves named (names or aliases, any case), every wave the atlas holds (that gives the
        quantity) when waves is None, and unless minors is False the minor constituents the
        library infers from them.
        lat_deg and lon_deg broadcast together to a shape S; times are numpy datetime64 (UTC),
        any shape, flattened to T values. The result has shape S + (T,). A point where any of
        the waves has no value is NaN at every time; so is every NaT time.
        """
        code = self._quantity_code(quantity)
        indices = None if waves is None else self._chosen(waves, quantity)[0]
        flag = lib.FLAG | lib.UNKNOWN_AS_NAN | (0 if minors else lib.NO_MINORS)
        core = functools.partial(self._predict_numpy, code, indices, flag)
        return _forms.per_point_and_time(core, lat_deg, lon_deg, times, as_datetime64,
                                         _prediction_label(quantity))

    def _quantity_code(self, quantity):
        """The enum fes2004_quantity value of a quantity's name; an AtlasError with the
        library's own text when the atlas does not give it."""
        if quantity not in _QUANTITIES:
            raise ValueError(f"a quantity is one of {', '.join(_QUANTITIES)}, not {quantity!r}")
        code = _QUANTITIES[quantity][0]
        if quantity not in self.quantities:
            # A call of no point: the library checks the quantity first, and says why.
            nowhere = np.zeros(1)
            pointer = self._lent()
            try:
                _CallLines(self.path).run(lib.library.fes2004_atlas_quantity_constants, pointer,
                                          code, 0, *[lib.doubles(nowhere)] * 2, 0, None,
                                          *[lib.doubles(nowhere)] * 2, lib.FLAG)
            finally:
                self._returned()
        return code

    @staticmethod
    def _waves_giving(pointer, quantity):
        """The held waves that give `quantity`, in the atlas's order."""
        code = _QUANTITIES[quantity][0]
        indices = []
        while (index := lib.library.fes2004_atlas_quantity_wave(pointer, code, len(indices))) >= 0:
            indices.append(index)
        return tuple(lib.constituent_name(i) for i in indices)

    def _chosen(self, waves, quantity="elevation"):
        """Constituent-table indices (a C int array, None for every held wave) and names."""
        if waves is None:
            if quantity == "elevation":
                return None, self.waves
            waves = self._waves_of_quantity[quantity]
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

    def _constants_numpy(self, code, indices, lat_deg, lon_deg):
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
                lines.run(lib.library.fes2004_atlas_quantity_constants, pointer, code, end - start,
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

    def _predict_numpy(self, code, indices, flag, lat_deg, lon_deg, times):
        lat, lon, shape = _points(lat_deg, lon_deg)
        hours, not_a_time = hours_since_2000(times)
        hours[not_a_time] = 0.0  # a NaN time would spoil the sums of its neighbours
        values = np.empty((lat.size, hours.size))
        if values.size == 0:
            return values.reshape(shape + (hours.size,))
        wave_count = 0 if indices is None else indices.size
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
                    result = values[p0:p1].reshape(-1) if whole_rows else np.empty(t1 - t0)
                    sample_lat = np.repeat(lat[p0:p1], t1 - t0)
                    sample_lon = np.repeat(lon[p0:p1], t1 - t0)
                    sample_hours = np.tile(hours[t0:t1], p1 - p0)
                    lines.run(lib.library.fes2004_atlas_quantity_prediction, pointer, code,
                              _EPOCH_CODE, sample_hours.size, lib.doubles(sample_lat),
                              lib.doubles(sample_lon), lib.doubles(sample_hours), wave_count,
                              lib.ints(indices), lib.doubles(result), flag)
                    if not whole_rows:
                        values[p0, t0:t1] = result
        finally:
            self._returned()
        lines.warn()
        values[:, not_a_time] = np.nan
        return values.reshape(shape + (hours.size,))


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
