# Type stubs of the package kestrane: its pyproj-shaped datum
# transformations and geodesics (kestrane/crs.py) and the projection.
from os import PathLike
from typing import Any, Iterable, Iterator, NamedTuple, Optional, Protocol, Tuple, Union

import numpy as np

class _HasEpsgCode(Protocol):  # pyproj.CRS, a GeoDataFrame's .crs
    def to_epsg(self) -> Optional[int]: ...

Crs = Union[str, int, _HasEpsgCode]
ArrayLike = Any
Number = Union[float, str, None]  # a number, or its text

__version__: str
GRID_PRESETS: dict
DATUMS: dict

class ConvertError(ValueError):
    index: Any

class ParameterError(ConvertError): ...

class GeodesicInverse(NamedTuple):
    distance: Any
    azimuth12: Any
    azimuth21: Any

class GeodesicDirect(NamedTuple):
    latitude2: Any
    longitude2: Any
    azimuth21: Any

class LineQuantities(NamedTuple):
    distance: Any
    azimuth12: Any
    azimuth21: Any
    plane_distance: Any
    plane_bearing: Any
    grid_bearing12: Any
    grid_bearing21: Any
    line_scale: Any
    arc_to_chord1: Any
    arc_to_chord2: Any

class Transformer:
    always_xy: bool
    source_crs: dict
    target_crs: dict
    def __init__(self, crs_from: Crs, crs_to: Crs, *, always_xy: bool = ..., epoch: Optional[float] = ...,
                 to_epoch: Optional[float] = ..., grid: Any = ..., grid_from: Optional[Crs] = ...,
                 grid_to: Optional[Crs] = ..., geoid: Any = ..., height_in: str = ..., height_out: str = ...,
                 geoid_error: Any = ..., geoid_interpolation: str = ...) -> None: ...
    @classmethod
    def from_crs(cls, crs_from: Crs, crs_to: Crs, *, always_xy: bool = ..., epoch: Optional[float] = ...,
                 to_epoch: Optional[float] = ..., grid: Any = ..., grid_from: Optional[Crs] = ...,
                 grid_to: Optional[Crs] = ..., geoid: Any = ..., height_in: str = ..., height_out: str = ...,
                 geoid_error: Any = ..., geoid_interpolation: str = ...) -> "Transformer": ...
    def transform(self, xx: ArrayLike, yy: ArrayLike, zz: Optional[ArrayLike] = ..., *, errors: str = ...,
                  threads: Optional[int] = ...) -> Tuple[Any, ...]: ...
    def itransform(self, points: Iterable, *, errors: str = ..., threads: Optional[int] = ...) -> Iterator[tuple]: ...

class Geod:
    a: float
    f: float
    b: float
    def __init__(self, ellps: Optional[str] = ..., *, a: Optional[float] = ..., f: Optional[float] = ...,
                 rf: Optional[float] = ..., b: Optional[float] = ..., crs: Optional[Crs] = ...) -> None: ...
    def inv(self, lons1: ArrayLike, lats1: ArrayLike, lons2: ArrayLike, lats2: ArrayLike, *, errors: str = ...,
            threads: Optional[int] = ...) -> Tuple[Any, Any, Any]: ...
    def fwd(self, lons: ArrayLike, lats: ArrayLike, az: ArrayLike, dist: ArrayLike, *, errors: str = ...,
            threads: Optional[int] = ...) -> Tuple[Any, Any, Any]: ...

def geodesic_inverse(lat1: ArrayLike, lon1: ArrayLike, lat2: ArrayLike, lon2: ArrayLike, *, ellps: str = ...,
                     a: Optional[float] = ..., f: Optional[float] = ..., errors: str = ...,
                     threads: Optional[int] = ...) -> GeodesicInverse: ...
def geodesic_direct(lat1: ArrayLike, lon1: ArrayLike, azimuth12: ArrayLike, distance: ArrayLike, *,
                    ellps: str = ..., a: Optional[float] = ..., f: Optional[float] = ..., errors: str = ...,
                    threads: Optional[int] = ...) -> GeodesicDirect: ...
