"""Kestrane's transverse Mercator conversions over numpy arrays.

The extension kestrane._kestrane holds them; this package offers them as
kestrane.* (see help(kestrane.TransverseMercator) and the rest)."""

from . import _kestrane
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
    read_angle,
    shift,
    utm_zone,
    zone_to_zone,
)

__doc__ = _kestrane.__doc__
__all__ = [
    "TransverseMercator",
    "utm_zone",
    "zone_to_zone",
    "angle_text",
    "read_angle",
    "GRID_PRESETS",
    "DATUMS",
    "HorizontalGrid",
    "GeoidGrid",
    "shift",
    "ConvertError",
    "ParameterError",
    "GridFileError",
]
