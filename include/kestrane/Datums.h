#pragma once
// The Australian datums and the published transformations between them. Each
// transformation carries its parameters as the ICSM publishes them, with the
// source; the datums form a tree through GDA94 and GDA2020:
//
//   AGD66 ─┐                   ┌─ ITRF2014 (at an epoch)
//          ├─ GDA94 ── GDA2020 ┤
//   AGD84 ─┘                   └─ ATRF2014 (at an epoch)
//
// ITRF2014 and ATRF2014 are frames at an epoch: a point's coordinates in them
// move with the Australian plate, and the plate motion model carries them to
// GDA2020 (fixed to the plate at 2020.0) and from there to any other epoch.
// WGS 84 stands outside the tree: it is an ensemble of realizations that EPSG
// holds to agree to no better than 2 m, so no transformation to or from it is
// known to better than that and none is given; its UTM grid and geographic
// coordinates convert to each other on its ellipsoid.

#include <string_view>
#include <vector>

#include "kestrane/Ellipsoid.h"
#include "kestrane/Export.h"
#include "kestrane/Helmert.h"

namespace kestrane {

enum TDatum : unsigned char { dmAGD66, dmAGD84, dmGDA94, dmGDA2020, dmITRF2014, dmATRF2014, dmWGS84 };

struct TDatumDefinition {
  TDatum Datum;
  std::string_view Name;       // "GDA2020"
  std::string_view Title;      // "Geocentric Datum of Australia 2020", EPSG's name of the datum
  std::string_view Ellipsoid;  // "GRS80"
  long double A;               // semi-major axis, metres
  long double InverseFlattening;
  bool AtEpoch;   // a frame whose coordinates are of an epoch (ITRF2014, ATRF2014)
  bool Ensemble;  // a datum ensemble (WGS 84): no transformation to or from it
};

// The datums, in the order of TDatum.
KESTRANE_API const std::vector<TDatumDefinition>& Datums();
// Its definition; a value outside TDatum is undefined behaviour.
KESTRANE_API const TDatumDefinition& DatumDefinition(TDatum datum);
// Its ellipsoid, from A and InverseFlattening, checked once; a value outside
// TDatum is undefined behaviour.
KESTRANE_API const TEllipsoid& DatumEllipsoid(TDatum datum);

struct TDatumTransformation {
  TDatum From, To;
  std::string_view Name;    // "GDA94 to GDA2020"
  std::string_view Source;  // where the parameters are published
  bool TimeDependent;       // the 14-parameter form, with Rates and ReferenceEpoch
  bool GridAlternative;     // an NTv2 grid of the ICSM may stand in for it
  THelmertParameters Values;
  THelmertParameters Rates;    // zero unless TimeDependent
  long double ReferenceEpoch;  // decimal year, TimeDependent only
};

// The published transformations, each in its published direction.
KESTRANE_API const std::vector<TDatumTransformation>& DatumTransformations();

// One transformation of a path, in its published direction or reversed.
struct TDatumStep {
  const TDatumTransformation* Transformation;
  bool Reversed;
  TDatum From() const { return Reversed ? Transformation->To : Transformation->From; }
  TDatum To() const { return Reversed ? Transformation->From : Transformation->To; }
};

// The transformations from one datum to another through the tree, in order
// (none from a datum to itself).
KESTRANE_API std::vector<TDatumStep> DatumPath(TDatum from, TDatum to);

}  // namespace kestrane
