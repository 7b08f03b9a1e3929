"""pip install of the Python module from a checkout, offline, into any
environment whose interpreter has numpy (Debian's setuptools, pybind11-dev and
numpy; --no-build-isolation), built against the library of a build tree:

    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j 6 --target kestrane
    /usr/bin/python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation --no-index ./python

KESTRANE_BUILD_DIR names another build tree (default: build/ beside python/);
the extension finds libkestrane.so there at run time (its RPATH), or where the
library is installed.
"""

import os
import pathlib

import numpy
from setuptools import Extension, setup

here = pathlib.Path(__file__).resolve().parent
top = here.parent
build = pathlib.Path(os.environ.get("KESTRANE_BUILD_DIR", top / "build")).resolve()
library = build / "src"

sources = sorted(str(p.relative_to(here)) for p in here.glob("*.cpp"))
extension = Extension(
    "kestrane._kestrane",
    sources=sources,
    include_dirs=[str(top / "include"), str(here), numpy.get_include(), "/usr/include/pybind11"],
    library_dirs=[str(library)],
    libraries=["kestrane", "tbb"],
    runtime_library_dirs=[str(library)],
    extra_compile_args=["-std=c++20", "-O2", "-fvisibility=hidden"],
    language="c++",
)

setup(
    name="kestrane",
    version=(top / "CMakeLists.txt").read_text().split("project(Kestrane VERSION ")[1].split()[0],
    description="Transverse Mercator projections, datum transformations and geodesics in extended precision",
    packages=["kestrane"],
    package_data={"kestrane": ["py.typed", "__init__.pyi"]},
    ext_modules=[extension],
    python_requires=">=3.11",
)
