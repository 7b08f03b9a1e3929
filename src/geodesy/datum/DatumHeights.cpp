// The chain with heights above the geoid at its ends.

#include "kestrane/DatumHeights.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kestrane {

namespace {

// A chain from grid coordinates on `grid` to latitude and longitude on `datum`.
std::shared_ptr<const TDatumChain> GeographicOf(TDatum datum, const TGridDefinition& grid) {
  TDatumChainOptions o;
  o.From = o.To = datum;
  o.In = ctGrid, o.Out = ctGeographic;
  o.Grid = grid;
  return std::make_shared<const TDatumChain>(o);
}

TLatitudeLongitude LatitudeLongitude(const TChainPoint& point, const std::shared_ptr<const TDatumChain>& geographic) {
  const TChainPoint g = geographic ? geographic->Convert(point) : point;
  return {g.Latitude(), g.Longitude()};
}

}  // namespace

TDatumHeights::TDatumHeights(std::shared_ptr<const TDatumChain> chain, const TDatumHeightOptions& options)
    : chain_(std::move(chain)), options_(options) {
  if (!chain_) throw EConvertError("heights above the geoid need a datum chain");
  if (options.In > hkAhd || options.Out > hkAhd)
    throw EConvertError("unknown kind of height " + std::to_string(static_cast<int>(std::max(options.In, options.Out))));
  const bool ahdIn = options.In == hkAhd, ahdOut = options.Out == hkAhd;
  const TDatumChainOptions& c = chain_->Options();
  if ((ahdIn && c.In == ctGeocentric) || (ahdOut && c.Out == ctGeocentric))
    throw EConvertError("AHD heights are for geographic and grid coordinates, not geocentric X, Y, Z");
  if ((ahdIn || ahdOut) && !options.Geoid) throw EConvertError("AHD heights need a geoid model");
  if (options.Geoid && !ahdIn && !ahdOut)
    throw EConvertError("a geoid model serves AHD heights in or out, and neither end's heights are AHD");
  if (options.GeoidError && !options.Geoid) throw EConvertError("an uncertainty grid of the geoid needs the geoid");
  if (ahdIn && c.In == ctGrid) inGeographic_ = GeographicOf(c.From, c.Grid);
  if (ahdOut && c.Out == ctGrid) outGeographic_ = GeographicOf(c.To, chain_->OutputGrid());
}

TChainPoint TDatumHeights::Convert(const TChainPoint& point, long double* uncertainty) const {
  TChainPoint p = point;
  TLatitudeLongitude at{};
  if (options_.In == hkAhd) {
    at = LatitudeLongitude(p, inGeographic_);
    p.Height() = options_.Geoid->EllipsoidalHeight(at, p.Height());
  }
  TChainPoint result = chain_->Convert(p);
  if (options_.Out == hkAhd) {
    at = LatitudeLongitude(result, outGeographic_);
    result.Height() = options_.Geoid->GeoidHeight(at, result.Height());
  }
  if (uncertainty) *uncertainty = options_.GeoidError ? options_.GeoidError->Separation(at) : 0;
  return result;
}

}  // namespace kestrane
