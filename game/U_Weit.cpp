#include "U_Weit.h"

#include <bit>
#include <cmath>
#include <utility>

namespace {

using TWide = unsigned __int128;

int BitLength(TWide Value) {
    const auto high = std::uint64_t(Value >> 64);
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(std::uint64_t(Value));
}

} // namespace

TWeit::TWeit(double Value) {
    FNegative = std::signbit(Value);
    if (!std::isfinite(Value)) {
        FSpecial = true;
        FDouble = Value;
        return;
    }
    if (Value == 0.0)
        return;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(Value), &exponent); // in [0.5, 1)
    // At most 53 bits: the scaled fraction is a whole number below 2^64.
    FSignificand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    FExponent = exponent - 64;
}

TWeit TWeit::Round(bool Negative, TWide Value, std::int32_t Exponent, bool Sticky) {
    TWeit r;
    r.FNegative = Negative;
    if (Value == 0)
        return r; // never with Sticky: the callers keep guard bits
    const int length = BitLength(Value);
    if (length <= 64) {
        r.FSignificand = std::uint64_t(Value << (64 - length));
        r.FExponent = Exponent - (64 - length);
        return r;
    }
    const int shift = length - 64;
    const TWide half = TWide(1) << (shift - 1);
    const TWide rest = Value & ((TWide(1) << shift) - 1);
    std::uint64_t significand = std::uint64_t(Value >> shift);
    Exponent += shift;
    if (rest > half || (rest == half && (Sticky || (significand & 1) != 0))) {
        if (++significand == 0) { // carried out of the top bit
            significand = std::uint64_t(1) << 63;
            ++Exponent;
        }
    }
    r.FSignificand = significand;
    r.FExponent = Exponent;
    return r;
}

TWeit::operator double() const {
    if (FSpecial)
        return FDouble;
    const double sign = FNegative ? -1.0 : 1.0;
    if (FSignificand == 0)
        return sign * 0.0;
    // The value's top bit is 2^(FExponent + 63). A double keeps 53 bits, or
    // fewer down to 2^-1074 when it is subnormal.
    const std::int32_t top = FExponent + 63;
    std::int32_t dropped = top >= -1022 ? 11 : -1074 - FExponent;
    if (dropped > 64)
        return sign * 0.0; // below half the smallest subnormal
    const TWide value = FSignificand;
    const TWide rest = value & ((TWide(1) << dropped) - 1);
    const TWide half = TWide(1) << (dropped - 1);
    std::uint64_t kept = std::uint64_t(value >> dropped);
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept; // 2^53 at most: still exact as a double
    return sign * std::ldexp(static_cast<double>(kept), FExponent + dropped);
}

TWeit operator+(TWeit A, TWeit B) {
    if (A.FSpecial || B.FSpecial)
        return TWeit(double(A) + double(B));
    if (B.FSignificand == 0) {
        // -0 + -0 is -0, any other sum with a zero the other term (+0 for two zeros).
        if (A.FSignificand == 0)
            A.FNegative = A.FNegative && B.FNegative;
        return A;
    }
    if (A.FSignificand == 0)
        return B;
    // A the larger in magnitude.
    if (A.FExponent < B.FExponent || (A.FExponent == B.FExponent && A.FSignificand < B.FSignificand))
        std::swap(A, B);
    // 63 guard bits below each significand; what falls below them of B is sticky.
    const TWide a = TWide(A.FSignificand) << 63;
    TWide b = TWide(B.FSignificand) << 63;
    const std::int64_t distance = std::int64_t(A.FExponent) - B.FExponent;
    bool sticky = false;
    if (distance >= 127) {
        b = 0;
        sticky = true;
    } else if (distance > 0) {
        sticky = (b & ((TWide(1) << distance) - 1)) != 0;
        b >>= distance;
    }
    const std::int32_t exponent = A.FExponent - 63;
    if (A.FNegative == B.FNegative)
        return TWeit::Round(A.FNegative, a + b, exponent, sticky);
    // A bit taken off below the guard bits stands for what sticky lost.
    TWide difference = a - b;
    if (sticky)
        difference = (difference << 1) - 1;
    const TWeit r = TWeit::Round(A.FNegative, difference, sticky ? exponent - 1 : exponent, sticky);
    if (r.FSignificand == 0) {
        TWeit zero; // x - x is +0
        return zero;
    }
    return r;
}

TWeit operator-(TWeit A, TWeit B) {
    return A + (-B);
}

TWeit operator*(TWeit A, TWeit B) {
    if (A.FSpecial || B.FSpecial)
        return TWeit(double(A) * double(B));
    const bool negative = A.FNegative != B.FNegative;
    if (A.FSignificand == 0 || B.FSignificand == 0) {
        TWeit zero;
        zero.FNegative = negative;
        return zero;
    }
    return TWeit::Round(negative, TWide(A.FSignificand) * B.FSignificand, A.FExponent + B.FExponent, false);
}

TWeit operator/(TWeit A, TWeit B) {
    if (A.FSpecial || B.FSpecial || B.FSignificand == 0)
        return TWeit(double(A) / double(B));
    const bool negative = A.FNegative != B.FNegative;
    if (A.FSignificand == 0) {
        TWeit zero;
        zero.FNegative = negative;
        return zero;
    }
    // Two rounds of long division: 64 or 65 bits, then 62 more; the rest is sticky.
    const TWide divisor = B.FSignificand;
    const TWide first = (TWide(A.FSignificand) << 64) / divisor;
    const TWide rest = (TWide(A.FSignificand) << 64) % divisor;
    const TWide second = (rest << 62) / divisor;
    const bool sticky = (rest << 62) % divisor != 0;
    return TWeit::Round(negative, (first << 62) | second, A.FExponent - B.FExponent - 126, sticky);
}

bool operator<(TWeit A, TWeit B) {
    if (A.FSpecial || B.FSpecial)
        return double(A) < double(B);
    const bool zeroA = A.FSignificand == 0;
    const bool zeroB = B.FSignificand == 0;
    if (zeroA && zeroB)
        return false;
    const bool negA = A.FNegative && !zeroA;
    const bool negB = B.FNegative && !zeroB;
    if (negA != negB)
        return negA;
    // Same sign: compare magnitudes, zero the smallest.
    bool smaller;
    if (zeroA || zeroB)
        smaller = zeroA;
    else if (A.FExponent != B.FExponent)
        smaller = A.FExponent < B.FExponent;
    else
        smaller = A.FSignificand < B.FSignificand;
    const bool equal = !zeroA && !zeroB && A.FExponent == B.FExponent && A.FSignificand == B.FSignificand;
    return !equal && (negA ? !smaller : smaller);
}
