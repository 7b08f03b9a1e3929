#!/usr/bin/python3
"""kestrane.Transformer and kestrane.Geod against Debian's pyproj on 1,000,000 points.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_crs.py [--cpus 2,3] [--points N]

One run of each, pinned with taskset to the first processor of --cpus (one
thread each) and then to the first two (kestrane with threads=2; pyproj on its
one thread): MGA94 zone 56 to MGA2020 zone 56 (EPSG:28356 to EPSG:7856, the
same 7-parameter set in both), and the inverse geodesic on GRS80 between
random points. Prints nanoseconds per point and the ratios.
"""

import argparse
import json
import os
import subprocess
import sys
import time

import numpy as np


def inputs(n):
    rng = np.random.default_rng(56)
    e, n_ = rng.uniform(200000, 800000, n), rng.uniform(6000000, 7500000, n)
    lon1, lat1 = rng.uniform(-180, 180, n), rng.uniform(-90, 90, n)
    lon2, lat2 = rng.uniform(-180, 180, n), rng.uniform(-90, 90, n)
    return e, n_, lon1, lat1, lon2, lat2


def timed(f):
    f()  # warm
    start = time.perf_counter()
    f()
    return time.perf_counter() - start


def part(n, threads):
    os.environ["PROJ_NETWORK"] = "OFF"
    import kestrane
    import pyproj

    e, no, lon1, lat1, lon2, lat2 = inputs(n)
    ours = kestrane.Transformer.from_crs("EPSG:28356", "EPSG:7856")
    theirs = pyproj.Transformer.from_crs("EPSG:28356", "EPSG:7856")
    geod, pgeod = kestrane.Geod(ellps="GRS80"), pyproj.Geod(ellps="GRS80")
    return {
        "kestrane transform": timed(lambda: ours.transform(e, no, threads=threads)) / n * 1e9,
        "pyproj transform": timed(lambda: theirs.transform(e, no)) / n * 1e9,
        "kestrane Geod.inv": timed(lambda: geod.inv(lon1, lat1, lon2, lat2, threads=threads)) / n * 1e9,
        "pyproj Geod.inv": timed(lambda: pgeod.inv(lon1, lat1, lon2, lat2)) / n * 1e9,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpus", default="2,3")
    parser.add_argument("--points", type=int, default=1000000)
    parser.add_argument("--part", type=int)
    args = parser.parse_args()
    if args.part:
        print(json.dumps(part(args.points, args.part)))
        return
    cpus = args.cpus.split(",")
    results = {}
    for threads, pinned in ((1, cpus[0]), (2, ",".join(cpus[:2]))):
        out = subprocess.run(["taskset", "-c", pinned, sys.executable, __file__, "--points",
                              str(args.points), "--part", str(threads)], check=True, capture_output=True,
                             text=True).stdout
        results[threads] = json.loads(out)
    one, two = results[1], results[2]
    print(f"{args.points} points, ns per point (one run, pinned to {args.cpus}):")
    for name in ("transform", "Geod.inv"):
        k1, p1, k2 = one[f"kestrane {name}"], one[f"pyproj {name}"], two[f"kestrane {name}"]
        print(f"  {name}: kestrane 1 thread {k1:.0f}, 2 threads {k2:.0f}; pyproj {p1:.0f}; "
              f"ratio {p1 / k1:.2f}x on one thread, {p1 / k2:.2f}x with two, two over one {k1 / k2:.2f}x")


if __name__ == "__main__":
    main()
