"""Datum transformations between coordinate reference systems and geodesics,
in pyproj's shape, over the library's datum chain and geodesics.

A system is an EPSG code ("EPSG:28356" or 28356) or a name Kestrane knows
("GDA2020"); kestrane-convert datum --list shows them all.
"""

from __future__ import annotations

import math
from collections import namedtuple
from typing import Any, Iterable, Iterator, Optional, Tuple

import numpy as np

from . import _kestrane

__all__ = [
    "Transformer",
    "Geod",
    "geodesic_inverse",
    "geodesic_direct",
    "GeodesicInverse",
    "GeodesicDirect",
    "LineQuantities",
    "crs_info",
]


def _system(crs, keyword: str):
    """A system as the native calls take it: an EPSG code or a name as given,
    or the EPSG code of a CRS object that has one (pyproj.CRS, a GeoDataFrame's
    .crs: anything with to_epsg())."""
    to_epsg = getattr(crs, "to_epsg", None)
    if to_epsg is None or not callable(to_epsg):
        return crs
    code = to_epsg()
    if code is None:
        name = getattr(crs, "name", None)
        raise _kestrane.ParameterError(f"{keyword}: the CRS {name!r} has no EPSG code")
    return int(code)


def crs_info(crs) -> dict:
    """What Kestrane knows of a system (an EPSG code, a name, or a CRS object
    with an EPSG code): its code, EPSG's name, datum, kind, axis order and,
    for a projected one, its zone and false northing."""
    return _kestrane._describe_crs(_system(crs, "crs"))


