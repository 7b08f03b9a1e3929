// The GeoTIFF reader, for PROJ's Geodetic TIFF grids: libtiff reads the
// directories and decodes the strips or tiles (any compression it was built
// with, either byte order, samples contiguous or in separate planes); this
// reader checks every size against the file's and a bound before it reads,
// and takes from each image (each sub-grid, NewSubfileType 0) its
// georeferencing (ModelTiepoint and ModelPixelScale, PixelIsPoint or
// PixelIsArea) and from the GDAL metadata the TYPE of the grid and each
// sample's DESCRIPTION, UNITTYPE, positive_value, SCALE and OFFSET, and
// GDAL_NODATA.

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "geodesy/gridfile/Readers.h"
#include "geodesy/gridfile/TiffTags.h"

namespace kestrane::grid {

namespace {

[[noreturn]] void Bad(const char* reason, const std::string& detail) {
  throw EGridFileError(std::string("GeoTIFF file ") + reason + ": " + detail);
}
[[noreturn]] void WrongLayout(const std::string& detail) { Bad("has a wrong layout", detail); }

// The most images: a hundred times the sub-grids of Canada's NTv2 grid.
constexpr int kMostImages = 10000;
// The most bytes libtiff may take at once, and that a strip or tile may hold.
constexpr tmsize_t kMostAllocation = tmsize_t{256} << 20;

TIFFExtendProc parentExtender = nullptr;

void ExtendTags(TIFF* tif) {
  static const TIFFFieldInfo fields[] = {
      {kTagModelPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScale")},
      {kTagModelTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepoint")},
      {kTagModelTransformation, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1,
       const_cast<char*>("ModelTransformation")},
      {kTagGeoKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectory")},
      {kTagGdalMetadata, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALMetadata")},
      {kTagGdalNoData, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoDataValue")},
  };
  for (const TIFFFieldInfo& field : fields)
    if (!TIFFFindField(tif, field.field_tag, TIFF_ANY)) TIFFMergeFieldInfo(tif, &field, 1);
  if (parentExtender) parentExtender(tif);
}

// libtiff reads through these from the byte source, which never throws into
// libtiff: a failed read is a short one, its reason kept.
struct TClient {
  const TByteSource* Source = nullptr;
  std::uint64_t Position = 0;
  std::string ReadFailure;
  std::string Message;  // libtiff's first error
};

tmsize_t ClientRead(thandle_t handle, void* to, tmsize_t size) {
  TClient& client = *static_cast<TClient*>(handle);
  const std::uint64_t total = client.Source->Size();
  if (size <= 0 || client.Position >= total) return 0;
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), total - client.Position));
  try {
    client.Source->Read(client.Position, n, to);
  } catch (const std::exception& e) {
    client.ReadFailure = e.what();
    return -1;
  }
  client.Position += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t ClientWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t ClientSeek(thandle_t handle, toff_t offset, int whence) {
  TClient& client = *static_cast<TClient*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = client.Position;
  if (whence == SEEK_END) base = client.Source->Size();
  client.Position = base + offset;
  return client.Position;
}
int ClientClose(thandle_t) { return 0; }
toff_t ClientSize(thandle_t handle) { return static_cast<TClient*>(handle)->Source->Size(); }
int ClientMap(thandle_t, void**, toff_t*) { return 0; }
void ClientUnmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
  TClient& client = *static_cast<TClient*>(user);
  if (client.Message.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    // libtiff's text may quote the file: only its printable ASCII is kept.
    for (const char* c = text; *c; ++c) client.Message += (*c >= ' ' && *c <= '~') ? *c : '?';
  }
  return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

class TTiff {
public:
  TTiff(TClient& client) : client_(client) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMostAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &client);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &client);
    tif_ = TIFFClientOpenExt("grid", "rm", &client, ClientRead, ClientWrite, ClientSeek, ClientClose, ClientSize,
                             ClientMap, ClientUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif_) Fail("cannot be read");
  }
  ~TTiff() {
    if (tif_) TIFFClose(tif_);
  }
  TTiff(const TTiff&) = delete;
  TTiff& operator=(const TTiff&) = delete;
  TIFF* operator*() const { return tif_; }
  // Refuses the file with libtiff's reason (or the read's).
  [[noreturn]] void Fail(const std::string& what) const {
    std::string reason = !client_.ReadFailure.empty() ? client_.ReadFailure
                         : !client_.Message.empty()   ? client_.Message
                                                      : std::string("libtiff gives no reason");
    Bad(what.c_str(), reason);
  }

private:
  TClient& client_;
  TIFF* tif_ = nullptr;
};

// One <Item name="…" sample="…" role="…">value</Item> of the GDAL metadata.
struct TItem {
  std::string Name, Value;
  int Sample = -1;
};

std::string Unescape(std::string_view text) {
  static const std::pair<std::string_view, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&')
      for (const auto& [entity, c] : entities)
        if (text.substr(i, entity.size()) == entity) {
          out += c, i += entity.size(), replaced = true;
          break;
        }
    if (!replaced) out += text[i++];
  }
  return out;
}

// The attribute `name="value"` within an element's opening tag.
std::optional<std::string> Attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const bool starts = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n');
    std::size_t p = at + name.size();
    while (p < tag.size() && tag[p] == ' ') ++p;
    if (!starts || p >= tag.size() || tag[p] != '=') continue;
    ++p;
    while (p < tag.size() && tag[p] == ' ') ++p;
    if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
    const char quote = tag[p];
    const std::size_t end = tag.find(quote, p + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return Unescape(tag.substr(p + 1, end - p - 1));
  }
  return std::nullopt;
}

