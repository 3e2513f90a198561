// The table pushed to subscribed connections (U_Protokoll.h, codes 30-39):
// who subscribed, what was pushed last, and the lines of each motion step,
// each built once and written to every subscriber.
//
// Step, called once after every motion step, pushes each list of 31-35 and
// 38 that differs from the one pushed before, then the position line when a
// ball moved. A new subscriber gets the lists as the last step pushed them,
// so the next step's differences are its differences too.
//
// Nobody makes the server queue without bound: a position line takes the
// connection's replaceable slot (TServer::SendLatest) while older lines
// wait; an event line that would put more than EventBacklog bytes waiting
// is dropped, the subscriber is marked behind and gets no more event lines
// until its waiting bytes are down to a quarter of that; then 39 and the
// whole table.
//
// A subscriber that sent PUSHSHOTS rolls the balls itself (game/U_Ballzeile.h):
// instead of the position line it gets a shot line when a ball is shot, a
// rest, holed or lifted line when it stops, and a state line for any other
// change of a ball (START, a player seated or gone); the lists only as the
// entries that changed (47), and the slot numbers of the entries (46). The
// strokes (33) and ball states (34) such a subscriber works out from the
// ball lines itself (TakeBallEntries): of those only what the lines did not
// tell goes out. All of it is worked out once a step from the table as the
// last step left it, which is what every such subscriber knows.
#pragma once

#include "U_Ball.h"
#include "U_Ballzeile.h"
#include "U_Server.h"
#include "U_Spieler.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TAbo {
public:
    static constexpr std::size_t EventBacklog = 16u << 10;

    explicit TAbo(TServer& Server);

    bool Has(TPeerId Peer) const { return FSubscribers.count(Peer) != 0; }
    std::size_t Count() const { return FSubscribers.size(); }
    // Subscribes Peer, or refreshes it when it is subscribed; Name is what a
    // spectator is called in chat (empty: nothing). The caller sends the
    // reply, then Refresh. Steps without a subscriber build nothing: the
    // first one's table is built here from the live one.
    void Add(TPeerId Peer, std::string_view Name, const TPlayerTable& Players, std::string_view Round,
             int Spectators);
    // The connection is gone: its subscription and its chat clock.
    void Forget(TPeerId Peer);
    // The name Peer subscribed with; empty when none or not subscribed.
    std::string_view Name(TPeerId Peer) const;
    // Calls Visit for every subscriber.
    template <class F> void ForEach(F Visit) const {
        for (const auto& [peer, s] : FSubscribers)
            Visit(peer);
    }

    // After every motion step. Round is the 35 line's word.
    void Step(const TPlayerTable& Players, std::string_view Round, int Spectators);
    // The next step pushes the ball states even when they did not change:
    // a SHOT's sender (Peer) learns from them whether it may shoot again.
    // Those who read positions get them whole, as ever; one that rolls the
    // balls gets at least an empty 47 of them.
    void BallsDue(TPeerId Peer) {
        FBallsDue = true;
        if (Has(Peer) && std::find(FDueRollers.begin(), FDueRollers.end(), Peer) == FDueRollers.end())
            FDueRollers.push_back(Peer);
    }
    // A SHOT was accepted in Slot after the last step: Ball as it starts
    // rolling, to go out with the next step.
    void Shot(int Slot, const TBall& Ball);
    // Peer rolls the balls itself from now on; false when it is not subscribed.
    // The caller sends the reply, then Refresh.
    bool WantShots(TPeerId Peer);
    bool WantsShots(TPeerId Peer) const;
    // Everything as the last step pushed it, to one subscriber; after 39 when Behind.
    void Refresh(TPeerId Peer, bool Behind);
    // A chat line to every subscriber.
    void Chat(std::string_view Name, bool Spectator, std::string_view Text);
    // One accepted line a second per connection: true, and the clock starts
    // again, when Peer may say something at Now.
    bool MayChat(TPeerId Peer, std::int64_t Now);

    // Lines for those who roll the balls wait and leave every Steps steps in
    // one write: a write to each subscriber is what a step costs the server
    // (the kernel's send path), and the lines carry their steps, so the
    // readers' rolling is the same, told up to Steps - 1 steps later.
    static constexpr int RollerSteps = 2;

    std::int64_t StepNumber() const { return FStep; }
    // Position lines built so far; one a step at most, whatever the subscribers,
    // and none while every subscriber rolls the balls itself.
    std::uint64_t PositionBuilds() const { return FPositionBuilds; }

