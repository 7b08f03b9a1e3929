// The double-precision Krüger kernels, written once over a vector of lanes and
// included by each instruction set's translation unit (DoubleKruegerSse2.cpp,
// DoubleKruegerAvx2.cpp) inside a namespace of its own, after it has defined:
//   V, M          a vector of doubles and a vector of lane masks
//   kLanes        the lanes of V
//   Set, Load, Store, + − * / and unary −, Sqrt, Abs, Round (to nearest),
//   Fma(a, b, c) = a·b + c and Fnma(a, b, c) = c − a·b (fused where the
//   instruction set has it), ProductError(a, b, p) = a·b − p exactly for p the
//   rounded a·b, Lt, Le, Gt, Eq, And, Or, Not, Select(m, a, b), Bits(m),
//   Atan2, Asinh, Expm1 (SLEEF's, within 1 ulp), Atan2Coarse and AtanCoarse
//   (SLEEF's within 3.5 ulps, for an angle that is refined afterwards or whose
//   error is far below its inputs'). Each the same function, bit for bit, on
//   every instruction set: SLEEF's functions without fused multiply-adds.
// The kernels use a fused multiply-add only where it is exact (ProductError),
// so that each level gives the same bits.
// No include guard: each includer takes its own copy.
//
// The forward follows Krueger.cpp step by step (Karney 2011): conformal
// latitude, the spherical transverse Mercator (ξ', η'), the α series by
// Clenshaw's sum in the complex angle, convergence and scale from its
// derivative; the inverse the β series, the conformal latitude, the geodetic
// latitude by the series in e² and one Newton step. The functions the series
// take are this file's own where they are faster than SLEEF's and as exact:
// sine and cosine of degrees reduced exactly in degrees, and the Taylor
// polynomials of atanh, sinh and cosh of small arguments.

// NOLINTBEGIN(readability-identifier-naming)

struct TSC {
  V Sin, Cos;
};

// 180/π and π/180 as double-double, π/2 in Cody and Waite's two parts (the
// first of 33 bits, so q·kHalfPi1 is exact for the small q here).
constexpr double kDegHigh = 57.29577951308232, kDegLow = -1.9878495670576283e-15;
constexpr double kRadHigh = 0.017453292519943295, kRadLow = 2.9486522708701687e-19;
constexpr double kHalfPi1 = 1.57079632673412561417e+00, kHalfPi1Tail = 6.07710050650619224932e-11;
constexpr double kHalfPi = 1.5707963267948966;

inline V Degrees(V radians) { return Fma(radians, Set(kDegHigh), radians * Set(kDegLow)); }

// sin and cos of x + dx, |x| ≤ π/4 and a little more, dx below ulp(x): Taylor
// polynomials to x¹⁷ and x¹⁶, whose first terms left out are below 2^-60 of
// the result.
inline TSC SinCosKernel(V x, V dx) {
  const V z = x * x;
  V p = Set(1.0 / 355687428096000);
  p = Fma(p, z, Set(-1.0 / 1307674368000));
  p = Fma(p, z, Set(1.0 / 6227020800));
  p = Fma(p, z, Set(-1.0 / 39916800));
  p = Fma(p, z, Set(1.0 / 362880));
  p = Fma(p, z, Set(-1.0 / 5040));
  p = Fma(p, z, Set(1.0 / 120));
  p = Fma(p, z, Set(-1.0 / 6));
  V q = Set(1.0 / 20922789888000);
  q = Fma(q, z, Set(-1.0 / 87178291200));
  q = Fma(q, z, Set(1.0 / 479001600));
  q = Fma(q, z, Set(-1.0 / 3628800));
  q = Fma(q, z, Set(1.0 / 40320));
  q = Fma(q, z, Set(-1.0 / 720));
  q = Fma(q, z, Set(1.0 / 24));
  const V sinSmall = Fma(x * z, p, dx);
  const V cosSmall = Fma(z * z, q, Fnma(dx, x, Set(-0.5) * z));
  return {x + sinSmall, Set(1) + cosSmall};
}

