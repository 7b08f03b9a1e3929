// Grid files of each format and layout, written by the tests: read by
// content, the same values from each, the interpolations, and damaged or
// hostile files refused with their reasons.

#include "kestrane/Grids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "geodesy/CctRun.h"
#include "geodesy/GridTestFiles.h"
#include "geodesy/Ntv2TestFile.h"
#include "kestrane/NTv2.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {
namespace {

using test::ImageOf;
using test::TiffBytes;
using test::TTestImage;
using test::TTestSubGrid;
using test::TTiffLayout;

std::vector<TLatitudeLongitude> RandomPoints(int count, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> latitude(-29.99, -20.01), longitude(130.01, 139.99);
  std::uniform_real_distribution<double> childLatitude(-26.2, -23.8), childLongitude(132.8, 135.2);
  std::vector<TLatitudeLongitude> points;
  for (int i = 0; i < count; ++i)
    points.push_back(i % 2 ? TLatitudeLongitude{latitude(random), longitude(random)}
                           : TLatitudeLongitude{childLatitude(random), childLongitude(random)});
  return points;
}

// Each layout of the GeoTIFF form of the parent-and-child test grid gives the
// NTv2 file's shifts: the same floats at the same nodes, so the same numbers.
TEST(GeoTiffGrid, GivesTheNtv2FilesShiftsInEveryLayout) {
  InitFloatEnvironment();
  const std::vector<TTestSubGrid> grids = test::ParentAndChild();
  const TNtv2Grid ntv2(test::Ntv2Bytes(grids));
  const std::vector<TTestImage> images{ImageOf(grids[0]), ImageOf(grids[1])};
  const std::vector<TTestImage> westImages{ImageOf(grids[0], true), ImageOf(grids[1], true)};
  const auto with = [](auto change) {
    TTiffLayout l;
    change(l);
    return l;
  };
  const struct {
    const char* Name;
    TTiffLayout Layout;
    bool West;
  } cases[] = {
      {"one strip", {}, false},
      {"strips of 3 rows", with([](TTiffLayout& l) { l.RowsPerStrip = 3; }), false},
      {"tiles of 16", with([](TTiffLayout& l) { l.TileSize = 16; }), false},
      {"separate planes", with([](TTiffLayout& l) { l.Separate = true; }), false},
      {"separate planes in tiles, deflated",
       with([](TTiffLayout& l) { l.Separate = true, l.TileSize = 16, l.Compression = COMPRESSION_ADOBE_DEFLATE; }),
       false},
      {"LZW strips", with([](TTiffLayout& l) { l.Compression = COMPRESSION_LZW, l.RowsPerStrip = 5; }), false},
      {"big-endian", with([](TTiffLayout& l) { l.BigEndian = true, l.TileSize = 16; }), false},
      {"positive west", with([](TTiffLayout& l) { l.LongitudePositive = "west"; }), true},
      {"pixels as areas", with([](TTiffLayout& l) { l.PixelIsArea = true; }), false},
      {"metadata on the first image only", with([](TTiffLayout& l) { l.MetadataOnLaterImages = false; }), false},
  };
  const std::vector<TLatitudeLongitude> points = RandomPoints(400, 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TGridFile file(TiffBytes(c.West ? westImages : images, c.Layout));
    EXPECT_EQ(file.Format(), gfGeoTiff);
    EXPECT_EQ(file.SubGridCount(), 2u);
    EXPECT_EQ(file.BandCount(), 2u);
    const THorizontalGrid tiff(file);
    for (const TLatitudeLongitude& p : points) {
      const TLatitudeLongitude ours = tiff.ShiftAt(p), theirs = ntv2.ShiftAt(p);
      ASSERT_EQ(ours.Latitude, theirs.Latitude) << p.Latitude << " " << p.Longitude;
      ASSERT_EQ(ours.Longitude, theirs.Longitude) << p.Latitude << " " << p.Longitude;
    }
  }
  // Scaled 16-bit integers: the shifts to the scale's resolution.
  const TGridFile scaled(TiffBytes(images, with([](TTiffLayout& l) { l.Int16 = true, l.Scale = 1e-4, l.Offset = 1; })));
  const THorizontalGrid tiff(scaled);
  for (const TLatitudeLongitude& p : points) {
    EXPECT_NEAR(static_cast<double>(tiff.ShiftAt(p).Latitude), static_cast<double>(ntv2.ShiftAt(p).Latitude), 6e-5);
    EXPECT_NEAR(static_cast<double>(tiff.ShiftAt(p).Longitude), static_cast<double>(ntv2.ShiftAt(p).Longitude),
                6e-5);
  }
}

// A quadratic surface, in units of the grid's steps from its south-west node.
double Quadratic(double x, double y) { return 10 + 2 * x + 3 * y + 0.5 * x * x - 0.7 * x * y + 0.3 * y * y; }

// GTX, GeoTIFF and the NTv2 form of Geoscience Australia's geoid models give
// the nodes' values at the nodes, exactly; bilinear between them, and bicubic
// reproduces a quadratic surface inside the grid where bilinear cannot.
TEST(GeoidGrid, GivesNodeValuesAndInterpolatesEitherWay) {
  InitFloatEnvironment();
  // 11 rows of 13 columns at 0.25 degrees from 40°S 140°E.
  const double south = -40, west = 140, step = 0.25;
  const int rows = 11, columns = 13;
  const auto n = [&](double latitude, double longitude) {
    return Quadratic((longitude - west) / step, (latitude - south) / step);
  };
  const TGridFile gtx(test::GtxBytes(south, west, step, step, rows, columns, n));
  TTestImage image{west, south + (rows - 1) * step, step, step, columns, rows, {}};
  image.Fill(1, [&](int, double latitude, double longitude) { return n(latitude, longitude); });
  TTiffLayout vertical;
  vertical.Type = "VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL";
  vertical.Descriptions = {"geoid_undulation"};
  vertical.Units = {"metre"};
  vertical.TileSize = 16;
  const TGridFile tiff(TiffBytes({image}, vertical));
  // The NTv2 form: N, and the deflections in the second and third fields.
  TTestSubGrid sub{"AUSGEOID", "NONE", south * 3600, (south + (rows - 1) * step) * 3600, -(west + (columns - 1) * step) * 3600,
                   -west * 3600, step * 3600, step * 3600, {}};
  std::vector<float> nodes;
  for (int r = 0; r < rows; ++r)
    for (int c = columns - 1; c >= 0; --c) nodes.push_back(static_cast<float>(n(south + r * step, west + c * step)));
  for (float v : nodes) sub.Shifts.push_back(v), sub.Shifts.push_back(-1.5f);
  test::TTestOverview ga;
  ga.SourceSystem = "GDA2020", ga.TargetSystem = "AHD_1971";
  const TGridFile ntv2(test::Ntv2Bytes({sub}, ga));
  EXPECT_EQ(gtx.Format(), gfGtx);
  EXPECT_EQ(tiff.Format(), gfGeoTiff);
  EXPECT_EQ(ntv2.Format(), gfNtv2);
  for (const TGridFile* file : {&gtx, &tiff, &ntv2}) {
    EXPECT_TRUE(file->HoldsGeoid());
    EXPECT_FALSE(file->HoldsShifts());
    for (TGridInterpolation how : {giBilinear, giBicubic}) {
      const TGeoidGrid geoid(*file, how);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
          const double latitude = south + r * step, longitude = west + c * step;
          ASSERT_EQ(geoid.Separation({latitude, longitude}), static_cast<float>(n(latitude, longitude)))
              << r << " " << c << " " << how;
        }
    }
    const TGeoidGrid bilinear(*file), bicubic(*file, giBicubic);
    long double bilinearLargest = 0;
    for (double y = 1.1; y < rows - 2; y += 0.37)
      for (double x = 1.2; x < columns - 2; x += 0.41) {
        const TLatitudeLongitude p{south + y * step, west + x * step};
        // The nodes are floats of the surface: within 1e-5 m of it.
        EXPECT_NEAR(static_cast<double>(bicubic.Separation(p)), Quadratic(x, y), 1e-5) << x << " " << y;
        bilinearLargest = std::fmax(bilinearLargest, std::fabs(bilinear.Separation(p) - Quadratic(x, y)));
      }
    EXPECT_GT(static_cast<double>(bilinearLargest), 0.01);
    // Bilinear: at the middle of a cell, the mean of its four nodes.
    const TLatitudeLongitude middle{south + 4.5 * step, west + 6.5 * step};
    double mean = 0;
    for (int dy : {4, 5})
      for (int dx : {6, 7}) mean += static_cast<float>(Quadratic(dx, dy)) / 4.0;
    EXPECT_NEAR(static_cast<double>(bilinear.Separation(middle)), mean, 1e-12);
    // Heights both ways: H = h − N, h = H + N.
    const long double h = 123.456L, N = bilinear.Separation(middle);
    EXPECT_EQ(bilinear.GeoidHeight(middle, h), h - N);
    EXPECT_EQ(bilinear.EllipsoidalHeight(middle, h - N), h - N + N);
  }
  // The deflections of Geoscience Australia's form.
  const TGeoidGrid ga2020(ntv2);
  ASSERT_TRUE(ga2020.HasDeflections());
  const TDeflections d = ga2020.Deflections({-38.3L, 141.7L});
  EXPECT_EQ(d.Meridian, -1.5f);
  EXPECT_EQ(d.PrimeVertical, 0.01f);
  EXPECT_FALSE(TGeoidGrid(gtx).HasDeflections());
  EXPECT_THROW(TGeoidGrid(gtx).Deflections({-38.3L, 141.7L}), EGridFileError);
}

