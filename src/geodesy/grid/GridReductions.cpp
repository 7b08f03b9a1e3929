// The grid calculations of the GDA2020 Technical Manual (ICSM, "Grid
// calculations"): chord, line scale factor by Simpson's rule, arc-to-chord
// corrections; with Karney's geodesics for the ellipsoidal line.

#include "kestrane/GridReductions.h"

#include <cmath>

#include "geodesy/Refusals.h"
#include "geodesy/SineCosine.h"
#include "platform/FloatEnvironment.h"

namespace kestrane {

namespace {
constexpr long double kSecondsPerRadian = 206264.806247096355156473357330779L;
}  // namespace

TGridReductions::TGridReductions(const TTransverseMercator& projection)
    : projection_(projection), geodesic_(projection.Ellipsoid()) {}

TLineReduction TGridReductions::FromGeographic(long double latitude1, long double longitude1,
                                               long double latitude2,
                                               long double longitude2) const {
  RequireLatitude("latitude", latitude1);
  RequireLatitude("latitude", latitude2);
  const TGridCoordinates g1 = projection_.Forward(latitude1, longitude1), g2 = projection_.Forward(latitude2, longitude2);
  return Reduce({latitude1, longitude1, g1.Easting, g1.Northing, g1.Convergence, g1.Scale},
                {latitude2, longitude2, g2.Easting, g2.Northing, g2.Convergence, g2.Scale});
}

TLineReduction TGridReductions::FromGrid(long double easting1, long double northing1,
                                         long double easting2, long double northing2) const {
  const TGeographicCoordinates p1 = projection_.Reverse(easting1, northing1), p2 = projection_.Reverse(easting2, northing2);
  return Reduce({p1.Latitude, p1.Longitude, easting1, northing1, p1.Convergence, p1.Scale},
                {p2.Latitude, p2.Longitude, easting2, northing2, p2.Convergence, p2.Scale});
}

long double TGridReductions::ArcToChordSeconds(long double easting1, long double northing1,
                                               long double easting2, long double northing2,
                                               long double meanLatitude) const {
  RequireFinite("easting", easting1, kMetreDecimals);
  RequireFinite("northing", northing1, kMetreDecimals);
  RequireFinite("easting", easting2, kMetreDecimals);
  RequireFinite("northing", northing2, kMetreDecimals);
  RequireLatitude("latitude", meanLatitude);
  FloatFaultCheck faults;
  Launder(easting1, northing1, easting2, northing2, meanLatitude);
  const TEllipsoid& ellipsoid = projection_.Ellipsoid();
  const long double e2 = ellipsoid.E2();
  const long double s = SinCosDegrees(meanLatitude).Sin;
  const long double w = 1 - e2 * s * s;
  const long double nu = ellipsoid.A() / sqrtl(w);  // ν, the prime vertical's radius
  const long double rho = nu * (1 - e2) / w;        // ρ, the meridian's
  const long double rm2 = rho * nu * projection_.K0() * projection_.K0();
  const long double e1 = easting1 - projection_.FalseEasting(),
                    e2p = easting2 - projection_.FalseEasting();
  const long double lever = e2p + 2 * e1;
  long double seconds = -(northing2 - northing1) * lever / (6 * rm2) *
                        (1 - lever * lever / (27 * rm2)) * kSecondsPerRadian;
  Launder(seconds);
  faults.Check();
  return seconds;
}

TLineReduction TGridReductions::Reduce(const TLinePoint& point1, const TLinePoint& point2) const {
  TLineReduction r;
  r.Point1 = point1;
  r.Point2 = point2;
  const TGeodesicInverse line =
      geodesic_.Inverse(point1.Latitude, point1.Longitude, point2.Latitude, point2.Longitude);
  // The point scale factor at the line's midpoint, halfway along the geodesic:
  // the chord's midpoint lies a few metres off it near the zone's edge, which
  // would leave 1e-8 in the factor of a 50 km line there.
  const TGeodesicDirect half =
      geodesic_.Direct(point1.Latitude, point1.Longitude, line.Azimuth12, line.Distance / 2);
  const TGridCoordinates middle = projection_.Forward(half.Latitude, half.Longitude);
  const long double meanLatitude = (point1.Latitude + point2.Latitude) / 2;
  const long double arcToChord1 = ArcToChordSeconds(point1.Easting, point1.Northing, point2.Easting,
                                                    point2.Northing, meanLatitude);
  const long double arcToChord2 = ArcToChordSeconds(point2.Easting, point2.Northing, point1.Easting,
                                                    point1.Northing, meanLatitude);

  FloatFaultCheck faults;
  const long double dE = point2.Easting - point1.Easting, dN = point2.Northing - point1.Northing;
  r.Distance = line.Distance;
  r.Azimuth12 = line.Azimuth12;
  r.Azimuth21 = line.Azimuth21;
  r.PlaneDistance = sqrtl(dE * dE + dN * dN);
  r.PlaneBearing = NormalizedAzimuth(Atan2(dE, dN) * kDegreesPerRadian);
  r.GridBearing12 = GridBearingFromAzimuth(line.Azimuth12, point1.Convergence);
  r.GridBearing21 = GridBearingFromAzimuth(line.Azimuth21, point2.Convergence);
  r.LineScale = (point1.Scale + 4 * middle.Scale + point2.Scale) / 6;
  r.ArcToChord1 = arcToChord1;
  r.ArcToChord2 = arcToChord2;
  Launder(r);
  faults.Check();
  return r;
}

long double GridBearingFromAzimuth(long double azimuth, long double convergence) {
  return NormalizedAzimuth(azimuth + convergence);
}

long double AzimuthFromGridBearing(long double gridBearing, long double convergence) {
  return NormalizedAzimuth(gridBearing - convergence);
}

long double PlaneBearingFromAzimuth(long double azimuth, long double convergence,
                                    long double arcToChordSeconds) {
  return NormalizedAzimuth(azimuth + convergence + arcToChordSeconds / 3600);
}

long double AzimuthFromPlaneBearing(long double planeBearing, long double convergence,
                                    long double arcToChordSeconds) {
  return NormalizedAzimuth(planeBearing - convergence - arcToChordSeconds / 3600);
}

long double PlaneDistanceFromEllipsoidal(long double distance, long double lineScale) {
  return distance * lineScale;
}

long double EllipsoidalDistanceFromPlane(long double planeDistance, long double lineScale) {
  return CheckedDivide(planeDistance, lineScale);
}

}  // namespace kestrane
