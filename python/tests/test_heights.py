"""Transformer with a geoid (AHD heights in and out, N's uncertainty) and with
GeoTIFF grids: the same numbers as kestrane-convert datum with --geoid,
--height-in, --height-out, --geoid-error and --grid; a point off a grid is
that element's error; the refusals; a file read once per process and pickled
by its path."""

import os
import pickle
import shutil

import numpy as np
import pytest

import kestrane
from conftest import assert_printed, exact_text, run_convert
from gridfiles import geoid_n, write_test_geoid, write_test_geotiff
from ntv2 import write_test_grid

os.environ["PROJ_NETWORK"] = "OFF"


@pytest.fixture
def geoid(tmp_path):
    return write_test_geoid(str(tmp_path / "geoid.gtx"))


@pytest.fixture
def geoid_error(tmp_path):
    return write_test_geoid(str(tmp_path / "geoid_error.gtx"), lambda lat, lon: 0.03 + 0.001 * (lat - lon))


def geographic_points(n, seed):
    rng = np.random.default_rng(seed)
    return rng.uniform(-35.9, -34.1, n), rng.uniform(148.1, 150.9, n), rng.uniform(-20, 2200, n)


def projected(code, lat, lon, h):
    source = 4283 if kestrane.crs_info(code)["datum"] == "GDA94" else 7844
    return kestrane.Transformer.from_crs(source, code).transform(lat, lon, h)


# (from, to, height_in, height_out, with N's uncertainty): geographic and MGA,
# a change of zone (MGA94 zone 55 to MGA2020 zone 56), the heights each way.
CASES = [
    (4283, 7844, "ellipsoidal", "ahd", True),
    (4283, 7844, "ahd", "ellipsoidal", True),
    (4283, 7844, "ahd", "ahd", False),
    (28355, 7855, "ahd", "ahd", True),
    (28355, 7856, "ellipsoidal", "ahd", False),
    (7844, 28355, "ahd", "ellipsoidal", False),
    (4202, 4283, "ahd", "ahd", True),
]


@pytest.mark.parametrize("crs_from,crs_to,height_in,height_out,uncertainty", CASES)
def test_ahd_heights_are_kestrane_convert_datums(crs_from, crs_to, height_in, height_out, uncertainty, geoid,
                                                 geoid_error):
    lat, lon, h = geographic_points(200, crs_from + crs_to)
    points = (lat, lon, h) if kestrane.crs_info(crs_from)["kind"] != "projected" else projected(crs_from, lat, lon, h)
    t = kestrane.Transformer.from_crs(crs_from, crs_to, geoid=geoid, height_in=height_in, height_out=height_out,
                                      geoid_error=geoid_error if uncertainty else None)
    ours = t.transform(*points)
    assert len(ours) == (4 if uncertainty else 3)
    geographic = kestrane.crs_info(crs_to)["axes"] == "latitude, longitude"
    decimals = ["--pods", "12"] if geographic else ["--precision", "6"]
    args = ["datum", "--from", f"EPSG:{crs_from}", "--to", f"EPSG:{crs_to}", *decimals, "--geoid", geoid,
            "--height-in", height_in, "--height-out", height_out]
    if uncertainty:
        args += ["--geoid-error", geoid_error]
    text = "".join(" ".join(exact_text(v) for v in row) + "\n" for row in zip(*points))
    columns = list(zip(*(line.split() for line in run_convert(args, text).splitlines())))
    assert len(columns) == len(ours)
    for k, column in enumerate(columns):
        assert_printed(ours[k], column, (12 if geographic else 6) if k < 2 else 4)
    # The AHD height is the ellipsoidal height less N (some 20 to 50 m here).
    if height_out == "ahd" and height_in == "ellipsoidal":
        ellipsoidal = kestrane.Transformer.from_crs(crs_from, crs_to).transform(*points)[2]
        assert np.all(ellipsoidal - ours[2] > 15)


def test_a_point_off_the_geoid_is_that_elements_error(geoid):
    t = kestrane.Transformer.from_crs(4283, 7844, geoid=geoid, height_out="ahd")
    lat, lon, h = [-35.0, -33.0, -35.5], [149.0, 149.0, 150.0], [100.0, 100.0, 100.0]
    with pytest.raises(kestrane.ConvertError, match="element 1") as raised:
        t.transform(lat, lon, h)
    assert raised.value.index == 1
    assert "latitude -33" in str(raised.value) and "outside" in str(raised.value)
    r = t.transform(lat, lon, h, errors="nan")
    for values in r:
        assert np.isnan(values[1]) and np.isfinite(values[0]) and np.isfinite(values[2])
    ellipsoidal = kestrane.Transformer.from_crs(4283, 7844).transform(lat[0], lon[0], h[0])[2]
    assert r[2][0] == pytest.approx(ellipsoidal - geoid_n(r[0][0], r[1][0]), abs=0.01)
    # AHD in at a point off the geoid likewise, never the height taken as ellipsoidal.
    t_in = kestrane.Transformer.from_crs(4283, 7844, geoid=geoid, height_in="ahd")
    assert np.isnan(t_in.transform(lat, lon, h, errors="nan")[2][1])


