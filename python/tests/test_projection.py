"""The projection through the module: the GDA manuals' worked examples, the
parameters it is built from, the zones."""

import copy
import pickle
import re
import subprocess
import sys

import numpy as np
import pytest

import kestrane


def dms(degrees, minutes, seconds):
    magnitude = abs(degrees) + minutes / 60 + seconds / 3600
    return -magnitude if degrees < 0 else magnitude


# The worked examples of the GDA technical manuals (ICSM) on GRS80, MGA zones
# 55 and 54: the GDA94 manual computes with Redfearn's series and prints metres
# to 3 decimals, the GDA2020 manual with Krüger's to 4; angles to 0.0001"
# (0.01" for the convergence), the scale to 8 decimals.
MANUAL_EXAMPLES = [
    pytest.param("redfearn", 55, 273741.297, 5796489.777, 0.5e-3, dms(-37, 57, 3.7203), dms(144, 25, 29.5244),
                 dms(-1, 35, 3.65), 1.00023056, id="GDA94 Flinders Peak"),
    pytest.param("redfearn", 54, 758173.797, 5828674.340, 0.5e-3, dms(-37, 39, 10.1561), dms(143, 55, 35.3839),
                 dms(1, 47, 19.36), 1.00042107, id="GDA94 Buninyong"),
    pytest.param("kruger", 55, 273741.2966, 5796489.7769, 0.5e-4, dms(-37, 57, 3.7203), dms(144, 25, 29.5244),
                 dms(-1, 35, 3.65), 1.00023056, id="GDA2020 Flinders Peak"),
]
HALF_LAST_SECOND = 0.5e-4 / 3600
HALF_LAST_CONVERGENCE = 0.5e-2 / 3600


@pytest.mark.parametrize("method, zone, easting, northing, metres, lat, lon, convergence, scale", MANUAL_EXAMPLES)
def test_the_manuals_worked_examples_both_ways(method, zone, easting, northing, metres, lat, lon, convergence,
                                               scale):
    tm = kestrane.TransverseMercator("GRS80 South", zone=zone, method=method)
    e, n, gamma, k = tm.forward(lat, lon)
    assert abs(e - easting) <= metres and abs(n - northing) <= metres
    assert abs(gamma - convergence) <= HALF_LAST_CONVERGENCE
    assert abs(k - scale) <= 0.5e-8

    back_lat, back_lon, gamma, k = tm.reverse(easting, northing)
    assert abs(back_lat - lat) <= HALF_LAST_SECOND and abs(back_lon - lon) <= HALF_LAST_SECOND
    assert abs(gamma - convergence) <= HALF_LAST_CONVERGENCE
    assert abs(k - scale) <= 0.5e-8


def test_the_datums_are_the_presets_and_each_builds_its_projection():
    assert list(kestrane.DATUMS) == ["ANS", "Custom", "GRS80 South", "WGS72 South", "WGS84 South", "WGS84 North"]
    assert kestrane.DATUMS["GRS80 South"] == {"a": 6378137.0, "invf": 298.257222101, "k0": 0.9996,
                                              "false_easting": 500000.0, "false_northing": 10000000.0}
    for name, values in kestrane.DATUMS.items():
        tm = kestrane.TransverseMercator(name, central_meridian=153)
        assert (tm.datum, tm.a, tm.k0, tm.false_easting, tm.false_northing) == (
            name, values["a"], values["k0"], values["false_easting"], values["false_northing"])
        assert tm.f == pytest.approx(1 / values["invf"], rel=1e-15)
        e, n, _, _ = tm.forward(0.0, 153.0)
        assert (e, n) == (values["false_easting"], values["false_northing"])


def test_keywords_take_the_place_of_the_datums_values():
    tm = kestrane.TransverseMercator("WGS84 North", a=6378160, invf="298.25", k0=1, false_easting=0,
                                     false_northing=-1000, central_meridian="151.5", method="Kruger")
    assert (tm.a, tm.k0, tm.false_easting, tm.false_northing, tm.central_meridian, tm.method) == (
        6378160.0, 1.0, 0.0, -1000.0, 151.5, "kruger")
    ans = kestrane.TransverseMercator("ANS", k0=1, false_easting=0, false_northing=-1000, central_meridian=151.5,
                                      method="kruger")
    assert tm.forward(-30.5, 152.25) == ans.forward(-30.5, 152.25)


