"""100,000 random points through the module and through kestrane-convert:
every element is kestrane-convert's result for the same point, on one
thread and on four."""

import numpy as np
import pytest

import kestrane
from conftest import assert_printed, columns, exact_lines, run_convert

POINTS = 100_000
METHODS = ["redfearn", "kruger"]


def random_geographic(seed):
    rng = np.random.default_rng(seed)
    # Zone 56 and the zones either side: up to 6 degrees from its central meridian.
    return rng.uniform(-80, 80, POINTS), rng.uniform(147, 159, POINTS)


def random_grid(seed, lowest_northing=1_200_000):
    rng = np.random.default_rng(seed)
    return rng.uniform(160_000, 840_000, POINTS), rng.uniform(lowest_northing, 9_999_000, POINTS)


@pytest.mark.parametrize("method", METHODS)
def test_forward_is_kestrane_convert_grid_on_every_point(method):
    lat, lon = random_geographic(1)
    tm = kestrane.TransverseMercator(zone=56, method=method)
    one = tm.forward(lat, lon, threads=1)
    four = tm.forward(lat, lon, threads=4)
    for a, b in zip(one, four):
        np.testing.assert_array_equal(a, b)

    out = run_convert(["grid", "--zone", "56", "--method", method, "--precision", "9"], exact_lines(lat, lon))
    printed = columns(out, 4)
    for values, texts, decimals in zip(one, printed, [9, 9, 9, 10]):
        assert_printed(values, texts, decimals)


@pytest.mark.parametrize("method", METHODS)
def test_reverse_is_kestrane_convert_geo_on_every_point(method):
    # Redfearn's series reach 14 degrees from the central meridian: south of
    # 72 degrees (northing 2,000,000) 340 km is less.
    easting, northing = random_grid(2, 2_000_000 if method == "redfearn" else 1_200_000)
    tm = kestrane.TransverseMercator(zone=56, method=method)
    one = tm.reverse(easting, northing, threads=1)
    four = tm.reverse(easting, northing, threads=4)
    for a, b in zip(one, four):
        np.testing.assert_array_equal(a, b)

    out = run_convert(["geo", "--zone", "56", "--method", method, "--pods", "12"], exact_lines(easting, northing))
    printed = columns(out, 4)
    for values, texts, decimals in zip(one, printed, [12, 12, 9, 10]):
        assert_printed(values, texts, decimals)


def test_zone_to_zone_is_kestrane_convert_zone():
    easting, northing = random_grid(3)
    easting, northing = easting[:2000], northing[:2000]
    results = kestrane.zone_to_zone(easting, northing, from_zone=56, to_zone=55, datum="GRS80 South",
                                    method="kruger")
    out = run_convert(["zone", "--from", "56", "--to", "55", "--datum", "GRS80 South", "--method", "kruger",
                       "--precision", "9"], exact_lines(easting, northing))
    for values, texts, decimals in zip(results, columns(out, 4), [9, 9, 9, 10]):
        assert_printed(values, texts, decimals)
