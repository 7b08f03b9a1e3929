"""What the module's tests share: kestrane-convert as the reference, exact
decimal texts of float64 values, and the check of a float64 result against a
printed one."""

import os
import pathlib
import subprocess
from decimal import Decimal, getcontext

import numpy as np

import kestrane

getcontext().prec = 80


def convert_program():
    """kestrane-convert of the same build: $KESTRANE_CONVERT (CTest sets it),
    else the one of the build tree whose python/kestrane/ the package is in."""
    program = os.environ.get("KESTRANE_CONVERT")
    if program:
        return program
    return str(pathlib.Path(kestrane.__file__).resolve().parents[2] / "src" / "cli" / "kestrane-convert")


def run_convert(args, text):
    """kestrane-convert's standard output for `text` on its standard input."""
    done = subprocess.run([convert_program(), *args], input=text.encode(), capture_output=True, check=True)
    return done.stdout.decode()


def exact_text(value):
    """The exact decimal value of a float64, which kestrane-convert reads back
    as that same number in extended precision."""
    return format(Decimal(float(value)), "f")


def exact_lines(x, y):
    return "".join(f"{exact_text(a)} {exact_text(b)}\n" for a, b in zip(np.ravel(x), np.ravel(y)))


def assert_printed(values, texts, decimals):
    """Each float64 value is the extended-precision result that was printed as
    the text: the text is that result rounded to `decimals` places (from its
    18-digit expansion, as kestrane-convert rounds), and the value that result
    rounded to float64. So they lie within half a unit of the last printed
    place, half a unit of the 18th digit and half a float64 ulp of each other."""
    values = np.ravel(np.asarray(values, dtype=np.float64))
    assert len(values) == len(texts)
    place = Decimal(1).scaleb(-decimals) / 2
    ulps = np.spacing(np.abs(values))
    bad = []
    for i, (value, text) in enumerate(zip(values, texts)):
        printed = Decimal(text)
        digit18 = Decimal(1).scaleb(printed.adjusted() - 17) / 2 if printed else 0
        if abs(Decimal(float(value)) - printed) > place + digit18 + Decimal(float(ulps[i])) / 2:
            bad.append((i, float(value), text))
            if len(bad) == 5:
                break
    assert not bad, f"values that are not the printed results (index, value, text): {bad}"


def columns(output, count):
    """The first `count` blank-separated columns of kestrane-convert's lines."""
    rows = [line.split()[:count] for line in output.splitlines()]
    return [list(column) for column in zip(*rows)]
