"""Arrays as numpy's ufuncs take them, the elements without an answer under
both error settings, and the caller's floating-point environment."""

import ctypes
import tracemalloc

import numpy as np
import pytest

import kestrane

TM = kestrane.TransverseMercator(zone=56)


def pointwise(method, x, y):
    """The four results of each point converted on its own, as Python floats."""
    x, y = np.broadcast_arrays(np.asarray(x, dtype=np.float64), np.asarray(y, dtype=np.float64))
    results = [method(float(a), float(b)) for a, b in zip(x.ravel(), y.ravel())]
    return [np.array([r[k] for r in results]).reshape(x.shape) for k in range(4)]


def assert_results_equal(got, expected):
    for g, e in zip(got, expected):
        assert isinstance(g, np.ndarray) and g.dtype == np.float64 and g.flags.c_contiguous
        np.testing.assert_array_equal(g, e)


def test_scalars_give_numpy_scalars():
    for lat, lon in [(-33.5, 151.25), (np.float32(-33.5), 151.25), (np.array(-33.5), np.int64(151))]:
        results = TM.forward(lat, lon)
        assert all(type(r) is np.float64 for r in results)
        assert results == TM.forward(float(lat), float(lon))


def test_inputs_broadcast_against_each_other():
    lat = np.linspace(-60, 20, 5).reshape(5, 1)
    lon = np.linspace(148, 158, 3)
    got = TM.forward(lat, lon)
    assert got[0].shape == (5, 3)
    assert_results_equal(got, pointwise(TM.forward, lat, lon))
    assert_results_equal(TM.forward(lat, 151.0), pointwise(TM.forward, lat, 151.0))
    with pytest.raises(ValueError, match="broadcast"):
        TM.forward(np.zeros(3), np.zeros(4))


def test_non_contiguous_and_any_real_dtype_give_the_float64_values_results():
    rng = np.random.default_rng(5)
    block = np.asfortranarray(rng.uniform(-70, 70, (40, 30)))
    lon = rng.uniform(148, 158, (30, 40)).T  # a transposed view
    lat = block[::3, 1::2]
    assert not lat.flags.c_contiguous and not lon.flags.c_contiguous
    assert_results_equal(TM.forward(lat, lon[::3, 1::2]), TM.forward(lat.copy(), lon[::3, 1::2].copy()))

    lat32, lon32 = lat.astype(np.float32), lon[::3, 1::2].astype(np.float32)
    expected = TM.forward(lat32.astype(np.float64), lon32.astype(np.float64))
    assert_results_equal(TM.forward(lat32, lon32), expected)
    assert_results_equal(TM.forward(lat32[::2, ::-1], lon32.T.copy().T[::2, ::-1]), [r[::2, ::-1] for r in expected])
    assert_results_equal(TM.forward(lat32.tolist(), lon32.astype(">f8")), expected)
    assert_results_equal(TM.reverse(np.array([400000], np.int32), np.array([6e6], np.uint64)),
                         TM.reverse([400000.0], [6e6]))
    assert_results_equal(TM.reverse(np.array([400000, 500000], dtype=object), 6e6),
                         TM.reverse([400000.0, 500000.0], 6e6))


def test_long_double_input_is_read_at_its_own_precision():
    rng = np.random.default_rng(6)
    lat64 = rng.uniform(-60, -10, 10_000)
    # 0.4 float64 ulps north: the same float64, another long double, which
    # moves the northing by about a third of its own ulp.
    lat = lat64.astype(np.longdouble) + np.spacing(np.abs(lat64)).astype(np.longdouble) * np.longdouble(0.4)
    assert (lat.astype(np.float64) == lat64).all() and (lat != lat64).all()
    _, north, _, _ = TM.forward(lat, 151.5)
    _, north64, _, _ = TM.forward(lat64, 151.5)
    moved = north != north64
    assert 0.1 < moved.mean() < 0.6
    assert (north[moved] == np.nextafter(north64[moved], np.inf)).all()


@pytest.mark.parametrize("bad", [np.array([1j]), ["-33.5"], np.array(["2020-01-01"], dtype="datetime64[D]")])
def test_values_that_are_not_real_numbers_are_a_type_error(bad):
    with pytest.raises(TypeError, match="latitude: expected real numbers"):
        TM.forward(bad, 151.0)


def test_empty_inputs_give_empty_outputs_of_the_broadcast_shape():
    results = TM.forward(np.zeros((0, 3)), np.zeros(3))
    assert all(r.shape == (0, 3) and r.dtype == np.float64 for r in results)


