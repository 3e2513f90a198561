// The 80-bit extended format (64-bit significand) done in software, for
// platforms whose long double is something else (plain double, 128-bit quad,
// WebAssembly). The motion step runs on it there and gives the same bits as
// the hardware format: every operation is rounded once to 64 bits, to
// nearest, ties to even, and rounded again when stored as a double, exactly
// as the hardware does it.
//
// The exponent is not bounded. That is exact for what the motion step does:
// it applies one or two operations to doubles, so no value comes near the
// extended range, where the hardware would overflow or go subnormal. Values
// that are not finite are worked out in double, which gives the same
// infinities and not-a-numbers for the step's operations.
#pragma once

#include <cstdint>

class TWeit {
public:
    TWeit() = default;
    explicit TWeit(double Value);
    explicit operator double() const;

    friend TWeit operator+(TWeit A, TWeit B);
    friend TWeit operator-(TWeit A, TWeit B);
    friend TWeit operator*(TWeit A, TWeit B);
    friend TWeit operator/(TWeit A, TWeit B);
    friend TWeit operator-(TWeit A) {
        A.FNegative = !A.FNegative;
        A.FDouble = -A.FDouble;
        return A;
    }
    friend bool operator<(TWeit A, TWeit B);
    friend bool operator>(TWeit A, TWeit B) { return B < A; }

    // The extended value nearest Numerator / Denominator, as a literal such
    // as 0.2L reads.
    static TWeit Quotient(double Numerator, double Denominator) {
        return TWeit(Numerator) / TWeit(Denominator);
    }

    // The parts, for tests against the hardware format: Significand x 2^Exponent.
    bool Negative() const { return FNegative; }
    std::uint64_t Significand() const { return FSignificand; }
    std::int32_t Exponent() const { return FExponent; }
    bool Finite() const { return !FSpecial; }

private:
    // Rounds Negative x Value x 2^Exponent (Sticky: nonzero bits below Value) to 64 bits.
    static TWeit Round(bool Negative, unsigned __int128 Value, std::int32_t Exponent, bool Sticky);

    std::uint64_t FSignificand = 0; // top bit set, or 0 for zero
    std::int32_t FExponent = 0;
    bool FNegative = false;
    bool FSpecial = false; // infinite or not a number: FDouble holds it
    double FDouble = 0.0;
};
