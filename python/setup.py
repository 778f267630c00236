"""Build step: the package carries a copy of the tide-atlas library built by CMake, and of the
reader program the library starts beside it (fes2004/fes2004-reader).

The library is taken from FES2004_LIBRARY when set (the path of libfes2004.so), else from the
build folder of the clone (build/lib/libfes2004.so beside this folder); the reader program from
the folder fes2004/ beside the library.
"""
import os
import shutil
from pathlib import Path

from setuptools import setup
from setuptools.command.build_py import build_py


def built_library():
    given = os.environ.get("FES2004_LIBRARY")
    path = Path(given) if given else Path(__file__).resolve().parent.parent / "build/lib/libfes2004.so"
    if not path.is_file():
        raise SystemExit(
            f"quelm-tide: no tide-atlas library at {path}; build it first "
            "(cmake -S . -B build && cmake --build build -j) or set FES2004_LIBRARY")
    return path.resolve()


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        library = built_library()
        target = Path(self.build_lib) / "quelm_tide" / "libfes2004.so"
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(library, target)
        reader = library.parent / "fes2004" / "fes2004-reader"
        if not reader.is_file():
            raise SystemExit(f"quelm-tide: no reader program at {reader}; build the library first")
        (target.parent / "fes2004").mkdir(exist_ok=True)
        shutil.copy2(reader, target.parent / "fes2004" / "fes2004-reader")


setup(cmdclass={"build_py": BuildWithLibrary})
