#pragma once
// The GeoTIFF and GDAL tags that a Geodetic TIFF grid carries, made known to
// libtiff (once, for every TIFF opened after), so that it reads and writes
// them: ModelPixelScale, ModelTiepoint, GeoKeyDirectory, GDAL_METADATA and
// GDAL_NODATA.

namespace kestrane::grid {

constexpr unsigned kTagModelPixelScale = 33550;
constexpr unsigned kTagModelTiepoint = 33922;
constexpr unsigned kTagModelTransformation = 34264;
constexpr unsigned kTagGeoKeyDirectory = 34735;
constexpr unsigned kTagGdalMetadata = 42112;
constexpr unsigned kTagGdalNoData = 42113;

void RegisterGeoTiffTags();

}  // namespace kestrane::grid
