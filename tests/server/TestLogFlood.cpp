// The log under a flood: whatever peers send, the events log takes a
// bounded number of lines a second, and a flood of refusals costs a few
// summary lines, not two lines a request.
#include "TestServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TFloodCase {
    const char* What;
    std::vector<std::string> Setup; // each peer's first lines
    std::string Lines;              // sent again and again
    std::size_t MaxLinesPerSecond;  // what the log may take
};

// Four peers from four addresses send Lines for 5 s (of the server's
// clock), 200 lines each every 10 ms; the bytes the log took against the
// bytes received.
TEST(LogFlood, LinesASecondStayBoundedWhateverPeersSend) {
    const TFloodCase cases[] = {
        // Refusals: one first line and one summary a second each reason.
        {"unknown commands", {}, "XYZ\r\n", 3},
        {"empty lines and unknown ones", {}, "\r\nXYZ 1\r\n", 5},
        {"chat without a name", {}, "CHAT hallo\r\n", 3},
        {"refused joins", {"JOIN Anna"}, "JOIN Anna x\r\nJOIN ---\r\n", 5},
        {"a second start", {"START"}, "START\r\n", 3},
        // Accepted events (renames): the budget's rate, and its count a second.
        {"renames", {"JOIN Anna"}, "JOIN Anne\r\nJOIN Anna\r\n", std::size_t(TLogBudget::DefaultRate) + 2},
    };
    for (const TFloodCase& c : cases) {
        SCOPED_TRACE(c.What);
        TServerFixture f(false);
        f.Log.SetLevel(TLog::TLevel::Events);
        // The fixture's log was made before its level was set: a server of its own on it.
        TPuttzentrale::TOptions options;
        options.CoursePath = f.CoursePath;
        options.Listen = false;
        options.Clock = [&f] { return f.Now; };
        TPuttzentrale server(&f.Log, options);
        std::size_t received = 0;
        std::vector<TPeerId> peers;
        for (int i = 0; i < 4; ++i) {
            peers.push_back(server.Transport().Attach("10.0.0." + std::to_string(i + 1), 4000, [](auto) {}));
            for (const std::string& line : c.Setup)
                server.Transport().Receive(peers.back(), line + "\r\n");
        }
        std::string burst;
        while (burst.size() < 200 * c.Lines.size())
            burst += c.Lines;
        const std::size_t before = f.Log.Lines.size();
        std::vector<std::size_t> perSecond(6, 0);
        for (int tick = 0; tick < 500; ++tick) {
            const std::size_t had = f.Log.Lines.size();
            for (const TPeerId p : peers) {
                server.Transport().Receive(p, burst);
                received += burst.size();
            }
            f.Now += 10;
            server.MoveBalls(); // the summaries fall due here
            perSecond[std::size_t(tick / 100)] += f.Log.Lines.size() - had;
        }
        std::size_t written = 0;
        for (std::size_t i = before; i < f.Log.Lines.size(); ++i)
            written += f.Log.Lines[i].size() + 1;
        // The first second may take the budget's burst; every other one the rate.
        for (std::size_t s = 1; s < 5; ++s)
            EXPECT_LE(perSecond[s], c.MaxLinesPerSecond) << "second " << s;
        EXPECT_LE(perSecond[0], std::size_t(TLogBudget::DefaultBurst) + c.MaxLinesPerSecond);
        EXPECT_LT(written * 100, received) << written << " bytes logged for " << received << " received";
        EXPECT_TRUE(server.Transport().ConnectionCount() == 4) << "nobody was closed for it";
    }
}

} // namespace
