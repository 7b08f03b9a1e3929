"""kestrane.Transformer, Geod and TransverseMercator.line against
kestrane-convert and against pyproj (Debian's, PROJ_NETWORK=OFF)."""

import os
import pickle

import numpy as np
import pytest

import kestrane
from conftest import assert_printed, exact_text, run_convert
from ntv2 import write_test_grid

os.environ["PROJ_NETWORK"] = "OFF"

# Each datum's partner for the chain from its codes, and an epoch where one end needs it.
PARTNER = {"GDA94": 7844, "GDA2020": 4283, "AGD66": 4283, "AGD84": 4283, "ITRF2014": 7844,
           "ATRF2014": 7844, "WGS84": 4326}
GEOGRAPHIC = {"GDA94": 4939, "GDA2020": 7843, "AGD66": 4202, "AGD84": 4203, "ITRF2014": 7912,
              "ATRF2014": 9308, "WGS84": 4326}


def native_points(code, n, seed):
    """n points of `code` in its own coordinates, made from geographic ones in
    its zone (or over Australia) by the library itself."""
    info = kestrane.crs_info(code)
    rng = np.random.default_rng(seed)
    if "zone" in info:
        cm = info["central_meridian"]
        north = info["false_northing"] == 0
        lat = rng.uniform(5, 60, n) if north else rng.uniform(-43, -10, n)
        lon = rng.uniform(cm - 2.5, cm + 2.5, n)
    else:
        lat, lon = rng.uniform(-43, -10, n), rng.uniform(113, 154, n)
    h = rng.uniform(-50, 2000, n)
    make = kestrane.Transformer.from_crs(GEOGRAPHIC[info["datum"]], code, epoch=epoch_for(code, code))
    return make.transform(lat, lon, h)


def epoch_for(a, b):
    dynamic = {kestrane.crs_info(c)["datum"] for c in (a, b)} & {"ITRF2014", "ATRF2014"}
    return 2018.5 if dynamic else None


def cli_columns(code_from, code_to, points, epoch):
    info = kestrane.crs_info(code_to)
    decimals = ["--pods", "12"] if info["axes"] == "latitude, longitude" else ["--precision", "6"]
    args = ["datum", "--from", f"EPSG:{code_from}", "--to", f"EPSG:{code_to}", *decimals]
    if epoch is not None:
        args += ["--epoch", str(epoch)]
    text = "".join(" ".join(exact_text(v) for v in row) + "\n" for row in zip(*points))
    lines = run_convert(args, text).splitlines()
    columns = list(zip(*(line.split() for line in lines)))
    return columns, (12 if decimals[0] == "--pods" else 6)


@pytest.mark.parametrize("code", kestrane._kestrane.CRS_CODES)
def test_every_code_through_transformer_is_kestrane_convert_datum(code):
    datum = kestrane.crs_info(code)["datum"]
    partner = PARTNER[datum] if code != PARTNER[datum] else 7842 if datum != "WGS84" else 32756
    if datum == "WGS84" and partner == 4326 and code == 4326:
        partner = 32756
    epoch = epoch_for(code, partner)
    points = native_points(code, 20, code)
    ours = kestrane.Transformer.from_crs(code, partner, epoch=epoch).transform(*points)
    columns, decimals = cli_columns(code, partner, points, epoch)
    assert len(columns) == 3
    for k in range(2 if kestrane.crs_info(partner)["kind"] != "geocentric" else 3):
        assert_printed(ours[k], columns[k], decimals)
    if kestrane.crs_info(partner)["kind"] != "geocentric":
        assert_printed(ours[2], columns[2], 4)


def test_alice_springs_mga94_zone_53_to_mga2020():
    t = kestrane.Transformer.from_crs("EPSG:28353", "EPSG:7853")
    e, n, h = t.transform(386352.3979, 7381850.7689, 603.3466)
    assert abs(e - 386353.2343) < 0.5e-4 and abs(n - 7381852.2986) < 0.5e-4 and abs(h - 603.2489) < 0.5e-4
    e2, n2 = t.transform(386352.3979, 7381850.7689)
    assert abs(e2 - e) < 2e-4 and abs(n2 - n) < 2e-4  # at height 0


