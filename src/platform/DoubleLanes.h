#pragma once
// Double-precision arithmetic written once for one value or for several side
// by side: T is double, or TDoubleLanes, four doubles in two SSE2 registers,
// whose operations act lane by lane (a double stands for the same value in
// every lane). Each lane's operations are IEEE's, rounded as a lone double's
// would be, so a lane's result is the one value's bit for bit. Four lanes
// rather than two keep more independent work in flight while a division or a
// square root is under way; eight would not fit in the registers. What the
// processor offers alone (square root, absolute value) is here, and the C
// library's functions are called lane by lane. A comparison gives a mask
// (bool, or a lane of all ones for true): a routine that would return early
// works every lane to the end and says which lanes hold an answer.

#include <emmintrin.h>

#include <cmath>

namespace kestrane {

inline constexpr int kDoubleLanes = 4;

namespace lanes_detail {
// GCC's vector extension: + − × ÷ and comparisons lane by lane. (Not
// __m128d itself, whose may_alias attribute a template argument drops.)
typedef double THalf __attribute__((vector_size(16)));
typedef long long TMaskHalf __attribute__((vector_size(16)));
}  // namespace lanes_detail

struct TDoubleLanes {
  lanes_detail::THalf Lo, Hi;  // lanes 0 and 1, 2 and 3
};
struct TLaneMask {
  lanes_detail::TMaskHalf Lo, Hi;
};

inline double Lane(const TDoubleLanes& x, int lane) {
  return lane < 2 ? x.Lo[lane] : x.Hi[lane - 2];
}
inline void SetLane(TDoubleLanes& x, int lane, double value) {
  if (lane < 2)
    x.Lo[lane] = value;
  else
    x.Hi[lane - 2] = value;
}

#define KESTRANE_LANES_OPERATOR(op)                                               \
  inline TDoubleLanes operator op(const TDoubleLanes& a, const TDoubleLanes& b) { \
    return {a.Lo op b.Lo, a.Hi op b.Hi};                                          \
  }                                                                               \
  inline TDoubleLanes operator op(const TDoubleLanes& a, double b) {              \
    return {a.Lo op b, a.Hi op b};                                                \
  }                                                                               \
  inline TDoubleLanes operator op(double a, const TDoubleLanes& b) {              \
    return {a op b.Lo, a op b.Hi};                                                \
  }                                                                               \
  inline TDoubleLanes& operator op##=(TDoubleLanes& a, const TDoubleLanes& b) {   \
    return a = a op b;                                                            \
  }
KESTRANE_LANES_OPERATOR(+)
KESTRANE_LANES_OPERATOR(-)
KESTRANE_LANES_OPERATOR(*)
KESTRANE_LANES_OPERATOR(/)
#undef KESTRANE_LANES_OPERATOR
inline TDoubleLanes operator-(const TDoubleLanes& a) {
  return {-a.Lo, -a.Hi};
}

#define KESTRANE_LANES_COMPARISON(op)                                          \
  inline TLaneMask operator op(const TDoubleLanes& a, const TDoubleLanes& b) { \
    return {a.Lo op b.Lo, a.Hi op b.Hi};                                       \
  }                                                                            \
  inline TLaneMask operator op(const TDoubleLanes& a, double b) {              \
    return {a.Lo op b, a.Hi op b};                                             \
  }
KESTRANE_LANES_COMPARISON(<)
KESTRANE_LANES_COMPARISON(<=)
KESTRANE_LANES_COMPARISON(>=)
#undef KESTRANE_LANES_COMPARISON

// The mask type of T.
template <class T>
struct TMaskOfT {
  using Type = bool;
};
template <>
struct TMaskOfT<TDoubleLanes> {
  using Type = TLaneMask;
};
template <class T>
using TMaskOf = typename TMaskOfT<T>::Type;

// x in every lane.
template <class T>
inline T EveryLane(double x);
template <>
inline double EveryLane<double>(double x) {
  return x;
}
template <>
inline TDoubleLanes EveryLane<TDoubleLanes>(double x) {
  return {lanes_detail::THalf{x, x}, lanes_detail::THalf{x, x}};
}

inline double Sqrt(double x) {
  return std::sqrt(x);
}
inline TDoubleLanes Sqrt(const TDoubleLanes& x) {
  return {_mm_sqrt_pd(x.Lo), _mm_sqrt_pd(x.Hi)};
}
inline double Abs(double x) {
  return std::fabs(x);
}
inline TDoubleLanes Abs(const TDoubleLanes& x) {
  const __m128d sign = _mm_set1_pd(-0.0);
  return {_mm_andnot_pd(sign, x.Lo), _mm_andnot_pd(sign, x.Hi)};
}

// a where m holds, else b.
inline double Select(bool m, double a, double b) {
  return m ? a : b;
}
inline TDoubleLanes Select(const TLaneMask& m, const TDoubleLanes& a, const TDoubleLanes& b) {
  return {m.Lo ? a.Lo : b.Lo, m.Hi ? a.Hi : b.Hi};
}
inline bool And(bool a, bool b) {
  return a && b;
}
inline TLaneMask And(const TLaneMask& a, const TLaneMask& b) {
  return {a.Lo & b.Lo, a.Hi & b.Hi};
}
inline bool AndNot(bool a, bool b) {
  return a && !b;
}  // a and not b
inline TLaneMask AndNot(const TLaneMask& a, const TLaneMask& b) {
  return {a.Lo & ~b.Lo, a.Hi & ~b.Hi};
}
inline bool Or(bool a, bool b) {
  return a || b;
}
inline TLaneMask Or(const TLaneMask& a, const TLaneMask& b) {
  return {a.Lo | b.Lo, a.Hi | b.Hi};
}
inline bool Any(bool m) {
  return m;
}
inline bool Any(const TLaneMask& m) {
  const lanes_detail::TMaskHalf any = m.Lo | m.Hi;
  return (any[0] | any[1]) != 0;
}
inline bool Lane(const TLaneMask& m, int lane) {
  return (lane < 2 ? m.Lo[lane] : m.Hi[lane - 2]) != 0;
}
// The mask of no lane.
template <class T>
inline TMaskOf<T> NoLane() {
  return TMaskOf<T>{};
}

}  // namespace kestrane