std::vector<TItem> MetadataItems(std::string_view xml) {
  std::vector<TItem> items;
  for (std::size_t at = xml.find("<Item"); at != std::string_view::npos; at = xml.find("<Item", at + 1)) {
    const std::size_t close = xml.find('>', at);
    if (close == std::string_view::npos) break;
    const std::string_view tag = xml.substr(at + 5, close - at - 5);
    if (tag.empty() || (tag[0] != ' ' && tag[0] != '\t' && tag[0] != '\n')) continue;
    const std::size_t end = xml.find("</Item>", close);
    if (end == std::string_view::npos) break;
    TItem item;
    item.Name = Attribute(tag, "name").value_or("");
    if (const auto sample = Attribute(tag, "sample")) {
      int s = 0;
      bool digits = !sample->empty() && sample->size() < 6;
      for (char c : *sample) digits = digits && c >= '0' && c <= '9', s = s * 10 + (c - '0');
      item.Sample = digits ? s : -2;
    }
    std::string value = Unescape(xml.substr(close + 1, end - close - 1));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\n' || value.back() == '\r')) value.pop_back();
    while (!value.empty() && (value.front() == ' ' || value.front() == '\n')) value.erase(0, 1);
    item.Value = value;
    items.push_back(std::move(item));
  }
  return items;
}

// A number of the metadata, or NaN where the text is none.
double NumberText(const std::string& text) {
  if (text.empty() || text.size() > 64) return std::numeric_limits<double>::quiet_NaN();
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  while (end && *end == ' ') ++end;
  return end && *end == '\0' ? v : std::numeric_limits<double>::quiet_NaN();
}

// What an image's metadata says of each sample and of the grid.
struct TMetadata {
  bool Present = false;
  std::string Type;
  std::map<int, std::map<std::string, std::string>> Samples;  // sample → item name → value
  std::string Sample(int sample, const std::string& name) const {
    const auto s = Samples.find(sample);
    if (s == Samples.end()) return "";
    const auto v = s->second.find(name);
    return v == s->second.end() ? "" : v->second;
  }
};

TMetadata ReadMetadata(TIFF* tif) {
  TMetadata m;
  const char* xml = nullptr;
  if (TIFFGetField(tif, kTagGdalMetadata, &xml) != 1 || !xml) return m;
  m.Present = true;
  for (const TItem& item : MetadataItems(xml)) {
    if (item.Sample == -1 && item.Name == "TYPE") m.Type = item.Value;
    if (item.Sample >= 0) m.Samples[item.Sample][item.Name] = item.Value;
  }
  return m;
}