def test_takes_a_pyproj_crs_by_its_epsg_code():
    pyproj = pytest.importorskip("pyproj")
    by_object = kestrane.Transformer.from_crs(pyproj.CRS("EPSG:28356"), pyproj.CRS.from_epsg(7856))
    by_code = kestrane.Transformer.from_crs(28356, 7856)
    assert by_object.source_crs == by_code.source_crs and by_object.target_crs == by_code.target_crs
    assert by_object.transform(500000.0, 7000000.0) == by_code.transform(500000.0, 7000000.0)
    assert pickle.loads(pickle.dumps(by_object)).transform(500000.0, 7000000.0) == by_code.transform(500000.0, 7000000.0)
    assert kestrane.crs_info(pyproj.CRS("EPSG:4283"))["code"] == 4283
    assert kestrane.Geod(crs=pyproj.CRS("EPSG:7844")).f == kestrane.Geod(ellps="GRS80").f
    with pytest.raises(kestrane.ParameterError, match="crs_to: the CRS .* has no EPSG code"):
        kestrane.Transformer.from_crs(4283, pyproj.CRS("+proj=tmerc +lon_0=151 +k=0.9996 +ellps=GRS80"))


def test_axis_order_is_each_systems_own_unless_always_xy():
    lat, lon = -33.9, 151.2
    geo = kestrane.Transformer.from_crs("EPSG:4283", "EPSG:7844")
    xy = kestrane.Transformer.from_crs("EPSG:4283", "EPSG:7844", always_xy=True)
    a = geo.transform(lat, lon)
    b = xy.transform(lon, lat)
    assert a[0] == b[1] and a[1] == b[0]
    assert abs(a[0] - lat) < 1e-4 and abs(a[1] - lon) < 1e-4
    to_grid = kestrane.Transformer.from_crs(4283, 28356)
    to_grid_xy = kestrane.Transformer.from_crs(4283, 28356, always_xy=True)
    e, n = to_grid.transform(lat, lon)
    assert to_grid_xy.transform(lon, lat) == (e, n)
    assert 300000 < e < 400000 and 6200000 < n < 6300000
    back = kestrane.Transformer.from_crs(28356, 4283, always_xy=True).transform(e, n)
    assert abs(back[0] - lon) < 1e-9 and abs(back[1] - lat) < 1e-9
    assert kestrane.crs_info("EPSG:4283")["axes"] == "latitude, longitude"
    assert kestrane.crs_info(28356)["axes"] == "easting, northing"
    assert list(geo.itransform([(lat, lon), (-34.0, 150.0)]))[0] == (float(a[0]), float(a[1]))


@pytest.mark.parametrize("pair, always_xy", [((28356, 7856), False), ((4283, 7844), False),
                                              ((4283, 7844), True), ((7844, 28356), True),
                                              ((20355, 4283), False)])
def test_without_heights_gives_the_two_coordinates_of_height_zero(pair, always_xy):
    t = kestrane.Transformer.from_crs(*pair, always_xy=always_xy)
    x, y = native_points(pair[0], 50000, 7)[:2]
    if always_xy and kestrane.crs_info(pair[0])["axes"] == "latitude, longitude":
        x, y = y, x
    x = np.array(x)
    x[123] = np.nan
    two = t.transform(x, y, threads=2, errors="nan")
    three = t.transform(x, y, np.zeros_like(x), threads=2, errors="nan")
    assert len(two) == 2
    np.testing.assert_array_equal(two[0], three[0])
    np.testing.assert_array_equal(two[1], three[1])
    assert np.isnan(two[0][123]) and np.isnan(two[1][123])