class Transformer:
    """The datum chain from one coordinate reference system to another.

    Build it with Transformer.from_crs. The coordinates go in and come out in
    each system's own axis order, as EPSG defines it (EPSG:4283 latitude,
    longitude; EPSG:28356 easting, northing; EPSG:7842 X, Y, Z), unless
    always_xy=True, which takes and gives longitude, latitude (easting,
    northing) as pyproj does. Heights are ellipsoidal unless height_in or
    height_out says "ahd"; a point without one is taken at 0. It pickles by
    its arguments (each file by its path), so a Dask worker rebuilds it and
    reads the files itself, once per process.
    """

    def __init__(self, crs_from, crs_to, *, always_xy: bool = False, epoch: Optional[float] = None,
                 to_epoch: Optional[float] = None, grid=None, grid_from=None, grid_to=None, geoid=None,
                 height_in: str = "ellipsoidal", height_out: str = "ellipsoidal", geoid_error=None,
                 geoid_interpolation: str = "bilinear"):
        crs_from, crs_to = _system(crs_from, "crs_from"), _system(crs_to, "crs_to")
        grid_from, grid_to = _system(grid_from, "grid_from"), _system(grid_to, "grid_to")
        self._arguments = (crs_from, crs_to, bool(always_xy), epoch, to_epoch, grid)
        self._files = dict(grid_from=grid_from, grid_to=grid_to, geoid=geoid, height_in=height_in,
                           height_out=height_out, geoid_error=geoid_error,
                           geoid_interpolation=geoid_interpolation)
        self._chain = _kestrane._Chain(crs_from, crs_to, epoch, to_epoch, grid, **self._files)
        self.always_xy = bool(always_xy)
        self.source_crs = self._chain.source
        self.target_crs = self._chain.target
        self._ahd = "ahd" in (height_in, height_out)
        self._uncertainty = geoid_error is not None

    @classmethod
    def from_crs(cls, crs_from, crs_to, *, always_xy: bool = False, epoch: Optional[float] = None,
                 to_epoch: Optional[float] = None, grid=None, grid_from=None, grid_to=None, geoid=None,
                 height_in: str = "ellipsoidal", height_out: str = "ellipsoidal", geoid_error=None,
                 geoid_interpolation: str = "bilinear") -> "Transformer":
        """The transformer from crs_from to crs_to: each an EPSG code
        ("EPSG:28356" or 28356), a name Kestrane knows ("GDA2020", "GDA94 /
        MGA zone 56"), or a CRS object with an EPSG code (pyproj.CRS, a
        GeoDataFrame's .crs), taken by that code.

        epoch: the decimal year of the coordinates where a system is ITRF2014
        or ATRF2014 (required there); to_epoch: the output's, where it is such
        a frame at another epoch.

        grid: a horizontal grid file (path; NTv2 .gsb or PROJ's GeoTIFF .tif,
        told by its content) in place of the 7-parameter step it models: the
        step between the datums the file names (NTv2's SYSTEM_F and SYSTEM_T,
        a GeoTIFF's EPSG codes). grid_from, grid_to: those datums (a name or
        an EPSG code) for a file that does not name them.

        geoid: a geoid file (AUSGeoid2020's .gsb, GTX, GeoTIFF) for heights on
        the Australian Height Datum, H = h - N: height_in="ahd" takes the
        heights given as AHD (N at the point given), height_out="ahd" gives
        AHD heights (N at the point found); "ellipsoidal" (the default) takes
        or gives ellipsoidal heights. geoid_error: N's uncertainty grid
        (AUSGeoid2020's _error.gsb), whose value at the AHD end transform()
        gives as a fourth array. geoid_interpolation: "bilinear" (as PROJ's
        vgridshift) or "bicubic". These are kestrane-convert datum's --grid,
        --grid-from, --grid-to, --geoid, --height-in, --height-out,
        --geoid-error and --interpolation.

        Raises kestrane.ParameterError for what cannot be carried out (an
        unknown code, WGS 84's ensemble to another datum, an epoch where no
        end has one, a file that cannot be used, a grid for no step of the
        path) with the reason.
        """
        return cls(crs_from, crs_to, always_xy=always_xy, epoch=epoch, to_epoch=to_epoch, grid=grid,
                   grid_from=grid_from, grid_to=grid_to, geoid=geoid, height_in=height_in,
                   height_out=height_out, geoid_error=geoid_error, geoid_interpolation=geoid_interpolation)

    def __reduce__(self):
        crs_from, crs_to, always_xy, epoch, to_epoch, grid = self._arguments
        files = {k: (str(v) if k in ("geoid", "geoid_error") and v is not None else v)
                 for k, v in self._files.items()}
        return (_rebuild, (crs_from, crs_to, always_xy, epoch, to_epoch,
                           None if grid is None else str(grid), files))

    def __repr__(self) -> str:
        return (f"kestrane.Transformer.from_crs({self.source_crs['name']!r} (EPSG:{self.source_crs['code']}), "
                f"{self.target_crs['name']!r} (EPSG:{self.target_crs['code']}), always_xy={self.always_xy})")

    def _swaps(self, crs) -> bool:
        return self.always_xy and crs["axes"] == "latitude, longitude"

    def transform(self, xx, yy, zz=None, *, errors: str = "raise", threads: Optional[int] = None):
        """The points transformed: (xx, yy) or, with zz or a geocentric end,
        (xx, yy, zz), each a float64 array of the inputs' broadcast shape
        (a numpy scalar for scalars); with geoid_error, N's uncertainty (m)
        after them. AHD heights need zz.

        errors="raise" raises kestrane.ConvertError for the first point
        without an answer (its index in the message and in .index); "nan"
        gives NaN there. A missing value (NaN, None, pandas.NA) is a point
        without an answer; a masked array's masked points stay masked. threads: at most that many
        threads (None: every processor the process may use).
        """
        source, target = self.source_crs, self.target_crs
        if zz is None and source["kind"] == "geocentric":
            raise TypeError("transform: geocentric coordinates need zz (Z)")
        if zz is None and self._ahd:
            raise TypeError("transform: AHD heights (height_in or height_out \"ahd\") need zz, the heights")
        a, b = (yy, xx) if self._swaps(source) else (xx, yy)
        if zz is None and target["kind"] != "geocentric":
            # On height 0, and only the two coordinates computed into arrays.
            r0, r1 = self._chain.transform(a, b, None, threads=threads, errors=errors)
            return (r1, r0) if self._swaps(target) else (r0, r1)
        c = 0.0 if zz is None else zz
        r0, r1, r2, *uncertainty = self._chain.transform(a, b, c, threads=threads, errors=errors)
        if self._swaps(target):
            r0, r1 = r1, r0
        return (r0, r1, r2, *uncertainty)

    def itransform(self, points: Iterable, *, errors: str = "raise",
                   threads: Optional[int] = None) -> Iterator[tuple]:
        """Each point of an iterable of (x, y) or (x, y, z) tuples, transformed."""
        rows = [tuple(p) for p in points]
        if not rows:
            return iter(())
        width = len(rows[0])
        if width not in (2, 3) or any(len(r) != width for r in rows):
            raise ValueError("itransform: every point has 2 or 3 coordinates, all alike")
        columns = np.array(rows, dtype=float).T
        result = self.transform(*columns, errors=errors, threads=threads)
        return iter(zip(*(np.asarray(r).tolist() for r in result)))


