"""The tide-atlas library through its C interface (fes2004.h), loaded once.

ctypes releases the GIL for the duration of each call into the library.
"""
import ctypes
import ctypes.util
import threading
from pathlib import Path

import numpy as np

# Values of fes2004.h (its FES2004_ names without the prefix; python/tests/test_header.py holds
# them and the signatures below to the header).
WAVE_COUNT = 14
FLAG = 1  # what callers pass as `flag`, with the bits below
UNKNOWN_AS_NAN = 2
NO_MINORS = 4
WARNING = 1
ERROR = 2
# enum fes2004_quantity
ELEVATION = 0
VELOCITY_EAST = 1
VELOCITY_NORTH = 2
TRANSPORT_EAST = 3
TRANSPORT_NORTH = 4

MessageHandler = ctypes.CFUNCTYPE(None, ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p)
AtlasPointer = ctypes.c_void_p

# Arrays are handed over as bare addresses (what `doubles`, `ints` and `rows` give), the
# cheapest form ctypes takes: a call of one point costs microseconds, not tens of them.
_c_int, _c_str, _c_double = ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p
_IntPointer = ctypes.c_void_p
_FUNCTIONS = {  # name: (result type, argument types)
    "fes2004_wave_name": (_c_str, [_c_int]),
    "fes2004_constituent_name": (_c_str, [_c_int]),
    "fes2004_constituent_index": (_c_int, [_c_str]),
    "fes2004_set_message_handler": (None, [MessageHandler, ctypes.c_void_p]),
    "fes2004_extraction": (_c_int, [_c_str, _c_int, _c_double, _c_double,
                                    _c_double, _c_double, _c_int]),
    "fes2004_prediction": (_c_int, [_c_str, _c_int, _c_int, _c_double, _c_double, _c_double,
                                    _c_double, _c_int]),
    "fes2004_atlas_open": (AtlasPointer, [_c_str, _c_int]),
    "fes2004_atlas_close": (None, [AtlasPointer]),
    "fes2004_atlas_set_reach": (_c_int, [AtlasPointer, ctypes.c_double]),
    "fes2004_atlas_wave_count": (_c_int, [AtlasPointer]),
    "fes2004_atlas_wave": (_c_int, [AtlasPointer, _c_int]),
    "fes2004_atlas_constants": (_c_int, [AtlasPointer, _c_int, _c_double, _c_double, _c_int,
                                         _IntPointer, _c_double, _c_double, _c_int]),
    "fes2004_atlas_extraction": (_c_int, [AtlasPointer, _c_int, _c_double, _c_double,
                                          _c_double, _c_double, _c_int]),
    "fes2004_atlas_prediction": (_c_int, [AtlasPointer, _c_int, _c_int, _c_double, _c_double,
                                          _c_double, _c_int, _IntPointer, _c_double, _c_int]),
    "fes2004_atlas_gives": (_c_int, [AtlasPointer, _c_int]),
    "fes2004_atlas_quantity_wave": (_c_int, [AtlasPointer, _c_int, _c_int]),
    "fes2004_atlas_quantity_constants": (_c_int, [AtlasPointer, _c_int, _c_int, _c_double,
                                                  _c_double, _c_int, _IntPointer, _c_double,
                                                  _c_double, _c_int]),
    "fes2004_atlas_quantity_prediction": (_c_int, [AtlasPointer, _c_int, _c_int, _c_int,
                                                   _c_double, _c_double, _c_double, _c_int,
                                                   _IntPointer, _c_double, _c_int]),
}


def _load():
    bundled = Path(__file__).resolve().parent / "libfes2004.so"
    name = str(bundled) if bundled.is_file() else ctypes.util.find_library("fes2004")
    if name is None:
        raise ImportError("quelm_tide: the tide-atlas library libfes2004 cannot be found")
    lib = ctypes.CDLL(name)
    for function, (result, arguments) in _FUNCTIONS.items():
        getattr(lib, function).restype = result
        getattr(lib, function).argtypes = arguments
    return lib


library = _load()


def doubles(array):
    """The address of the first element of a C-contiguous float64 array."""
    if array.dtype != np.float64 or not array.flags.c_contiguous:
        raise ValueError("the library takes contiguous float64 arrays")
    return array.ctypes.data


def ints(array):
    """The address of the first element of a C-contiguous C int array; NULL for None."""
    if array is None:
        return None
    if array.dtype != np.intc or not array.flags.c_contiguous:
        raise ValueError("the library takes contiguous int arrays")
    return array.ctypes.data


def rows(matrix):
    """The row pointers of a C-contiguous float64 matrix, as the extraction takes them: the array
    that holds them (keep it while the library works) and its address."""
    starts = matrix.ctypes.data + matrix.strides[0] * np.arange(matrix.shape[0], dtype=np.uintp)
    starts = np.ascontiguousarray(starts, dtype=np.uintp)
    return starts, starts.ctypes.data


def constituent_name(index):
    name = library.fes2004_constituent_name(index)
    return None if name is None else name.decode()


class Messages:
    """The library's lines during one call of the calling thread: (level, text) in order. One
    handler a thread, made once and set for each call."""

    _threads = threading.local()

    def __init__(self):
        self.lines = []

    def __enter__(self):
        own = getattr(self._threads, "handler", None)
        if own is None:
            own = self._threads.handler = MessageHandler(Messages._take)
        self._threads.lines = self.lines
        library.fes2004_set_message_handler(own, None)
        return self

    @staticmethod
    def _take(level, text, _context):
        Messages._threads.lines.append((level, text.decode("utf-8", "replace")))

    def __exit__(self, *_exc):
        library.fes2004_set_message_handler(_NO_HANDLER, None)
        return False


_NO_HANDLER = MessageHandler()
