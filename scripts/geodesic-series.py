#!/usr/bin/python3
"""Derives the series of Karney's geodesic method in exact rational arithmetic
and writes them as src/geodesy/geodesic/GeodesicSeries.h.

C. F. F. Karney (2013), "Algorithms for geodesics", J. Geodesy 87, 43-55,
eqs. (7) and (8) and the series of I1, I2 and I3: with z = exp(2i sigma) and the small
parameter eps, sqrt(1 + k^2 sin^2 sigma) = |1 - eps z| / (1 - eps), so each
integrand is a Laurent polynomial in z whose coefficients are power series in
eps (and, for I3, in the third flattening n, with f = 2n/(1 + n)).

  I1: sqrt(1 + k^2 sin^2 s)           = |1 - eps z| / (1 - eps)
  I2: 1 / sqrt(1 + k^2 sin^2 s)       = (1 - eps) / |1 - eps z|
  I3: (2 - f) / (1 + (1 - f) sqrt(.)) = 2(1 - eps) / ((1 + n)(1 - eps) + (1 - n)|1 - eps z|)

An integrand c0 + sum_m c_m (z^m + z^-m) integrates to c0 (sigma + sum_m
(c_m / (m c0)) sin 2m sigma), which gives A and C_m. The reverted series
sigma = tau + sum_l C'_l sin 2l tau of tau = sigma + sum_m C1_m sin 2m sigma
has C'_l = (1/l) [z^-l] exp(l sum_m C1_m (z^m - z^-m)) (the Fourier
coefficient of sigma - tau, integrated by parts).

The series are carried to eps^MAX (I1, I2, the reversion) and to total degree
MAX - 1 in eps and n (I3, which is multiplied by f); a routine of order N
sums the terms to eps^N and to total degree N - 1.

Run: /usr/bin/python3 scripts/geodesic-series.py > src/geodesy/geodesic/GeodesicSeries.h
"""
from fractions import Fraction as Q
from decimal import Decimal, getcontext
import sys

MAX = 12
getcontext().prec = 40


def binom(alpha, j):
    r = Q(1)
    for i in range(j):
        r = r * (alpha - i) / (i + 1)
    return r


# A Laurent series: dict {(m, i, j): coefficient} for z^m eps^i n^j, truncated
# at i + j <= deg.
def mul(a, b, deg):
    r = {}
    for (m1, i1, j1), c1 in a.items():
        for (m2, i2, j2), c2 in b.items():
            if i1 + j1 + i2 + j2 > deg:
                continue
            k = (m1 + m2, i1 + i2, j1 + j2)
            r[k] = r.get(k, 0) + c1 * c2
    return {k: v for k, v in r.items() if v != 0}


def add(a, b, s=1):
    r = dict(a)
    for k, v in b.items():
        r[k] = r.get(k, 0) + s * v
    return {k: v for k, v in r.items() if v != 0}


def scale(a, s):
    return {k: v * s for k, v in a.items()}


def modulus(power, deg):
    """|1 - eps z|^(2 power) = (1 - eps z)^power (1 - eps/z)^power."""
    r = {}
    for p in range(deg + 1):
        for q in range(deg + 1 - p):
            c = binom(power, p) * binom(power, q) * (-1) ** (p + q)
            if c:
                k = (p - q, p + q, 0)
                r[k] = r.get(k, 0) + c
    return r


def coefficient(series, m):
    """The coefficient of z^m, as {(i, j): c}."""
    return {(i, j): c for (mm, i, j), c in series.items() if mm == m}


def poly_mul(a, b, deg):
    r = {}
    for (i1, j1), c1 in a.items():
        for (i2, j2), c2 in b.items():
            if i1 + j1 + i2 + j2 <= deg:
                r[(i1 + i2, j1 + j2)] = r.get((i1 + i2, j1 + j2), 0) + c1 * c2
    return {k: v for k, v in r.items() if v != 0}


def poly_inverse(a, deg):
    """1/a for a with constant term 1."""
    assert a[(0, 0)] == 1
    rest = {k: -v for k, v in a.items() if k != (0, 0)}
    r, term = {(0, 0): Q(1)}, {(0, 0): Q(1)}
    for _ in range(deg):
        term = poly_mul(term, rest, deg)
        for k, v in term.items():
            r[k] = r.get(k, 0) + v
    return r


def integrate(series, deg, mmax):
    """A (the constant term) and C_m = c_m / (m c0) for m = 1..mmax."""
    c0 = coefficient(series, 0)
    inv = poly_inverse(c0, deg)
    cs = [poly_mul(coefficient(series, m), inv, deg) for m in range(1, mmax + 1)]
    return c0, [{k: v / (m + 1) for k, v in c.items()} for m, c in enumerate(cs)]


def eps_series(deg, power):
    return modulus(power, deg)


one_minus_eps = {(0, 0, 0): Q(1), (0, 1, 0): Q(-1)}

# I1: |1 - eps z| / (1 - eps); A1 (1 - eps) is the constant term of |1 - eps z|.
s1 = eps_series(MAX, Q(1, 2))
a1, c1 = integrate(s1, MAX, MAX)
# I2: (1 - eps)/|1 - eps z|; A2/(1 - eps) is the constant term of 1/|1 - eps z|.
s2 = eps_series(MAX, Q(-1, 2))
a2, c2 = integrate(s2, MAX, MAX)