// A point outside the grid, or where the file has no value, is refused with
// the point given: never a value of 0.
TEST(GeoidGrid, RefusesPointsOutsideOrWithoutValues) {
  InitFloatEnvironment();
  const auto n = [](double latitude, double longitude) {
    // No value in the north-east corner node.
    return latitude == -39 && longitude == 141 ? -88.8888 : 20 + latitude / 10;
  };
  const TGeoidGrid gtx(TGridFile(test::GtxBytes(-40, 140, 0.5, 0.5, 3, 3, n)));
  TTestImage image{140, -39, 0.5, 0.5, 3, 3, {}};
  image.Fill(1, [&](int, double latitude, double longitude) {
    return latitude == -39 && longitude == 141 ? -9999 : 20 + latitude / 10;
  });
  TTiffLayout vertical;
  vertical.Type = "VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL";
  vertical.Descriptions = {"geoid_undulation"};
  vertical.Units = {"metre"};
  vertical.NoData = "-9999";
  const TGeoidGrid tiff(TGridFile(TiffBytes({image}, vertical)));
  for (const TGeoidGrid* g : {&gtx, &tiff}) {
    for (TGridInterpolation how : {giBilinear, giBicubic}) {
      const TGeoidGrid geoid(g->File(), how);
      const struct {
        TLatitudeLongitude Point;
        const char* Message;
      } refused[] = {
          {{-40.1L, 140.5L}, "latitude -40.100000000 longitude 140.500000000 lies outside every sub-grid of the grid file"},
          {{-39.5L, 141.01L}, "latitude -39.500000000 longitude 141.010000000 lies outside every sub-grid of the grid file"},
          {{-39.2L, 140.8L}, "latitude -39.200000000 longitude 140.800000000 lies where the grid file has no value"},
      };
      for (const auto& r : refused) {
        try {
          geoid.Separation(r.Point);
          ADD_FAILURE() << "gave a value at " << r.Message;
        } catch (const EOutsideGrid& e) {
          EXPECT_STREQ(e.what(), r.Message);
        }
      }
    }
    // The nodes beside the one without a value keep theirs.
    EXPECT_EQ(g->Separation({-39, 140.5L}), static_cast<float>(20 - 3.9));
    EXPECT_EQ(g->Separation({-39.5L, 141}), static_cast<float>(20 - 3.95));
    EXPECT_THROW(g->GeoidHeight({-39.5L, 140.5L}, NAN), EConvertError);
  }
}

