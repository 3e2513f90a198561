// The generator's reply checks and latency figures, in-process.
#include "U_Antwort.h"
#include "U_Latenz.h"
#include "U_Optionen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using Antwort::TEntry;

// One reply line with the code and entry kind it is checked against. Count keeps two outcomes
// apart: 0 is a well-formed list without entries, nullopt a line that is refused.
struct TListCase {
    const char* Line;
    const char* Code;
    TEntry Kind;
    std::optional<int> Count;
};

TEST(Antwort, ListCountReadsOnlyWellFormedLists) {
    const TListCase cases[] = {
        {"04", "04", TEntry::Name, 0},
        {"04 a b", "04", TEntry::Name, 2},
        {"04  a", "04", TEntry::Name, std::nullopt}, // empty entry
        {"04 a ", "04", TEntry::Name, std::nullopt},
        {"040", "04", TEntry::Name, std::nullopt},
        {"05 1,2", "04", TEntry::Name, std::nullopt}, // wrong code
        {"05 12,-7 0,0", "05", TEntry::Position, 2},
        {"05 12.5,7", "05", TEntry::Position, std::nullopt},
        {"05 12,", "05", TEntry::Position, std::nullopt},
        {"05 -,3", "05", TEntry::Position, std::nullopt},
        {"05 3", "05", TEntry::Position, std::nullopt},
        {"07 0 12", "07", TEntry::Count, 2},
        {"07 -1", "07", TEntry::Count, std::nullopt},
        {"07 1x", "07", TEntry::Count, std::nullopt},
        {"03 clBlue clTeal", "03", TEntry::Color, 2},
        {"03 clPink", "03", TEntry::Color, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Antwort::ListCount(c.Line, c.Code, c.Kind), c.Count) << c.Line;
}

TEST(Antwort, SingleRepliesMatchTheirExactForm) {
    EXPECT_TRUE(Antwort::IsJoined("01 clBlue test.bmp"));
    EXPECT_FALSE(Antwort::IsJoined("01 clPink test.bmp"));
    EXPECT_TRUE(Antwort::IsJoined("01 clBlue 03-tor.bmp")) << "any hole of a set";
    EXPECT_FALSE(Antwort::IsJoined("01 clBlue ../test.bmp"));
    EXPECT_FALSE(Antwort::IsJoined("01 clBlue"));
    EXPECT_FALSE(Antwort::IsJoined("01clBlue test.bmp"));

    EXPECT_TRUE(Antwort::IsYesNo("06 YES"));
    EXPECT_TRUE(Antwort::IsYesNo("55 NO"));
    EXPECT_FALSE(Antwort::IsYesNo("06 YES "));
    EXPECT_FALSE(Antwort::IsYesNo("06 yes"));

    // Entries are compared whole: "Last1" is the start of "Last12" but does not count as held, so
    // a substring search would fail here.
    EXPECT_TRUE(Antwort::ListHolds("04 Last1 Last12", "Last12"));
    EXPECT_FALSE(Antwort::ListHolds("04 Last12", "Last1"));

    EXPECT_TRUE(Antwort::IsReplyForm("04"));
    // Only the form counts, two digits alone or followed by a space and text, so an error reply
    // passes too. A space with nothing after it does not.
    EXPECT_TRUE(Antwort::IsReplyForm("98 UNKNOWN-COMMAND"));
    EXPECT_FALSE(Antwort::IsReplyForm("ERROR-1.0"));
    EXPECT_FALSE(Antwort::IsReplyForm("04 "));
    EXPECT_FALSE(Antwort::IsReplyForm("4"));
}

TEST(Latenzen, PercentilesStayWithinTheBucketError) {
    TLatencies l;
    EXPECT_EQ(l.Percentile(0.99), 0);
    for (int i = 1; i <= 1000; ++i)
        l.Add(std::int64_t(i) * 1000); // 1 µs to 1 ms
    l.Add(5'000'000'000);              // one late reply of 5 s
    EXPECT_EQ(l.Count(), 1001);
    EXPECT_EQ(l.Max(), 5'000'000'000);
    // With 1001 values the wanted one has the rank P * 1001, rounded up: 0.5 gives 500.5, so the
    // 501st value, 501'000; 0.99 gives 990.99, so the 991st. P 0.0 asks for the smallest. The 5 s
    // reply ranks last and moves none of them.
    const struct {
        double P;
        double Want;
    } cases[] = {{0.5, 501'000}, {0.99, 991'000}, {0.0, 1000}};
    for (const auto& c : cases) {
        const double got = double(l.Percentile(c.P));
        // The answer may lie up to 1.6 percent above the exact value but not below it.
        EXPECT_GE(got, c.Want) << c.P;
        EXPECT_LE(got, c.Want * 1.016) << c.P;
    }
    EXPECT_EQ(l.Percentile(1.0), 5'000'000'000);

    TLatencies other;
    // Smaller than every value in l, so after the merge it must come back as the new minimum, and
    // exactly.
    other.Add(7);
    l.Merge(other);
    EXPECT_EQ(l.Count(), 1002);
    EXPECT_EQ(l.Percentile(0.0), 7);
}

TEST(Optionen, RejectsValuesThatWouldMakeTheRunMeaningless) {
    // "40,20" has its lower bound above the upper one, and "--port" lacks its value. A nan
    // compares false with every number, so a plain check for negative durations would let it
    // through.
    const std::vector<std::vector<std::string>> bad = {
        {"--connections", "0"},
        {"--duration", "-1"},
        {"--duration", "nan"},
        {"--tick-ms", "40,20"},
        {"--tick-requests", "CANSHOOT,,GETPOSITIONS"},
        {"--mode", "fast"},
        {"--port"},
        {"--nick-prefix", "a b"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(ParseOptions(args, error).has_value()) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
    std::string error;
    // Equal tick bounds are a valid range, unlike the reversed "40,20" above.
    const auto o = ParseOptions(
        {"--mode", "saturate", "--request", "PING", "--expect", "+PONG", "--tick-ms", "5,5"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->Mode, TLoadOptions::TMode::Saturate);
    EXPECT_EQ(o->Request, "PING");
    EXPECT_EQ(o->Expect, "+PONG");
    EXPECT_EQ(o->MinTickMs, 5);
}