def pyproj_transformer(a, b):
    """pyproj's transformer of the same 7-parameter set (by its EPSG
    operation), in each system's own axis order."""
    from pyproj.transformer import TransformerGroup

    for t in TransformerGroup(f"EPSG:{a}", f"EPSG:{b}").transformers:
        definition = t.to_proj4()
        if "helmert" in definition and "grid" not in definition:
            return t
    pytest.skip(f"pyproj has no Helmert operation from EPSG:{a} to EPSG:{b}")


PAIRS = [(4283, 7844), (28356, 7856), (28350, 7850), (4939, 7843), (4938, 7842), (4202, 4283),
         (20355, 28355), (4203, 4283), (20350, 28350), (7844, 4283), (7856, 28356)]


@pytest.mark.parametrize("pair", PAIRS)
def test_agrees_with_pyproj_on_10000_random_points(pair):
    a, b = pair
    points = native_points(a, 10000, a + b)
    ours = kestrane.Transformer.from_crs(a, b).transform(*points)
    theirs = pyproj_transformer(a, b).transform(*points)
    kind = kestrane.crs_info(b)["kind"]
    for k in range(2 if kind != "geocentric" else 3):
        worst = float(np.max(np.abs(np.asarray(ours[k]) - np.asarray(theirs[k]))))
        limit = 1e-9 if kind.startswith("geographic") else 1e-4
        print(f"EPSG:{a} to EPSG:{b}, coordinate {k}: largest difference {worst:.3g}")
        assert worst <= limit


def test_geod_agrees_with_pyproj_on_random_and_nearly_antipodal_lines():
    import pyproj

    rng = np.random.default_rng(7)
    n = 20000
    lat1, lon1 = rng.uniform(-90, 90, n), rng.uniform(-180, 180, n)
    lat2, lon2 = rng.uniform(-90, 90, n), rng.uniform(-180, 180, n)
    # Nearly antipodal: within a tenth of a degree of the antipode.
    m = n // 4
    lat2[:m] = -lat1[:m] + rng.uniform(-0.1, 0.1, m)
    lon2[:m] = lon1[:m] + 180 + rng.uniform(-0.1, 0.1, m)
    lon2 = (lon2 + 180) % 360 - 180
    for ellps in ("GRS80", "WGS84"):
        ours, theirs = kestrane.Geod(ellps=ellps), pyproj.Geod(ellps=ellps)
        az12, az21, dist = ours.inv(lon1, lat1, lon2, lat2)
        paz12, paz21, pdist = theirs.inv(lon1, lat1, lon2, lat2)
        assert np.max(np.abs(dist - pdist)) <= 1e-8
        d12 = np.abs((az12 - paz12 + 180) % 360 - 180)
        d21 = np.abs((az21 - paz21 + 180) % 360 - 180)
        assert np.max(d12) <= 1e-9 and np.max(d21) <= 1e-9
        assert np.all((az12 > -180) & (az12 <= 180)) and np.all((az21 > -180) & (az21 <= 180))
        az = rng.uniform(-180, 180, n)
        s = rng.uniform(0, 2e7, n)
        lon3, lat3, baz = ours.fwd(lon1, lat1, az, s)
        plon3, plat3, pbaz = theirs.fwd(lon1, lat1, az, s)
        assert np.max(np.abs(lat3 - plat3)) <= 1e-9
        assert np.max(np.abs((lon3 - plon3 + 180) % 360 - 180)) <= 1e-9
        assert np.max(np.abs((baz - pbaz + 180) % 360 - 180)) <= 1e-9