// sin and cos of an angle in degrees within 135° of 0 (a latitude, a
// longitude difference): the quarter turn taken off exactly in degrees, the
// rest turned into radians as a double-double.
inline TSC SinCosDegrees(V degrees) {
  const V q = Round(degrees * Set(1.0 / 90));
  const V r = Fnma(q, Set(90), degrees);  // exact: |r| ≤ 45 and q·90 exact
  const V x = r * Set(kRadHigh);
  const V dx = Fma(r, Set(kRadLow), ProductError(r, Set(kRadHigh), x));
  const TSC k = SinCosKernel(x, dx);
  const M odd = Gt(Abs(q), Set(0.5));  // q = ±1: sin(r ± 90°) = ±cos r, cos(r ± 90°) = ∓sin r
  return {Select(odd, q * k.Cos, k.Sin), Select(odd, Set(0) - q * k.Sin, k.Cos)};
}

// sin and cos of an angle in radians of a few turns at most: Cody and Waite's
// reduction by quarter turns.
inline TSC SinCosRadians(V radians) {
  const V q = Round(radians * Set(1 / kHalfPi));
  const V r1 = Fnma(q, Set(kHalfPi1), radians);  // exact for the q here
  const V tail = q * Set(kHalfPi1Tail);
  const V x = r1 - tail;
  const V dx = (r1 - x) - tail;
  const TSC k = SinCosKernel(x, dx);
  // q mod 4 as 0..3.
  const V quadrant = q - Set(4) * Round((q - Set(1.5)) * Set(0.25));
  const M odd = Or(Eq(quadrant, Set(1)), Eq(quadrant, Set(3)));
  const V s = Select(odd, k.Cos, k.Sin), c = Select(odd, k.Sin, k.Cos);
  const M negativeSin = Gt(quadrant, Set(1.5));
  const M negativeCos = Or(Eq(quadrant, Set(1)), Eq(quadrant, Set(2)));
  return {Select(negativeSin, Set(0) - s, s), Select(negativeCos, Set(0) - c, c)};
}

// The angle of (x, y) as θ0 + δ, θ0 SLEEF's atan2 (within an ulp) and δ the
// rest, sin(θ − θ0) over cos(θ − θ0), from the sine and cosine of θ0: its
// numerator y·cos θ0 − x·sin θ0 from the exact products, so that the angle
// is good to a small part of an ulp before it is rounded once, in degrees.
struct TAngle {
  V High, Low;
};
inline TAngle RefinedAngle(V y, V x, V theta0) {
  const TSC t = SinCosRadians(theta0);
  const V p1 = y * t.Cos, p2 = x * t.Sin;
  const V numerator = (p1 - p2) + (ProductError(y, t.Cos, p1) - ProductError(x, t.Sin, p2));
  return {theta0, numerator / Fma(y, t.Sin, x * t.Cos)};
}
inline V Degrees(TAngle a) {
  return Fma(a.High, Set(kDegHigh), Fma(a.High, Set(kDegLow), a.Low * Set(kDegHigh)));
}

// sinh and cosh of |x| ≤ 0.75: Taylor polynomials to x¹⁷ and x¹⁸.
inline TSC SinhCoshKernel(V x) {
  const V z = x * x;
  V p = Set(1.0 / 355687428096000);
  p = Fma(p, z, Set(1.0 / 1307674368000));
  p = Fma(p, z, Set(1.0 / 6227020800));
  p = Fma(p, z, Set(1.0 / 39916800));
  p = Fma(p, z, Set(1.0 / 362880));
  p = Fma(p, z, Set(1.0 / 5040));
  p = Fma(p, z, Set(1.0 / 120));
  p = Fma(p, z, Set(1.0 / 6));
  V q = Set(1.0 / 6402373705728000);
  q = Fma(q, z, Set(1.0 / 20922789888000));
  q = Fma(q, z, Set(1.0 / 87178291200));
  q = Fma(q, z, Set(1.0 / 479001600));
  q = Fma(q, z, Set(1.0 / 3628800));
  q = Fma(q, z, Set(1.0 / 40320));
  q = Fma(q, z, Set(1.0 / 720));
  q = Fma(q, z, Set(1.0 / 24));
  return {Fma(x * z, p, x), Set(1) + Fma(z * z, q, Set(0.5) * z)};
}

