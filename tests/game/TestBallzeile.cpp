// The ball lines' numbers read back to the same bits, and only one
// spelling of each reads; what a line tells of the lists 33 and 34.
#include "U_Ballzeile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes ball lines as text, reads them back and compares both the bits and the spelling, so that
// each value has exactly one accepted text. The first two tests send hard doubles and wrong
// spellings through the two positions of a rest line. The third checks when a shot carries its
// speed as an extra number. The last applies ready-made lines to a stroke list and a state list
// and looks at what changed.
std::string RestLine(double X, double Y) {
    TBallLine line;
    line.Kind = TBallLine::TKind::Rest;
    // Step comes before slot in the text: 7 and 3 give a line that starts "42 7 3".
    line.Step = 7;
    line.Slot = 3;
    line.Ball.Pos = {X, Y};
    std::string out;
    AppendBallLine(out, line);
    return out;
}

TEST(BallLine, HardDoublesReadBackBitForBit) {
    using L = std::numeric_limits<double>;
    std::vector<double> values = {0.0,
                                  -0.0,
                                  12.0,
                                  -12.5,
                                  0.1,
                                  L::denorm_min(),
                                  -L::denorm_min(),
                                  L::min() / 2, // subnormal
                                  L::min(),
                                  L::max(),
                                  -L::max(),
                                  L::epsilon(),
                                  std::bit_cast<double>(std::uint64_t(0x000FFFFFFFFFFFFF)),
                                  std::bit_cast<double>(std::uint64_t(0x7FEFFFFFFFFFFFFF))};
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        // Random bits reach exponents that random decimal values would hardly meet; infinities and
        // NaNs are dropped because the reader refuses them. The fixed seed repeats the same values
        // on each run.
        const double d = std::bit_cast<double>(random());
        if (std::isfinite(d))
            values.push_back(d);
    }
    for (const double v : values) {
        // Y takes the negated value, so both signs of each number are tried in one line.
        const std::string text = RestLine(v, -v);
        const auto line = ReadBallLine(text);
        ASSERT_TRUE(line) << text;
        // Compared as integers, because == would take -0.0 for 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(line->Ball.Pos.X), std::bit_cast<std::uint64_t>(v)) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(line->Ball.Pos.Y), std::bit_cast<std::uint64_t>(-v)) << text;
        std::string again;
        AppendBallLine(again, *line);
        EXPECT_EQ(again, text);
    }
    // 64 bits fill 11 characters: 4 bits in the first, 6 in each of the other ten. 12.0 is
    // 0x4028000000000000: 0100 gives E, 000000 gives A, 101000 (40) gives o, and the rest are zero
    // bits.
    EXPECT_EQ(RestLine(12.0, 0.0), "42 7 3 EAoAAAAAAAA AAAAAAAAAAA");
    EXPECT_EQ(RestLine(-0.0, 0.0), "42 7 3 IAAAAAAAAAA AAAAAAAAAAA");
}

TEST(BallLine, OtherSpellingsAndNotFiniteNumbersAreRefused) {
    const std::string y = " AAAAAAAAAAA";
    for (const std::string x : {
             "P__________", // all 64 bits set: a NaN
             "H_wAAAAAAAB", // a NaN
             "H_wAAAAAAAA", // infinity
             "P_wAAAAAAAA", // minus infinity
             "QAAAAAAAAAA", // more than 64 bits
             "EAoAAAAAAA",  // 10 characters
             "EAoAAAAAAAAA",
             "EAoAAAAAAA=",
             "EAoAAAAAA+A",
             "EAoAAAAAA/A",
             "eaOaaaaaaaa", // the first character carries 4 bits only
             "4028000000000000",
             "",
         })
        EXPECT_FALSE(ReadBallLine("42 7 3 " + x + y)) << x;
    // The same Y with a good X is read, so the refusals above come from X alone.
    EXPECT_TRUE(ReadBallLine("42 7 3 EAoAAAAAAAA" + y));
}