def test_geodesic_functions_are_kestrane_convert_geodesic():
    rng = np.random.default_rng(3)
    lat1, lon1, lat2, lon2 = (rng.uniform(-60, 60, 50), rng.uniform(-180, 180, 50),
                              rng.uniform(-60, 60, 50), rng.uniform(-180, 180, 50))
    r = kestrane.geodesic_inverse(lat1, lon1, lat2, lon2)
    text = "".join(f"{exact_text(a)} {exact_text(b)} {exact_text(c)} {exact_text(d)}\n"
                   for a, b, c, d in zip(lat1, lon1, lat2, lon2))
    cols = list(zip(*(l.split() for l in run_convert(
        ["geodesic", "--inverse", "--preset", "GRS80 South", "--to", "deg", "--pods", "12",
         "--precision", "6"], text).splitlines())))
    assert_printed(r.distance, cols[0], 6)
    assert_printed(r.azimuth12, cols[1], 12)
    assert_printed(r.azimuth21, cols[2], 12)
    d = kestrane.geodesic_direct(lat1, lon1, r.azimuth12, r.distance)
    assert np.max(np.abs(d.latitude2 - lat2)) < 1e-9


def test_line_quantities_are_kestrane_convert_lines():
    tm = kestrane.TransverseMercator("GRS80 South", zone=55, method="kruger")
    rng = np.random.default_rng(5)
    lat1, lon1 = rng.uniform(-39, -30, 30), rng.uniform(144, 150, 30)
    lat2, lon2 = lat1 + rng.uniform(-0.5, 0.5, 30), lon1 + rng.uniform(-0.5, 0.5, 30)
    q = tm.line(lat1, lon1, lat2, lon2)
    text = "".join(f"{exact_text(a)} {exact_text(b)} {exact_text(c)} {exact_text(d)}\n"
                   for a, b, c, d in zip(lat1, lon1, lat2, lon2))
    args = ["line", "--in", "geo", "--zone", "55", "--preset", "GRS80 South", "--method", "kruger",
            "--to", "deg", "--pods", "12", "--precision", "6"]
    cols = list(zip(*(l.split() for l in run_convert(args, text).splitlines())))
    assert len(cols) == 10
    for k, decimals in enumerate([6, 12, 12, 6, 12, 12, 12, 10, 3, 3]):
        assert_printed(q[k], cols[k], decimals)
    e1, n1, _, _ = tm.forward(lat1, lon1)
    e2, n2, _, _ = tm.forward(lat2, lon2)
    g = tm.line_grid(e1, n1, e2, n2)
    assert np.max(np.abs(g.distance - q.distance)) < 1e-6
    assert g._fields == q._fields == kestrane.LineQuantities._fields


def test_errors_missing_values_and_refusals():
    t = kestrane.Transformer.from_crs(4283, 7844)
    with pytest.raises(kestrane.ConvertError, match="element 1"):
        t.transform([-33.0, 95.0], [151.0, 151.0])
    lat, lon = t.transform([-33.0, 95.0, np.nan], [151.0, 151.0, 151.0], errors="nan")
    assert np.isfinite(lat[0]) and np.isnan(lat[1]) and np.isnan(lat[2])
    masked = np.ma.masked_array([-33.0, -34.0], mask=[False, True])
    assert np.ma.is_masked(t.transform(masked, [151.0, 151.0])[0])
    cases = [
        (("EPSG:2193", 7844), {}, "EPSG:2193 is no system Kestrane computes"),
        (("EPSG:4326", 7844), {}, "WGS84 is a datum ensemble"),
        ((7844, 7789), {}, "needs the epoch of the coordinates"),
        ((4283, 7844), {"epoch": 2020.0}, "an epoch applies only where"),
        (("nonsense", 7844), {}, '"nonsense" is no EPSG code'),
        ((4283, 7844), {"grid": "/nonexistent.gsb"}, "cannot be opened"),
    ]
    for args, kwargs, message in cases:
        with pytest.raises(kestrane.ParameterError, match=message):
            kestrane.Transformer.from_crs(*args, **kwargs)
    with pytest.raises(TypeError):
        kestrane.Transformer.from_crs(4283.5, 7844)
    with pytest.raises(TypeError):
        kestrane.Transformer.from_crs(7842, 4283).transform(1, 2)


