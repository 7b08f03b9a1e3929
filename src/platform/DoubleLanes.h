#pragma once
// Double-precision arithmetic written once for one value or for several side
// by side: T is double (or long double, where the same code serves both
// precisions), or TDoubleLanes, four doubles in one 32-byte vector of GCC's
// vector extension, whose operations act lane by lane (a double stands for
// the same value in every lane): two SSE2 registers, or one AVX register in
// a function built for AVX (AvxKernel below). Each lane's operations are
// IEEE's, rounded as a lone double's would be, and never fused, so a lane's
// result is the one value's bit for bit. Four lanes rather than two keep more
// independent work in flight while a division or a square root is under
// way. What the processor offers alone (square root, absolute value) is
// here, and the C library's functions are called lane by lane. A comparison
// gives a mask (bool, or a lane of all ones for true): a routine that would
// return early works every lane to the end and says which lanes hold an
// answer.

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace kestrane {

inline constexpr int kDoubleLanes = 4;

namespace lanes_detail {
typedef double TVector __attribute__((vector_size(32), aligned(16)));
typedef long long TMaskVector __attribute__((vector_size(32), aligned(16)));
typedef double THalf __attribute__((vector_size(16)));
}  // namespace lanes_detail

// (Each in a struct: a bare 32-byte vector passed by value would change the
// calling convention between functions built with AVX and without.)
struct TDoubleLanes {
  lanes_detail::TVector V;
};
struct TLaneMask {
  lanes_detail::TMaskVector M;
};

// A function built for AVX (without fused multiply-adds), every call within
// it inlined, so that what it calls is built for AVX too, within it alone: a
// kernel beside the same code built for every x86-64 processor, which the
// caller chooses by UseAvx(): where the processor has AVX, unless a test
// turns it off to try the other.
#define KESTRANE_AVX_KERNEL [[gnu::target("avx"), gnu::flatten]]
inline bool& UseAvx() {
  static bool use = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
  }();
  return use;
}

inline double Lane(const TDoubleLanes& x, int lane) {
  return x.V[lane];
}
inline void SetLane(TDoubleLanes& x, int lane, double value) {
  x.V[lane] = value;
}
// The lanes of kDoubleLanes doubles in memory.
inline TDoubleLanes LoadLanes(const double* p) {
  TDoubleLanes x;
  std::memcpy(&x.V, p, sizeof x.V);
  return x;
}

#define KESTRANE_LANES_OPERATOR(op)                                               \
  inline TDoubleLanes operator op(const TDoubleLanes& a, const TDoubleLanes& b) { \
    return {a.V op b.V};                                                          \
  }                                                                               \
  inline TDoubleLanes operator op(const TDoubleLanes& a, double b) {              \
    return {a.V op b};                                                            \
  }                                                                               \
  inline TDoubleLanes operator op(double a, const TDoubleLanes& b) {              \
    return {a op b.V};                                                            \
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
  return {-a.V};
}

#define KESTRANE_LANES_COMPARISON(op)                                          \
  inline TLaneMask operator op(const TDoubleLanes& a, const TDoubleLanes& b) { \
    return {a.V op b.V};                                                       \
  }                                                                            \
  inline TLaneMask operator op(const TDoubleLanes& a, double b) {              \
    return {a.V op b};                                                         \
  }
KESTRANE_LANES_COMPARISON(<)
KESTRANE_LANES_COMPARISON(<=)
KESTRANE_LANES_COMPARISON(>)
KESTRANE_LANES_COMPARISON(>=)
KESTRANE_LANES_COMPARISON(==)
KESTRANE_LANES_COMPARISON(!=)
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
  return {lanes_detail::TVector{x, x, x, x}};
}

