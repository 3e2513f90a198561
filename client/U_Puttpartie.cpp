#include "U_Puttpartie.h"

#include "U_Zahlen.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <charconv>
#include <cmath>
#include <optional>

using namespace Protokoll;

namespace {

// Server text in a message to the user: quoted, and short even when the line is 1 MiB.
std::string Quote(std::string_view Text) {
    constexpr std::size_t Max = 60;
    std::string out = "\"";
    out.append(Text.substr(0, Max));
    if (Text.size() > Max)
        out.append("...");
    out.push_back('"');
    return out;
}

// The server names the course, but it must not pick a path on this machine.
bool IsBareFileName(std::string_view Name) {
    if (Name.empty() || Name == "." || Name == "..")
        return false;
    for (const char c : Name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    return true;
}

const char* ListName(int Code) {
    switch (Code) {
    case CodeColors:
        return "Farbliste";
    case CodePlayers:
        return "Spielerliste";
    case CodePositions:
        return "Positionsliste";
    default:
        return "Schlagliste";
    }
}

} // namespace

TPuttpartie::TPuttpartie(const std::string& Host, std::uint16_t Port) : TClient(Host, Port) {}

TPuttpartie::TPlayer TPuttpartie::GetPlayer(int Index) const {
    if (Index < 1 || Index > MaxPlayers)
        return {};
    return FPlayers[std::size_t(Index)];
}

TPuttpartie::TPlayer TPuttpartie::GetOwnPlayer() const {
    return GetPlayer(FOwnIndex);
}

void TPuttpartie::SendHello() {
    if (FState != StInitial)
        return;
    std::string line(CmdHello);
    line.push_back(' ');
    line.append(Version);
    Send(line);
}

void TPuttpartie::SendJoin(const std::string& Nickname) {
    if (FState != StGreeted)
        return;
    FNickname = Nickname;
    std::string line(CmdJoin);
    line.push_back(' ');
    line.append(Nickname);
    Send(line);
}

void TPuttpartie::SendStart() {
    if (FState == StWaiting)
        Send(CmdStart);
}

void TPuttpartie::RequestIsStarted() {
    if (FState != StWaiting)
        return;
    Send(CmdIsStarted);
    FState = StWaitingBusy;
}

void TPuttpartie::RequestPlayers() {
    if (FState == StGame) {
        Send(CmdGetPlayers);
        FState = StGameBusy;
    } else if (FState == StWaiting) {
        Send(CmdGetPlayers);
        FState = StWaitingBusy;
    }
}

void TPuttpartie::AskInGame(std::string_view Line) {
    if (FState != StGame)
        return;
    Send(Line);
    FState = StGameBusy;
}

void TPuttpartie::RequestColors() { AskInGame(CmdGetColors); }
void TPuttpartie::RequestPositions() { AskInGame(CmdGetPositions); }
void TPuttpartie::RequestCanShoot() { AskInGame(CmdCanShoot); }
void TPuttpartie::RequestShots() { AskInGame(CmdGetShots); }

void TPuttpartie::SendShot(TBallPos Vector) {
    if (FState != StGame)
        return;
    if (!std::isfinite(Vector.X) || !std::isfinite(Vector.Y)) {
        Report("Ungültiger Schuss: der Schussvektor ist keine endliche Zahl.");
        return;
    }
    std::string line(CmdShot);
    line.push_back(' ');
    AppendWhole(line, Vector.X);
    line.push_back(' ');
    AppendWhole(line, Vector.Y);
    AskInGame(line);
}

void TPuttpartie::LineReceived(std::string_view Line) {
    std::string error;
    try {
        error = Handle(Line);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unbekannter Fehler beim Lesen der Antwort " + Quote(Line) + ".";
    }
    // Last step: the owner may react to the error in any way, even by freeing this object.
    if (!error.empty())
        Report(error);
}

std::string TPuttpartie::Handle(std::string_view Line) {
    const std::optional<int> code = ReplyCode(Line);
    if (!code) {
        if (FState == StInitial && Line.substr(0, ReplyVersionRefused.size()) == ReplyVersionRefused) {
            FServerVersion = Line.substr(ReplyVersionRefused.size());
            FState = StHelloRefused;
            return {};
        }
        EndWait();
        return "Unlesbare Antwort des Servers: " + Quote(Line) + ".";
    }
    const std::string_view rest = Line.size() >= 3 ? Line.substr(3) : std::string_view();

    switch (FState) {
    case StInitial:
        if (*code == CodeOk) {
            FState = StGreeted;
        } else if (*code == CodeHelloRefused) {
            FRefusal = rest;
            FState = StHelloRefused;
        }
        return {};
    case StGreeted:
        if (*code == CodeJoined)
            return Joined(rest);
        if (*code == CodeJoinRefused || *code == CodeGameStarted) {
            FRefusal = rest;
            FState = *code == CodeJoinRefused ? StJoinRefused : StGameRunning;
        }
        return {};
    case StWaiting:
        // "52 GAME STARTED" to START: someone else started first. This player
        // holds a slot in that game, so it plays on instead of ending.
        if (*code == CodeOk || *code == CodeGameStarted)
            FState = StGame;
        return {};
    case StGameBusy:
        switch (*code) {
        case CodeOk:
            FState = StGame;
            return {};
        case CodeColors:
        case CodePlayers:
        case CodePositions:
        case CodeShots: {
            std::string error = ReadList(*code, rest);
            FState = StGame;
            return error;
        }
        case CodeYes:
            FCanShoot = true;
            FState = StGame;
            return {};
        case CodeBallInAction:
        case CodeNo:
            FCanShoot = false;
            FState = StGame;
            return {};
        default:
            break;
        }
        break;
    case StWaitingBusy:
        switch (*code) {
        case CodePlayers: {
            std::string error = ReadList(*code, rest);
            FState = StWaiting;
            return error;
        }
        case CodeYes:
            FState = StGame;
            return {};
        case CodeNo:
            FState = StWaiting;
            return {};
        default:
            break;
        }
        break;
    default:
        return {}; // in the game with nothing outstanding, or final
    }
    EndWait();
    return "Unerwartete Antwort des Servers: " + Quote(Line) + ".";
}

void TPuttpartie::EndWait() {
    if (FState == StGameBusy)
        FState = StGame;
    else if (FState == StWaitingBusy)
        FState = StWaiting;
}

std::string TPuttpartie::Joined(std::string_view Rest) {
    // The state comes first: a course that fails to load does not undo the join.
    FState = StWaiting;
    const std::size_t space = Rest.find(' ');
    FColor = space == std::string_view::npos ? std::string_view() : Rest.substr(0, space);
    FCourseFile = space == std::string_view::npos ? Rest : Rest.substr(space + 1);
    return LoadCourseFile();
}

std::string TPuttpartie::LoadCourseFile() {
    if (!IsBareFileName(FCourseFile))
        return "Spielfeld " + Quote(FCourseFile) + " kann nicht geladen werden: kein einfacher Dateiname.";
    std::string path = FCourseFile;
    if (!FCourseFallbackDir.empty() && !QFileInfo::exists(QString::fromStdString(path))) {
        const QString other =
            QDir(QString::fromStdString(FCourseFallbackDir)).filePath(QString::fromStdString(path));
        if (QFileInfo::exists(other))
            path = other.toStdString();
    }
    try {
        FCourse.LoadCourse(path);
    } catch (const TCourseError& e) {
        return e.what();
    }
    return {};
}

std::string TPuttpartie::ReadList(int Code, std::string_view Rest) {
    std::string text(Rest);
    text.push_back(' ');
    std::string_view remaining = text;
    FPlayerCount = 0;
    for (std::size_t space = remaining.find(' '); space != std::string_view::npos;
         space = remaining.find(' ')) {
        if (FPlayerCount == MaxPlayers)
            break; // more entries than the table holds: the rest is ignored
        const int k = ++FPlayerCount;
        std::string error = StoreEntry(Code, k, remaining.substr(0, space));
        if (!error.empty())
            return error;
        if (FPlayers[std::size_t(k)].Name == FNickname)
            FOwnIndex = k;
        remaining.remove_prefix(space + 1);
    }
    return {};
}

std::string TPuttpartie::StoreEntry(int Code, int Index, std::string_view Entry) {
    TPlayer& player = FPlayers[std::size_t(Index)];
    const auto fail = [&](const char* What) {
        return "Eintrag " + std::to_string(Index) + " der " + ListName(Code) + " ist " + What + ": " +
               Quote(Entry) + ".";
    };
    switch (Code) {
    case CodeColors: {
        const auto color = ColorValue(Entry);
        if (!color)
            return fail("keine bekannte Farbe");
        player.Color = *color;
        return {};
    }
    case CodePlayers:
        player.Name = Entry;
        return {};
    case CodePositions: {
        const std::size_t comma = Entry.find(',');
        const auto x = comma == std::string_view::npos ? std::nullopt : ReadDecimal(Entry.substr(0, comma));
        const auto y = comma == std::string_view::npos ? std::nullopt : ReadDecimal(Entry.substr(comma + 1));
        if (!x || !y)
            return fail("keine Position");
        player.Pos = TBallPos{*x, *y};
        return {};
    }
    default: {
        const auto shots = ReadWhole(Entry);
        if (!shots)
            return fail("keine Schlagzahl");
        player.Shots = *shots;
        return {};
    }
    }
}

void TPuttpartie::Report(const std::string& Message) {
    if (!OnError) {
        qWarning("%s", Message.c_str());
        return;
    }
    try {
        OnError(Message);
    } catch (...) {
        // The owner's handler must not throw into the event loop either.
    }
}

void TPuttpartie::NotifyLink() {
    if (!OnLinkChanged)
        return;
    try {
        OnLinkChanged();
    } catch (...) {
    }
}

void TPuttpartie::ConnectionEstablished() {
    NotifyLink();
}

void TPuttpartie::ConnectionFailed(const std::string& Message) {
    (void)Message;
    NotifyLink();
}

void TPuttpartie::ConnectionLost(const std::string& Message) {
    (void)Message;
    NotifyLink();
}
