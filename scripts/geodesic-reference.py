#!/usr/bin/python3
"""Writes tests/geodesy/data/GeodesicReference.txt: random geodesics on WGS84
solved by GeographicLib's exact geodesics (Debian's geographiclib-tools,
`GeodSolve -E -p 12`), for the tests of src/geodesy/geodesic/Geodesic.cpp.

Every input is a multiple of 2^-40 (degrees) or 2^-20 (metres), written in
full, so that it is the same number in double and in extended precision.

Run: /usr/bin/python3 scripts/geodesic-reference.py > tests/geodesy/data/GeodesicReference.txt
"""
import random
import subprocess
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 60
rng = random.Random(20)


def exact(x, bits=40):
    q = Fraction(round(x * 2**bits), 2**bits)
    return format(Decimal(q.numerator) / Decimal(q.denominator), "f")


def lat(x):
    return exact(max(-90.0, min(90.0, x)))


def uniform_lat():
    import math
    return math.degrees(math.asin(rng.uniform(-1, 1)))


def solve(args, lines):
    out = subprocess.run(["GeodSolve", "-E", "-p", "12"] + args, input="\n".join(lines) + "\n",
                         capture_output=True, text=True, check=True).stdout.split("\n")
    return out[: len(lines)]


inverse = []  # (category, lat1, lon1, lat2, lon2)


def add_inverse(cat, la1, lo1, la2, lo2):
    inverse.append((cat, lat(la1), exact(lo1), lat(la2), exact(lo2)))


for _ in range(60):  # under a metre
    la, lo = uniform_lat() * 0.99, rng.uniform(-180, 180)
    d = 10 ** rng.uniform(-8, -5.2)
    add_inverse("short", la, lo, la + d * rng.uniform(-1, 1), lo + d * rng.uniform(-1, 1))
for _ in range(80):  # metres to a few thousand kilometres
    la, lo = uniform_lat(), rng.uniform(-180, 180)
    d = 10 ** rng.uniform(-4, 1.5)
    add_inverse("ordinary", la, lo, la + d * rng.uniform(-1, 1), lo + d * rng.uniform(-1, 1))
for _ in range(80):  # anywhere to anywhere
    add_inverse("random", uniform_lat(), rng.uniform(-180, 180), uniform_lat(), rng.uniform(-180, 180))
for _ in range(120):  # long: within 40 degrees of the antipode
    la, lo = uniform_lat(), rng.uniform(-180, 180)
    add_inverse("long", la, lo, -la + rng.uniform(-40, 40), lo + 180 + rng.uniform(-40, 40))
for _ in range(100):  # nearly antipodal: within 1e-6 to 1 degree of it
    la, lo = uniform_lat(), rng.uniform(-180, 180)
    d1, d2 = 10 ** rng.uniform(-6, 0), 10 ** rng.uniform(-6, 0)
    add_inverse("antipodal", la, lo, -la + d1 * rng.uniform(-1, 1), lo + 180 + d2 * rng.uniform(-1, 1))
for _ in range(20):  # exactly antipodal latitudes, near-antipodal longitudes
    la, lo = uniform_lat(), rng.uniform(-180, 180)
    add_inverse("antipodal", la, lo, -la, lo + 180 - 10 ** rng.uniform(-6, 0))
for _ in range(60):  # both on the equator, including past (1 - f) 180 degrees
    lo = rng.uniform(-180, 180)
    d = rng.uniform(0, 180) if rng.random() < 0.5 else rng.uniform(179, 180)
    add_inverse("equator", 0, lo, 0, lo + d * rng.choice([-1, 1]))
for _ in range(50):  # along meridians
    lo = rng.uniform(-180, 180)
    add_inverse("meridian", uniform_lat(), lo, uniform_lat(), lo + rng.choice([0, 180]))
for _ in range(60):  # through or at the poles
    lo = rng.uniform(-180, 180)
    kind = rng.randrange(3)
    if kind == 0:
        add_inverse("pole", rng.choice([-90, 90]), lo, uniform_lat(), rng.uniform(-180, 180))
    elif kind == 1:
        la = rng.uniform(60, 90) * rng.choice([-1, 1])
        add_inverse("pole", la, lo, la * rng.uniform(0.5, 1), lo + 180 + rng.uniform(-1e-3, 1e-3))
    else:
        add_inverse("pole", rng.choice([-90, 90]), lo, rng.choice([-90, 90]), rng.uniform(-180, 180))

