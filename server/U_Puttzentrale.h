// The game server: a fixed table of 100 player slots, the course and the
// started flag. Every request line gets exactly one reply line.
//
// Rules beyond the bare protocol:
// - A connection holds at most one slot and finds it through its own record;
//   a connection without a slot may not shoot (CANSHOOT "55 NO", SHOT "53").
// - JOIN from a connection that holds a slot renames it; JOIN into a full
//   table gets "51 SERVER FULL"; a nickname with a space or "---" gets
//   "51 INVALID NICKNAME".
// - SHOT takes two finite decimal numbers ('.' as separator) of magnitude at
//   most 10000, separated by one space; anything else gets "53" and keeps the
//   right to shoot. A shot too weak to roll is accepted but leaves the ball
//   at rest and the right to shoot with the player. A shot that rolls counts
//   one stroke.
// - Losing a connection in any way frees its slot.
#pragma once

#include "U_Log.h"
#include "U_Protokoll.h"
#include "U_Server.h"
#include "U_Spieler.h"
#include "U_Spielfeld.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The two numbers of a SHOT argument; none when they do not read.
struct TShotArgs {
    double X;
    double Y;
};
std::optional<TShotArgs> ParseShot(std::string_view Arg);

class TPuttzentrale : public TServer {
public:
    static constexpr double MaxShotComponent = 10000.0;

    struct TOptions {
        std::uint16_t Port = Protokoll::ServerPort;    // 0 picks a free port
        std::string CoursePath{Protokoll::CourseFile}; // where the course is read from
        bool Listen = true;                            // false: in-process peers only
        TServer::TLimits Limits{};                     // connection cap, time-outs, reply budget
    };

    // Listens on port 3000 and loads "test.bmp" from the working directory.
    // Throws TServerError or TCourseError; nothing is left open then.
    explicit TPuttzentrale(TLog* Log);
    TPuttzentrale(TLog* Log, const TOptions& Options);

    // One motion step of every rolling ball; called every 50 ms.
    void MoveBalls();

    const TPlayer& Player(int Slot) const { return FPlayers.at(std::size_t(Slot)); }
    const TPlayerTable& Players() const { return FPlayers; }
    bool Started() const { return FStarted; }
    const TSpielfeld& Course() const { return FCourse; }

    // Slots 1 to 99 in order; 100 when none matches.
    int FindById(std::string_view Id) const;
    int FindByName(std::string_view Name) const;

protected:
    void ClientConnected(TPeer& Peer) override;
    void ClientDisconnected(TPeer& Peer) override;
    void LineReceived(TPeer& Peer, std::string_view Line) override;
    void ConnectionError(TPeer& Peer, std::string_view Message) override;
    void TransportNotice(std::string_view Message) override;
    // A connection that holds a slot is a player.
    bool Joined(const TPeer& Peer) const override { return Peer.Slot != 0; }

private:
    void Log(std::string_view Text, std::string_view Direction, const TPeer& Peer);

    void Join(TPeer& Peer, std::string_view Nickname);
    void Start();
    void Shot(TPeer& Peer, std::string_view Arg);
    void CanShoot(const TPeer& Peer);
    void ListColors();
    void ListPlayers();
    void ListPositions();
    void ListShots();

    TLog* FLog;
    TPlayerTable FPlayers;
    TSpielfeld FCourse;
    bool FStarted = false;
    std::string FReply; // reused for every reply
    std::string FLine;  // reused for every log line
};
