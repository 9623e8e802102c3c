#pragma once
// Rounding, truncation and checked integer arithmetic shared by the whole game.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "Vyn_Errors.h"

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4); the default FP rounding mode.
inline int64_t RoundI64(double X) {
    double r = std::nearbyint(X);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw ERangeError();
    return static_cast<int64_t>(r);
}

// Drops the fraction towards zero.
inline int64_t TruncI64(double X) {
    double r = std::trunc(X);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw ERangeError();
    return static_cast<int64_t>(r);
}

// Checked narrowing: a value that does not fit To raises ERangeError.
template <typename To, typename From> inline To CheckedCast(From V) {
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    if (!std::in_range<To>(V)) throw ERangeError();
    return static_cast<To>(V);
}

inline int32_t Round(double X) {
    return CheckedCast<int32_t>(RoundI64(X));
}
inline int32_t Trunc(double X) {
    return CheckedCast<int32_t>(TruncI64(X));
}

template <typename T> inline T CheckedAdd(T A, T B) {
    T r;
    if (__builtin_add_overflow(A, B, &r)) throw EOverflowError();
    return r;
}

template <typename T> inline T CheckedSub(T A, T B) {
    T r;
    if (__builtin_sub_overflow(A, B, &r)) throw EOverflowError();
    return r;
}

template <typename T> inline T CheckedMul(T A, T B) {
    T r;
    if (__builtin_mul_overflow(A, B, &r)) throw EOverflowError();
    return r;
}

template <typename T> inline T EnsureRange(T V, T Lo, T Hi) {
    return V < Lo ? Lo : (V > Hi ? Hi : V);
}
