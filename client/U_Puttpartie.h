// The client's picture of the game and its state machine.
//
// Every request is sent only in the state that allows it; most move the
// client to a waiting state (5 in the waiting room, 4 in the game) and the
// reply moves it back. Only one request is ever outstanding, so a line that
// arrives in state 4 or 5 is the reply to it.
//
// Errors never escape as exceptions: they go to OnError.
#pragma once

#include "U_Client.h"
#include "U_Protokoll.h"
#include "U_Spielfeld.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TPuttpartie : public TClient {
public:
    // Client states.
    static constexpr int StInitial = 0;     // not greeted; also while HELLO is outstanding
    static constexpr int StGreeted = 1;     // HELLO accepted; also while JOIN is outstanding
    static constexpr int StWaiting = 2;     // waiting room; START keeps this state
    static constexpr int StGame = 3;        // in the game, nothing outstanding
    static constexpr int StGameBusy = 4;    // in the game, a request outstanding
    static constexpr int StWaitingBusy = 5; // waiting room, a request outstanding
    static constexpr int StHelloRefused = 50;
    static constexpr int StJoinRefused = 51;
    static constexpr int StGameRunning = 52;

    static constexpr int MaxPlayers = 100;

    struct TPlayer {
        std::string Name;
        TColor Color = 0; // 0x00RRGGBB
        TBallPos Pos;
        std::int32_t Shots = 0;
    };

    // Connects to Host on port 3000 (or Port). Throws TClientError for an empty host.
    explicit TPuttpartie(const std::string& Host, std::uint16_t Port = Protokoll::ServerPort);

    int GetState() const { return FState; }
    const TSpielfeld& GetCourse() const { return FCourse; }
    int GetPlayerCount() const { return FPlayerCount; }
    bool GetCanShoot() const { return FCanShoot; }
    // Entry 1 to 100; an empty record outside that range.
    TPlayer GetPlayer(int Index) const;
    // Whether the own nickname has appeared in a list yet.
    bool HasOwnPlayer() const { return FOwnIndex != 0; }
    int GetOwnIndex() const { return FOwnIndex; }
    // The own entry; an empty record while there is none.
    TPlayer GetOwnPlayer() const;
    TBallPos GetOwnPos() const { return GetOwnPlayer().Pos; }
    const std::string& GetColor() const { return FColor; }
    const std::string& GetNickname() const { return FNickname; }
    const std::string& GetCourseFile() const { return FCourseFile; }
    // The version the server asked for when it refused the greeting.
    const std::string& GetServerVersion() const { return FServerVersion; }
    // The text of the last refusal (51 or 52 reply), e.g. "SERVER FULL".
    const std::string& GetRefusal() const { return FRefusal; }

    // Request operations; each does nothing outside the state it needs.
    void SendHello();
    void SendJoin(const std::string& Nickname);
    void SendStart();
    void RequestIsStarted();
    void RequestPlayers();
    void RequestColors();
    void RequestPositions();
    void RequestCanShoot();
    void RequestShots();
    void SendShot(TBallPos Vector);

    // Where a course file that is not in the working directory is looked
    // for as well (empty: nowhere).
    void SetCourseFallbackDir(const std::string& Dir) { FCourseFallbackDir = Dir; }

    // The one error path: a German message for the user.
    std::function<void(const std::string& Message)> OnError;
    // The connection was established, failed or was lost (GetLink and
    // GetLinkMessage tell which and why). The owner may destroy this object
    // inside it.
    std::function<void()> OnLinkChanged;

    // Reads one reply line (public for tests and fuzzers; the socket calls it too).
    void LineReceived(std::string_view Line) override;

protected:
    void ConnectionEstablished() override;
    void ConnectionFailed(const std::string& Message) override;
    void ConnectionLost(const std::string& Message) override;

private:
    // Each returns the error to report, empty when there is none.
    std::string Handle(std::string_view Line);
    std::string Joined(std::string_view Rest);
    std::string LoadCourseFile();
    std::string ReadList(int Code, std::string_view Rest);
    std::string StoreEntry(int Code, int Index, std::string_view Entry);
    // A reply that the waiting state does not expect still ends the wait:
    // only one request is outstanding, so it was the answer.
    void EndWait();
    void Report(const std::string& Message);
    // Sends Line from state 3 and waits in state 4; nothing in any other state.
    void AskInGame(std::string_view Line);
    void NotifyLink();

    int FState = StInitial;
    std::string FColor{"clRed"};
    std::string FNickname;
    std::string FCourseFile{Protokoll::CourseFile};
    TSpielfeld FCourse;
    std::array<TPlayer, MaxPlayers + 1> FPlayers{}; // entries 1 to 100
    int FPlayerCount = 0;
    int FOwnIndex = 0;
    bool FCanShoot = false;
    std::string FServerVersion;
    std::string FRefusal;
    std::string FCourseFallbackDir;
};