private:
    enum { Players, Colors, Shots, Balls, Round, Spectators, Slots, Lists };
    // The lists told entry by entry (47) to those who roll the balls.
    static constexpr int EntryLists = Slots + 1;
    struct TSubscriber {
        std::string Name;
        bool Behind = false;
        bool RollsBalls = false; // sent PUSHSHOTS
    };
    // Who a line goes to.
    enum class TAudience { All, Positions, RollsBalls };
    void BuildLists(const TPlayerTable& Table, std::string_view RoundWord, int SpectatorCount);
    bool BuildPositions(const TPlayerTable& Table);
    void PushEvent(const std::string& Line, TAudience To = TAudience::All);
    static bool For(const TSubscriber& S, TAudience To);
    // The ball lines of this step, from FBalls to the table; FBalls follows.
    void BallLines(const TPlayerTable& Table);
    void PushBall(const TBallLine& Line);
    // The line telling the entries of list K that changed from Held; empty when the whole list is shorter.
    const std::string& EntryChanges(const std::string& Held, int K);
    void HeldAfterBallLines();
    void PushDerived(int K);
    void SendEvent(TPeerId Peer, TSubscriber& S, const std::string& Line);
    // What waits for those who roll the balls, to each of them (Only: to that one alone).
    void FlushRollers();
    void Wait(TPeerId Only, const std::string& Line);
    static void SplitEntries(const std::string& Line, std::vector<std::string_view>& Entries);
    void CatchUp();
    void StepLines(const TPlayerTable& Table, std::string_view RoundWord, int SpectatorCount);
    const std::vector<TPeerId>& Snapshot();
    TSubscriber* Find(TPeerId Peer);
    void Recount();

    TServer& FServer;
    std::unordered_map<TPeerId, TSubscriber> FSubscribers;
    std::unordered_map<TPeerId, std::int64_t> FChatAt; // last accepted chat line
    std::array<std::string, Lists> FPushed;            // as the last step pushed them
    std::array<std::string, Lists> FBuilt;             // this step's
    std::string FPositions;                            // the last position line
    std::string FNextPositions;
    std::string FLine;
    std::vector<TPeerId> FIds; // Snapshot's
    int FPositionReaders = 0;  // subscribers that get the position line
    int FBallRollers = 0;      // subscribers that roll the balls themselves
    // Each slot's ball as the last step left it: what those who roll the balls know.
    std::array<TBall, MaxPlayers + 1> FBalls{};
    std::array<bool, MaxPlayers + 1> FSeated{};
    std::array<bool, MaxPlayers + 1> FShot{}; // a shot waits for the next step
    std::array<TBall, MaxPlayers + 1> FShotBall{};
    std::string FEntryLine;
    std::vector<TBallLine> FTold; // this step's ball lines
    // 33 and 34 as those who roll the balls hold them after this step's ball lines.
    std::array<std::string, 2> FHeld;
    std::array<std::vector<std::string>, 2> FHeldEntries;
    std::array<int, MaxPlayers + 1> FEntryOf{}; // each slot's entry in 46
    std::vector<TPeerId> FDueRollers;
    struct TWaiting {
        TPeerId Only = NoPeer;
        std::string Line;
    };
    std::vector<TWaiting> FRollerLines;
    std::vector<TWaiting> FSending; // FlushRollers'
    std::vector<TPeerId> FFlushIds;
    std::size_t FRollerCount = 0; // of FRollerLines in use (kept for their buffers)
    std::vector<std::string_view> FOld, FNew;
    std::int64_t FStep = 0;
    std::uint64_t FPositionBuilds = 0;
    bool FBallsDue = false;
    bool FStale = false;          // steps ran with nobody to push to
    bool FPositionsStale = false; // steps ran with nobody reading positions
};