// A grid across 180°: points on either side of it, however written.
TEST(GeoidGrid, TakesLongitudesIntoTheFilesRange) {
  InitFloatEnvironment();
  const TGeoidGrid gtx(TGridFile(test::GtxBytes(-42, 170, 1, 1, 5, 21, [](double, double longitude) {
    return longitude / 10;
  })));
  EXPECT_EQ(gtx.Separation({-40, 180}), 18.0f);
  EXPECT_EQ(gtx.Separation({-40, -180}), 18.0f);
  EXPECT_EQ(gtx.Separation({-40, -175}), 18.5f);
  EXPECT_EQ(gtx.Separation({-40, 545}), 18.5f);
  EXPECT_EQ(gtx.Separation({-40, 189}), 18.9f);
  EXPECT_THROW(gtx.Separation({-40, -160}), EOutsideGrid);
  EXPECT_THROW(gtx.Separation({-40, 169.5L}), EOutsideGrid);
}

std::string WriteTemporary(const std::string& name, const std::string& bytes) {
  const std::string path = test::TempPath(name);
  test::WriteFile(path, bytes);
  return path;
}

// The format is the content's, whatever the file's name; a file that is no
// grid, is damaged, or serves another purpose is refused with the reason.
TEST(GridFiles, AreToldByContentAndRefusedWithReasons) {
  InitFloatEnvironment();
  const auto n = [](double latitude, double) { return 20 + latitude / 10; };
  const std::string gtx = test::GtxBytes(-40, 140, 0.5, 0.5, 3, 4, n);
  const std::string gtxNamedGsb = WriteTemporary("geoid.gsb", gtx);
  EXPECT_EQ(TGridFile::ReadFile(gtxNamedGsb).Format(), gfGtx);
  std::filesystem::remove(gtxNamedGsb);
  const std::vector<TTestSubGrid> grids = test::ParentAndChild();
  const std::string tiffNamedGtx = WriteTemporary("shifts.gtx", TiffBytes({ImageOf(grids[0])}, {}));
  EXPECT_EQ(TGridFile::ReadFile(tiffNamedGtx).Format(), gfGeoTiff);
  EXPECT_EQ(THorizontalGrid::ReadFile(tiffNamedGtx).SubGridCount(), 1u);
  std::filesystem::remove(tiffNamedGtx);

  std::string gtxNan = gtx;
  gtxNan.replace(40 + 4 * 5, 4, std::string("\x7f\xc0\x00\x00", 4));
  std::string gtxFar = gtx;
  gtxFar.replace(40, 4, std::string("\x49\x74\x24\x00", 4));  // 1e6 m
  TTestImage big = ImageOf(grids[0]);
  big.Bands[0][7] = 1e6;
  TTestImage nanImage = ImageOf(grids[0]);
  nanImage.Bands[1][3] = NAN;
  const auto layout = [](auto change) {
    TTiffLayout l;
    change(l);
    return l;
  };
  const std::string tiff = TiffBytes({ImageOf(grids[0])}, {});
  const struct {
    const char* Damage;
    std::string Bytes;
    std::string Message;
  } cases[] = {
      {"empty", "", "grid file is not NTv2, GeoTIFF or GTX"},
      {"text", "latitude,longitude\n-33,151\n-34,150\n-35,149\n-36,148\n",
       "grid file is not NTv2, GeoTIFF or GTX"},
      {"GTX cut", gtx.substr(0, gtx.size() - 1),
       "GTX file counts do not match: 3 rows of 4 columns need 88 bytes, the file has 87"},
      {"GTX node not a number", gtxNan, "GTX file has a bad node: node 6 is not a finite number"},
      {"GTX node far off", gtxFar, "GTX file has a bad node: node 1 lies more than 10 km from the ellipsoid"},
      {"GTX one row", test::GtxBytes(-40, 140, 0.5, 0.5, 1, 4, n),
       "GTX file has a wrong header: it has 1 rows of 4 columns, not two or more of each"},
      {"GTX beyond the pole", test::GtxBytes(80, 140, 5, 0.5, 4, 4, n),
       "GTX file has a wrong header: its extent lies beyond a pole"},
      {"TIFF cut", tiff.substr(0, tiff.size() / 2), "GeoTIFF file "},
      {"TIFF without TYPE", TiffBytes({ImageOf(grids[0])}, layout([](TTiffLayout& l) { l.Type = ""; })),
       "GeoTIFF file has a wrong layout: its GDAL metadata gives no TYPE of grid"},
      {"TIFF shift of 1e6 seconds", TiffBytes({big}, {}),
       "GeoTIFF file has a bad node: the node in row 1, column 8 of image 1 shifts by more than 10 degrees"},
      {"TIFF node not a number", TiffBytes({nanImage}, {}),
       "GeoTIFF file has a bad node: the node in row 1, column 4 of image 1 is not a finite number"},
      {"TIFF unit", TiffBytes({ImageOf(grids[0])}, layout([](TTiffLayout& l) { l.Units = {"radian", "radian"}; })),
       "GeoTIFF file has a wrong layout: its offsets' UNITTYPE is not arc-second, arc-minute or degree"},
      {"TIFF longitude sign",
       TiffBytes({ImageOf(grids[0])}, layout([](TTiffLayout& l) { l.LongitudePositive = "up"; })),
       "GeoTIFF file has a wrong layout: its longitude_offset's positive_value is neither east nor west"},
  };
  for (const auto& c : cases) {
    try {
      TGridFile file(c.Bytes);
      ADD_FAILURE() << "accepted a file with its " << c.Damage << " damaged";
    } catch (const EGridFileError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.Message.size()), c.Message) << c.Damage << ": " << e.what();
    }
  }

  // Files that serve another purpose.
  const std::string velocity = TiffBytes({ImageOf(grids[0])}, layout([](TTiffLayout& l) { l.Type = "VELOCITY"; }));
  const TGridFile ntv2(test::Ntv2Bytes(grids));
  test::TTestOverview ga;
  ga.TargetSystem = "AHD_1971";
  const struct {
    const char* What;
    std::function<void()> Use;
    const char* Message;
  } misuses[] = {
      {"shifts as a geoid", [&] { TGeoidGrid g(ntv2); },
       "NTv2 file holds no geoid heights: it holds latitude and longitude shifts: neither its SYSTEM_F nor its "
       "SYSTEM_T names a height datum (AHD)"},
      {"a geoid as shifts", [&] { TNtv2Grid g(test::Ntv2Bytes(grids, ga)); },
       "NTv2 file holds no latitude and longitude shifts: it is a geoid model: its SYSTEM_F or SYSTEM_T names a "
       "height datum (AHD)"},
      {"GTX as shifts", [&] { THorizontalGrid g{TGridFile(gtx)}; },
       "GTX file holds no latitude and longitude shifts: it holds heights, not latitude and longitude shifts"},
      {"velocities as shifts", [&] { THorizontalGrid g{TGridFile(velocity)}; },
       "GeoTIFF file holds no latitude and longitude shifts: its TYPE is neither HORIZONTAL_OFFSET nor "
       "VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL"},
      {"a device", [] { TGridFile::ReadFile("/dev/zero"); }, "grid file is not a regular file"},
      {"a device as NTv2", [] { TNtv2Grid::ReadFile("/dev/zero"); }, "NTv2 file is not a regular file"},
      {"a folder", [] { TGridFile::ReadFile("/"); }, "grid file is not a regular file"},
      {"no file", [] { TGridFile::ReadFile("/nonexistent/grid.tif"); },
       "grid file cannot be opened: No such file or directory"},
  };
  for (const auto& m : misuses) {
    try {
      m.Use();
      ADD_FAILURE() << "took " << m.What;
    } catch (const EGridFileError& e) {
      EXPECT_STREQ(e.what(), m.Message) << m.What;
    }
  }
}