def _rebuild(crs_from, crs_to, always_xy, epoch, to_epoch, grid, files=None):
    return Transformer(crs_from, crs_to, always_xy=always_xy, epoch=epoch, to_epoch=to_epoch, grid=grid,
                       **(files or {}))


# The ellipsoids Geod knows by name (pyproj's names, and Kestrane's).
_ELLIPSOIDS = {
    "GRS80": (6378137.0, 1 / 298.257222101),
    "WGS84": (6378137.0, 1 / 298.257223563),
    "WGS72": (6378135.0, 1 / 298.26),
    "aust_SA": (6378160.0, 1 / 298.25),
    "ANS": (6378160.0, 1 / 298.25),
}


GeodesicInverse = namedtuple("GeodesicInverse", ["distance", "azimuth12", "azimuth21"])
GeodesicDirect = namedtuple("GeodesicDirect", ["latitude2", "longitude2", "azimuth21"])
LineQuantities = namedtuple("LineQuantities", [
    "distance", "azimuth12", "azimuth21", "plane_distance", "plane_bearing", "grid_bearing12",
    "grid_bearing21", "line_scale", "arc_to_chord1", "arc_to_chord2"])


class Geod:
    """Geodesics on an ellipsoid, in pyproj.Geod's shape: Geod(ellps="GRS80"),
    Geod(a=..., f=...) (or rf= the inverse flattening, b= the semi-minor
    axis), or Geod(crs="EPSG:7844") for a system's datum's ellipsoid.

    inv and fwd take longitudes before latitudes and give azimuths in
    (-180, 180], the second one the back azimuth at the far point, as pyproj
    does; geodesic_inverse and geodesic_direct give kestrane-convert
    geodesic's order and conventions.
    """

    def __init__(self, ellps: Optional[str] = None, *, a: Optional[float] = None,
                 f: Optional[float] = None, rf: Optional[float] = None, b: Optional[float] = None,
                 crs=None):
        if crs is not None:
            info = crs_info(crs)
            a, f = info["a"], info["f"]
        elif a is not None:
            if f is None and rf is not None:
                f = 1 / rf
            elif f is None and b is not None:
                f = (a - b) / a
            elif f is None:
                f = 0.0
        else:
            name = "GRS80" if ellps is None else ellps
            if name not in _ELLIPSOIDS:
                raise _kestrane.ParameterError(
                    f"ellps: unknown ellipsoid {name!r} ({', '.join(_ELLIPSOIDS)})")
            a, f = _ELLIPSOIDS[name]
        self.a, self.f = float(a), float(f)
        self.b = self.a * (1 - self.f)
        self._geodesic = _kestrane._Geodesic(self.a, self.f)

    def __reduce__(self):
        return (_geod, (self.a, self.f))

    def __repr__(self) -> str:
        return f"kestrane.Geod(a={self.a!r}, f={self.f!r})"

    def inv(self, lons1, lats1, lons2, lats2, *, errors: str = "raise", threads: Optional[int] = None):
        """(az12, az21, dist): the forward azimuth at point 1, the back azimuth
        at point 2 (towards point 1), degrees in (-180, 180], and the distance
        in metres."""
        dist, az12, az21 = self._geodesic.inverse(lats1, lons1, lats2, lons2, signed_azimuths=True,
                                                  threads=threads, errors=errors)
        return az12, az21, dist

    def fwd(self, lons, lats, az, dist, *, errors: str = "raise", threads: Optional[int] = None):
        """(lons2, lats2, az21): the end of the geodesic from (lons, lats) with
        azimuth az and length dist, and the back azimuth there."""
        lat2, lon2, az21 = self._geodesic.direct(lats, lons, az, dist, signed_azimuths=True,
                                                 threads=threads, errors=errors)
        return lon2, lat2, az21