// sinh and cosh of any x: the polynomials up to 0.75, expm1 beyond (taken only
// when a lane needs it).
inline TSC SinhCosh(V x) {
  const TSC k = SinhCoshKernel(x);
  const M large = Gt(Abs(x), Set(0.75));
  if (!Bits(large)) return k;
  const V u = Expm1(x), ex = Set(1) + u, inverse = Set(1) / ex;
  const TSC big = {Set(0.5) * Fma(u, inverse, u), Set(0.5) * (ex + inverse)};
  return {Select(large, big.Sin, k.Sin), Select(large, big.Cos, k.Cos)};
}

// sin d and cos d − 1 for |d| ≤ 1/64 (the first terms left out below 2^-60).
inline TSC SmallSinCosMinusOne(V d) {
  const V z = d * d;
  return {Fma(d * z, Fma(z, Set(1.0 / 120), Set(-1.0 / 6)), d),
          z * Fma(z, Fma(z, Set(-1.0 / 720), Set(1.0 / 24)), Set(-0.5))};
}
inline TSC SmallSinhCoshMinusOne(V d) {
  const V z = d * d;
  return {Fma(d * z, Fma(z, Set(1.0 / 120), Set(1.0 / 6)), d),
          z * Fma(z, Fma(z, Set(1.0 / 720), Set(1.0 / 24)), Set(0.5))};
}

// sin and cos of a + d from those of a, and sinh and cosh likewise; the small
// d of points near the central meridian by the short polynomials, a larger
// one (far out, where the series' terms grow) by the general functions.
inline TSC RotateCircular(TSC a, V d) {
  const M large = Gt(Abs(d), Set(1.0 / 64));
  TSC k = SmallSinCosMinusOne(d);
  if (Bits(large)) {
    const TSC g = SinCosRadians(d);
    k = {Select(large, g.Sin, k.Sin), Select(large, g.Cos - Set(1), k.Cos)};
  }
  return {a.Sin + Fma(a.Sin, k.Cos, a.Cos * k.Sin), a.Cos + Fnma(a.Sin, k.Sin, a.Cos * k.Cos)};
}
inline TSC RotateHyperbolic(TSC a, V d) {
  const M large = Gt(Abs(d), Set(1.0 / 64));
  TSC k = SmallSinhCoshMinusOne(d);
  if (Bits(large)) {
    const TSC g = SinhCosh(d);
    k = {Select(large, g.Sin, k.Sin), Select(large, g.Cos - Set(1), k.Cos)};
  }
  return {a.Sin + Fma(a.Sin, k.Cos, a.Cos * k.Sin), a.Cos + Fma(a.Sin, k.Sin, a.Cos * k.Cos)};
}

// asinh x: for |x| ≤ 1/8 (η' within 7° of the central meridian) its Taylor
// series to x¹⁷, whose first term left out is below 1e-18 of the result;
// beyond, SLEEF's (taken only when a lane needs it).
inline V AsinhOf(V x) {
  const V z = x * x, z2 = z * z, z4 = z2 * z2;
  const V p01 = Fma(z, Set(3.0 / 40), Set(-1.0 / 6));
  const V p23 = Fma(z, Set(35.0 / 1152), Set(-5.0 / 112));
  const V p45 = Fma(z, Set(231.0 / 13312), Set(-63.0 / 2816));
  const V p67 = Fma(z, Set(6435.0 / 557056), Set(-143.0 / 10240));
  const V p = Fma(z4, Fma(z2, p67, p45), Fma(z2, p23, p01));
  const V series = Fma(x * z, p, x);
  const M large = Not(Le(Abs(x), Set(0.125)));
  if (!Bits(large)) return series;
  return Select(large, Asinh(x), series);
}

