"""Grid files over numpy arrays: HorizontalGrid and shift() against PROJ's
hgridshift (pyproj) on an NTv2 file the test writes, GeoidGrid against
vgridshift on a GTX file, kestrane-convert shift agreeing, and the refusals."""

import math
import struct

import numpy as np
import pytest
from pyproj import Transformer

import kestrane

from conftest import run_convert


def ntv2_bytes(south, north, east, west, step, shift):
    """One sub-grid, seconds, longitudes positive west; shift(lat, west) gives
    the latitude and west longitude shifts at a node."""

    def text(name, value):
        return name.ljust(8).encode() + value.ljust(8).encode()

    def integer(name, value):
        return name.ljust(8).encode() + struct.pack("<i", value) + b"\0" * 4

    def double(name, value):
        return name.ljust(8).encode() + struct.pack("<d", value)

    rows, columns = round((north - south) / step) + 1, round((west - east) / step) + 1
    out = integer("NUM_OREC", 11) + integer("NUM_SREC", 11) + integer("NUM_FILE", 1)
    out += text("GS_TYPE", "SECONDS") + text("VERSION", "TEST") + text("SYSTEM_F", "GDA94")
    out += text("SYSTEM_T", "GDA2020") + double("MAJOR_F", 6378137) + double("MINOR_F", 6356752.314)
    out += double("MAJOR_T", 6378137) + double("MINOR_T", 6356752.314)
    out += text("SUB_NAME", "TEST") + text("PARENT", "NONE") + text("CREATED", "20240611") + text("UPDATED", "20240611")
    out += double("S_LAT", south) + double("N_LAT", north) + double("E_LONG", east) + double("W_LONG", west)
    out += double("LAT_INC", step) + double("LONG_INC", step) + integer("GS_COUNT", rows * columns)
    for r in range(rows):
        for c in range(columns):
            dlat, dwest = shift(south + r * step, east + c * step)
            out += struct.pack("<ffff", dlat, dwest, 0.01, 0.01)
    return out + b"END     " + b"\0" * 8


def gtx_bytes(south, west, step, rows, columns, value):
    out = struct.pack(">ddddii", south, west, step, step, rows, columns)
    for r in range(rows):
        for c in range(columns):
            out += struct.pack(">f", value(south + r * step, west + c * step))
    return out


@pytest.fixture
def shift_file(tmp_path):
    path = tmp_path / "shifts.gsb"
    path.write_bytes(ntv2_bytes(-108000, -72000, -504000, -468000, 1800,
                                lambda lat, west: (1.5 + 0.03 * math.sin(lat / 5000), -0.9 + 0.02 * math.cos(west / 7000))))
    return str(path)


@pytest.fixture
def geoid_file(tmp_path):
    path = tmp_path / "geoid.gtx"
    path.write_bytes(gtx_bytes(-36, 148, 0.1, 21, 31,
                               lambda lat, lon: 20 + 0.8 * (lon - 148) - 0.5 * (lat + 36) + 0.05 * math.sin(9 * lat + 7 * lon)))
    return str(path)


def points(n=500, seed=3):
    rng = np.random.default_rng(seed)
    return rng.uniform(-29.9, -20.1, n), rng.uniform(130.1, 139.9, n)


def test_shift_agrees_with_hgridshift_both_ways(shift_file):
    lat, lon = points()
    grid = kestrane.HorizontalGrid(shift_file)
    assert grid.format == "NTv2" and grid.sub_grids == 1
    proj = Transformer.from_pipeline(f"+proj=hgridshift +grids={shift_file}")
    for inverse in (False, True):
        ours = grid.reverse(lat, lon) if inverse else grid.forward(lat, lon)
        theirs_lon, theirs_lat = proj.transform(lon, lat, direction="INVERSE" if inverse else "FORWARD")
        assert np.max(np.abs(ours[0] - theirs_lat)) < 1e-9
        assert np.max(np.abs(ours[1] - theirs_lon)) < 1e-9
        # The function, on the path or the grid, gives the same.
        for g in (shift_file, grid):
            again = kestrane.shift(lat, lon, g, inverse=inverse)
            assert np.array_equal(again[0], ours[0]) and np.array_equal(again[1], ours[1])
    back = grid.reverse(*grid.forward(lat, lon))
    assert np.max(np.abs(back[0] - lat)) < 1e-12 and np.max(np.abs(back[1] - lon)) < 1e-12


def test_geoid_agrees_with_vgridshift_both_ways(geoid_file):
    rng = np.random.default_rng(5)
    lat, lon, h = rng.uniform(-35.9, -34.1, 400), rng.uniform(148.1, 150.9, 400), rng.uniform(-50, 2000, 400)
    geoid = kestrane.GeoidGrid(geoid_file)
    assert geoid.format == "GTX" and geoid.interpolation == "bilinear"
    proj = Transformer.from_pipeline(f"+proj=vgridshift +grids={geoid_file}")
    _, _, forward = proj.transform(lon, lat, h)
    assert np.max(np.abs(geoid.geoid_height(lat, lon, h) - forward)) < 1e-4
    _, _, inverse = proj.transform(lon, lat, h, direction="INVERSE")
    assert np.max(np.abs(geoid.ellipsoidal_height(lat, lon, h) - inverse)) < 1e-4
    assert np.max(np.abs(geoid.geoid_height(lat, lon, h) - (h - geoid.separation(lat, lon)))) < 1e-12
    # kestrane-convert shift --geoid writes the same heights.
    text = "".join(f"{a!r} {b!r} {c!r}\n" for a, b, c in zip(lat[:20], lon[:20], h[:20]))
    written = [float(line.split()[2]) for line in run_convert(["shift", "--geoid", geoid_file], text).splitlines()]
    assert np.max(np.abs(np.array(written) - geoid.geoid_height(lat[:20], lon[:20], h[:20]))) <= 5e-5
    bicubic = kestrane.GeoidGrid(geoid_file, interpolation="bicubic")
    assert bicubic.interpolation == "bicubic"
    assert 0 < np.max(np.abs(bicubic.separation(lat, lon) - geoid.separation(lat, lon))) < 0.05


def test_refusals(shift_file, geoid_file, tmp_path):
    geoid = kestrane.GeoidGrid(geoid_file)
    with pytest.raises(kestrane.ConvertError, match="lies outside every sub-grid of the grid file") as caught:
        geoid.separation([-35.0, -40.0], [149.0, 149.0])
    assert caught.value.index == 1
    assert np.isnan(geoid.separation([-35.0, -40.0], [149.0, 149.0], errors="nan")[1])
    cut = tmp_path / "cut.gsb"
    cut.write_bytes(open(shift_file, "rb").read()[:300])
    with pytest.raises(kestrane.GridFileError, match="NTv2 file truncated") as caught:
        kestrane.HorizontalGrid(str(cut))
    assert str(caught.value).startswith(f"grid {cut}: ")  # the file named, as Transformer's grid= does
    with pytest.raises(kestrane.GridFileError, match=r'^grid "[^"]*\\x01\.gtx": grid file cannot be opened'):
        kestrane.GeoidGrid(str(tmp_path / "no\x01.gtx"))
    with pytest.raises(kestrane.GridFileError, match="holds no latitude and longitude shifts"):
        kestrane.HorizontalGrid(geoid_file)
    with pytest.raises(kestrane.GridFileError, match="holds no geoid heights"):
        kestrane.GeoidGrid(shift_file)
    with pytest.raises(ValueError, match="unknown interpolation"):
        kestrane.GeoidGrid(geoid_file, interpolation="cubic")
