// The Helmert transformations: the published small-angle matrix forward, its
// inverse (by the adjugate, in extended precision) back.

#include "kestrane/Helmert.h"

#include <cmath>

#include "geodesy/Refusals.h"
#include "kestrane/NumberText.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace {
// One arc second in radians, π/648000.
constexpr long double kRadiansPerArcSecond = 4.84813681109535993589914102357947975956e-6L;
constexpr long double kPerMillion = 1e-6L;
constexpr int kRotationDecimals = 9;

void RequireFiniteParameters(const THelmertParameters& p, const char* kind) {
  const std::string prefix(kind);
  RequireFinite(prefix + "Tx", p.Tx, kMetreDecimals);
  RequireFinite(prefix + "Ty", p.Ty, kMetreDecimals);
  RequireFinite(prefix + "Tz", p.Tz, kMetreDecimals);
  RequireFinite(prefix + "Rx", p.Rx, kRotationDecimals);
  RequireFinite(prefix + "Ry", p.Ry, kRotationDecimals);
  RequireFinite(prefix + "Rz", p.Rz, kRotationDecimals);
  RequireFinite(prefix + "scale difference", p.Scale, kRotationDecimals);
}

TGeocentricPoint Apply(const long double (&m)[3][3], long double x, long double y, long double z) {
  return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
          m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

void RequireFinitePoint(const TGeocentricPoint& p) {
  RequireFinite("X", p.X, kMetreDecimals);
  RequireFinite("Y", p.Y, kMetreDecimals);
  RequireFinite("Z", p.Z, kMetreDecimals);
}
}  // namespace

void RequireEpoch(const char* what, long double epoch) {
  if (!(epoch >= kEarliestEpoch && epoch <= kLatestEpoch)) {
    RequireFinite(what, epoch, kMetreDecimals);
    // Decimals enough that the value quoted shows why: 1899.9999 is not
    // "1900.000".
    int decimals = kMetreDecimals;
    for (long double shown; decimals < kMaxFixedPointDecimals; ++decimals) {
      shown = ReadNumber(FixedPointText(epoch, decimals));
      if (!(shown >= kEarliestEpoch && shown <= kLatestEpoch)) break;
    }
    Refuse(what, epoch, decimals, "lies outside 1900 to 2100");
  }
}

THelmert::THelmert(const THelmertParameters& parameters) : parameters_(parameters) {
  RequireFiniteParameters(parameters, "");
  if (!(parameters.Scale > -1 / kPerMillion))
    Refuse("scale difference", parameters.Scale, kRotationDecimals, "leaves no scale (ppm)");
  FloatFaultCheck faults;
  translation_[0] = parameters.Tx;
  translation_[1] = parameters.Ty;
  translation_[2] = parameters.Tz;
  const long double s = 1 + parameters.Scale * kPerMillion;
  const long double rx = parameters.Rx * kRadiansPerArcSecond, ry = parameters.Ry * kRadiansPerArcSecond,
                    rz = parameters.Rz * kRadiansPerArcSecond;
  const long double r[3][3] = {{1, rz, -ry}, {-rz, 1, rx}, {ry, -rx, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix_[i][j] = s * r[i][j];
  // The inverse by the adjugate: det R = 1 + rx² + ry² + rz², never 0.
  const long double(&m)[3][3] = matrix_;
  long double cofactor[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      cofactor[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
    }
  const long double det = m[0][0] * cofactor[0][0] + m[0][1] * cofactor[0][1] + m[0][2] * cofactor[0][2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inverse_[i][j] = cofactor[j][i] / det;
  // K = s·(R − I) + (s − 1)·I, with s − 1 = Sc·1e-6 as it stands; K⁻ = −M⁻¹·K.
  const long double sMinusOne = parameters.Scale * kPerMillion;
  for (int i = 0; i < 3; ++i) {
    forwardShift_.T[i] = translation_[i];
    for (int j = 0; j < 3; ++j) forwardShift_.K[i][j] = i == j ? sMinusOne : s * r[i][j];
  }
  for (int i = 0; i < 3; ++i) {
    reverseShift_.T[i] = -(inverse_[i][0] * translation_[0] + inverse_[i][1] * translation_[1] +
                           inverse_[i][2] * translation_[2]);
    for (int j = 0; j < 3; ++j)
      reverseShift_.K[i][j] =
          -(inverse_[i][0] * forwardShift_.K[0][j] + inverse_[i][1] * forwardShift_.K[1][j] +
            inverse_[i][2] * forwardShift_.K[2][j]);
  }
  Launder(matrix_, inverse_, forwardShift_, reverseShift_);
  faults.Check();
}

TGeocentricPoint THelmert::Forward(const TGeocentricPoint& point) const {
  RequireFinitePoint(point);
  FloatFaultCheck faults;
  TGeocentricPoint p = point;
  Launder(p);
  TGeocentricPoint q = Apply(matrix_, p.X, p.Y, p.Z);
  q.X += translation_[0];
  q.Y += translation_[1];
  q.Z += translation_[2];
  Launder(q);
  faults.Check();
  return q;
}

TGeocentricPoint THelmert::Reverse(const TGeocentricPoint& point) const {
  RequireFinitePoint(point);
  FloatFaultCheck faults;
  TGeocentricPoint p = point;
  Launder(p);
  TGeocentricPoint q = Apply(inverse_, p.X - translation_[0], p.Y - translation_[1], p.Z - translation_[2]);
  Launder(q);
  faults.Check();
  return q;
}

TTimeDependentHelmert::TTimeDependentHelmert(const TTimeDependentHelmertParameters& parameters)
    : parameters_(parameters) {
  RequireFiniteParameters(parameters.Values, "");
  RequireFiniteParameters(parameters.Rates, "rate of ");
  RequireEpoch("reference epoch", parameters.ReferenceEpoch);
  THelmert check(parameters.Values);  // the values at the reference epoch are a transformation
  static_cast<void>(check);
}

THelmertParameters TTimeDependentHelmert::ParametersAt(long double epoch) const {
  RequireEpoch("epoch", epoch);
  const long double years = epoch - parameters_.ReferenceEpoch;
  const THelmertParameters& v = parameters_.Values;
  const THelmertParameters& r = parameters_.Rates;
  return {v.Tx + r.Tx * years, v.Ty + r.Ty * years, v.Tz + r.Tz * years,      v.Rx + r.Rx * years,
          v.Ry + r.Ry * years, v.Rz + r.Rz * years, v.Scale + r.Scale * years};
}

}  // namespace kestrane