inline long double Sqrt(long double x) {
  return sqrtl(x);
}
inline double Sqrt(double x) {
  return std::sqrt(x);
}
inline TDoubleLanes Sqrt(const TDoubleLanes& x) {
  using lanes_detail::THalf;
  const THalf low = _mm_sqrt_pd(THalf{x.V[0], x.V[1]}), high = _mm_sqrt_pd(THalf{x.V[2], x.V[3]});
  return {lanes_detail::TVector{low[0], low[1], high[0], high[1]}};
}
inline long double Abs(long double x) {
  return std::fabs(x);
}
inline double Abs(double x) {
  return std::fabs(x);
}
inline TDoubleLanes Abs(const TDoubleLanes& x) {
  using lanes_detail::TMaskVector;
  constexpr long long kMagnitude = 0x7fffffffffffffff;
  const TMaskVector magnitude{kMagnitude, kMagnitude, kMagnitude, kMagnitude};
  const TMaskVector bits = __builtin_bit_cast(TMaskVector, x.V) & magnitude;
  return {__builtin_bit_cast(lanes_detail::TVector, bits)};
}

// a where m holds, else b.
inline long double Select(bool m, long double a, long double b) {
  return m ? a : b;
}
inline double Select(bool m, double a, double b) {
  return m ? a : b;
}
inline TDoubleLanes Select(const TLaneMask& m, const TDoubleLanes& a, const TDoubleLanes& b) {
  using lanes_detail::TMaskVector;
  const TMaskVector bits =
      (__builtin_bit_cast(TMaskVector, a.V) & m.M) | (__builtin_bit_cast(TMaskVector, b.V) & ~m.M);
  return {__builtin_bit_cast(lanes_detail::TVector, bits)};
}
inline bool And(bool a, bool b) {
  return a && b;
}
inline TLaneMask And(const TLaneMask& a, const TLaneMask& b) {
  return {a.M & b.M};
}
// a and not b.
inline bool AndNot(bool a, bool b) {
  return a && !b;
}
inline TLaneMask AndNot(const TLaneMask& a, const TLaneMask& b) {
  return {a.M & ~b.M};
}
inline bool Not(bool a) {
  return !a;
}
inline TLaneMask Not(const TLaneMask& a) {
  return {~a.M};
}
inline bool Or(bool a, bool b) {
  return a || b;
}
inline TLaneMask Or(const TLaneMask& a, const TLaneMask& b) {
  return {a.M | b.M};
}
inline bool Any(bool m) {
  return m;
}
inline bool Any(const TLaneMask& m) {
  return (m.M[0] | m.M[1] | m.M[2] | m.M[3]) != 0;
}
inline bool All(bool m) {
  return m;
}
inline bool All(const TLaneMask& m) {
  return (m.M[0] & m.M[1] & m.M[2] & m.M[3]) != 0;
}
// The lanes whose sign bit is set (−0 and NaNs of that sign too).
inline bool SignBit(double x) {
  return std::signbit(x);
}
inline TLaneMask SignBit(const TDoubleLanes& x) {
  return {__builtin_bit_cast(lanes_detail::TMaskVector, x.V) < 0};
}
inline bool Lane(const TLaneMask& m, int lane) {
  return m.M[lane] != 0;
}

// The mask of no lane, and of every lane.
template <class T>
inline TMaskOf<T> NoLane() {
  return TMaskOf<T>{};
}
template <class T>
inline TMaskOf<T> EveryLaneMask() {
  return Not(NoLane<T>());
}

// a in the lanes of m, else b, where m is sure to hold for a lone value
// (its routine has returned or stopped where it does not): a itself for a
// double, which spares a lone value the choice.
template <class T>
inline T Going(const TMaskOf<T>& m, const T& a, const T& b) {
  if constexpr (std::is_same_v<T, TDoubleLanes>)
    return Select(m, a, b);
  else
    return a;
}

// std::min and std::max lane by lane: b where b < a (a < b), else a.
template <class T>
inline T Min(const T& a, const T& b) {
  return Select(b < a, b, a);
}
template <class T>
inline T Max(const T& a, const T& b) {
  return Select(a < b, b, a);
}

}  // namespace kestrane