def crs_info(crs: Crs) -> dict: ...

class TransverseMercator:
    preset: str
    datum: str
    a: float
    f: float
    k0: float
    central_meridian: float
    false_easting: float
    false_northing: float
    method: str
    precision: str
    def __init__(self, preset: str = ..., *, datum: str = ..., a: Number = ..., invf: Number = ...,
                 k0: Number = ..., false_easting: Number = ..., false_northing: Number = ...,
                 central_meridian: Number = ..., zone: Optional[int] = ..., method: str = ...,
                 precision: str = ...) -> None: ...
    def forward(self, lat: ArrayLike, lon: ArrayLike, *, threads: Optional[int] = ...,
                errors: str = ...) -> Tuple[Any, Any, Any, Any]: ...
    def reverse(self, easting: ArrayLike, northing: ArrayLike, *, threads: Optional[int] = ...,
                errors: str = ...) -> Tuple[Any, Any, Any, Any]: ...
    def line(self, lat1: ArrayLike, lon1: ArrayLike, lat2: ArrayLike, lon2: ArrayLike, *, errors: str = ...,
             threads: Optional[int] = ...) -> LineQuantities: ...
    def line_grid(self, e1: ArrayLike, n1: ArrayLike, e2: ArrayLike, n2: ArrayLike, *, errors: str = ...,
                  threads: Optional[int] = ...) -> LineQuantities: ...

def utm_zone(lon: ArrayLike) -> Any: ...
def zone_to_zone(easting: ArrayLike, northing: ArrayLike, *, from_zone: Optional[int] = ...,
                 to_zone: Optional[int] = ..., from_central_meridian: Number = ...,
                 to_central_meridian: Number = ..., preset: str = ..., datum: str = ..., a: Number = ...,
                 invf: Number = ..., k0: Number = ..., false_easting: Number = ..., false_northing: Number = ...,
                 method: str = ..., threads: Optional[int] = ..., errors: str = ...) -> Tuple[Any, Any, Any, Any]: ...
def angle_text(values: ArrayLike, mask: str = ..., decimals: int = ..., *, pods: Optional[int] = ...) -> Any: ...
def read_angle(texts: ArrayLike, mask: str = ..., decimals: int = ..., *, pods: Optional[int] = ...,
               errors: str = ...) -> Any: ...
def mgrs(lat: ArrayLike, lon: ArrayLike, resolution: int = ..., *, spaced: bool = ..., threads: Optional[int] = ...,
         errors: str = ...) -> Any: ...
def from_mgrs(texts: ArrayLike, centre: bool = ..., *, threads: Optional[int] = ...,
              errors: str = ...) -> Tuple[Any, Any]: ...

class GridFileError(ValueError): ...

class HorizontalGrid:
    format: str
    sub_grids: int
    def __init__(self, path: str) -> None: ...
    def forward(self, lat: ArrayLike, lon: ArrayLike, *, threads: Optional[int] = ...,
                errors: str = ...) -> Tuple[Any, Any]: ...
    def reverse(self, lat: ArrayLike, lon: ArrayLike, *, threads: Optional[int] = ...,
                errors: str = ...) -> Tuple[Any, Any]: ...

class GeoidGrid:
    format: str
    interpolation: str
    def __init__(self, path: str, interpolation: str = ...) -> None: ...
    def separation(self, lat: ArrayLike, lon: ArrayLike, *, threads: Optional[int] = ...,
                   errors: str = ...) -> Any: ...
    def geoid_height(self, lat: ArrayLike, lon: ArrayLike, h: ArrayLike, *, threads: Optional[int] = ...,
                     errors: str = ...) -> Any: ...
    def ellipsoidal_height(self, lat: ArrayLike, lon: ArrayLike, height: ArrayLike, *,
                           threads: Optional[int] = ..., errors: str = ...) -> Any: ...

def shift(lat: ArrayLike, lon: ArrayLike, grid: Union[HorizontalGrid, str, PathLike], *, inverse: bool = ...,
          threads: Optional[int] = ..., errors: str = ...) -> Tuple[Any, Any]: ...
