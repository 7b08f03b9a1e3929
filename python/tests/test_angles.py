"""Angle texts through the module: the texts kestrane-convert writes, and
reading them back."""

import numpy as np
import pytest

import kestrane
from conftest import exact_text, run_convert

MASKS = ["DMS", "DM", "DEG", "SignDMS", "SignDM", "SignDEG", "LatDMS", "LongDMS", "LatDM", "LongDM"]
VALUES = [-33.6618513917, 151.319080033, 0.0, -0.0, 59.99999999, -179.5, 359.9999999999, 12.5e-9]
LATITUDES = [v for v in VALUES if abs(v) <= 90]


@pytest.mark.parametrize("pods", [0, 4, 12])
def test_the_texts_are_kestrane_convert_angles_texts(pods):
    for mask in MASKS:
        values = LATITUDES if mask.startswith("Lat") else VALUES
        lines = "".join(exact_text(v) + "\n" for v in values)
        expected = run_convert(["angle", "--to", mask, "--pods", str(pods)], lines).splitlines()
        assert kestrane.angle_text(values, mask, pods) == expected, mask


def test_a_latitude_layout_refuses_a_value_beyond_90_degrees():
    # Shown in a latitude's layout it would read as a plausible latitude.
    with pytest.raises(kestrane.ConvertError, match=r"latitude 151\.319080033 lies beyond 90 degrees"):
        kestrane.angle_text([-33.6618513917, 151.319080033], "LatDMS")
    assert kestrane.angle_text([-90.0, 90.0], "LatDM", 0) == ["90°00'S", "90°00'N"]


def test_texts_keep_the_shape_and_a_scalar_gives_a_str():
    assert kestrane.angle_text(-33.6618513917) == "33°39'42.6650\"S"
    assert kestrane.angle_text(np.float32(1.5), mask="longdm", pods=1) == "001°30.0'E"
    assert kestrane.angle_text([[1.5, -2.25]], "SignDEG", 2) == [["+001.50°", "-002.25°"]]
    assert kestrane.angle_text([]) == []


def test_the_texts_read_back_within_their_last_place():
    rng = np.random.default_rng(8)
    values = rng.uniform(-89, 89, 2000)
    # Half the last place; a DM text's minutes are rounded from seconds rounded
    # to the same places.
    for mask, half in [("LatDMS", 0.5e-6 / 3600), ("SignDM", 0.5e-6 / 60 + 0.5e-6 / 3600), ("DEG", 0.5e-6)]:
        texts = kestrane.angle_text(np.abs(values) if mask == "DEG" else values, mask, 6)
        back = kestrane.read_angle(texts, mask, 6)
        assert back.shape == values.shape and back.dtype == np.float64
        assert np.abs(back - (np.abs(values) if mask == "DEG" else values)).max() <= half * (1 + 1e-9)
    assert kestrane.read_angle("33°39'42.6650\"S") == np.float64(-33.66185138888889)
    assert kestrane.read_angle(np.array([["33°39'42.6650\"N"]]), pods=4).shape == (1, 1)


def test_a_value_without_a_text_raises_naming_it():
    with pytest.raises(kestrane.ConvertError, match=r"^element 2 \(value nan\): ") as raised:
        kestrane.angle_text([1.0, 2.0, np.nan, np.inf], "DMS")
    assert raised.value.index == 2


def test_a_text_that_cannot_be_read_raises_naming_the_first_or_gives_nan():
    texts = ["33°39'42.6650\"S", "33°39'", None, "33°39'42.6650\"S€", "33°39'42.6650\"N"]
    with pytest.raises(kestrane.ConvertError, match="^element 1: ") as raised:
        kestrane.read_angle(texts)
    assert raised.value.index == 1
    back = kestrane.read_angle(texts, errors="nan")
    assert np.isnan(back[1:4]).all() and back[0] == -back[4] == kestrane.read_angle(texts[0])
    with pytest.raises(kestrane.ConvertError, match="^element 2: not a text: None"):
        kestrane.read_angle([texts[0], texts[0], None])
    with pytest.raises(kestrane.ConvertError, match="^'' is not a valid number in the angle text '33°39'42.6650S'$"):
        kestrane.read_angle("33°39'42.6650S")
    with pytest.raises(kestrane.ConvertError, match="not in any angle format"):
        kestrane.read_angle(texts[3])