@pytest.mark.parametrize("dtype", [np.float64, np.float32])
def test_float64_and_float32_inputs_are_used_in_place_and_the_outputs_are_new(dtype):
    n = 200_000
    lat, lon = np.full(n, -33.5, dtype), np.full(n, 151.5, dtype)
    kept = lat.copy()
    tracemalloc.start()
    try:
        results = TM.forward(lat, lon, threads=1)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    outputs = 4 * n * 8
    # No copy of an input (0.8 or 1.6 MB each): what was allocated is the outputs.
    assert peak < outputs + n * 4 // 4
    assert all(not np.shares_memory(r, lat) and not np.shares_memory(r, lon) for r in results)
    np.testing.assert_array_equal(lat, kept)


# The elements without an answer, in each direction: not finite, and out of
# range (a latitude beyond 90 degrees; a northing beyond the pole, a point 90
# degrees or more from the central meridian).
FORWARD_BAD = [(np.nan, 151.0, "latitude NAN is not a finite number"),
               (-33.5, np.inf, "longitude INF is not a finite number"),
               (-np.inf, 151.0, "latitude -INF is not a finite number"),
               (90.5, 151.0, "latitude 90.500000000 lies beyond 90 degrees")]
REVERSE_BAD = [(np.nan, 6e6, "easting NAN is not a finite number"),
               (4e5, -np.inf, "northing -INF is not a finite number"),
               (5e5, 3e7, "northing 30000000.000 lies beyond the pole"),
               (5e7, 6e6, "easting 50000000.000 lies outside the projection")]


@pytest.mark.parametrize("direction, bad", [("forward", FORWARD_BAD), ("reverse", REVERSE_BAD)])
@pytest.mark.parametrize("threads", [1, 4])
def test_elements_without_an_answer_raise_naming_the_first_or_give_nan(direction, bad, threads):
    convert = getattr(TM, direction)
    good = (-33.5, 151.0) if direction == "forward" else (400000.0, 6e6)
    n = 100_000
    x, y = np.full(n, good[0]), np.full(n, good[1])
    places = [99_000, 40_000, 70_001, 65_536]  # in different threads' chunks
    for (bx, by, _), i in zip(bad, places):
        x[i], y[i] = bx, by

    with pytest.raises(kestrane.ConvertError) as raised:
        convert(x, y, threads=threads)
    first = min(places)
    reason = bad[places.index(first)][2]
    assert raised.value.index == first
    assert str(raised.value).startswith(f"element {first} (")
    assert str(raised.value).endswith(reason)

    results = convert(x, y, threads=threads, errors="nan")
    clean = convert(*good)
    for r, c in zip(results, clean):
        assert np.isnan(r[places]).all()
        kept = np.delete(r, places)
        assert (kept == c).all()

    for bx, by, reason in bad:
        with pytest.raises(kestrane.ConvertError, match=reason.replace("+", r"\+")):
            convert(bx, by)
        assert all(np.isnan(r) for r in convert(bx, by, errors="nan"))


def test_the_index_of_an_element_of_more_dimensions_is_a_tuple():
    lat = np.full((3, 4), -33.5)
    lat[2, 1] = 91
    expected = r"^element \(2, 1\) \(latitude 91.0, longitude 151.5\): "
    with pytest.raises(kestrane.ConvertError, match=expected) as raised:
        TM.forward(lat, 151.5)
    assert raised.value.index == (2, 1)
    with pytest.raises(kestrane.ConvertError, match=r"^latitude 91.0, longitude 151.5: latitude 91"):
        TM.forward(91, 151.5)


@pytest.mark.parametrize("kwargs, error", [(dict(errors="ignore"), ValueError), (dict(threads=0), ValueError),
                                           (dict(threads=1.5), TypeError), (dict(threads=True), TypeError)])
def test_bad_keywords_of_a_conversion(kwargs, error):
    with pytest.raises(error):
        TM.forward(-33.5, 151.0, **kwargs)


# The C library's floating-point environment of the calling thread.
LIBM = ctypes.CDLL("libm.so.6")
FE_INVALID, FE_ALL_EXCEPT, FE_TONEAREST, FE_UPWARD = 0x01, 0x3D, 0, 0x800


@pytest.mark.parametrize("threads", [1, 4])
def test_the_callers_floating_point_environment_is_its_own_again_and_does_not_change_the_results(threads):
    n = 50_000
    lat = np.linspace(-80, 80, n)
    lon = np.linspace(147, 159, n)
    lat[7] = 95  # an element without an answer raises the invalid flag inside
    expected = TM.forward(lat, lon, threads=threads, errors="nan")
    assert LIBM.fesetround(FE_UPWARD) == 0
    try:
        LIBM.feclearexcept(FE_ALL_EXCEPT)
        got = TM.forward(lat, lon, threads=threads, errors="nan")
        assert LIBM.fegetround() == FE_UPWARD
        assert LIBM.fetestexcept(FE_INVALID) == 0
        LIBM.feraiseexcept(FE_INVALID)
        TM.forward(lat, lon, threads=threads, errors="nan")
        assert LIBM.fetestexcept(FE_INVALID) == FE_INVALID
    finally:
        LIBM.fesetround(FE_TONEAREST)
        LIBM.feclearexcept(FE_ALL_EXCEPT)
    for g, e in zip(got, expected):
        np.testing.assert_array_equal(g, e)


