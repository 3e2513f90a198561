// The client's game state with its errors and link changes recorded, and
// the ways to drive it: one request by name, or a fresh twin to any state.
#pragma once

#include "FakeServer.h"
#include "TestCourse.h"
#include "TestLines.h"
#include "U_Puttpartie.h"

#include <memory>
#include <string>
#include <vector>

// A game state with its error and link callbacks recorded: over TCP to
// Host:Port, or (default) the in-process twin, connected, whose writes
// collect in Sent.
struct TRecordedGame {
    std::unique_ptr<TPuttpartie> Game;
    std::vector<std::string> Errors;
    std::vector<TClient::TLink> Links; // GetLink() at every OnLinkChanged
    std::string Sent;                  // the twin's bytes on the wire

    TRecordedGame()
        : Game(std::make_unique<TPuttpartie>(TClient::TInProcess{},
                                             [this](std::string_view Bytes) { Sent.append(Bytes); })) {
        Record();
        Game->Establish();
        Links.clear();
    }
    TRecordedGame(const std::string& Host, std::uint16_t Port)
        : Game(std::make_unique<TPuttpartie>(Host, Port)) {
        Record();
    }
    void Record() {
        Game->OnError = [this](const std::string& Message) { Errors.push_back(Message); };
        Game->OnLinkChanged = [this] { Links.push_back(Game->GetLink()); };
    }
    // One reply line as it comes off the wire.
    void Feed(const std::string& Line) { Game->Receive(Line + "\r\n"); }
    // The lines the twin sent since the last call.
    std::vector<std::string> TakeSent() { return SplitLines(Sent); }
    TPuttpartie* operator->() { return Game.get(); }
    TPuttpartie& operator*() { return *Game; }
};

// Sends the request Which names.
inline void Ask(TPuttpartie& Game, TPuttpartie::TRequest Which) {
    using R = TPuttpartie::TRequest;
    switch (Which) {
    case R::Hello:
        Game.SendHello();
        break;
    case R::Join:
        Game.SendJoin("Beta");
        break;
    case R::Start:
        Game.SendStart();
        break;
    case R::IsStarted:
        Game.RequestIsStarted();
        break;
    case R::IsFinished:
        Game.RequestIsFinished();
        break;
    case R::Players:
        Game.RequestPlayers();
        break;
    case R::Colors:
        Game.RequestColors();
        break;
    case R::Positions:
        Game.RequestPositions();
        break;
    case R::CanShoot:
        Game.RequestCanShoot();
        break;
    case R::Shots:
        Game.RequestShots();
        break;
    case R::Shot:
        Game.SendShot({5, 5});
        break;
    case R::Map:
        Game.RequestMap();
        break;
    case R::Subscribe:
        Game.SendSubscribe();
        break;
    case R::PushShots:
        break; // the client sends it itself, after SUBSCRIBE's reply
    case R::Holes:
    case R::SendHoles:
        break; // sent with JOIN and after HOLES's reply
    case R::Chat:
        Game.SendChat("Hallo");
        break;
    case R::Token:
        Game.RequestToken();
        break;
    case R::Password:
        Game.SendPassword("geheim");
        break;
    case R::Course:
        Game.RequestCourse();
        break;
    case R::Chunk:
        break; // only ever sent by a download
    case R::Card:
        Game.RequestCard();
        break;
    case R::Kept:
        Game.RequestKept("Beta");
        break;
    case R::Board:
        Game.RequestBoard({});
        break;
    case R::Status:
        Game.RequestStatus();
        break;
    case R::Tables:
        Game.RequestTables();
        break;
    case R::CourseSets:
        Game.RequestCourseSets();
        break;
    case R::Table:
        Game.SendTable("abends");
        break;
    case R::NewTable:
        Game.SendNewTable("abends", {}, {});
        break;
    }
}

// Drives a fresh twin to State, nothing outstanding afterwards. The JOIN
// reply names CourseName; the nickname is "Beta".
inline void DriveTo(TRecordedGame& Game, TPuttpartie::TState State,
                    const std::string& CourseName = "kurs.bmp") {
    using P = TPuttpartie;
    if (State == P::StInitial)
        return;
    Game->SendHello();
    if (State == P::StHelloRefused) {
        Game.Feed("ERROR-1.0");
        return;
    }
    Game.Feed("00 OK");
    if (State == P::StGreeted)
        return;
    Game->SendJoin("Beta");
    if (State == P::StJoinRefused) {
        Game.Feed("51 SERVER FULL");
        return;
    }
    if (State == P::StGameRunning) {
        Game.Feed("52 GAME STARTED");
        return;
    }
    Game.Feed("01 clBlue " + CourseName);
    if (State == P::StWaiting)
        return;
    Game->SendStart();
    Game.Feed("00 OK");
}