def test_grid_to_grid_in_blocks_gives_each_point_its_own_result_or_refusal():
    """MGA94 to MGA2020 converts blocks of points at once: each point's
    result is the one it gets alone, to the last bit, among points the block
    cannot take (far outside the zone, no number, masked), and the first
    point without an answer is named as it is alone."""
    t = kestrane.Transformer.from_crs("EPSG:28356", "EPSG:7856")
    rng = np.random.default_rng(28356)
    n = 3000
    e, no = rng.uniform(200000, 800000, n), rng.uniform(6000000, 7500000, n)
    e[::37] = 4.5e6  # some 20 degrees east: the long way
    bad = [131, 1000, 2999]
    e[bad] = [np.nan, np.inf, -np.inf]
    mask = np.zeros(n, bool)
    mask[[5, 700]] = True
    ours = t.transform(np.ma.masked_array(e, mask=mask), no, errors="nan")
    for i in range(n):
        alone = t.transform(e[i], no[i], errors="nan")
        for k in range(2):
            if mask[i]:
                assert ours[k].mask[i]
            elif i in bad:
                assert np.isnan(ours[k][i]) and np.isnan(alone[k])
            else:
                assert ours[k][i] == alone[k], (i, k)
    with pytest.raises(kestrane.ConvertError) as raised:
        t.transform(e, no)
    assert raised.value.index == 131
    assert str(raised.value).endswith("easting NAN is not a finite number")
    # Over two threads, the first whichever thread meets it.
    e2, no2 = np.full(40000, 500000.0), np.full(40000, 6e6)
    e2[[30001, 20002]] = np.nan
    with pytest.raises(kestrane.ConvertError) as raised:
        t.transform(e2, no2, threads=2)
    assert raised.value.index == 20002


def test_epochs_plate_motion_and_grid(tmp_path):
    alice = (-4052052.6588, 4212835.9938, -2545104.6946)
    moved = kestrane.Transformer.from_crs(7789, 7789, epoch=2018.0, to_epoch=2025.0).transform(*alice)
    assert np.allclose(moved, (-4052052.9336, 4212835.9577, -2545104.3168), atol=1e-4)
    grid = write_test_grid(str(tmp_path / "test.gsb"))
    t = kestrane.Transformer.from_crs(4283, 7844, grid=grid)
    lat, lon = t.transform(-25.1, 134.2)
    # The file's shift (about 1.5" north), not the parameters' (about 0.05").
    assert 1.4 < (lat + 25.1) * 3600 < 1.6
    with pytest.raises(kestrane.ConvertError, match="outside"):
        t.transform(-35.0, 150.0)


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_pickles_at_every_protocol(protocol, tmp_path):
    grid = write_test_grid(str(tmp_path / "p.gsb"))
    for t in (kestrane.Transformer.from_crs("EPSG:28356", "EPSG:7856"),
              kestrane.Transformer.from_crs(4283, 7844, always_xy=True, grid=grid),
              kestrane.Transformer.from_crs(7789, 9307, epoch=2018.0, to_epoch=2025.5)):
        u = pickle.loads(pickle.dumps(t, protocol))
        assert u.always_xy == t.always_xy and u.source_crs == t.source_crs
        p = (134.2, -25.1) if t.always_xy else (300000.0, 6250000.0) if t.source_crs["code"] == 28356 else \
            (-4052052.6588, 4212835.9938)
        args = p if len(p) == 2 and t.source_crs["kind"] != "geocentric" else (*p, -2545104.6946)
        assert u.transform(*args) == t.transform(*args)
    g = pickle.loads(pickle.dumps(kestrane.Geod(ellps="WGS84"), protocol))
    assert g.a == 6378137.0 and g.inv(0, 0, 1, 1) == kestrane.Geod(ellps="WGS84").inv(0, 0, 1, 1)


