"""MGRS references through the module: kestrane-convert ref's references
and squares for the same points, and the arrays' shapes, masks and errors."""

import numpy as np
import pytest

import kestrane
from conftest import assert_printed, columns, exact_lines, run_convert

RESOLUTIONS = [1, 10, 100, 1000, 10000, 100000]


def points():
    """Random points across Australia, and the edges and corners of zones,
    bands and the polar caps."""
    rng = np.random.default_rng(11)
    lat, lon = list(rng.uniform(-44, -9, 3000)), list(rng.uniform(112, 154, 3000))
    for a, b in [(-80, 144), (-80.0000001, 144), (83.9999999, 0), (84, 0), (56, 3), (72, 9),
                 (72, 32.9999999), (0, 180), (-1e-9, -180), (90, 0), (-90, 0), (-32, 147), (-40, 150)]:
        lat.append(a)
        lon.append(b)
    return np.array(lat), np.array(lon)


@pytest.mark.parametrize("resolution", RESOLUTIONS)
def test_the_references_are_kestrane_convert_refs(resolution):
    lat, lon = points()
    refs = kestrane.mgrs(lat, lon, resolution, threads=4)
    assert refs.shape == lat.shape and refs.dtype.kind == "U"
    out = run_convert(["ref", "--to", "mgrs", "--resolution", str(resolution)], exact_lines(lat, lon))
    assert list(refs) == out.splitlines()
    np.testing.assert_array_equal(kestrane.mgrs(lat, lon, resolution, threads=1), refs)


@pytest.mark.parametrize("figures", [6, 8, 10])
def test_the_spaced_references_are_kestrane_convert_figures(figures):
    lat, lon = points()
    refs = kestrane.mgrs(lat, lon, 10 ** (5 - figures // 2), spaced=True)
    out = run_convert(["ref", "--to", "mgrs", "--figures", str(figures)], exact_lines(lat, lon))
    assert list(refs) == out.splitlines()


@pytest.mark.parametrize("centre", [False, True])
def test_the_squares_read_back_are_kestrane_convert_from_mgrs(centre):
    lat, lon = points()
    refs = kestrane.mgrs(lat, lon)
    got = kestrane.from_mgrs(refs, centre)
    args = ["ref", "--from", "mgrs", "--decimals", "12"] + (["--centre"] if centre else [])
    out = run_convert(args, "".join(r + "\n" for r in refs))
    for values, texts in zip(got, columns(out, 2)):
        assert_printed(values, texts, 12)
    # The spaced form reads as the same squares.
    spaced = kestrane.mgrs(lat, lon, spaced=True)
    for a, b in zip(kestrane.from_mgrs(spaced, centre), got):
        np.testing.assert_array_equal(a, b)


def test_shapes_scalars_and_masks():
    assert kestrane.mgrs(-37.951033417, 144.424867889) == "55HBT7374196489"
    assert isinstance(kestrane.mgrs(-37.951033417, 144.424867889), np.str_)
    assert kestrane.mgrs(-37.951033417, 144.424867889, 100, spaced=True) == "55H BT 737 964"
    grid = kestrane.mgrs([[-37.951033417], [-33.6618513917]], [144.424867889, 151.319080033], 100000)
    assert grid.shape == (2, 2) and grid[1, 1] == "56HLH"
    lat, lon = kestrane.from_mgrs("55HBT7374196489")
    assert isinstance(lat, np.float64) and abs(lat + 37.951040) < 1e-6 and abs(lon - 144.424864) < 1e-6
    assert kestrane.from_mgrs(np.array([["55HBT", "56hlh"]]))[0].shape == (1, 2)

    masked = kestrane.mgrs(np.ma.masked_array([-37.0, 95.0], mask=[False, True]), 144)
    assert list(np.ma.getmaskarray(masked)) == [False, True] and masked[0] == kestrane.mgrs(-37.0, 144)
    lat, lon = kestrane.from_mgrs(np.ma.masked_array(["55HBT", "55HBK"], mask=[False, True]))
    assert list(np.ma.getmaskarray(lat)) == [False, True] and list(np.ma.getmaskarray(lon)) == [False, True]


def test_errors_raise_naming_the_first_or_give_nan_and_empty_texts():
    with pytest.raises(kestrane.ConvertError, match=r"^element 1 \(latitude 95\.0, longitude 144\.0\): latitude "
                                                    r"95\.000000000 lies beyond 90 degrees") as raised:
        kestrane.mgrs([-37.0, 95.0, 96.0], 144)
    assert raised.value.index == 1
    assert list(kestrane.mgrs([-37.0, 95.0, None], [144, 144, 144], errors="nan")) == [
        kestrane.mgrs(-37.0, 144), "", ""]

    texts = ["55HBT", "32XMK", 5, None, "55H\x1b[2J"]
    with pytest.raises(kestrane.ConvertError, match=r'^element 1: "32XMK" is not an MGRS reference: grid zone 32X '
                                                    r"does not exist") as raised:
        kestrane.from_mgrs(texts)
    assert raised.value.index == 1
    with pytest.raises(kestrane.ConvertError, match=r"^element 0: not a text: 5"):
        kestrane.from_mgrs(texts[2:])
    with pytest.raises(kestrane.ConvertError, match=r'^"55H\\x1B\[2J" is not an MGRS reference'):
        kestrane.from_mgrs(texts[4])
    lat, lon = kestrane.from_mgrs(texts, errors="nan")
    assert not np.isnan(lat[0]) and np.isnan(lat[1:]).all() and np.isnan(lon[1:]).all()


def test_bad_arguments_are_refused_before_any_point():
    with pytest.raises(kestrane.ParameterError, match=r"^resolution: 5 is not an MGRS resolution"):
        kestrane.mgrs(-37, 144, 5)
    with pytest.raises(TypeError, match="resolution: expected a whole number of metres"):
        kestrane.mgrs(-37, 144, 1.0)
    with pytest.raises(ValueError, match="errors: expected 'raise' or 'nan'"):
        kestrane.from_mgrs("55HBT", errors="ignore")
