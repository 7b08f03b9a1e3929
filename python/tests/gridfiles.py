"""Grid files for the tests beside ntv2.py's: the same shifts as a GeoTIFF laid
out as PROJ's Geodetic TIFF grids are (uncompressed, one strip per image,
samples contiguous), and a geoid model as a GTX file."""

import math
import struct

from ntv2 import EAST, NORTH, SOUTH, STEP, WEST

# TIFF field types
_SHORT, _LONG, _ASCII, _DOUBLE = 3, 4, 2, 12
_SIZES = {_SHORT: 2, _LONG: 4, _ASCII: 1, _DOUBLE: 8}
_FORMATS = {_SHORT: "H", _LONG: "I", _DOUBLE: "d"}


def _shifts(row, column):
    """ntv2.py's node (row from the south, column from the east): latitude
    shift and longitude shift east positive, arc seconds, as float32."""
    ripple = 0.03 * math.sin(7.0 * row + 3.0 * column)
    latitude = (SOUTH + row * STEP) / 3600
    west = (EAST + column * STEP) / 3600
    lat, west_shift = struct.unpack("<2f", struct.pack("<2f", 1.5 + 0.01 * (latitude + 25) + ripple,
                                                       -0.9 + 0.02 * (west + 135) - ripple / 2))
    return lat, -west_shift


def write_test_geotiff(path, source_code=4283, target_code=7844, description=None):
    """ntv2.write_test_grid's nodes as a GeoTIFF: the GeodeticCRSGeoKey holds
    source_code and the GDAL metadata target_crs_epsg_code (each left out
    where 0), the ImageDescription `description` where given."""
    rows = round((NORTH - SOUTH) / STEP) + 1
    columns = round((WEST - EAST) / STEP) + 1
    pixels = bytearray()
    for y in range(rows):  # rows from the north, each from the west
        for x in range(columns):
            pixels += struct.pack("<2f", *_shifts(rows - 1 - y, columns - 1 - x))
    keys = [1, 1, 0, 2, 1024, 0, 1, 2, 1025, 0, 1, 2]
    if source_code:
        keys[3] = 3
        keys += [2048, 0, 1, source_code]
    items = ['<Item name="TYPE">HORIZONTAL_OFFSET</Item>']
    if target_code:
        items.append(f'<Item name="target_crs_epsg_code">{target_code}</Item>')
    for sample, name in enumerate(("latitude_offset", "longitude_offset")):
        items.append(f'<Item name="DESCRIPTION" sample="{sample}" role="description">{name}</Item>')
        items.append(f'<Item name="UNITTYPE" sample="{sample}" role="unittype">arc-second</Item>')
    items.append('<Item name="positive_value" sample="1">east</Item>')
    metadata = ("<GDALMetadata>" + "".join(items) + "</GDALMetadata>").encode() + b"\0"
    west_degrees, north_degrees = -WEST / 3600, NORTH / 3600
    entries = [
        (256, _LONG, [columns]), (257, _LONG, [rows]), (258, _SHORT, [32, 32]), (259, _SHORT, [1]),
        (262, _SHORT, [1]), (273, _LONG, [8]), (277, _SHORT, [2]), (278, _LONG, [rows]),
        (279, _LONG, [len(pixels)]), (284, _SHORT, [1]), (338, _SHORT, [0]), (339, _SHORT, [3, 3]),
        (33550, _DOUBLE, [STEP / 3600, STEP / 3600, 0.0]),
        (33922, _DOUBLE, [0.0, 0.0, 0.0, west_degrees, north_degrees, 0.0]),
        (34735, _SHORT, keys), (42112, _ASCII, metadata),
    ]
    if description:
        entries.append((270, _ASCII, description.encode() + b"\0"))
    entries.sort()
    out = bytearray(b"II*\0" + struct.pack("<I", 0)) + pixels
    # The values too long for an entry, then the directory.
    placed = {}
    for tag, kind, values in entries:
        raw = values if kind == _ASCII else struct.pack("<" + _FORMATS[kind] * len(values), *values)
        if len(raw) > 4:
            if len(out) % 2:
                out += b"\0"
            placed[tag] = len(out)
            out += raw
    if len(out) % 2:
        out += b"\0"
    struct.pack_into("<I", out, 4, len(out))
    out += struct.pack("<H", len(entries))
    for tag, kind, values in entries:
        raw = values if kind == _ASCII else struct.pack("<" + _FORMATS[kind] * len(values), *values)
        count = len(raw) // _SIZES[kind]
        field = struct.pack("<I", placed[tag]) if tag in placed else raw.ljust(4, b"\0")
        out += struct.pack("<HHI", tag, kind, count) + field
    out += struct.pack("<I", 0)
    with open(path, "wb") as f:
        f.write(bytes(out))
    return path


def geoid_n(lat, lon):
    """The test geoid's N: some tens of metres with a ripple."""
    return 20 + 0.8 * (lon - 148) - 0.5 * (lat + 36) + 0.05 * math.sin(9 * lat + 7 * lon)


def write_test_geoid(path, value=geoid_n, south=-36.0, west=148.0, step=0.1, rows=21, columns=31):
    """A GTX geoid, by default over 36°S to 34°S, 148°E to 151°E at 0.1°."""
    out = struct.pack(">ddddii", south, west, step, step, rows, columns)
    for r in range(rows):
        for c in range(columns):
            out += struct.pack(">f", value(south + r * step, west + c * step))
    with open(path, "wb") as f:
        f.write(out)
    return path