def test_pandas_accessor_keeps_the_index_and_the_columns():
    import pandas as pd

    df = pd.DataFrame({"lon": [151.2, 150.9, None], "lat": [-33.9, -34.1, -33.0], "name": ["a", "b", "c"]},
                      index=[10, 20, 30])
    out = df.kestrane.transform("EPSG:4283", "EPSG:7856", x="lon", y="lat", errors="nan")
    assert list(out.index) == [10, 20, 30]
    assert list(out.columns) == ["lon", "lat", "name", "gda2020_easting", "gda2020_northing"]
    e, n = kestrane.Transformer.from_crs(4283, 7856, always_xy=True).transform(151.2, -33.9)
    assert out.loc[10, "gda2020_easting"] == e and out.loc[10, "gda2020_northing"] == n
    assert np.isnan(out.loc[30, "gda2020_easting"])
    assert "gda2020_easting" not in df.columns


def test_geopackage_round_trip_moves_every_vertex(tmp_path):
    gpd = pytest.importorskip("geopandas")
    from shapely.geometry import LineString, MultiPolygon, Point, Polygon

    outer = [(150.0, -33.0), (151.0, -33.0), (151.0, -34.0), (150.0, -34.0), (150.0, -33.0)]
    hole = [(150.2, -33.2), (150.4, -33.2), (150.4, -33.4), (150.2, -33.2)]
    frame = gpd.GeoDataFrame(
        {"name": ["point", "line", "polygon", "multi"]},
        geometry=[Point(151.2, -33.9, 25.0), LineString([(150.5, -33.5), (151.5, -34.5)]),
                  Polygon(outer, [hole]),
                  MultiPolygon([Polygon(outer), Polygon([(152, -30), (153, -30), (153, -31), (152, -30)])])],
        crs="EPSG:4283")
    source = tmp_path / "in.gpkg"
    frame.to_file(source, driver="GPKG")
    moved = kestrane.geopandas.to_crs(gpd.read_file(source), "EPSG:7856")
    target = tmp_path / "out.gpkg"
    moved.to_file(target, driver="GPKG")
    back = gpd.read_file(target)
    assert back.crs.to_epsg() == 7856
    with pytest.raises(ValueError, match="the data has no crs"):
        kestrane.geopandas.to_crs(gpd.GeoSeries(list(frame.geometry)), "EPSG:7856")
    with pytest.raises(ValueError, match="the data's crs: the CRS .* has no EPSG code"):
        kestrane.geopandas.to_crs(frame.set_crs("+proj=longlat +ellps=GRS80", allow_override=True), "EPSG:7856")
    vertices_in, vertices_out = [], []
    for before, after in zip(frame.geometry, back.geometry):
        parts = getattr(before, "geoms", [before])
        parts_after = getattr(after, "geoms", [after])
        for p, q in zip(parts, parts_after):
            rings = [p.exterior, *p.interiors] if p.geom_type == "Polygon" else [p]
            rings_after = [q.exterior, *q.interiors] if q.geom_type == "Polygon" else [q]
            assert len(rings) == len(rings_after)
            for r, s in zip(rings, rings_after):
                vertices_in += list(r.coords)
                vertices_out += list(s.coords)
    text = "".join(f"{exact_text(v[1])} {exact_text(v[0])}" + (f" {exact_text(v[2])}" if len(v) > 2 else "")
                   + "\n" for v in vertices_in)
    lines = run_convert(["datum", "--from", "EPSG:4283", "--to", "EPSG:7856", "--precision", "6"],
                        text).splitlines()
    assert len(lines) == len(vertices_out) > 15
    for line, v, original in zip(lines, vertices_out, vertices_in):
        numbers = [float(x) for x in line.split()]
        assert abs(numbers[0] - v[0]) <= 1e-6 and abs(numbers[1] - v[1]) <= 1e-6
        if len(original) > 2:
            assert abs(numbers[2] - v[2]) <= 1e-4