def test_refusals(geoid, tmp_path):
    grid = write_test_grid(str(tmp_path / "g.gsb"))
    cases = [
        ({"height_out": "ahd"}, 'height_out="ahd" need geoid='),
        ({"geoid": geoid}, 'geoid= is for height_in="ahd" or height_out="ahd"'),
        ({"geoid_error": geoid, "height_out": "ahd"}, "need geoid="),
        ({"geoid": geoid, "height_out": "orthometric"}, 'height_out: unknown height "orthometric"'),
        ({"geoid": geoid, "height_out": "ahd", "geoid_interpolation": "cubic"}, "unknown interpolation"),
        ({"geoid": grid, "height_out": "ahd"}, "holds no geoid heights"),
        ({"geoid": "/nonexistent.gtx", "height_out": "ahd"}, "geoid /nonexistent.gtx: grid file cannot be opened"),
        ({"grid": geoid}, "holds no latitude and longitude shifts"),
        ({"grid": grid, "grid_from": "GDA94"}, "grid_from needs the other end"),
        ({"grid_from": "GDA94", "grid_to": "GDA2020"}, "grid_from= and grid_to= are for grid="),
    ]
    for kwargs, message in cases:
        with pytest.raises(kestrane.ParameterError, match=message):
            kestrane.Transformer.from_crs(4283, 7844, **kwargs)
    with pytest.raises(kestrane.ParameterError, match="AHD heights are for geographic and projected systems"):
        kestrane.Transformer.from_crs(4283, 7842, geoid=geoid, height_out="ahd")
    with pytest.raises(TypeError, match="need zz"):
        kestrane.Transformer.from_crs(4283, 7844, geoid=geoid, height_out="ahd").transform(-35.0, 149.0)


def test_geotiff_grids_name_their_step(tmp_path):
    pyproj = pytest.importorskip("pyproj")
    named = write_test_geotiff(str(tmp_path / "named.tif"))
    described = write_test_geotiff(str(tmp_path / "described.tif"), 0, 0,
                                   "GDA94 (EPSG:4283) to GDA2020 (EPSG:7844). Converted from a test grid")
    unnamed = write_test_geotiff(str(tmp_path / "unnamed.tif"), 0, 0)
    ntv2 = write_test_grid(str(tmp_path / "same.gsb"))
    rng = np.random.default_rng(5)
    lat, lon = rng.uniform(-29.9, -20.1, 1000), rng.uniform(130.1, 139.9, 1000)
    by_ntv2 = kestrane.Transformer.from_crs(4283, 7844, grid=ntv2).transform(lat, lon)
    for t in (kestrane.Transformer.from_crs(4283, 7844, grid=named),
              kestrane.Transformer.from_crs(4283, 7844, grid=described),
              kestrane.Transformer.from_crs(4283, 7844, grid=unnamed, grid_from="GDA94", grid_to="EPSG:7844")):
        np.testing.assert_array_equal(t.transform(lat, lon), by_ntv2)
    peer = pyproj.Transformer.from_pipeline(f"+proj=hgridshift +grids={named}")
    plon, plat = peer.transform(lon, lat)
    assert np.max(np.abs(by_ntv2[0] - plat)) < 1e-9 and np.max(np.abs(by_ntv2[1] - plon)) < 1e-9
    # The way back iterates the reverse: the round trip returns the start.
    back = kestrane.Transformer.from_crs(7844, 4283, grid=named).transform(*by_ntv2)
    assert np.max(np.abs(back[0] - lat)) < 1e-9 and np.max(np.abs(back[1] - lon)) < 1e-9
    with pytest.raises(kestrane.ParameterError, match="name the datums it shifts between with grid_from= and grid_to="):
        kestrane.Transformer.from_crs(4283, 7844, grid=unnamed)
    with pytest.raises(kestrane.ParameterError, match="not AGD66 to GDA94 as given"):
        kestrane.Transformer.from_crs(4202, 7844, grid=named, grid_from="AGD66", grid_to="GDA94")


def test_each_file_is_read_once_and_pickled_by_its_path(tmp_path, geoid, geoid_error):
    own = str(tmp_path / "own-geoid.gtx")
    shutil.copy(geoid, own)
    t = kestrane.Transformer.from_crs(4283, 28355, geoid=own, height_out="ahd", geoid_error=geoid_error)
    expected = t.transform(-35.0, 149.0, 500.0)
    os.remove(own)  # read once: a second transformer of the process takes the file read
    again = kestrane.Transformer.from_crs(4283, 28355, geoid=own, height_out="ahd", geoid_error=geoid_error)
    assert again.transform(-35.0, 149.0, 500.0) == expected
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        u = pickle.loads(pickle.dumps(t, protocol))
        assert u.transform(-35.0, 149.0, 500.0) == expected
    grid = write_test_geotiff(str(tmp_path / "g.tif"), 0, 0)
    g = kestrane.Transformer.from_crs(4283, 7844, grid=grid, grid_from=4283, grid_to="GDA2020")
    assert pickle.loads(pickle.dumps(g)).transform(-25.1, 134.2) == g.transform(-25.1, 134.2)


def test_pandas_accessor_takes_the_geoid(geoid, geoid_error):
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({"lon": [149.05, 150.2], "lat": [-35.25, -34.6], "h": [600.0, 20.0]}, index=[7, 3])
    out = frame.kestrane.transform("EPSG:4283", "EPSG:7855", z="h", geoid=geoid, height_out="ahd",
                                   geoid_error=geoid_error)
    t = kestrane.Transformer.from_crs(4283, 7855, geoid=geoid, height_out="ahd", geoid_error=geoid_error)
    e, n, H, sigma = t.transform(frame["lat"].to_numpy(), frame["lon"].to_numpy(), frame["h"].to_numpy())
    assert list(out.index) == [7, 3]
    for name, values in (("easting", e), ("northing", n), ("height", H), ("height_uncertainty", sigma)):
        np.testing.assert_array_equal(out["gda2020_" + name].to_numpy(), values)