# The reversion, in eps alone.
c1p = []
for l in range(1, MAX + 1):
    x = {}
    for m, c in enumerate(c1, start=1):
        for (i, j), v in c.items():
            x[(m, i, j)] = x.get((m, i, j), 0) + l * v
            x[(-m, i, j)] = x.get((-m, i, j), 0) - l * v
    e, term = {(0, 0, 0): Q(1)}, {(0, 0, 0): Q(1)}
    for k in range(1, MAX + 1):
        term = scale(mul(term, x, MAX), Q(1, k))
        e = add(e, term)
    c1p.append({k: v / l for k, v in coefficient(e, -l).items()})

# I3, to total degree MAX - 1.
D3 = MAX - 1
s = eps_series(D3, Q(1, 2))
den = add(mul({(0, 0, 0): Q(1), (0, 0, 1): Q(1)}, one_minus_eps, D3),
          mul({(0, 0, 0): Q(1), (0, 0, 1): Q(-1)}, s, D3))
e = add(scale(den, Q(1, 2)), {(0, 0, 0): Q(-1)})  # den = 2 (1 + e)
inv, term = {(0, 0, 0): Q(1)}, {(0, 0, 0): Q(1)}
for _ in range(D3):
    term = scale(mul(term, e, D3), -1)
    inv = add(inv, term)
s3 = mul(one_minus_eps, inv, D3)
a3, c3 = integrate(s3, D3, D3)


def lit(q):
    if q.denominator == 1 and abs(q.numerator) < 2**63:
        return "%d.0L" % q.numerator
    if abs(q.numerator) < 2**63 and q.denominator < 2**63:
        return "%d.0L / %d" % (q.numerator, q.denominator)
    return "%sL" % format(Decimal(q.numerator) / Decimal(q.denominator), ".27e")


def eps_row(poly, start=0):
    return [poly.get((i, 0), Q(0)) for i in range(start, MAX + 1)]


out = sys.stdout
out.write("""#pragma once
// The series of Karney's geodesic method, derived in exact rational arithmetic
// by scripts/geodesic-series.py (which says how) and written by it: do not edit.
// C. F. F. Karney (2013), "Algorithms for geodesics", J. Geodesy 87, 43-55,
// the series of I1, I2, I3 and of the reversion of I1, carried to order %d.

namespace kestrane::geodesic_series {

inline constexpr int kMaxOrder = %d;

""" % (MAX, MAX))


def emit_vector(name, comment, row):
    out.write("// %s\n" % comment)
    out.write("inline constexpr long double %s[kMaxOrder + 1] = {\n" % name)
    for q in row:
        out.write("    %s,\n" % lit(q))
    out.write("};\n\n")


def emit_matrix(name, comment, rows, width):
    out.write("// %s\n" % comment)
    out.write("inline constexpr long double %s[kMaxOrder + 1][%s] = {\n" % (name, width))
    out.write("    {},\n")
    for row in rows:
        out.write("    {%s},\n" % ", ".join(lit(q) for q in row))
    out.write("};\n\n")


emit_vector("kA1", "A1 (1 - eps) = sum_i kA1[i] eps^i", eps_row(a1))
emit_matrix("kC1", "C1_l = sum_i kC1[l][i] eps^i, l = 1..kMaxOrder",
            [eps_row(c) for c in c1], "kMaxOrder + 1")
emit_matrix("kC1Prime", "C1'_l = sum_i kC1Prime[l][i] eps^i (the reverted series)",
            [eps_row(c) for c in c1p], "kMaxOrder + 1")
emit_vector("kA2", "A2 / (1 - eps) = sum_i kA2[i] eps^i", eps_row(a2))
emit_matrix("kC2", "C2_l = sum_i kC2[l][i] eps^i", [eps_row(c) for c in c2],
            "kMaxOrder + 1")


def bivariate(poly):
    return [[poly.get((i, j), Q(0)) for j in range(MAX)] for i in range(MAX)]


out.write("// A3 = sum_{i,j} kA3[i][j] eps^i n^j, i + j <= kMaxOrder - 1\n")
out.write("inline constexpr long double kA3[kMaxOrder][kMaxOrder] = {\n")
for row in bivariate(a3):
    out.write("    {%s},\n" % ", ".join(lit(q) for q in row))
out.write("};\n\n")
out.write("// C3_l = sum_{i,j} kC3[l][i][j] eps^i n^j, l = 1..kMaxOrder - 1, i + j <= kMaxOrder - 1\n")
out.write("inline constexpr long double kC3[kMaxOrder][kMaxOrder][kMaxOrder] = {\n    {},\n")
for c in c3[:MAX - 1]:
    out.write("    {\n")
    for row in bivariate(c):
        out.write("        {%s},\n" % ", ".join(lit(q) for q in row))
    out.write("    },\n")
out.write("};\n\n}  // namespace kestrane::geodesic_series\n")

# A check against the paper's printed sixth-order terms.
assert a1[(2, 0)] == Q(1, 4) and a1[(6, 0)] == Q(1, 256)
assert c1[0][(1, 0)] == Q(-1, 2) and c1[0][(3, 0)] == Q(3, 16) and c1[0][(5, 0)] == Q(-1, 32)
assert c1p[0][(1, 0)] == Q(1, 2) and c1p[0][(3, 0)] == Q(-9, 32) and c1p[0][(5, 0)] == Q(205, 1536)
assert a2[(2, 0)] == Q(1, 4) and a2[(4, 0)] == Q(9, 64)
assert a3[(1, 0)] == Q(-1, 2) and a3[(1, 1)] == Q(1, 2) and a3[(2, 2)] == Q(3, 8)
assert a3[(5, 0)] == Q(-3, 128)