pd = pytest.importorskip("pandas")

# Elements that are no number, at index 1 of the latitudes: each is NaN with
# errors="nan" and raises naming its index with errors="raise".
MISSING = [
    pytest.param(lambda: pd.Series([-33.0, None, -34.0], dtype="Float64"), "<NA> is a missing value", id="Float64"),
    pytest.param(lambda: pd.Series([-33, None, -34], dtype="Int64"), "<NA> is a missing value", id="Int64"),
    pytest.param(lambda: np.array([-33.0, pd.NA, -34.0], dtype=object), "<NA> is a missing value", id="pd.NA"),
    pytest.param(lambda: [-33.0, None, -34.0], "None is a missing value", id="None"),
    pytest.param(lambda: np.array([-33, "-33.66x", "-34"], dtype=object), "'-33.66x' is not a number",
                 id="text"),
    pytest.param(lambda: np.array([-33.0, 10**400, -34], dtype=object), "lies beyond the range of float64",
                 id="huge int"),
]


@pytest.mark.parametrize("make, reason", MISSING)
def test_an_element_that_is_no_number_gives_nan_or_raises_naming_its_index(make, reason):
    lat = make()
    lon = np.array([151.0, 151.5, 152.0])
    results = TM.forward(lat, lon, errors="nan")
    expected = TM.forward(np.array([-33.0, 0.0, -34.0]), lon)
    for r, e in zip(results, expected):
        assert r.dtype == np.float64 and np.isnan(r[1])
        np.testing.assert_array_equal(r[[0, 2]], e[[0, 2]])
    with pytest.raises(kestrane.ConvertError, match=r"^element 1 \(latitude .*, longitude 151\.5\): latitude ") as raised:
        TM.forward(lat, lon)
    assert raised.value.index == 1 and str(raised.value).endswith(reason)


def test_an_element_that_is_no_number_is_named_where_it_is_broadcast():
    lat = np.array([[-33.5], [-34.0]])
    lon = np.array([151.0, None, 152.0], dtype=object)
    with pytest.raises(kestrane.ConvertError, match=r"^element \(0, 1\) \(latitude -33\.5, longitude None\): "
                                                    r"longitude None is a missing value$") as raised:
        TM.forward(lat, lon)
    assert raised.value.index == (0, 1)
    # The first failing element of the broadcast shape, whichever input it is in.
    with pytest.raises(kestrane.ConvertError, match=r"^element \(0, 0\) .*latitude 95.000000000 lies beyond"):
        TM.forward(np.array([[95.0], [-34.0]]), lon)
    with pytest.raises(kestrane.ConvertError, match=r"^element 0 .*longitude None is a missing value"):
        kestrane.utm_zone([None, 1000.0])


def test_a_masked_arrays_results_are_masked_where_it_is():
    lat = np.ma.masked_array([[-33.5, 95.0, np.nan], [-34.0, -35.0, -36.0]], mask=[[0, 1, 1], [0, 0, 0]])
    lon = np.ma.masked_array([151.0, 152.0, 153.0], mask=[0, 0, 1])
    results = TM.forward(lat, lon)  # the masked 95 and NaN are not refused
    expected = TM.forward(lat.filled(-30.0), lon.filled(150.0))
    mask = [[False, True, True], [False, False, True]]
    for r, e in zip(results, expected):
        assert isinstance(r, np.ma.MaskedArray) and r.dtype == np.float64
        np.testing.assert_array_equal(np.ma.getmaskarray(r), mask)
        np.testing.assert_array_equal(r.compressed(), e[~np.array(mask)])
    assert not any(np.shares_memory(np.ma.getmaskarray(a), np.ma.getmaskarray(b))
                   for a, b in [(results[0], results[1]), (results[0], lat)])
    unmasked = TM.reverse(np.ma.masked_array([4e5]), 6e6)
    assert isinstance(unmasked[0], np.ma.MaskedArray) and unmasked[0] == TM.reverse(4e5, 6e6)[0]
    assert TM.forward(np.ma.masked_array(-33.5, mask=True), 151.0)[0] is np.ma.masked
    with pytest.raises(kestrane.ConvertError, match=r"^element 1 \(latitude 95.0"):
        TM.forward(np.ma.masked_array([-33.5, 95.0], mask=[1, 0]), 151.0)
    zones = kestrane.utm_zone(np.ma.masked_array([151.0, 1000.0], mask=[0, 1]))
    assert isinstance(zones, np.ma.MaskedArray) and zones.dtype == np.int64
    assert zones[0] == 56 and zones.mask.tolist() == [False, True]
