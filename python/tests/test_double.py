"""precision="double": Krüger's series in double precision over the arrays where
they lie (the library's TTransverseMercatorArrays), against the 80-bit path:
the same points to nanometres, the same points refused with the same messages,
the same results whatever the layout, dtype, mask or threads, and a pickle that
keeps the precision."""

import copy
import pickle

import numpy as np
import pytest

import kestrane

DOUBLE = kestrane.TransverseMercator("GRS80 South", zone=56, method="kruger", precision="double")
EXTENDED = kestrane.TransverseMercator("GRS80 South", zone=56, method="kruger")


def band(n, degrees, seed=35):
    rng = np.random.default_rng(seed)
    return rng.uniform(-89, 89, n), 153 + rng.uniform(-degrees, degrees, n)


@pytest.mark.parametrize("degrees", [3, 35])
def test_double_and_extended_agree_to_nanometres(degrees):
    lat, lon = band(200_000, degrees)
    double, extended = DOUBLE.forward(lat, lon), EXTENDED.forward(lat, lon)
    e, n, gamma, k = (np.abs(d - x).max() for d, x in zip(double, extended))
    assert e < 5e-9 and n < 5e-9  # metres
    assert gamma < 1e-13 and k < 1e-14
    back, back_extended = DOUBLE.reverse(*extended[:2]), EXTENDED.reverse(*extended[:2])
    # On the ground: a degree of latitude is 111 km, of longitude 111 km·cos φ.
    ground = 111_319.5 * np.hypot(back[0] - back_extended[0],
                                  (back[1] - back_extended[1]) * np.cos(np.radians(back_extended[0])))
    assert ground.max() < 5e-9
    gamma, k = (np.abs(d - x).max() for d, x in zip(back[2:], back_extended[2:]))
    assert gamma < 1e-11 and k < 1e-14


def test_the_double_path_is_krugers_whichever_method():
    redfearn = kestrane.TransverseMercator("GRS80 South", zone=56, precision="double")
    lat, lon = band(1000, 3)
    for got, want in zip(redfearn.forward(lat, lon), DOUBLE.forward(lat, lon)):
        np.testing.assert_array_equal(got, want)
    assert redfearn.method == "redfearn" and redfearn.precision == "double"


FORWARD_BAD = [(np.nan, 151.0), (-33.5, np.inf), (-np.inf, 151.0), (90.5, 151.0),
               (-90.000001, 151.0)]
REVERSE_BAD = [(np.nan, 6e6), (4e5, -np.inf), (5e5, 3e7), (5e7, 6e6), (5e5, -2e7)]


@pytest.mark.parametrize("direction, bad", [("forward", FORWARD_BAD), ("reverse", REVERSE_BAD)])
@pytest.mark.parametrize("threads", [1, 4])
def test_the_same_points_are_refused_with_the_80_bit_paths_messages(direction, bad, threads):
    double, extended = getattr(DOUBLE, direction), getattr(EXTENDED, direction)
    good = (-33.5, 151.0) if direction == "forward" else (400000.0, 6e6)
    n = 100_000
    x, y = np.full(n, good[0]), np.full(n, good[1])
    places = [99_000, 40_000, 70_001, 65_536, 16_383]  # in different threads' chunks
    for (bx, by), i in zip(bad, places):
        x[i], y[i] = bx, by
    first = min(places)

    messages = []
    for convert in (double, extended):
        with pytest.raises(kestrane.ConvertError) as raised:
            convert(x, y, threads=threads)
        assert raised.value.index == first
        messages.append(str(raised.value))
    assert messages[0] == messages[1]
    assert messages[0].startswith(f"element {first} (")

    results, clean = double(x, y, threads=threads, errors="nan"), double(*good)
    for r, c in zip(results, clean):
        assert np.isnan(r[places]).all()
        assert (np.delete(r, places) == c).all()
    for bx, by in bad:
        with pytest.raises(kestrane.ConvertError) as raised:
            double(bx, by)
        with pytest.raises(kestrane.ConvertError) as raised_extended:
            extended(bx, by)
        assert str(raised.value) == str(raised_extended.value)