def _geod(a, f):
    return Geod(a=a, f=f)


def geodesic_inverse(lat1, lon1, lat2, lon2, *, ellps: str = "GRS80", a=None, f=None,
                     errors: str = "raise", threads: Optional[int] = None) -> GeodesicInverse:
    """(distance, azimuth12, azimuth21) as kestrane-convert geodesic --inverse
    gives them: latitude before longitude, azimuths in [0, 360), azimuth21 the
    reverse azimuth at point 2 towards point 1."""
    g = Geod(ellps, a=a, f=f)
    dist, az12, az21 = g._geodesic.inverse(lat1, lon1, lat2, lon2, threads=threads, errors=errors)
    return GeodesicInverse(dist, az12, az21)


def geodesic_direct(lat1, lon1, azimuth12, distance, *, ellps: str = "GRS80", a=None, f=None,
                    errors: str = "raise", threads: Optional[int] = None) -> GeodesicDirect:
    """(latitude2, longitude2, azimuth21) as kestrane-convert geodesic --direct
    gives them."""
    g = Geod(ellps, a=a, f=f)
    lat2, lon2, az21 = g._geodesic.direct(lat1, lon1, azimuth12, distance, threads=threads,
                                          errors=errors)
    return GeodesicDirect(lat2, lon2, az21)


def _line(self, lat1, lon1, lat2, lon2, *, errors: str = "raise", threads: Optional[int] = None):
    """The ten quantities of kestrane-convert line --in geo between each pair
    of points (LineQuantities of arrays): distance, azimuth12, azimuth21,
    plane_distance, plane_bearing, grid_bearing12, grid_bearing21, line_scale,
    arc_to_chord1, arc_to_chord2 (azimuths and bearings in degrees, arc to
    chord in seconds)."""
    return LineQuantities(*self._line(False, lat1, lon1, lat2, lon2, threads=threads, errors=errors))


def _line_grid(self, e1, n1, e2, n2, *, errors: str = "raise", threads: Optional[int] = None):
    """The same as line, between points given by easting and northing
    (kestrane-convert line --in grid)."""
    return LineQuantities(*self._line(True, e1, n1, e2, n2, threads=threads, errors=errors))


_kestrane.TransverseMercator.line = _line
_kestrane.TransverseMercator.line_grid = _line_grid


def _register_pandas_accessor():
    try:
        import pandas as pd
    except ImportError:  # pandas is optional
        return

    @pd.api.extensions.register_dataframe_accessor("kestrane")
    class KestraneAccessor:
        """df.kestrane.transform(crs_from, crs_to, x="lon", y="lat", z=None):
        a new frame, the input's columns and index with the results beside
        them, named after the target datum (gda2020_easting, ...). The
        keywords of Transformer.from_crs (grid, geoid, height_out, ...) pass
        through; with geoid_error, N's uncertainty is the column
        gda2020_height_uncertainty."""

        def __init__(self, frame):
            self._frame = frame

        def transform(self, crs_from, crs_to, x: str = "lon", y: str = "lat", z: Optional[str] = None,
                      *, epoch=None, to_epoch=None, grid=None, errors: str = "raise", threads=None, **options):
            t = Transformer.from_crs(crs_from, crs_to, always_xy=True, epoch=epoch, to_epoch=to_epoch,
                                     grid=grid, **options)
            frame = self._frame
            zz = None if z is None else frame[z].to_numpy(dtype=float, na_value=np.nan)
            result = t.transform(frame[x].to_numpy(dtype=float, na_value=np.nan),
                                 frame[y].to_numpy(dtype=float, na_value=np.nan), zz,
                                 errors=errors, threads=threads)
            target = t.target_crs
            prefix = target["datum"].lower() + "_"
            names = {"latitude, longitude": ["longitude", "latitude", "height"],
                     "easting, northing": ["easting", "northing", "height"],
                     "x, y, z": ["x", "y", "z"]}[target["axes"]] + ["height_uncertainty"]
            out = frame.copy()
            for name, values in zip(names, result):
                out[prefix + name] = np.asarray(values)
            return out


_register_pandas_accessor()