struct TGeoKeys {
  int ModelType = 0, RasterType = 0, AngularUnit = 0;
};

constexpr int kRasterPixelIsArea = 1, kRasterPixelIsPoint = 2;
constexpr int kModelGeographic = 2;
constexpr int kAngularDegree = 9102;

bool ReadGeoKeys(TIFF* tif, TGeoKeys& keys) {
  std::uint16_t count = 0;
  const std::uint16_t* directory = nullptr;
  if (TIFFGetField(tif, kTagGeoKeyDirectory, &count, &directory) != 1 || !directory || count < 4) return false;
  const std::size_t entries = std::min<std::size_t>(directory[3], (count - 4) / 4);
  for (std::size_t k = 0; k < entries; ++k) {
    const std::uint16_t* entry = directory + 4 + 4 * k;
    if (entry[1] != 0 || entry[2] != 1) continue;  // values elsewhere: none of the keys read here
    if (entry[0] == 1024) keys.ModelType = entry[3];
    if (entry[0] == 1025) keys.RasterType = entry[3];
    if (entry[0] == 2054) keys.AngularUnit = entry[3];
  }
  return true;
}

// The sample formats of the Geodetic TIFF grids: 32-bit floats, 16- and 32-bit
// integers (with a scale and offset), and 64-bit floats.
enum TSampleKind { skFloat32, skFloat64, skInt16, skUint16, skInt32, skUint32 };