def test_a_parameter_text_is_read_at_extended_precision():
    # 298.257223563 as a float64 is not the preset's extended-precision value;
    # as a text it is, and gives the preset's projection bit for bit.
    preset = kestrane.TransverseMercator(zone=56, method="kruger")
    text = kestrane.TransverseMercator(zone=56, method="kruger", invf="298.257223563")
    lat, lon = np.linspace(-80, 80, 41), np.linspace(147.5, 158.5, 41)
    for a, b in zip(preset.forward(lat, lon), text.forward(lat, lon)):
        np.testing.assert_array_equal(a, b)


@pytest.mark.parametrize("kwargs, keyword", [
    (dict(zone=56, a=0), "a: "),
    (dict(zone=56, a="6378x"), "a: '6378x'"),
    (dict(zone=56, invf=1), "invf: "),
    (dict(zone=56, k0=0), "k0: scale factor"),
    (dict(zone=56, k0=float("nan")), "k0: "),
    (dict(zone=56, false_easting=2e9), "false_easting: "),
    (dict(zone=56, false_northing=float("inf")), "false_northing: "),
    (dict(central_meridian=float("inf")), "central_meridian: "),
    (dict(zone=0), "zone: zone 0 is not a UTM zone"),
    (dict(zone=61), "zone: zone 61"),
    (dict(zone=10**30), "zone: zone 1000000000000000000000000000000 "),
    (dict(), "give one of central_meridian and zone"),
    (dict(zone=56, central_meridian=153), "give one of central_meridian and zone, not both"),
    (dict(zone=56, method="exact"), "method: unknown method 'exact'"),
    (dict(datum="WGS 84", zone=56), "datum: unknown datum 'WGS 84'"),
])
def test_a_parameter_without_meaning_raises_when_built_naming_its_keyword(kwargs, keyword):
    kwargs = dict(kwargs)
    datum = kwargs.pop("datum", "WGS84 South")
    with pytest.raises(kestrane.ParameterError, match="^" + keyword) as raised:
        kestrane.TransverseMercator(datum=datum, **kwargs)
    assert isinstance(raised.value, kestrane.ConvertError) and isinstance(raised.value, ValueError)


@pytest.mark.parametrize("kwargs", [dict(zone=56.0), dict(zone=True), dict(zone=56, a=[1]), dict(zone=56, k0=True),
                                    dict(zone=56, method=1), dict(datum=None, zone=56)])
def test_a_parameter_of_the_wrong_type_is_a_type_error(kwargs):
    kwargs = dict(kwargs)
    datum = kwargs.pop("datum", "WGS84 South")
    with pytest.raises(TypeError):
        kestrane.TransverseMercator(datum=datum, **kwargs)


def test_a_pickled_projection_is_built_again_from_its_arguments():
    tm = kestrane.TransverseMercator("GRS80 South", zone=55, invf="298.257222101", k0=0.9999, method="kruger")
    copy = pickle.loads(pickle.dumps(tm))
    assert repr(copy) == repr(tm) == (
        "kestrane.TransverseMercator('GRS80 South', invf='298.257222101', k0=0.9999, zone=55, method='kruger')")
    assert copy.forward(-37.5, 144.25) == tm.forward(-37.5, 144.25)


def test_utm_zones_and_their_edges():
    lon = [-180, -179.999, -174, -0.0, 0, 3, 5.9999999, 6, 151.319, 174, 179.9, 180]
    np.testing.assert_array_equal(kestrane.utm_zone(lon), [1, 1, 2, 31, 31, 31, 31, 32, 56, 60, 60, 60])
    assert kestrane.utm_zone(np.float32(151.3)) == 56 and kestrane.utm_zone(2).dtype == np.int64
    with pytest.raises(kestrane.ConvertError, match=r"element 1 \(longitude 180.5\).*lies outside -180 to 180"):
        kestrane.utm_zone([10, 180.5, np.nan])
    with pytest.raises(kestrane.ConvertError, match="NAN is not a finite number"):
        kestrane.utm_zone(np.nan)


def test_zone_to_zone_into_the_same_zone_gives_the_point_back_and_takes_one_of_each_pair():
    e, n, _, _ = kestrane.zone_to_zone([273741.2966], [5796489.7769], from_zone=55, to_central_meridian=147,
                                       datum="GRS80 South", method="kruger")
    assert abs(e[0] - 273741.2966) < 1e-6 and abs(n[0] - 5796489.7769) < 1e-6
    with pytest.raises(kestrane.ParameterError, match="give one of to_central_meridian and to_zone"):
        kestrane.zone_to_zone(0, 0, from_zone=55)
    with pytest.raises(kestrane.ParameterError, match="^from_zone: zone 99"):
        kestrane.zone_to_zone(0, 0, from_zone=99, to_zone=55)