def test_a_longitude_90_degrees_or_more_from_the_central_meridian_is_refused():
    with pytest.raises(kestrane.ConvertError,
                       match=r"longitude 243.0000* lies 90 degrees or more from the central meridian$"):
        DOUBLE.forward(-30, 243)
    assert all(np.isnan(r) for r in DOUBLE.forward(-30, 243, errors="nan"))


def test_layouts_dtypes_broadcasting_and_masks_give_the_contiguous_float64_results():
    lat, lon = band(3000, 3)
    want = DOUBLE.forward(lat, lon)

    def same(got, expected=want):
        for g, e in zip(got, expected):
            assert isinstance(g, np.ndarray) and g.dtype == np.float64
            np.testing.assert_array_equal(g, e)

    # Every other element, read backwards; the two interleaved in one array.
    wide = np.empty((2 * len(lat),))
    wide[::2], wide[1::2] = lat, lon
    same(DOUBLE.forward(wide[::2], wide[1::2]))
    same([r[::-1] for r in DOUBLE.forward(lat[::-1], lon[::-1])])
    # float32, integers and lists are cast to float64 first.
    lat32 = lat.astype(np.float32)
    same(DOUBLE.forward(lat32, lon), DOUBLE.forward(lat32.astype(np.float64), lon))
    same(DOUBLE.forward(np.round(lat).astype(np.int32), lon), DOUBLE.forward(np.round(lat), lon))
    same(DOUBLE.forward(list(lat), list(lon)))
    # A grid of latitudes against longitudes: one run per row.
    rows, columns = lat[:40].reshape(40, 1), lon[:30]
    grid = DOUBLE.forward(rows, columns)
    assert grid[0].shape == (40, 30)
    same(grid, [r.reshape(40, 30) for r in DOUBLE.forward(*np.broadcast_arrays(rows, columns))])
    # Scalars give numpy scalars.
    assert all(type(r) is np.float64 for r in DOUBLE.forward(-33.5, 151.25))
    # Masked points are not refused and come back masked.
    masked = np.ma.masked_array(lat.copy(), mask=np.zeros(len(lat), bool))
    masked[[5, 2000]] = np.ma.masked
    masked.data[5] = np.nan
    results = DOUBLE.forward(masked, lon)
    for r, w in zip(results, want):
        assert isinstance(r, np.ma.MaskedArray) and list(np.flatnonzero(r.mask)) == [5, 2000]
        np.testing.assert_array_equal(r.compressed(), np.delete(w, [5, 2000]))


@pytest.mark.parametrize("direction", ["forward", "reverse"])
def test_threads_give_the_same_bits(direction):
    lat, lon = band(100_000, 10)
    x, y = (lat, lon) if direction == "forward" else EXTENDED.forward(lat, lon)[:2]
    convert = getattr(DOUBLE, direction)
    for one, four in zip(convert(x, y, threads=1), convert(x, y, threads=4)):
        assert one.tobytes() == four.tobytes()


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_a_pickle_keeps_the_precision(protocol):
    for again in (pickle.loads(pickle.dumps(DOUBLE, protocol)), copy.copy(DOUBLE), copy.deepcopy(DOUBLE)):
        assert again.precision == "double" and repr(again) == repr(DOUBLE)
        for got, want in zip(again.forward(-33.5, 151.25), DOUBLE.forward(-33.5, 151.25)):
            assert got == want
    # The default pickles as the first versions did, with no precision to refuse.
    assert "precision" not in EXTENDED.__reduce__()[2][1]
    assert pickle.loads(pickle.dumps(EXTENDED, protocol)).precision == "extended"


def test_the_precision_keyword():
    assert EXTENDED.precision == "extended" and "precision" not in repr(EXTENDED)
    assert repr(DOUBLE).endswith("method='kruger', precision='double')")
    with pytest.raises(ValueError, match="^precision: expected 'extended' or 'double', got 'single'$"):
        kestrane.TransverseMercator(zone=56, precision="single")
    with pytest.raises(TypeError, match="^precision: expected 'extended' or 'double'$"):
        kestrane.TransverseMercator(zone=56, precision=64)
