#pragma once
// The Australian datums and the published transformations between them. Each
// transformation carries its parameters as the ICSM publishes them, with the
// source; the datums form a tree through GDA94 and GDA2020:
//
//   AGD66 ─┐
//          ├─ GDA94 ── GDA2020 ── ITRF2014 (at an epoch)
//   AGD84 ─┘

#include <string_view>
#include <vector>

#include "kestrane/Ellipsoid.h"
#include "kestrane/Export.h"
#include "kestrane/Helmert.h"

namespace kestrane {

enum TDatum : unsigned char { dmAGD66, dmAGD84, dmGDA94, dmGDA2020, dmITRF2014 };

struct TDatumDefinition {
  TDatum Datum;
  std::string_view Name;       // "GDA2020"
  std::string_view Title;      // "Geocentric Datum of Australia 2020"
  std::string_view Ellipsoid;  // "GRS80"
  long double A;               // semi-major axis, metres
  long double InverseFlattening;
};

// The five datums, in the order of TDatum.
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