# Each grid parameter a call refuses, by the keyword GridParameterName gives it
# (the central meridian's is the caller's own), in both calls that build a grid.
BAD_GRID_PARAMETERS = [("a", 0), ("a", "63\x00x"), ("invf", 1), ("k0", 0), ("false_easting", 2e9),
                       ("false_northing", float("inf")), ("method", "exact"), ("preset", "WGS 84"),
                       ("datum", "WGS 84")]


@pytest.mark.parametrize("keyword, value", BAD_GRID_PARAMETERS)
def test_each_bad_grid_parameter_raises_naming_its_keyword(keyword, value):
    for build in [lambda: kestrane.TransverseMercator(zone=56, **{keyword: value}),
                  lambda: kestrane.zone_to_zone(5e5, 6e6, from_zone=55, to_zone=56, **{keyword: value})]:
        with pytest.raises(kestrane.ParameterError, match=f"^{keyword}: "):
            build()


@pytest.mark.parametrize("kwargs, keyword", [
    (dict(central_meridian=float("nan")), "central_meridian"),
    (dict(zone=61), "zone"),
    (dict(from_central_meridian=float("inf"), to_zone=56), "from_central_meridian"),
    (dict(from_zone=0, to_zone=56), "from_zone"),
    (dict(from_zone=55, to_central_meridian="x"), "to_central_meridian"),
    (dict(from_zone=55, to_zone=-1), "to_zone"),
])
def test_a_bad_central_meridian_or_zone_is_named_by_the_callers_keyword(kwargs, keyword):
    call = kestrane.TransverseMercator if "zone" in kwargs or "central_meridian" in kwargs else (
        lambda **k: kestrane.zone_to_zone(5e5, 6e6, **k))
    with pytest.raises(kestrane.ParameterError, match=f"^{keyword}: "):
        call(**kwargs)


def test_a_text_in_a_message_shows_its_control_characters_as_escapes():
    with pytest.raises(kestrane.ParameterError, match=r"^a: '63\\x00x' is not a valid number$"):
        kestrane.TransverseMercator(zone=56, a="63\x00x")
    with pytest.raises(kestrane.ParameterError, match=r"^method: unknown method 'ex\\x1Bact\\\\' "):
        kestrane.TransverseMercator(zone=56, method="ex\x1bact\\")


def test_grid_presets_are_found_ignoring_case_and_datum_is_another_name_of_preset():
    assert kestrane.GRID_PRESETS is kestrane.DATUMS
    exact = kestrane.TransverseMercator("GRS80 South", zone=56)
    for tm in [kestrane.TransverseMercator("grs80 SOUTH", zone=56), kestrane.TransverseMercator(preset="GRS80 south",
                                                                                               zone=56),
               kestrane.TransverseMercator(datum="Grs80 South", zone=56)]:
        assert tm.preset == tm.datum == "GRS80 South"
        assert repr(tm) == repr(exact) and tm.forward(-33.5, 151.5) == exact.forward(-33.5, 151.5)
    e, n, _, _ = kestrane.zone_to_zone(5e5, 6e6, from_zone=56, to_zone=55, preset="grs80 south")
    assert (e, n) == kestrane.zone_to_zone(5e5, 6e6, from_zone=56, to_zone=55, datum="GRS80 South")[:2]
    assert kestrane.TransverseMercator(zone=56).preset == "WGS84 South"
    with pytest.raises(TypeError, match="give one of preset and datum, not both"):
        kestrane.TransverseMercator("ANS", datum="ANS", zone=56)
    with pytest.raises(TypeError, match="give one of preset and datum, not both"):
        kestrane.zone_to_zone(5e5, 6e6, from_zone=56, to_zone=55, preset="ANS", datum="ANS")


def test_the_method_has_one_name_and_krueger_is_taken_for_it():
    tm = kestrane.TransverseMercator(zone=56, method="Krueger")
    assert tm.method == "kruger" and repr(tm).endswith("zone=56, method='kruger')")
    assert tm.forward(-33.5, 151.5) == kestrane.TransverseMercator(zone=56, method="kruger").forward(-33.5, 151.5)


