// The one framing of server, client and load generator.
#include "U_LineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds byte chunks to a TLineBuffer and checks which lines come out, when the length limit trips
// and when reading stops for good. FeedChunks carries the chunks in and brings back the lines with
// the last verdict, so the tests can compare different cuts of one stream. The buffer belongs to
// the test and keeps its state between calls, which is how the overflow test shows that a full
// buffer stays closed.
struct TResult {
    std::vector<std::string> Lines;
    bool Ok = true;
};

// Stops at the first chunk Feed refuses. Lines delivered before the refusal stay in the result, so
// "ok\n" ahead of an overlong line still counts as one.
TResult FeedChunks(TLineBuffer& Buffer, const std::vector<std::string>& Chunks) {
    TResult r;
    for (const auto& chunk : Chunks) {
        r.Ok = Buffer.Feed(chunk, [&](std::string_view Line) {
            r.Lines.emplace_back(Line);
            return true;
        });
        if (!r.Ok)
            break;
    }
    return r;
}

// Whatever the chunking, the same lines come out.
TEST(LineBuffer, SplitAtEveryByteGivesTheSameLines) {
    const std::string bytes = "HELLO 1.0\r\nJOIN a\rb\r\n\nGET\r\r\nrest";
    const std::vector<std::string> expected = {"HELLO 1.0", "JOIN a\rb", "", "GET\r"};
    // The bounds are inclusive: at 0 and at bytes.size() one of the two chunks is empty, which
    // must change nothing.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        TLineBuffer buffer(4096);
        const TResult r = FeedChunks(buffer, {bytes.substr(0, cut), bytes.substr(cut)});
        EXPECT_TRUE(r.Ok) << cut;
        EXPECT_EQ(r.Lines, expected) << "cut at " << cut;
    }
    TLineBuffer bytewise(4096);
    std::vector<std::string> single;
    for (const char c : bytes)
        single.emplace_back(1, c);
    EXPECT_EQ(FeedChunks(bytewise, single).Lines, expected);
}

TEST(LineBuffer, LimitCountsTheLineButNotItsEnd) {
    const std::string max(4096, 'x');
    struct TCase {
        const char* Name;
        std::vector<std::string> Chunks;
        bool Ok;
        std::size_t Lines;
    } cases[] = {
        {"4096 bytes and CR LF", {max + "\r\n"}, true, 1},
        {"4096 bytes and LF", {max + "\n"}, true, 1},
        {"4097 bytes and LF", {max + "x\n"}, false, 0},
        {"4096 bytes unfinished", {max}, true, 0},
        {"4096 bytes, a CR that may still end it", {max + "\r"}, true, 0},
        {"... and it does", {max + "\r", "\n"}, true, 1},
        {"... and it does not", {max + "\r", "x"}, false, 0},
        {"4097 bytes unfinished", {max + "x"}, false, 0},
        {"4097 bytes over two chunks", {max, "x"}, false, 0},
        {"a line before the long one counts", {"ok\n" + max + "x"}, false, 1},
    };
    for (const auto& c : cases) {
        TLineBuffer buffer(4096);
        const TResult r = FeedChunks(buffer, c.Chunks);
        EXPECT_EQ(r.Ok, c.Ok) << c.Name;
        EXPECT_EQ(r.Lines.size(), c.Lines) << c.Name;
        EXPECT_EQ(buffer.Overflowed(), !c.Ok) << c.Name;
    }
}

TEST(LineBuffer, OverflowAndStopEndTheStream) {
    TLineBuffer full(8);
    EXPECT_FALSE(FeedChunks(full, {"123456789"}).Ok);
    EXPECT_TRUE(full.Overflowed());
    const TResult after = FeedChunks(full, {"ok\n"});
    EXPECT_FALSE(after.Ok) << "nothing is read after an overflow";
    EXPECT_TRUE(after.Lines.empty());

    TLineBuffer stopped(64);
    int seen = 0;
    // The callback returns true for "a" (seen 1) and false for "b" (seen 2), so "c" is never
    // delivered.
    EXPECT_FALSE(stopped.Feed("a\nb\nc\n", [&](std::string_view) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2) << "the rest of the chunk is dropped once the owner stops";
    // Feed returns false for a stop as well as for an overflow; Overflowed tells the two apart.
    EXPECT_FALSE(stopped.Overflowed());
}

} // namespace
