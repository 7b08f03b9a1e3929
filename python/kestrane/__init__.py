"""Kestrane's transverse Mercator conversions, datum transformations between
coordinate reference systems and geodesics over numpy arrays.

The extension kestrane._kestrane holds them; this package offers them as
kestrane.* (see help(kestrane.TransverseMercator), help(kestrane.Transformer),
help(kestrane.Geod) and the rest). kestrane.geopandas converts GeoPandas'
frames; importing kestrane adds the pandas accessor df.kestrane."""

from . import _kestrane, crs
from ._kestrane import (
    DATUMS,
    GRID_PRESETS,
    ConvertError,
    GeoidGrid,
    GridFileError,
    HorizontalGrid,
    ParameterError,
    TransverseMercator,
    __version__,
    angle_text,
    from_mgrs,
    mgrs,
    read_angle,
    shift,
    utm_zone,
    zone_to_zone,
)
from .crs import (
    Geod,
    GeodesicDirect,
    GeodesicInverse,
    LineQuantities,
    Transformer,
    crs_info,
    geodesic_direct,
    geodesic_inverse,
)

__doc__ = _kestrane.__doc__ + "\n\n" + (__doc__ or "")
__all__ = crs.__all__ + [
    "TransverseMercator",
    "utm_zone",
    "zone_to_zone",
    "angle_text",
    "read_angle",
    "mgrs",
    "from_mgrs",
    "GRID_PRESETS",
    "DATUMS",
    "HorizontalGrid",
    "GeoidGrid",
    "shift",
    "ConvertError",
    "ParameterError",
    "GridFileError",
]


def __getattr__(name):
    # kestrane.geopandas on first use: GeoPandas is large and optional.
    if name == "geopandas":
        import importlib

        return importlib.import_module(".geopandas", __name__)
    raise AttributeError(f"module 'kestrane' has no attribute {name!r}")