PICKLED = [
    # By the first versions, at protocols 2 and 5: TransverseMercator("GRS80 South", zone=55,
    # invf="298.257222101", k0=0.9999, method="Krueger") and TransverseMercator(central_meridian="151.5").
    b'\x80\x02ckestrane\nTransverseMercator\nq\x00)\x81q\x01X\x0b\x00\x00\x00GRS80 Southq\x02}q\x03(X\x04\x00\x00'
    b'\x00invfq\x04X\r\x00\x00\x00298.257222101q\x05X\x02\x00\x00\x00k0q\x06G?\xef\xff.H\xe8\xa7\x1eX\x04\x00\x00'
    b'\x00zoneq\x07K7X\x06\x00\x00\x00methodq\x08X\x07\x00\x00\x00Kruegerq\tu\x86q\nb.',
    b'\x80\x05\x95|\x00\x00\x00\x00\x00\x00\x00\x8c\x08kestrane\x94\x8c\x12TransverseMercator\x94\x93\x94)\x81\x94'
    b'\x8c\x0bGRS80 South\x94}\x94(\x8c\x04invf\x94\x8c\r298.257222101\x94\x8c\x02k0\x94G?\xef\xff.H\xe8\xa7\x1e'
    b'\x8c\x04zone\x94K7\x8c\x06method\x94\x8c\x07Krueger\x94u\x86\x94b.',
    b'\x80\x02ckestrane\nTransverseMercator\nq\x00)\x81q\x01X\x0b\x00\x00\x00WGS84 Southq\x02}q\x03(X\x10\x00\x00'
    b'\x00central_meridianq\x04X\x05\x00\x00\x00151.5q\x05X\x06\x00\x00\x00methodq\x06X\x08\x00\x00\x00redfearnq'
    b'\x07u\x86q\x08b.',
]


def same_projection(a, b):
    assert type(a) is type(b) is kestrane.TransverseMercator
    assert repr(a) == repr(b)
    assert (a.preset, a.a, a.f, a.k0, a.central_meridian, a.false_easting, a.false_northing, a.method) == (
        b.preset, b.a, b.f, b.k0, b.central_meridian, b.false_easting, b.false_northing, b.method)
    lat, lon = np.linspace(-60, -10, 7), np.linspace(144, 156, 7)
    for x, y in zip(a.forward(lat, lon), b.forward(lat, lon)):
        np.testing.assert_array_equal(x, y)


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
@pytest.mark.parametrize("build", [
    lambda: kestrane.TransverseMercator("GRS80 South", zone=56),
    lambda: kestrane.TransverseMercator(preset="ans", central_meridian="151.5", a=6378160, false_northing=0,
                                        method="krueger"),
])
def test_a_projection_pickles_at_every_protocol(build, protocol):
    tm = build()
    same_projection(pickle.loads(pickle.dumps(tm, protocol)), tm)
    same_projection(copy.deepcopy(tm), tm)
    same_projection(copy.copy(tm), tm)
    rebuild, args, state = tm.__reduce__()
    again = rebuild(*args)
    again.__setstate__(state)
    same_projection(again, tm)


def test_projections_pickled_by_the_first_versions_load():
    old = [pickle.loads(p) for p in PICKLED]
    same_projection(old[0], kestrane.TransverseMercator("GRS80 South", zone=55, invf="298.257222101", k0=0.9999,
                                                        method="kruger"))
    same_projection(old[1], old[0])
    same_projection(old[2], kestrane.TransverseMercator(central_meridian="151.5"))


@pytest.mark.parametrize("state", [("WGS84 South",), ("WGS84 South", {"zone": 56, "datum": "ANS"}),
                                   ("WGS84 South", [("zone", 56)])])
def test_a_bad_pickled_state_is_refused(state):
    tm = kestrane.TransverseMercator.__new__(kestrane.TransverseMercator)
    with pytest.raises(ValueError, match="bad pickled state"):
        tm.__setstate__(state)


def test_python_m_kestrane_tells_the_version_and_what_the_module_offers():
    assert re.fullmatch(r"\d+\.\d+(\.\d+)?", kestrane.__version__)
    done = subprocess.run([sys.executable, "-m", "kestrane"], capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == ""
    lines = done.stdout.splitlines()
    assert lines[0] == f"kestrane {kestrane.__version__} ({kestrane.__file__})"
    assert [line.split()[0] for line in lines[1:-1]] == kestrane.__all__
    assert "A transverse Mercator projection, built and checked once." in done.stdout
    done = subprocess.run([sys.executable, "-m", "kestrane", "--convert"], capture_output=True, text=True)
    assert done.returncode == 2 and done.stdout == "" and "usage: python3 -m kestrane" in done.stderr
