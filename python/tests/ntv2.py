"""A small NTv2 file for the tests, laid out as the format lays it (16-byte
records, longitudes positive west, nodes from the south-east corner westward,
rows northward): one grid over 30°S to 20°S, 130°E to 140°E at 0.5°, with
smooth shifts of about 1.5" north and 0.9" east and a ripple from node to node."""

import math
import struct


def _text(name, value):
    return name.ljust(8).encode() + value.ljust(8).encode()


def _integer(name, value):
    return name.ljust(8).encode() + struct.pack("<i", value) + b"\0" * 4


def _double(name, value):
    return name.ljust(8).encode() + struct.pack("<d", value)


SOUTH, NORTH, EAST, WEST, STEP = -108000.0, -72000.0, -504000.0, -468000.0, 1800.0


def write_test_grid(path):
    rows = round((NORTH - SOUTH) / STEP) + 1
    columns = round((WEST - EAST) / STEP) + 1
    out = bytearray()
    out += _integer("NUM_OREC", 11) + _integer("NUM_SREC", 11) + _integer("NUM_FILE", 1)
    out += _text("GS_TYPE", "SECONDS") + _text("VERSION", "TEST")
    out += _text("SYSTEM_F", "GDA94") + _text("SYSTEM_T", "GDA2020")
    out += _double("MAJOR_F", 6378137) + _double("MINOR_F", 6356752.314)
    out += _double("MAJOR_T", 6378137) + _double("MINOR_T", 6356752.314)
    out += _text("SUB_NAME", "TEST") + _text("PARENT", "NONE")
    out += _text("CREATED", "20240611") + _text("UPDATED", "20240611")
    for name, value in (("S_LAT", SOUTH), ("N_LAT", NORTH), ("E_LONG", EAST), ("W_LONG", WEST),
                        ("LAT_INC", STEP), ("LONG_INC", STEP)):
        out += _double(name, value)
    out += _integer("GS_COUNT", rows * columns)
    for row in range(rows):
        for column in range(columns):
            ripple = 0.03 * math.sin(7.0 * row + 3.0 * column)
            latitude = (SOUTH + row * STEP) / 3600
            west = (EAST + column * STEP) / 3600
            out += struct.pack("<4f", 1.5 + 0.01 * (latitude + 25) + ripple,
                               -0.9 + 0.02 * (west + 135) - ripple / 2, 0.01, 0.01)
    out += b"END     " + b"\0" * 8
    with open(path, "wb") as f:
        f.write(bytes(out))
    return path
