"""The records of an OTIS binary file as the makers' OTPS README lays them out: big-endian
Fortran sequential records, each between two 4-byte length markers. For the hand checks beside
the fixtures; standard library only."""
import struct


def records(path):
    """The payloads of the file's records, in order."""
    data = open(path, "rb").read()
    offset, found = 0, []
    while offset < len(data):
        (length,) = struct.unpack(">i", data[offset:offset + 4])
        found.append(data[offset + 4:offset + 4 + length])
        offset += 8 + length
    return found
