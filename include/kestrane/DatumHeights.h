#pragma once
// Heights above the geoid at either end of a datum chain: Australian Height
// Datum heights, H = h − N with N the geoid's height above the ellipsoid from
// a geoid model (AUSGeoid2020, AUSGeoid09: kestrane/Grids.h), in place of
// ellipsoidal heights h, in or out or both; and N's uncertainty from an
// uncertainty grid (AUSGeoid2020's _error.gsb).
//
// An AHD height in is taken to an ellipsoidal height at the point given, on
// the input's datum (grid coordinates at their latitude and longitude on the
// input's grid); the chain converts; the ellipsoidal height found is taken to
// an AHD height at the point found, on the output's datum. N's uncertainty is
// read at the end whose heights are AHD (the output's where both are). A
// point outside the geoid grid is refused (EOutsideGrid), never given a
// height some other way. Built once; Convert is const, so threads may share
// one.

#include <memory>

#include "kestrane/DatumChain.h"
#include "kestrane/Export.h"
#include "kestrane/Grids.h"

namespace kestrane {

enum THeightKind : unsigned char { hkEllipsoidal, hkAhd };

struct TDatumHeightOptions {
  THeightKind In = hkEllipsoidal, Out = hkEllipsoidal;
  std::shared_ptr<const TGeoidGrid> Geoid;       // wanted where In or Out is hkAhd
  std::shared_ptr<const TGeoidGrid> GeoidError;  // N's uncertainty, where wanted
};

class KESTRANE_API TDatumHeights {
public:
  // Refuses with EConvertError, saying why: AHD heights at a geocentric end,
  // AHD heights without a geoid, a geoid where no end's heights are AHD, an
  // uncertainty grid without a geoid.
  TDatumHeights(std::shared_ptr<const TDatumChain> chain, const TDatumHeightOptions& options);

  const TDatumChain& Chain() const { return *chain_; }
  const TDatumHeightOptions& Options() const { return options_; }

  // The point converted, its heights as the options say; `uncertainty`, where
  // given, receives N's uncertainty in metres (0 without GeoidError).
  TChainPoint Convert(const TChainPoint& point, long double* uncertainty = nullptr) const;

private:
  std::shared_ptr<const TDatumChain> chain_;
  TDatumHeightOptions options_;
  // For grid coordinates: their latitude and longitude on their own datum.
  std::shared_ptr<const TDatumChain> inGeographic_, outGeographic_;
};

}  // namespace kestrane