double RawValue(const unsigned char* at, TSampleKind kind) {
  switch (kind) {
    case skFloat32: {
      float v;
      std::memcpy(&v, at, 4);
      return v;
    }
    case skFloat64: {
      double v;
      std::memcpy(&v, at, 8);
      return v;
    }
    case skInt16: {
      std::int16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case skUint16: {
      std::uint16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case skInt32: {
      std::int32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
    case skUint32: {
      std::uint32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
  }
  return 0;
}

// Whether a raw float is not finite, read without raising a flag (a signalling
// NaN converted would).
bool NonFinite(const unsigned char* at, TSampleKind kind) {
  if (kind == skFloat32) {
    std::uint32_t bits;
    std::memcpy(&bits, at, 4);
    return (bits & 0x7f800000u) == 0x7f800000u;
  }
  if (kind == skFloat64) {
    std::uint64_t bits;
    std::memcpy(&bits, at, 8);
    return (bits & 0x7ff0000000000000u) == 0x7ff0000000000000u;
  }
  return false;
}

// Whether a raw float that is not finite is a NaN (not an infinity).
bool IsNan(const unsigned char* at, TSampleKind kind) {
  if (kind == skFloat32) {
    std::uint32_t bits;
    std::memcpy(&bits, at, 4);
    return (bits & 0x007fffffu) != 0;
  }
  std::uint64_t bits;
  std::memcpy(&bits, at, 8);
  return (bits & 0x000fffffffffffffu) != 0;
}

// A band's unit, to arc seconds or metres; 0 where it is none of those known.
long double AngleUnit(const std::string& unit) {
  if (unit.empty() || unit == "arc-second") return 1;
  if (unit == "arc-minute") return 60;
  if (unit == "degree") return 3600;
  return 0;
}
long double LengthUnit(const std::string& unit) {
  if (unit.empty() || unit == "metre") return 1;
  if (unit == "US survey foot") return 1200.0L / 3937;
  return 0;
}

// What each band is and how it is checked: a band of the grid's meaning has
// its largest value; the others are only to be finite.
struct TBandCheck {
  long double ToCanonical = 0;  // 0: not checked beyond being finite
  long double Largest = 0;
  const char* Beyond = "";
};

}  // namespace

void RegisterGeoTiffTags() {
  static std::once_flag once;
  std::call_once(once, [] { parentExtender = TIFFSetTagExtender(ExtendTags); });
}

TGridData ReadGeoTiff(const TByteSource& source) {
  RegisterGeoTiffTags();
  TClient client;
  client.Source = &source;
  TTiff tiff(client);
  TIFF* tif = *tiff;

  TGridData data;
  data.Format = gfGeoTiff;
  data.Name = "GeoTIFF file";
  std::uint16_t samples = 0;
  TMetadata first;
  TGeoKeys keys;
  std::vector<TBandCheck> checks;
  std::uint64_t values = 0;
  int image = 0;
  do {
    ++image;
    if (image > kMostImages) WrongLayout("it has more than " + std::to_string(kMostImages) + " images");
    const std::string where = "image " + std::to_string(image);
    // Reduced-resolution copies and masks are not sub-grids.
    std::uint32_t subfile = 0;
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile);
    if (subfile & (FILETYPE_REDUCEDIMAGE | FILETYPE_MASK)) continue;

    std::uint32_t width = 0, height = 0;
    std::uint16_t imageSamples = 1, bits = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &imageSamples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (width < 2 || height < 2)
      WrongLayout(where + " is " + std::to_string(width) + " by " + std::to_string(height) +
                  " nodes, not two or more each way");
    TSampleKind kind;
    if (format == SAMPLEFORMAT_IEEEFP && bits == 32)
      kind = skFloat32;
    else if (format == SAMPLEFORMAT_IEEEFP && bits == 64)
      kind = skFloat64;
    else if (format == SAMPLEFORMAT_INT && bits == 16)
      kind = skInt16;
    else if (format == SAMPLEFORMAT_UINT && bits == 16)
      kind = skUint16;
    else if (format == SAMPLEFORMAT_INT && bits == 32)
      kind = skInt32;
    else if (format == SAMPLEFORMAT_UINT && bits == 32)
      kind = skUint32;
    else
      WrongLayout(where + "'s samples are not 32- or 64-bit floats or 16- or 32-bit integers");
    const std::size_t sampleBytes = bits / 8u;
    if (planar != PLANARCONFIG_CONTIG && planar != PLANARCONFIG_SEPARATE)
      WrongLayout(where + "'s PlanarConfiguration is neither contiguous nor separate");
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression))
      WrongLayout(where + "'s compression " + std::to_string(compression) + " cannot be decoded here");

    // The meaning of the samples, from the first image; later ones may leave
    // their metadata out and take the first's.
    TMetadata metadata = ReadMetadata(tif);
    const bool isFirst = data.SubGrids.empty();
    TGeoKeys imageKeys = keys;
    const bool hasKeys = ReadGeoKeys(tif, imageKeys);
    if (isFirst) {
      if (!hasKeys) WrongLayout(where + " has no GeoKeyDirectory");
      keys = imageKeys;
      if (!metadata.Present || metadata.Type.empty())
        WrongLayout("its GDAL metadata gives no TYPE of grid (HORIZONTAL_OFFSET or "
                    "VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL)");
      first = metadata;
      samples = imageSamples;
      data.Bands = samples;
      checks.assign(samples, {});
      if (first.Type == "HORIZONTAL_OFFSET") {
        if (samples < 2) WrongLayout("a HORIZONTAL_OFFSET grid needs two samples, " + where + " has one");
        THorizontalBands h{0, 1, 1, 1};
        for (int s = 0; s < samples; ++s) {
          const std::string description = first.Sample(s, "DESCRIPTION");
          if (description == "latitude_offset") h.Latitude = static_cast<std::size_t>(s);
          if (description == "longitude_offset") h.Longitude = static_cast<std::size_t>(s);
        }
        if (h.Latitude == h.Longitude) WrongLayout("its latitude_offset and longitude_offset are one sample");
        const int lat = static_cast<int>(h.Latitude), lon = static_cast<int>(h.Longitude);
        h.LatitudeToSeconds = AngleUnit(first.Sample(lat, "UNITTYPE"));
        h.LongitudeToSeconds = AngleUnit(first.Sample(lon, "UNITTYPE"));
        if (h.LatitudeToSeconds == 0 || h.LongitudeToSeconds == 0)
          WrongLayout("its offsets' UNITTYPE is not arc-second, arc-minute or degree");
        const std::string positive = first.Sample(lon, "positive_value");
        if (positive == "west")
          h.LongitudeToSeconds = -h.LongitudeToSeconds;
        else if (!positive.empty() && positive != "east")
          WrongLayout("its longitude_offset's positive_value is neither east nor west");
        checks[h.Latitude] = {std::fabs(h.LatitudeToSeconds), kLargestShift, "shifts by more than 10 degrees"};
        checks[h.Longitude] = {std::fabs(h.LongitudeToSeconds), kLargestShift, "shifts by more than 10 degrees"};
        data.Horizontal = h;
        data.NotVertical = "it is a HORIZONTAL_OFFSET grid";
      } else if (first.Type == "VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL") {
        TVerticalBand v{0, 1, false};
        for (int s = 0; s < samples; ++s)
          if (first.Sample(s, "DESCRIPTION") == "geoid_undulation") v.Band = static_cast<std::size_t>(s);
        v.ToMetres = LengthUnit(first.Sample(static_cast<int>(v.Band), "UNITTYPE"));
        if (v.ToMetres == 0) WrongLayout("its geoid_undulation's UNITTYPE is not metre or US survey foot");
        checks[v.Band] = {v.ToMetres, kLargestHeight, "lies more than 10 km from the ellipsoid"};
        data.Vertical = v;
        data.NotHorizontal = "it is a VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL grid";
      } else {
        data.NotHorizontal = data.NotVertical =
            "its TYPE is neither HORIZONTAL_OFFSET nor VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL";
      }
    } else {
      if (imageSamples != samples)
        WrongLayout(where + " has " + std::to_string(imageSamples) + " samples, image 1 " +
                    std::to_string(samples));
      if (metadata.Present && !metadata.Type.empty() && metadata.Type != first.Type)
        WrongLayout(where + "'s TYPE is not image 1's");
      if (!metadata.Present) metadata = first;
    }
    if (keys.ModelType != 0 && keys.ModelType != kModelGeographic)
      WrongLayout("its GTModelTypeGeoKey is not geographic");
    if (keys.RasterType != 0 && keys.RasterType != kRasterPixelIsArea && keys.RasterType != kRasterPixelIsPoint)
      WrongLayout("its GTRasterTypeGeoKey is neither PixelIsArea nor PixelIsPoint");
    if (keys.AngularUnit != 0 && keys.AngularUnit != kAngularDegree)
      WrongLayout("its GeogAngularUnitsGeoKey is not degrees");

    // The georeferencing: the tie point's pixel at its longitude and latitude,
    // and the pixels' size.
    std::uint16_t count = 0;
    const double* scale = nullptr;
    const double* tie = nullptr;
    if (TIFFGetField(tif, kTagModelPixelScale, &count, &scale) != 1 || !scale || count < 2)
      WrongLayout(where + " has no ModelPixelScale");
    const double dx = scale[0], dy = scale[1];
    if (TIFFGetField(tif, kTagModelTiepoint, &count, &tie) != 1 || !tie || count < 6)
      WrongLayout(where + " has no ModelTiepoint");
    if (!(dx > 0 && dy > 0 && std::isfinite(dx) && std::isfinite(dy)))
      WrongLayout(where + "'s ModelPixelScale is not two positive numbers");
    for (int k : {0, 1, 3, 4})
      if (!std::isfinite(tie[k])) WrongLayout(where + "'s ModelTiepoint is not finite numbers");
    // The first node's place: a pixel's centre where the pixels are areas (as
    // GeoTIFF takes them where the key is absent).
    const long double half = (keys.RasterType == kRasterPixelIsPoint) ? 0.0L : 0.5L;
    const long double west = tie[3] + (half - tie[0]) * static_cast<long double>(dx);
    const long double north = tie[4] - (half - tie[1]) * static_cast<long double>(dy);
    const long double east = west + (width - 1) * static_cast<long double>(dx);
    const long double south = north - (height - 1) * static_cast<long double>(dy);
    if (south < -90 - dy / 2 || north > 90 + dy / 2) WrongLayout(where + "'s extent lies beyond a pole");
    if (std::fabs(west) > 720 || east - west > 360 + dx / 2)
      WrongLayout(where + "'s extent is more than a turn of longitude");
    const std::uint64_t nodes = std::uint64_t{width} * height;
    values += nodes * samples;
    if (values > kMostValues)
      Bad("is too large", "its images up to " + where + " hold more than " + std::to_string(kMostValues) +
                              " values");

    // The strips or tiles lie within the file and hold bytes enough for the
    // nodes, uncompressed or at the most a codec compresses (LZW's 12-bit codes
    // stand for 4096 bytes at most), before room for the nodes is made.
    {
      const std::uint64_t blocks = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
      std::uint64_t stored = 0;
      for (std::uint64_t b = 0; b < blocks; ++b) {
        const std::uint64_t at = TIFFGetStrileOffset(tif, static_cast<std::uint32_t>(b));
        const std::uint64_t length = TIFFGetStrileByteCount(tif, static_cast<std::uint32_t>(b));
        if (at > source.Size() || length > source.Size() - at)
          WrongLayout(where + "'s strips or tiles lie beyond the end of the file");
        stored += length;
      }
      const std::uint64_t needed = nodes * samples * sampleBytes;
      const std::uint64_t ratio = compression == COMPRESSION_NONE ? 1 : 4096;
      if (stored * ratio < needed) WrongLayout(where + "'s strips or tiles hold too few bytes for its nodes");
    }

    // Each sample's scale and offset, and the value of no data.
    std::vector<double> scales(samples, 1), offsets(samples, 0);
    for (int s = 0; s < samples; ++s) {
      const std::string sc = metadata.Sample(s, "SCALE"), of = metadata.Sample(s, "OFFSET");
      if (!sc.empty()) scales[static_cast<std::size_t>(s)] = NumberText(sc);
      if (!of.empty()) offsets[static_cast<std::size_t>(s)] = NumberText(of);
      if (!std::isfinite(scales[static_cast<std::size_t>(s)]) || !std::isfinite(offsets[static_cast<std::size_t>(s)]))
        WrongLayout(where + "'s SCALE or OFFSET of sample " + std::to_string(s) + " is not a number");
    }
    const char* noDataText = nullptr;
    bool hasNoData = false, noDataIsNan = false;
    double noData = 0;
    if (TIFFGetField(tif, kTagGdalNoData, &noDataText) == 1 && noDataText) {
      std::string text(noDataText);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      hasNoData = true;
      if (text == "nan" || text == "NaN" || text == "-nan")
        noDataIsNan = true;
      else if (!std::isfinite(noData = NumberText(text)))
        WrongLayout(where + "'s GDAL_NODATA is not a number");
    }

    TSubGrid grid;
    grid.South = south * kSecondsPerDegree, grid.North = north * kSecondsPerDegree;
    grid.West = west * kSecondsPerDegree, grid.East = east * kSecondsPerDegree;
    grid.LatitudeStep = dy * kSecondsPerDegree, grid.LongitudeStep = dx * kSecondsPerDegree;
    grid.Rows = height, grid.Columns = width;
    grid.Values.resize(static_cast<std::size_t>(nodes * samples));

    // A block of decoded samples: rows of `blockWidth` pixels from (x0, y0),
    // each `perPixel` samples from `firstSample`.
    const auto take = [&](const unsigned char* block, std::uint32_t x0, std::uint32_t y0, std::uint32_t blockWidth,
                          std::uint32_t blockHeight, int perPixel, int firstSample) {
      const std::uint32_t x1 = std::min(width, x0 + blockWidth), y1 = std::min(height, y0 + blockHeight);
      for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x)
          for (int k = 0; k < perPixel; ++k) {
            const int s = firstSample + k;
            const unsigned char* at =
                block + ((static_cast<std::size_t>(y - y0) * blockWidth + (x - x0)) * perPixel + k) * sampleBytes;
            // The file's rows run from the north; the grid's from the south.
            const std::size_t node = static_cast<std::size_t>(height - 1 - y) * width + x;
            float& to = grid.Values[node * samples + static_cast<std::size_t>(s)];
            const auto place = [&] {
              return "the node in row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) + " of " +
                     where;
            };
            if (NonFinite(at, kind)) {
              if (hasNoData && noDataIsNan && IsNan(at, kind)) {
                to = std::numeric_limits<float>::quiet_NaN();
                continue;
              }
              Bad("has a bad node", place() + " is not a finite number");
            }
            const double raw = RawValue(at, kind);
            if (hasNoData && !noDataIsNan && raw == noData) {
              to = std::numeric_limits<float>::quiet_NaN();
              continue;
            }
            const double v = offsets[static_cast<std::size_t>(s)] + scales[static_cast<std::size_t>(s)] * raw;
            const TBandCheck& check = checks[static_cast<std::size_t>(s)];
            if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
              Bad("has a bad node", place() + " is not a finite number");
            if (check.ToCanonical != 0 && std::fabs(v) * check.ToCanonical > check.Largest)
              Bad("has a bad node", place() + " " + check.Beyond);
            to = static_cast<float>(v);
          }
    };

    const int planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const int perPixel = planar == PLANARCONFIG_SEPARATE ? 1 : samples;
    std::vector<unsigned char> block;
    if (TIFFIsTiled(tif)) {
      std::uint32_t tileWidth = 0, tileHeight = 0;
      TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
      TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
      const std::uint64_t tileBytes = std::uint64_t{tileWidth} * tileHeight * perPixel * sampleBytes;
      if (tileWidth == 0 || tileHeight == 0 || tileBytes > static_cast<std::uint64_t>(kMostAllocation) ||
          static_cast<std::uint64_t>(TIFFTileSize64(tif)) != tileBytes)
        WrongLayout(where + "'s tiles are of no size that can be read");
      block.resize(static_cast<std::size_t>(tileBytes));
      for (int plane = 0; plane < planes; ++plane)
        for (std::uint32_t y = 0; y < height; y += tileHeight)
          for (std::uint32_t x = 0; x < width; x += tileWidth) {
            const std::uint32_t tile = TIFFComputeTile(tif, x, y, 0, static_cast<std::uint16_t>(plane));
            if (TIFFReadEncodedTile(tif, tile, block.data(), static_cast<tmsize_t>(tileBytes)) !=
                static_cast<tmsize_t>(tileBytes))
              tiff.Fail("has a tile that cannot be read");
            take(block.data(), x, y, tileWidth, tileHeight, perPixel, plane);
          }
    } else {
      std::uint32_t rowsPerStrip = height;
      TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
      const std::uint64_t rowBytes = std::uint64_t{width} * perPixel * sampleBytes;
      const std::uint64_t stripBytes = rowBytes * rowsPerStrip;
      if (stripBytes > static_cast<std::uint64_t>(kMostAllocation))
        WrongLayout(where + "'s strips are larger than can be read");
      block.resize(static_cast<std::size_t>(stripBytes));
      for (int plane = 0; plane < planes; ++plane)
        for (std::uint32_t y = 0; y < height; y += rowsPerStrip) {
          const std::uint32_t rows = std::min(rowsPerStrip, height - y);
          const tmsize_t wanted = static_cast<tmsize_t>(rowBytes * rows);
          const std::uint32_t strip = TIFFComputeStrip(tif, y, static_cast<std::uint16_t>(plane));
          if (TIFFReadEncodedStrip(tif, strip, block.data(), wanted) != wanted)
            tiff.Fail("has a strip that cannot be read");
          take(block.data(), 0, y, width, rows, perPixel, plane);
        }
    }

    // The parent: the finest earlier sub-grid that holds the whole of it.
    for (std::int32_t candidate = 0; candidate < static_cast<std::int32_t>(data.SubGrids.size());) {
      std::int32_t within = -1;
      for (std::size_t k = static_cast<std::size_t>(candidate); k < data.SubGrids.size(); ++k)
        if (data.SubGrids[k].Parent == grid.Parent && data.SubGrids[k].Contains(grid)) {
          within = static_cast<std::int32_t>(k);
          break;
        }
      if (within < 0) break;
      grid.Parent = within;
      candidate = within + 1;
    }
    data.SubGrids.push_back(std::move(grid));
  } while (TIFFReadDirectory(tif));
  if (!client.ReadFailure.empty()) tiff.Fail("cannot be read");
  if (data.SubGrids.empty()) WrongLayout("it has no image of full resolution");
  data.Index();
  return data;
}

}  // namespace kestrane::grid
