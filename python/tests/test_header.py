"""The package's restatement of the C interface held to the header itself: every FES2004_ value
(defined or enumerated) and every function of fes2004.h, with the argument and result types
ctypes is told."""
import ctypes
import re

from quelm_tide import _library as lib
from conftest import ROOT

HEADER = (ROOT / "fes2004" / "include" / "fes2004.h").read_text()
CODE = re.sub(r"/\*.*?\*/", " ", HEADER, flags=re.S)  # comments out


def declared_functions():
    """{name: (result type, [argument types])} of the functions the header declares, as C
    spells the types (argument names dropped)."""
    functions = {}
    for result, name, arguments in re.findall(
            r"^([A-Za-z_][\w \t*]*?)\s*\b(fes2004_\w+)\s*\(([^()]*)\)\s*;", CODE, flags=re.M):
        if result.startswith("typedef"):
            continue
        types = []
        for argument in arguments.split(","):
            words = argument.replace("*", " * ").split()
            if words == ["void"]:
                continue
            types.append(" ".join(words[:-1]))  # the last word names the argument
        functions[name] = (" ".join(result.replace("*", " * ").split()), types)
    return functions


def ctypes_of(c_type):
    """What the package tells ctypes for a C type: arrays and handles go as bare addresses."""
    if c_type == "const char *":
        return ctypes.c_char_p
    if c_type == "fes2004_message_handler":
        return lib.MessageHandler
    if c_type.endswith("*"):
        return ctypes.c_void_p
    return {"int": ctypes.c_int, "double": ctypes.c_double, "void": None}[c_type]


def test_values_are_the_headers():
    defined = dict(re.findall(r"#define\s+FES2004_(\w+)\s+(\d+)", CODE))
    assert defined, "the header defines FES2004_ values"
    for name, value in defined.items():
        assert getattr(lib, name) == int(value), name
    enumerated = dict(re.findall(r"\bFES2004_(\w+)\s*=\s*(\d+)", CODE))
    assert "VELOCITY_EAST" in enumerated, "the header enumerates the quantities"
    for name, value in enumerated.items():
        assert getattr(lib, name) == int(value), name
    # The flag every call passes: "(callers pass 1, ...)".
    assert re.search(r"callers pass\s+1\b", HEADER)
    assert lib.FLAG == 1


def test_functions_are_the_headers():
    declared = declared_functions()
    assert "fes2004_atlas_set_reach" in declared and "fes2004_extraction" in declared
    assert set(lib._FUNCTIONS) == set(declared)
    for name, (result, arguments) in declared.items():
        told_result, told_arguments = lib._FUNCTIONS[name]
        assert told_result == ctypes_of(result), name
        assert told_arguments == [ctypes_of(t) for t in arguments], name
