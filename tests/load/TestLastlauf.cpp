// The generator against a small stand-in game server on loopback: a right
// server passes, and each kind of wrong reply makes the run fail. This is what
// lets the smoke run against the real server mean something.
#include "TestWait.h"
#include "U_Lastlauf.h"
#include "U_QtSchleife.h"
#include "U_Server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace {

// Plays the game just well enough for the generator; Faults replaces the
// reply to one command.
class TStandIn : public TServerEvents {
public:
    // Port 0 lets the system pick a free port, which ListeningPort then reports. The body runs
    // after every member is built, so the loop already has its driver.
    TStandIn() { FServer.Listen(0); }
    std::map<std::string, std::string> Faults;
    std::uint16_t ListeningPort() const { return FServer.ListeningPort(); }

protected:
    void LineReceived(TPeerId Peer, std::string_view Line) override {
        const std::string line(Line);
        const std::string command = line.substr(0, line.find(' '));
        // A faulted command does not reach Reply, so its effect on the state is skipped too: with
        // a fault for JOIN no name is stored and the lists stay empty.
        if (const auto it = Faults.find(command); it != Faults.end()) {
            FServer.Send(Peer, it->second);
            return;
        }
        FServer.Send(Peer, Reply(command, line));
    }

private:
    // Gives one entry per joined name, so all lists agree in length: with three players and Entry
    // "10,-3" the reply is "05 10,-3 10,-3 10,-3". An empty Entry stands for the names themselves.
    std::string List(const std::string& Code, const std::string& Entry) const {
        std::string out = Code;
        for (const auto& name : FNames)
            out += " " + (Entry.empty() ? name : Entry);
        return out;
    }
    std::string Reply(const std::string& Command, const std::string& Line) {
        if (Command == "HELLO")
            return "00 OK";
        if (Command == "JOIN") {
            FNames.push_back(Line.substr(5));
            return "01 clBlue test.bmp";
        }
        if (Command == "ISSTARTED")
            return FStarted ? "06 YES" : "55 NO";
        if (Command == "START") {
            FStarted = true;
            return "00 OK";
        }
        if (Command == "GETPLAYERS")
            return List("04", "");
        if (Command == "GETCOLORS")
            return List("03", "clRed");
        if (Command == "GETPOSITIONS")
            return List("05", "10,-3");
        if (Command == "GETSHOTS")
            return List("07", "2");
        if (Command == "CANSHOOT" || Command == "SHOT")
            return Command == "SHOT" ? "00 OK" : "06 YES";
        return "98 UNKNOWN-COMMAND";
    }
    // JOIN adds names and nothing removes them, so a later run of players against the same object
    // would see the earlier ones in its lists.
    std::vector<std::string> FNames;
    bool FStarted = false;
    // FDrive takes the loop of FServer and so must be declared after it; it is then also destroyed
    // first.
    TServer FServer{*this};
    TQtSchleife FDrive{FServer.Loop()};
};

TLoadResult RunAgainst(TStandIn& Server, TLoadOptions Options) {
    Options.Port = Server.ListeningPort();
    Options.Seed = 7;
    Options.SetupSeconds = 10.0;
    // RunLoad returns only when the run is over, so it gets a thread and a copy of the options of
    // its own while this thread waits in WaitUntil.
    auto run = std::async(std::launch::async, [Options] { return RunLoad(Options); });
    const bool done =
        WaitUntil([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
    EXPECT_TRUE(done) << "the generator did not stop by itself";
    return run.get(); // it stops at its own deadlines at the latest
}

TLoadOptions Players() {
    TLoadOptions o;
    o.Mode = TLoadOptions::TMode::Players;
    o.Connections = 3;
    o.Duration = 0.3;
    return o;
}

} // namespace

TEST(Puttlast, RightServerPassesAndEveryRequestIsMeasured) {
    TStandIn server;
    const TLoadResult r = RunAgainst(server, Players());
    for (const auto& c : r.Complaints)
        ADD_FAILURE() << c;
    EXPECT_TRUE(r.Ready);
    EXPECT_EQ(r.Wrong, 0);
    EXPECT_EQ(r.Lost, 0);
    EXPECT_EQ(r.Unanswered, 0);
    EXPECT_EQ(r.Latency.Count(), r.Requests);
    EXPECT_GT(r.Requests, 0);
    EXPECT_FALSE(r.Failed());
}

TEST(Puttlast, EachWrongReplyFailsTheRun) {
    // "07 a b c" and "04 x y z" have the right number of entries for three players, so only a
    // check of the entries themselves can catch them.
    const struct {
        const char* Command;
        const char* Reply;
    } cases[] = {
        {"HELLO", "ERROR-1.0"},     {"JOIN", "01 clPink test.bmp"},
        {"GETPOSITIONS", "05 1,2"},                                // shorter than the player list
        {"GETSHOTS", "07 a b c"},                                  // not numbers
        {"GETCOLORS", "03"},                                       // no entries for three players
        {"CANSHOOT", "06 yes"},     {"SHOT", "53 BALL-IN-ACTION"}, // refused right after "06 YES"
        {"GETPLAYERS", "04 x y z"},                                // own name missing
    };
    for (const auto& c : cases) {
        // A new server for each case keeps faults and joined names from carrying over.
        TStandIn server;
        server.Faults[c.Command] = c.Reply;
        const TLoadResult r = RunAgainst(server, Players());
        EXPECT_GT(r.Wrong, 0) << c.Command << " -> " << c.Reply;
        EXPECT_TRUE(r.Failed()) << c.Command;
    }
}

TEST(Puttlast, SaturateChecksTheExpectedReply) {
    TStandIn server;
    TLoadOptions o;
    o.Mode = TLoadOptions::TMode::Saturate;
    o.Connections = 4;
    o.Threads = 2;
    o.Duration = 0.2;
    o.Request = "ISFINISHED";
    o.Expect = "06 YES";
    const TLoadResult wrong = RunAgainst(server, o);
    EXPECT_GT(wrong.Wrong, 0);

    o.Expect = "98 UNKNOWN-COMMAND";
    const TLoadResult right = RunAgainst(server, o);
    EXPECT_EQ(right.Wrong, 0);
    EXPECT_GT(right.Requests, 0);
    EXPECT_EQ(right.Lost, 0);
}
