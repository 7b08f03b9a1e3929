"""The module on a Dask cluster of two worker processes: a CSV of points read
in partitions, converted with map_partitions, every row kestrane-convert's."""

import csv

import numpy as np
import pytest

import kestrane
from conftest import assert_printed, exact_text, run_convert

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

POINTS = 200_000


def test_map_partitions_on_a_local_cluster_gives_kestrane_converts_rows(tmp_path):
    rng = np.random.default_rng(9)
    lat, lon = rng.uniform(-44, -10, POINTS), rng.uniform(150, 156, POINTS)
    path = tmp_path / "points.csv"
    with open(path, "w") as f:
        f.write("name,lat,lon\n")
        f.writelines(f"P{i},{exact_text(a)},{exact_text(b)}\n" for i, (a, b) in enumerate(zip(lat, lon)))

    # Built here and pickled to the workers with the function that uses it.
    tm = kestrane.TransverseMercator(zone=56)

    def convert(points):
        e, n, gamma, k = tm.forward(points["lat"].to_numpy(), points["lon"].to_numpy(), threads=1)
        return points.assign(easting=e, northing=n, convergence=gamma, scale=k)

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster):
        points = dd.read_csv(path, blocksize=path.stat().st_size // 8, float_precision="round_trip")
        assert points.npartitions == 8
        meta = {**points.dtypes.to_dict(), "easting": "f8", "northing": "f8", "convergence": "f8", "scale": "f8"}
        result = points.map_partitions(convert, meta=meta).compute()
    assert cluster.status.name == "closed"

    assert len(result) == POINTS
    np.testing.assert_array_equal(result["lat"].to_numpy(), lat)
    np.testing.assert_array_equal(result["lon"].to_numpy(), lon)
    out = run_convert(["grid", "--zone", "56", "--csv", "--precision", "9"], path.read_text())
    rows = list(csv.reader(out.splitlines()))
    assert rows[0] == ["name", "lat", "lon", "easting", "northing", "convergence", "scale", "error"]
    assert [row[0] for row in rows[1:]] == list(result["name"])
    for k, (name, decimals) in enumerate([("easting", 9), ("northing", 9), ("convergence", 9), ("scale", 10)]):
        assert_printed(result[name].to_numpy(), [row[3 + k] for row in rows[1:]], decimals)


def test_transformer_with_a_grid_file_on_a_local_cluster_matches_one_process(tmp_path):
    """Transformer over a dask.dataframe of 200,000 rows in 8 partitions on two
    worker processes, with an NTv2 file each worker opens itself: the same
    numbers as in this process, exactly."""
    import pandas as pd

    from ntv2 import write_test_grid

    grid = write_test_grid(str(tmp_path / "test.gsb"))
    rng = np.random.default_rng(11)
    frame = pd.DataFrame({"lon": rng.uniform(130.5, 139.5, POINTS), "lat": rng.uniform(-29.5, -20.5, POINTS)})
    transformer = kestrane.Transformer.from_crs("EPSG:4283", "EPSG:7844", always_xy=True, grid=grid)

    def convert(points):
        lon, lat = transformer.transform(points["lon"].to_numpy(), points["lat"].to_numpy(), threads=1)
        return points.assign(gda2020_lon=lon, gda2020_lat=lat)

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster):
        points = dd.from_pandas(frame, npartitions=8)
        meta = {"lon": "f8", "lat": "f8", "gda2020_lon": "f8", "gda2020_lat": "f8"}
        result = points.map_partitions(convert, meta=meta).compute()
    lon, lat = transformer.transform(frame["lon"].to_numpy(), frame["lat"].to_numpy())
    np.testing.assert_array_equal(result["gda2020_lon"].to_numpy(), lon)
    np.testing.assert_array_equal(result["gda2020_lat"].to_numpy(), lat)
    assert np.all(np.abs(lat - frame["lat"].to_numpy()) * 3600 > 1.3)  # the file's shift
