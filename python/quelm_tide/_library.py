"""The tide-atlas library through its C interface (fes2004.h), loaded once.

ctypes releases the GIL for the duration of each call into the library.
"""
import ctypes
import ctypes.util
from pathlib import Path

# Values of fes2004.h.
WAVE_COUNT = 14
FLAG = 1
UNKNOWN_AS_NAN = 2
WARNING = 1
ERROR = 2

MessageHandler = ctypes.CFUNCTYPE(None, ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p)
_DoublePointer = ctypes.POINTER(ctypes.c_double)


def _load():
    bundled = Path(__file__).resolve().parent / "libfes2004.so"
    name = str(bundled) if bundled.is_file() else ctypes.util.find_library("fes2004")
    if name is None:
        raise ImportError("quelm_tide: the tide-atlas library libfes2004 cannot be found")
    lib = ctypes.CDLL(name)
    lib.fes2004_wave_name.argtypes = [ctypes.c_int]
    lib.fes2004_wave_name.restype = ctypes.c_char_p
    lib.fes2004_set_message_handler.argtypes = [MessageHandler, ctypes.c_void_p]
    lib.fes2004_set_message_handler.restype = None
    lib.fes2004_extraction.argtypes = [
        ctypes.c_char_p, ctypes.c_int, _DoublePointer, _DoublePointer,
        ctypes.POINTER(_DoublePointer), ctypes.POINTER(_DoublePointer), ctypes.c_int]
    lib.fes2004_extraction.restype = ctypes.c_int
    lib.fes2004_prediction.argtypes = [
        ctypes.c_char_p, ctypes.c_int, ctypes.c_int, _DoublePointer, _DoublePointer,
        _DoublePointer, _DoublePointer, ctypes.c_int]
    lib.fes2004_prediction.restype = ctypes.c_int
    return lib


library = _load()


def doubles(array):
    """A pointer to the first element of a C-contiguous float64 array."""
    if array.dtype != "float64" or not array.flags.c_contiguous:
        raise ValueError("the library takes contiguous float64 arrays")
    return array.ctypes.data_as(_DoublePointer)


def rows(matrix):
    """The row pointers of a C-contiguous float64 matrix, as the extraction takes them."""
    import numpy as np

    starts = matrix.ctypes.data + matrix.strides[0] * np.arange(matrix.shape[0], dtype=np.uintp)
    starts = np.ascontiguousarray(starts, dtype=np.uintp)
    return starts, starts.ctypes.data_as(ctypes.POINTER(_DoublePointer))


class Messages:
    """The library's lines during one call of the calling thread: (level, text) in order."""

    def __init__(self):
        self.lines = []
        self._handler = MessageHandler(self._take)

    def _take(self, level, text, _context):
        self.lines.append((level, text.decode("utf-8", "replace")))

    def __enter__(self):
        library.fes2004_set_message_handler(self._handler, None)
        return self

    def __exit__(self, *_exc):
        library.fes2004_set_message_handler(MessageHandler(), None)
        return False