// sinh ψ and cosh ψ for ψ = e·atanh(e·sin φ), |e·sin φ| ≤ 0.1: atanh's series
// to x¹⁵ and sinh's and cosh's to ψ⁷ and ψ⁶ (|ψ| ≤ 0.007).
inline TSC ConformalSinhCosh(V e, V sinPhi) {
  const V x = e * sinPhi, z = x * x;
  V a = Set(1.0 / 15);
  a = Fma(a, z, Set(1.0 / 13));
  a = Fma(a, z, Set(1.0 / 11));
  a = Fma(a, z, Set(1.0 / 9));
  a = Fma(a, z, Set(1.0 / 7));
  a = Fma(a, z, Set(1.0 / 5));
  a = Fma(a, z, Set(1.0 / 3));
  const V psi = e * Fma(x * z, a, x), w = psi * psi;
  return {Fma(psi * w, Fma(w, Fma(w, Set(1.0 / 5040), Set(1.0 / 120)), Set(1.0 / 6)), psi),
          Set(1) + w * Fma(w, Fma(w, Set(1.0 / 720), Set(1.0 / 24)), Set(0.5))};
}

// Σ c_j sin 2jζ and Σ 2j·c_j cos 2jζ (j = 1..order), ζ = ξ + iη, by Clenshaw's
// recurrence from sin 2ξ, cos 2ξ, sinh 2η, cosh 2η.
struct TSums {
  V SumRe, SumIm, DerivativeRe, DerivativeIm;
};
inline TSums ClenshawSum(const double* c, const double* twoJC, V s2, V c2, V sh2, V ch2) {
  const V cosRe = c2 * ch2, cosIm = Set(0) - s2 * sh2;
  const V sinRe = s2 * ch2, sinIm = c2 * sh2;
  const V tRe = cosRe + cosRe, tIm = cosIm + cosIm;
  V bRe = Set(0), bIm = Set(0), b2Re = Set(0), b2Im = Set(0);
  V dRe = Set(0), dIm = Set(0), d2Re = Set(0), d2Im = Set(0);
  for (int j = kDoubleKruegerOrder; j >= 1; --j) {
    const V b0Re = Fma(tRe, bRe, Fnma(tIm, bIm, Set(c[j]) - b2Re));
    const V b0Im = Fma(tRe, bIm, Fma(tIm, bRe, Set(0) - b2Im));
    const V d0Re = Fma(tRe, dRe, Fnma(tIm, dIm, Set(twoJC[j]) - d2Re));
    const V d0Im = Fma(tRe, dIm, Fma(tIm, dRe, Set(0) - d2Im));
    b2Re = bRe, b2Im = bIm, bRe = b0Re, bIm = b0Im;
    d2Re = dRe, d2Im = dIm, dRe = d0Re, dIm = d0Im;
  }
  return {Fnma(sinIm, bIm, sinRe * bRe), Fma(sinRe, bIm, sinIm * bRe),
          Fnma(cosIm, dIm, cosRe * dRe) - d2Re, Fma(cosRe, dIm, cosIm * dRe) - d2Im};
}

// Points within this of a boundary are decided by the extended-precision
// checks: a longitude difference of 90°, the pole's ξ = π/2, the inverse's
// largest η.
constexpr double kLookLongitude = 89.9999;
constexpr double kLookMargin = 1e-9;

inline M NotFinite(V x) { return Not(Le(Abs(x), Set(1.7976931348623157e308))); }

