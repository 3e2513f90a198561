// The game-side conversation with the server, free of widgets and of any
// event loop of its own: which request goes out next, what each reply means
// for the player, when the waiting room turns into the game, when names,
// colours and strokes are read again.
//
// The owner drives it: OnTick about every TickMs, the user's actions through
// Connect, Join, Start and Shoot. Replies and connection events arrive by
// themselves through the client. It reports through the callbacks below and
// never blocks.
//
// Each tick's requests leave in one write and do not wait for the previous
// tick's replies; at most MaxTicksInFlight ticks are outstanding, a tick
// beyond that is skipped. Every outstanding request ends within
// ReplyTimeoutMs: its reply, a refusal, a lost connection or a time-out. The
// last three end the session: one German message, the connection closed,
// phase Login again.
#pragma once

#include "U_Puttpartie.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TSitzung {
public:
    enum class TPhase {
        Login,       // no connection
        Connected,   // connecting or connected; Join may be pressed
        Joining,     // HELLO and JOIN on their way
        WaitingRoom, // joined, the game not started
        Game         // Start pressed or the game started elsewhere
    };

    struct TOptions {
        std::uint16_t Port = Protokoll::ServerPort;
        std::string CourseFallbackDir;
        int ReplyTimeoutMs = 5000;
        // Enough ticks for a 250 ms round trip at one tick every 25 ms.
        int MaxTicksInFlight = 12;
        // Strokes are re-read when older than this, so the list is never more than a second behind.
        std::int64_t ShotsMaxAgeMs = 900;
    };

    static constexpr int TickMs = 25;

    using TClock = TPuttpartie::TClock;
    // Builds the client for a host; the window's builds a TCP client, tests a twin.
    using TFactory = std::function<std::unique_ptr<TPuttpartie>(const std::string& Host, std::uint16_t Port)>;

    TSitzung(const TOptions& Options, TFactory Factory, TClock Clock);
    ~TSitzung();
    TSitzung(const TSitzung&) = delete;
    TSitzung& operator=(const TSitzung&) = delete;

    // The user's actions. Each does nothing in a phase where it makes no sense
    // or while its first press is still being answered.
    void Connect(const std::string& Host); // Anmelden
    void Join(const std::string& Nickname);
    void Start();
    // True when the SHOT went out: in the game, may shoot as last reported, own ball known.
    bool Shoot(TBallPos Vector);
    // Closes the connection without a message (the window closes).
    void Leave();

    // Called about every TickMs: sends this tick's requests and ends a request
    // that is overdue.
    void OnTick();

    TPhase GetPhase() const { return FPhase; }
    // The client while there is a connection; null in phase Login.
    const TPuttpartie* Game() const { return FGame.get(); }
    TPuttpartie* Game() { return FGame.get(); }
    bool MayShoot() const;
    // Waiting-room names, free slots left out.
    const std::vector<std::string>& RoomNames() const { return FRoomNames; }
    // Ticks whose last request is still outstanding.
    int TicksInFlight() const;

    // The phase changed.
    std::function<void(TPhase Phase)> OnPhase;
    // The waiting room's names were read.
    std::function<void()> OnRoomNames;
    // A position list arrived, at the clock's time At.
    std::function<void(std::int64_t At)> OnPositions;
    // A message for the user, each text once per connection.
    std::function<void(const std::string& Message)> OnMessage;

private:
    void SetPhase(TPhase Phase);
    void Replied(TPuttpartie::TRequest Answered);
    void LinkChanged();
    void TickWaitingRoom();
    void TickGame();
    // The tick's requests went out: its last one marks the tick's end.
    void EndTick(std::uint64_t SentBefore);
    void CheckTimeOut();
    // Tells the user, closes the connection and returns to phase Login.
    void GiveUp(const std::string& Message);
    void Tell(const std::string& Message);
    std::string RefusalMessage() const;
    std::string LinkMessage() const;

    TOptions FOptions;
    TFactory FFactory;
    TClock FClock;
    std::unique_ptr<TPuttpartie> FGame;
    // A client given up inside one of its own callbacks goes at the next tick.
    std::unique_ptr<TPuttpartie> FRetired;
    TPhase FPhase = TPhase::Login;
    std::string FNickname;
    std::int64_t FJoinPressedAt = 0; // Join waits for the connection this long at most
    bool FStartPressed = false;
    bool FInGame = false;    // the client has reached state 3
    bool FReadNames = false; // names and colours to be read on the next tick
    int FNameCount = -1;     // entries of the last name list in the game
    std::int64_t FShotsAskedAt = -1;
    std::vector<std::uint64_t> FTickEnds; // serial of each outstanding tick's last request
    std::vector<std::string> FRoomNames;
    std::set<std::string> FTold; // messages of this connection already told
};
