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
#pragma once

#include "U_Server.h"
#include "U_Spieler.h"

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
    // a SHOT's sender learns from them whether it may shoot again.
    void BallsDue() { FBallsDue = true; }
    // Everything as the last step pushed it, to one subscriber; after 39 when Behind.
    void Refresh(TPeerId Peer, bool Behind);
    // A chat line to every subscriber.
    void Chat(std::string_view Name, bool Spectator, std::string_view Text);
    // One accepted line a second per connection: true, and the clock starts
    // again, when Peer may say something at Now.
    bool MayChat(TPeerId Peer, std::int64_t Now);

    std::int64_t StepNumber() const { return FStep; }
    // Position lines built so far; one a step at most, whatever the subscribers.
    std::uint64_t PositionBuilds() const { return FPositionBuilds; }

private:
    enum { Players, Colors, Shots, Balls, Round, Spectators, Lists };
    struct TSubscriber {
        std::string Name;
        bool Behind = false;
    };
    void BuildLists(const TPlayerTable& Table, std::string_view RoundWord, int SpectatorCount);
    bool BuildPositions(const TPlayerTable& Table);
    void PushEvent(const std::string& Line);
    void CatchUp();
    void StepLines(const TPlayerTable& Table, std::string_view RoundWord, int SpectatorCount);
    const std::vector<TPeerId>& Snapshot();
    TSubscriber* Find(TPeerId Peer);

    TServer& FServer;
    std::unordered_map<TPeerId, TSubscriber> FSubscribers;
    std::unordered_map<TPeerId, std::int64_t> FChatAt; // last accepted chat line
    std::array<std::string, Lists> FPushed;            // as the last step pushed them
    std::array<std::string, Lists> FBuilt;             // this step's
    std::string FPositions;                            // the last position line
    std::string FNextPositions;
    std::string FLine;
    std::vector<TPeerId> FIds; // Snapshot's
    std::int64_t FStep = 0;
    std::uint64_t FPositionBuilds = 0;
    bool FBallsDue = false;
    bool FStale = false; // steps ran with nobody to push to
};