void ForwardKernel(const TDoubleKruegerSeries& s, std::size_t count, const double* in1,
                   const double* in2, double* const out[4], unsigned char* look) {
  const V e = Set(s.E), e2 = Set(s.E2), kA = Set(s.KA), scale0 = Set(s.K0AOverA);
  const V centralMeridian = Set(s.CentralMeridian);
  const V falseEasting = Set(s.FalseEasting), falseNorthing = Set(s.FalseNorthing);
  for (std::size_t i = 0; i < count; i += kLanes) {
    const V latitude = Load(in1 + i), longitude = Load(in2 + i);
    const V d = longitude - centralMeridian;
    const M inside = And(Le(Abs(latitude), Set(90)), Lt(Abs(d), Set(kLookLongitude)));

    // 1. Conformal latitude and the spherical transverse Mercator (ξ', η'),
    // T = cos φ · tan χ.
    const TSC phi = SinCosDegrees(latitude);
    const TSC omega = SinCosDegrees(d);
    const TSC conformal = ConformalSinhCosh(e, phi.Sin);
    const V T = Fma(phi.Sin, conformal.Cos, Set(0) - conformal.Sin);
    const V cosXiH = omega.Cos * phi.Cos;
    const V TT = T * T;
    const V H = Sqrt(Fma(cosXiH, cosXiH, TT));
    const V inverseH = Set(1) / H;
    const V sinXi = T * inverseH, cosXi = cosXiH * inverseH;
    const V sinhEta = omega.Sin * phi.Cos * inverseH;
    const V coshEtaH = Sqrt(Fma(phi.Cos, phi.Cos, TT));
    const V coshEta = coshEtaH * inverseH;
    const V xiPrime = Atan2(T, cosXiH);
    const V etaPrime = AsinhOf(sinhEta);

    // 2. ζ = ζ' + Σ α_j sin 2jζ'.
    const TSums sum = ClenshawSum(s.Alpha, s.TwoJAlpha, Set(2) * sinXi * cosXi,
                                  (cosXi - sinXi) * (cosXi + sinXi), Set(2) * sinhEta * coshEta,
                                  Fma(coshEta, coshEta, sinhEta * sinhEta));
    const V easting = Fma(kA, etaPrime, Fma(kA, sum.SumIm, falseEasting));
    const V northing = Fma(kA, xiPrime, Fma(kA, sum.SumRe, falseNorthing));

    // 3. Convergence: the spherical projection's angle less that of the
    // series' derivative.
    const V sphericalRe = omega.Cos * coshEtaH, sphericalIm = T * omega.Sin;
    const V derivativeRe = Set(1) + sum.DerivativeRe, derivativeIm = sum.DerivativeIm;
    const V turnRe = Fma(sphericalRe, derivativeRe, sphericalIm * derivativeIm);
    const V turnIm = Fnma(sphericalRe, derivativeIm, sphericalIm * derivativeRe);
    const V convergence = Set(-1) * Degrees(Atan2Coarse(turnIm, turnRe));  // −0 on the meridian

    // 4. Scale: k0 · (A/a) · |dζ/dζ'| · √(1 − e² sin²φ) / H.
    const V scale = scale0 *
                    Sqrt(Fma(derivativeRe, derivativeRe, derivativeIm * derivativeIm)) *
                    Sqrt(Fnma(e2 * phi.Sin, phi.Sin, Set(1))) * inverseH;

    Store(out[0] + i, easting);
    Store(out[1] + i, northing);
    Store(out[2] + i, convergence);
    Store(out[3] + i, scale);
    const int bits = Bits(Or(Not(inside), NotFinite(easting + northing + convergence + scale)));
    for (int l = 0; l < kLanes; ++l) look[i + l] = static_cast<unsigned char>((bits >> l) & 1);
  }
}

