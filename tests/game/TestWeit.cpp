// The software extended format against the hardware one, operation by
// operation, on the inputs that make rounding hard: ties, cancellation,
// subnormal doubles, signed zeros.
#include "U_Ball.h"
#include "U_Weit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

constexpr bool Hardware = std::numeric_limits<long double>::digits == 64;

// Doubles of every kind the step can meet, drawn so that rounding cases come up often.
class TDoubles {
public:
    explicit TDoubles(std::uint64_t Seed) : FRandom(Seed) {}

    double Next() {
        switch (FRandom() % 6) {
        case 0: // any finite bit pattern
            for (;;) {
                const double d = std::bit_cast<double>(FRandom());
                if (std::isfinite(d))
                    return d;
            }
        case 1: // few significant bits: sums and products land on ties
            return Sign() * std::ldexp(double(FRandom() % 64 + 1), Exponent(60));
        case 2: // subnormal
            return Sign() * std::bit_cast<double>(FRandom() % (std::uint64_t(1) << 52));
        case 3:
            return Sign() * 0.0;
        default: // game sized: positions, speeds, the grid
            return Sign() * std::ldexp(1.0 + double(FRandom() >> 11) / 9007199254740992.0, Exponent(12));
        }
    }
    // A second operand near the first: cancellation and equal exponents.
    double Near(double A) {
        const auto bits = std::bit_cast<std::uint64_t>(A);
        const double d = std::bit_cast<double>(bits + (FRandom() % 5) - 2);
        return std::isfinite(d) ? (FRandom() % 2 ? d : -d) : A;
    }

private:
    double Sign() { return FRandom() % 2 ? -1.0 : 1.0; }
    int Exponent(int Range) { return int(FRandom() % std::uint64_t(2 * Range)) - Range; }
    std::mt19937_64 FRandom;
};

// The hardware value's parts as TWeit keeps them.
void ExpectSame(long double Hard, const TWeit& Soft, const char* What, double A, double B) {
    const long double magnitude = std::fabs(Hard);
    std::uint64_t significand = 0;
    std::int32_t exponent = 0;
    if (magnitude != 0) {
        int e = 0;
        significand = static_cast<std::uint64_t>(std::ldexp(std::frexp(magnitude, &e), 64));
        exponent = e - 64;
    }
    ASSERT_TRUE(Soft.Finite());
    ASSERT_EQ(Soft.Significand(), significand) << What << " " << std::hexfloat << A << " " << B;
    ASSERT_EQ(Soft.Exponent(), exponent) << What << " " << std::hexfloat << A << " " << B;
    ASSERT_EQ(Soft.Negative(), std::signbit(Hard)) << What << " " << std::hexfloat << A << " " << B;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(Soft)),
              std::bit_cast<std::uint64_t>(static_cast<double>(Hard)))
        << What << " stored " << std::hexfloat << A << " " << B;
}

TEST(WeitTest, EveryOperationRoundsAsTheHardware) {
    if (!Hardware)
        GTEST_SKIP() << "no hardware extended format to compare with";
    TDoubles doubles(7);
    for (int i = 0; i < 400000; ++i) {
        const double a = doubles.Next();
        const double b = i % 3 == 0 ? doubles.Near(a) : doubles.Next();
        const long double ha = a, hb = b;
        const TWeit sa(a), sb(b);
        ExpectSame(ha + hb, sa + sb, "+", a, b);
        ExpectSame(ha - hb, sa - sb, "-", a, b);
        ExpectSame(ha * hb, sa * sb, "*", a, b);
        if (b != 0)
            ExpectSame(ha / hb, sa / sb, "/", a, b);
        ASSERT_EQ(ha < hb, sa < sb) << std::hexfloat << a << " " << b;
        ASSERT_EQ(ha > hb, sa > sb) << std::hexfloat << a << " " << b;
        // An extended intermediate taken further, as the grid walk divides two differences.
        const double c = doubles.Next(), d = doubles.Near(c);
        if (c != d) {
            ExpectSame((ha - hb) / ((long double)c - d), (sa - sb) / (TWeit(c) - TWeit(d)), "diff/diff", a,
                       b);
            ExpectSame((ha + hb) * ((long double)c - d), (sa + sb) * (TWeit(c) - TWeit(d)), "sum*diff", a, b);
            ASSERT_EQ(ha - hb < (long double)c - d, sa - sb < TWeit(c) - TWeit(d));
        }
    }
}

TEST(WeitTest, LiteralAndRestThresholdAsTheHardware) {
    if (!Hardware)
        GTEST_SKIP() << "no hardware extended format to compare with";
    ExpectSame(0.2L, TWeit::Quotient(1.0, 5.0), "0.2L", 1.0, 5.0);
    const double nearest = 0.2;
    for (const double speed :
         {0.0, std::nextafter(nearest, 0.0), nearest, std::nextafter(nearest, 1.0), 0.4, -nearest,
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(RollsAtSpeedEmulated(speed), RollsAtSpeed(speed)) << speed;
    // The point of the extended threshold: the double nearest 0.2 still rolls.
    EXPECT_TRUE(RollsAtSpeedEmulated(nearest));
}

// Not numbers and infinities go through as the hardware takes them.
TEST(WeitTest, ValuesThatAreNotFiniteStayWhatTheyAre) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(double(TWeit(inf) - TWeit(inf))));
    EXPECT_EQ(double(TWeit(inf) + TWeit(1.0)), inf);
    EXPECT_EQ(double(TWeit(1.0) / TWeit(-inf)), 0.0);
    EXPECT_TRUE(std::signbit(double(TWeit(1.0) / TWeit(-inf))));
    EXPECT_EQ(double(TWeit(1.0) / TWeit(0.0)), inf);
    EXPECT_TRUE(std::isnan(double(TWeit(0.0) / TWeit(0.0))));
    EXPECT_FALSE(TWeit(std::nan("")) < TWeit(1.0));
}

} // namespace