@pytest.mark.parametrize("call", [lambda: kestrane.angle_text(1.0, "UTM"), lambda: kestrane.angle_text(1.0, pods=19),
                                  lambda: kestrane.read_angle("1", pods=-1), lambda: kestrane.read_angle("1", "None")])
def test_an_unknown_format_or_decimal_places_beyond_0_to_18_are_refused(call):
    with pytest.raises(ValueError, match="^(mask|pods): "):
        call()


@pytest.mark.parametrize("text, message", [
    ("33\x00xyz", r"'' is not a valid number in the angle text '33\x00xyz'"),
    ("\x1b[2J33°", r"'\x1B[2J33' is not a valid number in the angle text '\x1B[2J33°'"),
    ("33\x85\\°", r"'33\xC2\x85\\' is not a valid number in the angle text '33\xC2\x85\\°'"),
])
def test_a_text_that_cannot_be_read_is_quoted_whole_with_its_controls_as_escapes(text, message):
    with pytest.raises(kestrane.ConvertError) as raised:
        kestrane.read_angle(text, "DEG", 4)
    assert str(raised.value) == message
    with pytest.raises(kestrane.ConvertError) as raised:
        kestrane.read_angle(["1°", text], "DEG")
    assert str(raised.value) == "element 1: " + message
    assert np.isnan(kestrane.read_angle(["1°", text], "DEG", errors="nan")[1])
    # A NUL is read as any other control: it is no part of an angle text.
    assert kestrane.read_angle("12°30'00\"S\x00", "DMS") == kestrane.read_angle("12°30'00\"S\x01", "DMS") == 12.5


@pytest.mark.parametrize("mask, value, reason", [("LatDMS", np.nan, "latitude NAN is not a finite number"),
                                                 ("LatDM", -np.inf, "latitude -INF is not a finite number"),
                                                 ("DMS", np.inf, "value INF is not a finite number"),
                                                 ("SignDEG", np.nan, "value NAN is not a finite number")])
def test_a_value_that_is_not_a_number_has_no_text(mask, value, reason):
    with pytest.raises(kestrane.ConvertError, match=r"^element 1 \(value .*\): " + reason + "$"):
        kestrane.angle_text([1.0, value], mask)


def test_decimals_is_the_keyword_of_decimal_places_and_pods_another_name_of_it():
    values = [-33.6618513917, 151.319080033]
    texts = kestrane.angle_text(values, "DMS", 2)
    assert kestrane.angle_text(values, "DMS", decimals=2) == kestrane.angle_text(values, "DMS", pods=2) == texts
    assert texts != kestrane.angle_text(values, "DMS") and texts[0].endswith("42.67\"")
    np.testing.assert_array_equal(kestrane.read_angle(texts, "DMS", decimals=2), kestrane.read_angle(texts, "DMS", pods=2))
    with pytest.raises(TypeError, match="give one of decimals and pods, not both"):
        kestrane.angle_text(values, "DMS", 2, pods=2)
    with pytest.raises(TypeError, match="give one of decimals and pods, not both"):
        kestrane.read_angle(texts, "DMS", decimals=2, pods=2)
    with pytest.raises(ValueError, match="^decimals: expected 0 to 18 decimal places, got 19$"):
        kestrane.angle_text(values, decimals=19)
    with pytest.raises(TypeError, match="^pods: expected a whole number"):
        kestrane.read_angle(texts, pods=2.0)


def test_masked_values_and_texts_have_no_text_and_no_angle():
    values = np.ma.masked_array([[-33.5, np.nan]], mask=[[0, 1]])
    assert kestrane.angle_text(values, "LatDM", 1) == [["33°30.0'S", None]]
    texts = np.ma.masked_array(["33°30.0'S", "not an angle"], mask=[0, 1])
    angles = kestrane.read_angle(texts, "LatDM", 1)
    assert isinstance(angles, np.ma.MaskedArray) and angles.mask.tolist() == [False, True]
    assert angles[0] == -33.5