for _ in range(80):  # the hard places: the equator near the antipode, exact antipodes, near the poles
    kind = rng.randrange(4)
    lo = rng.uniform(-180, 180)
    if kind == 0:
        add_inverse("edge", 0, lo, 10 ** rng.uniform(-12, -2) * rng.choice([-1, 1]),
                    lo + 180 - 10 ** rng.uniform(-8, 0.3))
    elif kind == 1:
        la = uniform_lat()
        add_inverse("edge", la, lo, -la, lo + 180 - rng.choice([0, 10 ** rng.uniform(-10, -1)]))
    elif kind == 2:
        la = (90 - 10 ** rng.uniform(-9, -3)) * rng.choice([-1, 1])
        add_inverse("edge", la, lo, uniform_lat(), rng.uniform(-180, 180))
    else:
        add_inverse("edge", uniform_lat(), lo, uniform_lat(), lo + 180)

# Nearly east-west lines near the equator, where λ12 turns up to 30,000 times
# as fast as α1: with α1 found to its last digit, λ12 may still be 1e-14 off,
# 60 nm along the parallel, unless the distance follows the residual.
for la1, lo1, la2, lo2 in [
    (-0.00078679002699275199, 132.9859475549444, -0.00080101882257381659, 106.99372075726139),
    (-6.1339490727989728e-05, -134.29723394599341, 0.00018702719063243994, -107.99327819161451),
    (-0.0010429152245040312, 101.56092057371544, -0.0005870360156859523, 77.066585318730546),
    (-0.0014772292974400926, -100.78697118248387, -0.001001398794343585, -76.514080831390146),
    (0.0015269235318725008, -73.897000705051369, 0.0015806015816546403, -58.812761289858031),
    (0.00018024393590930249, -77.819805692631888, 0.00013800307322080758, -58.000205997892955),
    (0.00090778222503461756, 59.700849446490977, 0.00087458091736281063, 36.278429389442756),
    (-0.0014909813050820906, -114.01517952062501, -0.00099146636189216086, -88.370867200080752),
    (0.0011809885082818196, -23.492735346094907, 0.001134174051454298, -44.91373920339489),
    (0.0021597978239983576, -42.376115838788756, 0.00211857186182069, -51.135119935322436),
    (0.001567470884903594, 146.82871586781999, 0.0015863698716858923, 134.78864249646099),
    (-0.0011942673389727892, 8.4032425165704598, -0.00093231143301542876, -10.772518243450962),
    (0.00018282893106731836, 137.06134252500561, 0.00019820347458002807, 112.18917182260073),
    (0.0012801958847563049, 92.911196633242994, 0.0014783954237992101, 76.341729105051456),
    (-0.0011798537471906577, 78.388159261394549, -0.0010205182000094458, 56.396559036019625),
]:
    add_inverse("near-equator", la1, lo1, la2, lo2)

direct = []  # (category, lat1, lon1, azi1, s12)
for _ in range(80):
    direct.append(("random", lat(uniform_lat()), exact(rng.uniform(-180, 180)),
                   exact(rng.uniform(-180, 180)), exact(10 ** rng.uniform(-3, 7.3), 20)))
for _ in range(40):  # up to twice round
    direct.append(("long", lat(uniform_lat()), exact(rng.uniform(-180, 180)),
                   exact(rng.uniform(-180, 180)), exact(rng.uniform(1.5e7, 8e7), 20)))
for _ in range(30):  # from the equator, the poles, and due north, east, south, west
    la = rng.choice([0, 90, -90, uniform_lat()])
    az = rng.choice([0, 90, 180, -90, rng.uniform(-180, 180)])
    direct.append(("special", lat(la), exact(rng.uniform(-180, 180)), exact(az),
                   exact(rng.uniform(0, 4e7), 20)))

inv = solve(["-i"], [" ".join(r[1:]) for r in inverse])
dirs = solve([], [" ".join(r[1:]) for r in direct])

print("# Geodesics on WGS84 (a = 6378137 m, f = 1/298.257223563) by GeographicLib 2.1.2's")
print("# exact geodesics: `GeodSolve -E -i -p 12` (inverse) and `GeodSolve -E -p 12` (direct),")
print("# made by scripts/geodesic-reference.py (which says how); inputs are exact binary fractions.")
print("# inverse CATEGORY LAT1 LON1 LAT2 LON2 AZI1 AZI2 S12")
print("# direct CATEGORY LAT1 LON1 AZI1 S12 LAT2 LON2 AZI2")
for r, o in zip(inverse, inv):
    print("inverse", " ".join(r), o)
for r, o in zip(direct, dirs):
    print("direct", " ".join(r), o)
