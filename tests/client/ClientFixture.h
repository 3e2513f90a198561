// Shared pieces of the client tests: a course file on disk, a working
// directory that is put back, and a game state that records its errors.
#pragma once

#include "FakeServer.h"
#include "U_Puttpartie.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// Width x Height, wall colour at (0, 0) and a border, green ground, start at (5, 5).
inline QImage CourseImage(int Width = 40, int Height = 30) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(qRgb(0, 160, 0));
    for (int x = 0; x < Width; ++x) {
        image.setPixel(x, 0, qRgb(128, 128, 128));
        image.setPixel(x, Height - 1, qRgb(128, 128, 128));
    }
    for (int y = 0; y < Height; ++y) {
        image.setPixel(0, y, qRgb(128, 128, 128));
        image.setPixel(Width - 1, y, qRgb(128, 128, 128));
    }
    image.setPixel(5, 5, qRgb(0, 0, 0));
    return image;
}

inline void WriteCourse(const QString& Path, int Width = 40, int Height = 30) {
    QDir().mkpath(QFileInfo(Path).absolutePath());
    CourseImage(Width, Height).save(Path, "BMP");
}

// Changes the working directory for one test.
class TWorkingDir {
public:
    explicit TWorkingDir(const QString& Dir) : FOld(QDir::currentPath()) { QDir::setCurrent(Dir); }
    ~TWorkingDir() { QDir::setCurrent(FOld); }
    TWorkingDir(const TWorkingDir&) = delete;
    TWorkingDir& operator=(const TWorkingDir&) = delete;

private:
    QString FOld;
};

// A game state with its error and link callbacks recorded.
struct TRecordedGame {
    std::unique_ptr<TPuttpartie> Game;
    std::vector<std::string> Errors;
    std::vector<TClient::TLink> Links; // GetLink() at every OnLinkChanged

    TRecordedGame(const std::string& Host, std::uint16_t Port)
        : Game(std::make_unique<TPuttpartie>(Host, Port)) {
        Game->OnError = [this](const std::string& Message) { Errors.push_back(Message); };
        Game->OnLinkChanged = [this] { Links.push_back(Game->GetLink()); };
    }
    TPuttpartie* operator->() { return Game.get(); }
    TPuttpartie& operator*() { return *Game; }
};

// Drives a fresh game state to State by feeding replies and calling the
// request operations (whose lines go wherever the connection goes).
// The JOIN reply names CourseName.
inline void DriveTo(TPuttpartie& Game, int State, const std::string& CourseName = "kurs.bmp") {
    using P = TPuttpartie;
    if (State == P::StInitial)
        return;
    if (State == P::StHelloRefused) {
        Game.LineReceived("ERROR-1.0");
        return;
    }
    Game.LineReceived("00 OK");
    if (State == P::StGreeted)
        return;
    Game.SendJoin("Beta");
    if (State == P::StJoinRefused) {
        Game.LineReceived("51 SERVER FULL");
        return;
    }
    if (State == P::StGameRunning) {
        Game.LineReceived("52 GAME STARTED");
        return;
    }
    Game.LineReceived("01 clBlue " + CourseName);
    if (State == P::StWaiting)
        return;
    if (State == P::StWaitingBusy) {
        Game.RequestIsStarted();
        return;
    }
    Game.LineReceived("00 OK");
    if (State == P::StGameBusy)
        Game.RequestCanShoot();
}