// A shot's speed goes unsaid when its velocity gives it (the reader works it
// out, to the bit); any other speed is written, and only then.
TEST(BallLine, AShotsSpeedIsWrittenOnlyWhenItsVelocityDoesNotGiveIt) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 2000; ++i) {
        TBallLine shot;
        shot.Kind = TBallLine::TKind::Shot;
        shot.Ball.VX = double(std::int64_t(random() % 400000) - 200000) / 1000.0;
        // The shift clears the sign bit and the top exponent bit, which leaves a magnitude below
        // 2, often a tiny one; the sign then alternates with i.
        shot.Ball.VY = std::bit_cast<double>(random() >> 2) * (i % 2 ? 1.0 : -1.0);
        if (!std::isfinite(shot.Ball.VY) || std::abs(shot.Ball.VY) > 1e150)
            shot.Ball.VY = 0.5;
        const double given = ShotSpeed(shot.Ball.VX, shot.Ball.VY);
        // The derived speed, its neighbour one double nearer zero, and an unrelated one: a
        // difference in the last bit must already be written out.
        for (const double speed : {given, std::nextafter(given, 0.0), 7.0}) {
            shot.Ball.Speed = speed;
            std::string text;
            AppendBallLine(text, shot);
            // Kind, step and slot are parted by two spaces; each further space brings one number.
            const std::size_t numbers = std::size_t(std::count(text.begin(), text.end(), ' ')) - 2;
            EXPECT_EQ(numbers, speed == given ? 2u : 3u) << text;
            const auto back = ReadBallLine(text);
            ASSERT_TRUE(back) << text;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(back->Ball.Speed), std::bit_cast<std::uint64_t>(speed))
                << text;
        }
        // The speed written out although the velocity gives it: another spelling.
        std::string spelled;
        shot.Ball.Speed = given;
        AppendBallLine(spelled, shot);
        // A rest line serves to spell the speed: its last field, taken with the space before it,
        // is appended to the short shot line.
        TBallLine rest;
        rest.Kind = TBallLine::TKind::Rest;
        rest.Ball.Pos = {given, given};
        std::string number;
        AppendBallLine(number, rest);
        EXPECT_FALSE(ReadBallLine(spelled + number.substr(number.rfind(' ')))) << spelled;
    }
    // Too fast for a double: no line.
    EXPECT_FALSE(ReadBallLine("41 1 1 H435DyIAHWc AAAAAAAAAAA")); // 1e300
    // The square of 1e300 overflows a double, so the velocity gives no finite speed; with the
    // speed written out the same shot is read.
    EXPECT_TRUE(ReadBallLine("41 1 1 H435DyIAHWc AAAAAAAAAAA H435DyIAHWc"));
}

TEST(BallLine, ShotsAddAStrokeAndEveryLineTellsTheBallState) {
    TBallLine shot, rest, holed, lifted, state, free;
    shot.Kind = TBallLine::TKind::Shot;
    shot.Ball.VX = shot.Ball.Speed = 3.0;
    rest.Kind = TBallLine::TKind::Rest;
    holed.Kind = TBallLine::TKind::Holed;
    lifted.Kind = TBallLine::TKind::Lifted;
    state.Kind = free.Kind = TBallLine::TKind::State;
    state.Ball.CanShoot = true;
    free.Free = true;
    struct TCase {
        const TBallLine* Line;
        bool Playing;
        int Index;
        std::string Strokes, State; // entry 1 after the line
    };
    // Entry 1 starts as "2" and "R". Only a shot with a valid index raises the count, 2 to 3; -1
    // and 5 lie outside the two-entry lists and must leave them as they are.
    const TCase cases[] = {
        {&shot, true, 1, "3", "R"},   {&rest, true, 1, "2", "S"},   {&rest, false, 1, "2", "-"},
        {&holed, true, 1, "2", "H"},  {&lifted, true, 1, "2", "H"}, {&state, true, 1, "2", "S"},
        {&state, false, 1, "2", "-"}, {&free, true, 1, "2", "R"},   {&shot, true, -1, "2", "R"},
        {&shot, true, 5, "2", "R"}, // an entry past the lists: nothing
    };
    for (const TCase& c : cases) {
        // Built anew for each case, since the call changes the lists in place.
        std::vector<std::string> strokes = {"0", "2"}, states = {"S", "R"};
        const bool changed = TakeBallEntries(*c.Line, c.Playing, c.Index, strokes, states);
        EXPECT_EQ(strokes[1], c.Strokes) << int(c.Line->Kind) << " " << c.Index;
        EXPECT_EQ(states[1], c.State) << int(c.Line->Kind) << " " << c.Index;
        // The return value must be true exactly when entry 1 differs from its start, so a free
        // slot that stays at "2" and "R" reports no change.
        EXPECT_EQ(changed, strokes[1] != "2" || states[1] != "R");
        EXPECT_EQ(strokes[0], "0");
        EXPECT_EQ(states[0], "S");
    }
    // A count that is no count the server sends is left for it to mend.
    for (const std::string bad : {"x", "-1", "1000000", "1 ", "01x", ""}) {
        // One entry, so index 0 is valid and only the text of the count can keep the shot from
        // being added.
        std::vector<std::string> strokes = {bad}, states = {"R"};
        TakeBallEntries(shot, true, 0, strokes, states);
        EXPECT_EQ(strokes[0], bad);
    }
}

} // namespace
