#pragma once
// Grid files made by the tests: GTX written by hand, GeoTIFF written with
// libtiff in each layout PROJ's Geodetic TIFF grids may take (strips or tiles,
// samples contiguous or in separate planes, compressed or not, floats or
// scaled integers, one image per sub-grid), and paths to write them to.

#include <tiffio.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "geodesy/CctRun.h"
#include "geodesy/GtxTestFile.h"
#include "geodesy/Ntv2TestFile.h"
#include "geodesy/gridfile/TiffTags.h"

namespace kestrane::test {

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One sub-grid of nodes in degrees: the north-west node, the steps, and per
// band the values in the file's order of GeoTIFF (rows from the north, each
// from the west); Value(band, latitude, longitude) fills them.
struct TTestImage {
  double West, North, Dx, Dy;
  int Width, Height;
  std::vector<std::vector<double>> Bands;
  double Latitude(int row) const { return North - row * Dy; }
  double Longitude(int column) const { return West + column * Dx; }
  void Fill(int bands, const std::function<double(int, double, double)>& value) {
    Bands.assign(bands, {});
    for (int b = 0; b < bands; ++b)
      for (int row = 0; row < Height; ++row)
        for (int column = 0; column < Width; ++column) Bands[b].push_back(value(b, Latitude(row), Longitude(column)));
  }
};

struct TTiffLayout {
  std::string Type = "HORIZONTAL_OFFSET";
  std::vector<std::string> Descriptions = {"latitude_offset", "longitude_offset"};
  std::vector<std::string> Units = {"arc-second", "arc-second"};
  std::string LongitudePositive = "east";  // "" leaves the item out
  int TileSize = 0;                        // 0: strips
  int RowsPerStrip = 0;                    // 0: one strip
  bool Separate = false;                   // PLANARCONFIG_SEPARATE
  int Compression = COMPRESSION_NONE;
  bool PixelIsArea = false;
  bool Int16 = false;  // 16-bit integers, raw = (value - Offset) / Scale
  double Scale = 1, Offset = 0;
  std::string NoData;                      // GDAL_NODATA, "" for none
  bool MetadataOnLaterImages = true;
  bool BigEndian = false;
};

// Writes the images to `path` as a GeoTIFF, one directory each.
inline void WriteGeoTiff(const std::string& path, const std::vector<TTestImage>& images, const TTiffLayout& l) {
  grid::RegisterGeoTiffTags();
  TIFF* tif = TIFFOpen(path.c_str(), l.BigEndian ? "wb" : "wl");
  if (!tif) throw std::runtime_error("cannot write " + path);
  for (std::size_t index = 0; index < images.size(); ++index) {
    const TTestImage& im = images[index];
    const int samples = static_cast<int>(im.Bands.size());
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, im.Width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, im.Height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.Int16 ? 16 : 32);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, l.Int16 ? SAMPLEFORMAT_INT : SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.Separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.Compression);
    if (samples > 1) {
      std::vector<std::uint16_t> extra(static_cast<std::size_t>(samples - 1), EXTRASAMPLE_UNSPECIFIED);
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, samples - 1, extra.data());
    }
    if (l.TileSize) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.TileSize);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, l.TileSize);
    } else {
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.RowsPerStrip ? l.RowsPerStrip : im.Height);
    }
    // Georeferencing: the tie point at the first node, or at its pixel's corner.
    const double half = l.PixelIsArea ? 0.5 : 0;
    const double scale[3] = {im.Dx, im.Dy, 0};
    const double tie[6] = {0, 0, 0, im.West - half * im.Dx, im.North + half * im.Dy, 0};
    const std::uint16_t keys[] = {1, 1, 0, 3, 1024, 0, 1, 2, 1025, 0, 1,
                                  static_cast<std::uint16_t>(l.PixelIsArea ? 1 : 2), 2048, 0, 1, 4283};
    TIFFSetField(tif, grid::kTagModelPixelScale, 3, scale);
    TIFFSetField(tif, grid::kTagModelTiepoint, 6, tie);
    TIFFSetField(tif, grid::kTagGeoKeyDirectory, static_cast<int>(std::size(keys)), keys);
    if (index == 0 || l.MetadataOnLaterImages) {
      std::string xml = "<GDALMetadata>\n";
      if (!l.Type.empty()) xml += "  <Item name=\"TYPE\">" + l.Type + "</Item>\n";
      for (int s = 0; s < samples; ++s) {
        const std::string sample = " sample=\"" + std::to_string(s) + "\"";
        if (s < static_cast<int>(l.Descriptions.size()) && !l.Descriptions[s].empty())
          xml += "  <Item name=\"DESCRIPTION\"" + sample + " role=\"description\">" + l.Descriptions[s] + "</Item>\n";
        if (s < static_cast<int>(l.Units.size()) && !l.Units[s].empty())
          xml += "  <Item name=\"UNITTYPE\"" + sample + " role=\"unittype\">" + l.Units[s] + "</Item>\n";
        if (l.Int16) {
          std::ostringstream sc, of;
          sc.precision(17), of.precision(17);
          sc << l.Scale, of << l.Offset;
          xml += "  <Item name=\"SCALE\"" + sample + " role=\"scale\">" + sc.str() + "</Item>\n";
          xml += "  <Item name=\"OFFSET\"" + sample + " role=\"offset\">" + of.str() + "</Item>\n";
        }
      }
      if (!l.LongitudePositive.empty() && l.Type == "HORIZONTAL_OFFSET")
        xml += "  <Item name=\"positive_value\" sample=\"1\">" + l.LongitudePositive + "</Item>\n";
      xml += "</GDALMetadata>";
      TIFFSetField(tif, grid::kTagGdalMetadata, xml.c_str());
    }
    if (!l.NoData.empty()) TIFFSetField(tif, grid::kTagGdalNoData, l.NoData.c_str());

    // The samples of one block: rows y0.. and columns x0.. of `w` by `h`, each
    // pixel's samples from `firstSample`, `perPixel` of them.
    const std::size_t bytes = l.Int16 ? 2 : 4;
    const auto block = [&](int x0, int y0, int w, int h, int firstSample, int perPixel) {
      std::vector<unsigned char> out(static_cast<std::size_t>(w) * h * perPixel * bytes, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          for (int k = 0; k < perPixel; ++k) {
            const int row = y0 + y, column = x0 + x;
            if (row >= im.Height || column >= im.Width) continue;
            const double v = im.Bands[firstSample + k][static_cast<std::size_t>(row) * im.Width + column];
            unsigned char* at = &out[((static_cast<std::size_t>(y) * w + x) * perPixel + k) * bytes];
            if (l.Int16) {
              const auto raw = static_cast<std::int16_t>(std::lround((v - l.Offset) / l.Scale));
              std::memcpy(at, &raw, 2);
            } else {
              const auto f = static_cast<float>(v);
              std::memcpy(at, &f, 4);
            }
          }
      return out;
    };
    const int planes = l.Separate ? samples : 1, perPixel = l.Separate ? 1 : samples;
    if (l.TileSize) {
      for (int plane = 0; plane < planes; ++plane)
        for (int y = 0; y < im.Height; y += l.TileSize)
          for (int x = 0; x < im.Width; x += l.TileSize) {
            std::vector<unsigned char> b = block(x, y, l.TileSize, l.TileSize, plane, perPixel);
            TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, x, y, 0, static_cast<std::uint16_t>(plane)), b.data(),
                                 static_cast<tmsize_t>(b.size()));
          }
    } else {
      const int rows = l.RowsPerStrip ? l.RowsPerStrip : im.Height;
      for (int plane = 0; plane < planes; ++plane)
        for (int y = 0; y < im.Height; y += rows) {
          const int h = std::min(rows, im.Height - y);
          std::vector<unsigned char> b = block(0, y, im.Width, h, plane, perPixel);
          TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, y, static_cast<std::uint16_t>(plane)), b.data(),
                                static_cast<tmsize_t>(b.size()));
        }
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
}


// A test NTv2 sub-grid as a GeoTIFF image: rows from the north, columns from
// the west, the longitude shift east positive (or west, as the file says).
inline TTestImage ImageOf(const TTestSubGrid& g, bool westPositive = false) {
  TTestImage im{-g.West / 3600, g.North / 3600, g.LongitudeStep / 3600, g.LatitudeStep / 3600,
                g.Columns(), g.Rows(), {}};
  im.Bands.assign(2, {});
  for (int row = im.Height - 1; row >= 0; --row)
    for (int column = g.Columns() - 1; column >= 0; --column) {
      const std::size_t node = 2 * (static_cast<std::size_t>(row) * g.Columns() + column);
      im.Bands[0].push_back(g.Shifts[node]);
      im.Bands[1].push_back(westPositive ? g.Shifts[node + 1] : -g.Shifts[node + 1]);
    }
  return im;
}

inline std::string TiffBytes(const std::vector<TTestImage>& images, const TTiffLayout& layout) {
  const std::string path = TempPath("grid.tif");
  WriteGeoTiff(path, images, layout);
  std::string bytes = FileBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace kestrane::test
