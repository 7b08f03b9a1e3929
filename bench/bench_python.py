#!/usr/bin/python3
"""The Python module against Debian's pyproj on 1,000,000 points.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_python.py [--cpus 0,1] [--rounds 5] [--points N]

Points of UTM zone 56 south within 3 degrees of its central meridian (WGS84,
EPSG:32756 for pyproj), as scripts/bench-convert makes them. Each part runs in
a process of its own pinned with taskset: on the first processor of --cpus
(kestrane with threads=1, in extended and in double precision; pyproj's
transform, and its transform plus Proj.get_factors for the meridian
convergence and scale), and on the first two (kestrane with its default
threads, the double precision with threads=1 and 2, pyproj's transform on its
one thread).
The machine's speed changes from minute to minute, so each part is timed in
rounds, every conversion once per round in turn, after a round that only
warms up; the ratios come from the medians. Memory: what a call allocates
beyond its four outputs, by tracemalloc (numpy's allocations) and by the
process's peak resident size (VmHWM, reset before the call).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time
import tracemalloc

import numpy as np


def points(n):
    rng = np.random.default_rng(56)
    return rng.uniform(-80, 0, n), rng.uniform(150, 156, n)


def timed_rounds(conversions, rounds):
    """{name: median seconds} over `rounds` rounds after one warm-up round."""
    times = {name: [] for name in conversions}
    for round_ in range(rounds + 1):
        for name, convert in conversions.items():
            start = time.perf_counter()
            convert()
            elapsed = time.perf_counter() - start
            if round_:
                times[name].append(elapsed)
    return {name: statistics.median(t) for name, t in times.items()}


def peers():
    import pyproj

    transformer = pyproj.Transformer.from_crs("EPSG:4326", "EPSG:32756")
    proj = pyproj.Proj("EPSG:32756")
    return pyproj, transformer, proj


def part_one(n, rounds):
    import kestrane

    pyproj, transformer, proj = peers()
    lat, lon = points(n)
    redfearn = kestrane.TransverseMercator(zone=56)
    kruger = kestrane.TransverseMercator(zone=56, method="kruger")
    double = kestrane.TransverseMercator(zone=56, method="kruger", precision="double")
    e, north, _, _ = redfearn.forward(lat, lon)

    def pyproj_with_factors():
        transformer.transform(lat, lon)
        proj.get_factors(lon, lat)

    medians = timed_rounds({
        "kestrane forward (redfearn)": lambda: redfearn.forward(lat, lon, threads=1),
        "kestrane forward (kruger)": lambda: kruger.forward(lat, lon, threads=1),
        "kestrane reverse (redfearn)": lambda: redfearn.reverse(e, north, threads=1),
        "kestrane forward (double)": lambda: double.forward(lat, lon, threads=1),
        "kestrane reverse (double)": lambda: double.reverse(e, north, threads=1),
        "pyproj transform": lambda: transformer.transform(lat, lon),
        "pyproj transform + get_factors": pyproj_with_factors,
        "pyproj transform (inverse)": lambda: transformer.transform(e, north, direction="INVERSE"),
    }, rounds)

    # The same points by both: easting and northing, convergence and scale.
    pe, pn = transformer.transform(lat, lon)
    factors = proj.get_factors(lon, lat)
    ke, kn, kg, kk = kruger.forward(lat, lon)
    agreement = {
        "easting": float(np.abs(ke - pe).max()),
        "northing": float(np.abs(kn - pn).max()),
        "convergence": float(np.abs(kg + np.asarray(factors.meridian_convergence)).max()),
        "scale": float(np.abs(kk - np.asarray(factors.meridional_scale)).max()),
    }
    names = ("easting", "northing", "convergence", "scale")
    double_agreement = {name: float(np.abs(d - x).max())
                        for name, d, x in zip(names, double.forward(lat, lon), (ke, kn, kg, kk))}
    return {"medians": medians, "agreement_kruger": agreement, "agreement_double": double_agreement,
            "versions": {"pyproj": pyproj.__version__, "proj": pyproj.proj_version_str, "numpy": np.__version__}}


def part_two(n, rounds):
    import kestrane

    _, transformer, _ = peers()
    lat, lon = points(n)
    redfearn = kestrane.TransverseMercator(zone=56)
    double = kestrane.TransverseMercator(zone=56, method="kruger", precision="double")
    medians = timed_rounds({
        "kestrane forward (redfearn), default threads": lambda: redfearn.forward(lat, lon),
        "kestrane forward (double), threads=1": lambda: double.forward(lat, lon, threads=1),
        "kestrane forward (double), threads=2": lambda: double.forward(lat, lon, threads=2),
        "pyproj transform": lambda: transformer.transform(lat, lon),
    }, rounds)
    return {"medians": medians, "processors": len(os.sched_getaffinity(0))}


def status_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise KeyError(field)


def part_memory(n, threads, dtype):
    """What one forward call allocates beyond its outputs, in a fresh process."""
    import kestrane

    lat, lon = (a.astype(dtype) for a in points(n))
    tm = kestrane.TransverseMercator(zone=56)
    tm.forward(lat[:100_000], lon[:100_000], threads=threads)  # the thread pool started, the code paged in
    outputs = 4 * n * 8
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")  # resets VmHWM to the present resident size
    before = status_kib("VmRSS")
    tracemalloc.start()
    results = tm.forward(lat, lon, threads=threads)
    _, traced_peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    peak = status_kib("VmHWM")
    del results
    return {"traced_beyond_outputs": traced_peak - outputs, "rss_beyond_outputs": (peak - before) * 1024 - outputs}


def run_part(cpus, args):
    command = ["taskset", "-c", cpus, sys.executable, __file__, *args]
    # Every large block mapped on its own and unmapped when freed, so that the
    # resident size counts what is alive and no reused free memory hides a copy.
    env = dict(os.environ, MALLOC_MMAP_THRESHOLD_="131072")
    done = subprocess.run(command, check=True, capture_output=True, text=True, env=env)
    return json.loads(done.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpus", default="0,1", help="two processors: the first alone, then both")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--part", choices=["one", "two", "memory"], help=argparse.SUPPRESS)
    parser.add_argument("--threads", type=int, default=None, help=argparse.SUPPRESS)
    parser.add_argument("--dtype", default="float64", help=argparse.SUPPRESS)
    args = parser.parse_args()

    if args.part == "one":
        print(json.dumps(part_one(args.points, args.rounds)))
        return
    if args.part == "two":
        print(json.dumps(part_two(args.points, args.rounds)))
        return
    if args.part == "memory":
        print(json.dumps(part_memory(args.points, args.threads, args.dtype)))
        return

    first, second = args.cpus.split(",")[:2]
    common = ["--points", str(args.points), "--rounds", str(args.rounds)]
    one = run_part(first, ["--part", "one", *common])
    two = run_part(f"{first},{second}", ["--part", "two", *common])
    memory = {
        "float64, threads=1": run_part(first, ["--part", "memory", "--points", str(args.points), "--threads", "1"]),
        "float64, 2 threads": run_part(f"{first},{second}", ["--part", "memory", "--points", str(args.points),
                                                              "--threads", "2"]),
        "float32, threads=1": run_part(first, ["--part", "memory", "--points", str(args.points), "--threads", "1",
                                               "--dtype", "float32"]),
    }

    n, m1, m2 = args.points, one["medians"], two["medians"]
    print(f"{n:,} points, medians of {args.rounds} rounds; processor {first} alone, then {first},{second}; "
          f"pyproj {one['versions']['pyproj']} (PROJ {one['versions']['proj']}), numpy {one['versions']['numpy']}")
    print()
    print("| Conversion | Processors | Time | Points/s | Peer | Peer's time | Peer's time over this |")
    print("|---|---|---|---|---|---|---|")

    def row(name, processors, seconds, peer, peer_seconds):
        print(f"| {name} | {processors} | {seconds:.3f} s | {n / seconds / 1e6:.2f} M | {peer} | "
              f"{peer_seconds:.3f} s | {peer_seconds / seconds:.2f} |")

    both = "transform + get_factors"
    row("`forward` (E, N, γ, k), Redfearn", 1, m1["kestrane forward (redfearn)"], f"pyproj {both}",
        m1["pyproj transform + get_factors"])
    row("`forward` (E, N, γ, k), Krüger", 1, m1["kestrane forward (kruger)"], f"pyproj {both}",
        m1["pyproj transform + get_factors"])
    row("`forward` (E, N, γ, k), Redfearn", 1, m1["kestrane forward (redfearn)"], "pyproj transform (E, N)",
        m1["pyproj transform"])
    row("`forward` (E, N, γ, k), Krüger", 1, m1["kestrane forward (kruger)"], "pyproj transform (E, N)",
        m1["pyproj transform"])
    row("`reverse` (φ, λ, γ, k), Redfearn", 1, m1["kestrane reverse (redfearn)"],
        "pyproj inverse transform (φ, λ)", m1["pyproj transform (inverse)"])
    row("`forward` (E, N, γ, k), Redfearn, default threads", two["processors"],
        m2["kestrane forward (redfearn), default threads"], "pyproj transform (E, N), one thread",
        m2["pyproj transform"])
    row('`forward` (E, N, γ, k), `precision="double"`', 1, m1["kestrane forward (double)"],
        "pyproj transform (E, N)", m1["pyproj transform"])
    row('`reverse` (φ, λ, γ, k), `precision="double"`', 1, m1["kestrane reverse (double)"],
        "pyproj inverse transform (φ, λ)", m1["pyproj transform (inverse)"])
    row('`forward`, `precision="double"`, threads=2', two["processors"],
        m2["kestrane forward (double), threads=2"], 'the same, threads=1',
        m2["kestrane forward (double), threads=1"])
    print()
    print("Krüger's forward against pyproj on the same points, largest differences: " +
          ", ".join(f"{k} {v:.2e}" for k, v in one["agreement_kruger"].items()))
    print('precision="double" against Krüger\'s 80-bit forward, largest differences: ' +
          ", ".join(f"{k} {v:.2e}" for k, v in one["agreement_double"].items()))
    print()
    print(f"Memory of one `forward` call beyond its four outputs ({4 * n * 8 / 2**20:.1f} MiB):")
    for name, m in memory.items():
        print(f"  {name}: tracemalloc {m['traced_beyond_outputs'] / 2**20:+.2f} MiB, "
              f"peak resident {m['rss_beyond_outputs'] / 2**20:+.2f} MiB")


if __name__ == "__main__":
    main()