// A GeoTIFF that claims more nodes than any grid has, or more than its bytes
// can hold however compressed, is refused before room for its nodes is made.
TEST(GridFiles, RefuseHugeImagesBeforeReadingThem) {
  InitFloatEnvironment();
  const auto write = [](const std::string& path, std::uint32_t size) {
    grid::RegisterGeoTiffTags();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, size);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, size);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, 1024);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, 1024);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    const double scale[3] = {0.0001, 0.0001, 0}, tie[6] = {0, 0, 0, 100, 50, 0};
    const std::uint16_t keys[] = {1, 1, 0, 1, 1025, 0, 1, 2};
    TIFFSetField(tif, grid::kTagModelPixelScale, 3, scale);
    TIFFSetField(tif, grid::kTagModelTiepoint, 6, tie);
    TIFFSetField(tif, grid::kTagGeoKeyDirectory, 8, keys);
    TIFFSetField(tif, grid::kTagGdalMetadata,
                 "<GDALMetadata><Item name=\"TYPE\">VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL</Item></GDALMetadata>");
    // One tile written, of zeros, deflated to a few bytes; the others absent.
    std::vector<float> tile(1024 * 1024, 0.0f);
    TIFFWriteEncodedTile(tif, 0, tile.data(), static_cast<tmsize_t>(tile.size() * sizeof(float)));
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
  };
  const struct {
    std::uint32_t Size;
    const char* Message;
  } cases[] = {
      {100000, "GeoTIFF file is too large: its images up to image 1 hold more than 134217728 values"},
      {4000, "GeoTIFF file has a wrong layout: image 1's strips or tiles hold too few bytes for its nodes"},
  };
  for (const auto& c : cases) {
    const std::string path = test::TempPath("huge.tif");
    write(path, c.Size);
    try {
      TGridFile::ReadFile(path);
      ADD_FAILURE() << "read a file of " << c.Size << " by " << c.Size << " nodes";
    } catch (const EGridFileError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace kestrane