void ReverseKernel(const TDoubleKruegerSeries& s, std::size_t count, const double* in1,
                   const double* in2, double* const out[4], unsigned char* look) {
  const V e = Set(s.E), e2 = Set(s.E2), oneLessE2 = Set(s.OneMinusE2), kA = Set(s.KA);
  const V centralMeridian = Set(s.CentralMeridian);
  const V falseEasting = Set(s.FalseEasting), falseNorthing = Set(s.FalseNorthing);
  for (std::size_t i = 0; i < count; i += kLanes) {
    const V xi = (Load(in2 + i) - falseNorthing) / kA;
    const V eta = (Load(in1 + i) - falseEasting) / kA;
    const M inside = And(Le(Abs(xi), Set(kHalfPi - kLookMargin)),
                         Lt(Abs(eta), Set(s.MaxEta - kLookMargin)));

    // 1. ζ' = ζ − Σ β_j sin 2jζ, by turning sin, cos of ξ and sinh, cosh of η.
    const TSC x = SinCosRadians(xi);
    const TSC y = SinhCosh(eta);
    const TSums sum = ClenshawSum(s.Beta, s.TwoJBeta, Set(2) * x.Sin * x.Cos,
                                  (x.Cos - x.Sin) * (x.Cos + x.Sin), Set(2) * y.Sin * y.Cos,
                                  Fma(y.Cos, y.Cos, y.Sin * y.Sin));
    const TSC xp = RotateCircular(x, Set(0) - sum.SumRe);
    const TSC yp = RotateHyperbolic(y, Set(0) - sum.SumIm);

    // 2. Conformal latitude χ and longitude difference ω, r = cos χ · cosh η'.
    const V r = Sqrt(Fma(yp.Sin, yp.Sin, xp.Cos * xp.Cos));
    const M pole = Eq(r, Set(0));
    const V omega = Atan2Coarse(yp.Sin, xp.Cos);  // refined below
    const V inverseCosh = Set(1) / yp.Cos;
    const TSC chi = {xp.Sin * inverseCosh, r * inverseCosh};

    // 3. Geodetic latitude: the series in e² from χ, then one Newton step on
    // τ' = τ√(1 + σ²) − σ√(1 + τ²).
    const V s2 = Set(2) * chi.Sin * chi.Cos, c2 = (chi.Cos - chi.Sin) * (chi.Cos + chi.Sin);
    const V twoC2 = c2 + c2;
    V b1 = Set(0), b2 = Set(0);
    for (int j = 4; j >= 1; --j) {
      const V b0 = Fma(twoC2, b1, Set(s.Delta[j]) - b2);
      b2 = b1, b1 = b0;
    }
    const TSC start = RotateCircular(chi, s2 * b1);
    const V secStart = Set(1) / start.Cos;
    const V tauStart = start.Sin * secStart;
    const TSC sigma = ConformalSinhCosh(e, start.Sin);
    const V tauPrimeStart = Fma(start.Sin, sigma.Cos, Set(0) - sigma.Sin) * secStart;
    const V tauPrime = xp.Sin / r;
    const V tau = Fma(tauPrime - tauPrimeStart,
                      Fma(oneLessE2 * tauStart, tauStart, Set(1)) /
                          (oneLessE2 * Sqrt(Fma(tauPrimeStart, tauPrimeStart, Set(1))) * secStart),
                      tauStart);
    const V secPhi = Sqrt(Fma(tau, tau, Set(1)));
    const V sinPhi = tau / secPhi;
    const V northPole = Select(Lt(xp.Sin, Set(0)), Set(-90), Set(90));
    V latitude = Select(pole, northPole, Degrees(RefinedAngle(tau, Set(1), AtanCoarse(tau))));
    latitude = Select(Gt(latitude, Set(90)), Set(90), Select(Lt(latitude, Set(-90)), Set(-90), latitude));
    const V longitude = centralMeridian + Degrees(RefinedAngle(yp.Sin, xp.Cos, omega));

    // 4. Convergence and scale from the inverse series' derivative
    // dζ'/dζ = 1 − Σ 2jβ_j cos 2jζ.
    const V derivativeRe = Set(1) - sum.DerivativeRe, derivativeIm = Set(0) - sum.DerivativeIm;
    const V sphericalRe = xp.Cos * yp.Cos, sphericalIm = xp.Sin * yp.Sin;
    const V turnRe = Fnma(sphericalIm, derivativeIm, sphericalRe * derivativeRe);
    const V turnIm = Fma(sphericalRe, derivativeIm, sphericalIm * derivativeRe);
    const V convergence = Set(-1) * Degrees(Atan2Coarse(turnIm, turnRe));  // −0 on the meridian
    const V kPrime = Select(pole, Set(s.PoleScaleOverK0AOverA),
                            Sqrt(Fnma(e2 * sinPhi, sinPhi, Set(1))) * secPhi * r);
    const V scale = Set(s.K0AOverA) * kPrime /
                    Sqrt(Fma(derivativeRe, derivativeRe, derivativeIm * derivativeIm));

    Store(out[0] + i, latitude);
    Store(out[1] + i, longitude);
    Store(out[2] + i, convergence);
    Store(out[3] + i, scale);
    const M near = Not(Lt(Abs(omega), Set(kLookLongitude * kRadHigh)));
    const int bits = Bits(Or(Or(Not(inside), near),
                             NotFinite(latitude + longitude + convergence + scale)));
    for (int l = 0; l < kLanes; ++l) look[i + l] = static_cast<unsigned char>((bits >> l) & 1);
  }
}

// NOLINTEND(readability-identifier-naming)
