"""GeoPandas' frames and series to another system through Kestrane's datum
chain: kestrane.geopandas.to_crs(gdf, "EPSG:7856") moves every coordinate of
every point, line and polygon (their holes, the parts of multi-part
geometries, Z where there is one) as Transformer.from_crs(gdf.crs, ...,
always_xy=True) would, and sets the new crs."""

from __future__ import annotations

from typing import Optional

import geopandas
from shapely.ops import transform as _shapely_transform

from .crs import Transformer, _system

__all__ = ["to_crs"]


def _source_code(data) -> int:
    if data.crs is None:
        raise ValueError("to_crs: the data has no crs; set it first (set_crs)")
    return _system(data.crs, "to_crs: the data's crs")


def to_crs(data, crs, *, epoch: Optional[float] = None, to_epoch: Optional[float] = None,
           grid=None, errors: str = "raise"):
    """A copy of the GeoDataFrame or GeoSeries with every geometry in `crs`
    (an EPSG code or a name Kestrane knows) and its crs set to it."""
    transformer = Transformer.from_crs(_source_code(data), crs, always_xy=True, epoch=epoch,
                                       to_epoch=to_epoch, grid=grid)

    def move(x, y, z=None):
        return transformer.transform(x, y, z, errors=errors)

    geometries = data.geometry if isinstance(data, geopandas.GeoDataFrame) else data
    moved = geopandas.GeoSeries(
        [None if g is None or g.is_empty else _shapely_transform(move, g) for g in geometries],
        index=geometries.index, crs=f"EPSG:{transformer.target_crs['code']}")
    if isinstance(data, geopandas.GeoSeries):
        return moved
    out = data.copy()
    out[data.geometry.name] = moved
    return out.set_crs(moved.crs, allow_override=True)
