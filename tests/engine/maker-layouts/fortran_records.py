"""The records of a big-endian Fortran sequential file, each between two 4-byte length markers
(the OTIS binary layout of the makers' OTPS README), for the hand checks beside the fixtures."""
import struct


def records(path):
    data = open(path, "rb").read()
    offset, found = 0, []
    while offset < len(data):
        (length,) = struct.unpack(">i", data[offset:offset + 4])
        found.append(data[offset + 4:offset + 4 + length])
        offset += 8 + length
    return found
