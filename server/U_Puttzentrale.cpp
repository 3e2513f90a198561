#include "U_Puttzentrale.h"

#include "U_Bewegung.h"
#include "U_Zahlen.h"

#include <charconv>
#include <cmath>
#include <limits>

using namespace Protokoll;

std::optional<TShotArgs> ParseShot(std::string_view Arg) {
    const std::size_t space = Arg.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const auto x = ReadDecimal(Arg.substr(0, space), std::chars_format::fixed);
    const auto y = ReadDecimal(Arg.substr(space + 1), std::chars_format::fixed);
    if (!x || !y || std::fabs(*x) > TPuttzentrale::MaxShotComponent ||
        std::fabs(*y) > TPuttzentrale::MaxShotComponent)
        return std::nullopt;
    return TShotArgs{*x, *y};
}

TPuttzentrale::TPuttzentrale(TLog* Log) : TPuttzentrale(Log, TOptions{}) {}

TPuttzentrale::TPuttzentrale(TLog* Log, const TOptions& Options) : FLog(Log) {
    SetLimits(Options.Limits);
    if (Options.Listen)
        Listen(Options.Port);
    FCourse.LoadCourse(Options.CoursePath);
    for (int i = 1; i <= MaxPlayers; ++i) {
        TPlayer& p = FPlayers[std::size_t(i)];
        p.CanShoot = true;
        p.Name = FreeName;
        p.Color = Colors[std::size_t(i % 10)].Name;
    }
    FReply.reserve(4096);
    FLine.reserve(4096);
}

int TPuttzentrale::FindById(std::string_view Id) const {
    for (int i = 1; i < MaxPlayers; ++i)
        if (FPlayers[std::size_t(i)].Id == Id)
            return i;
    return MaxPlayers;
}

int TPuttzentrale::FindByName(std::string_view Name) const {
    for (int i = 1; i < MaxPlayers; ++i)
        if (FPlayers[std::size_t(i)].Name == Name)
            return i;
    return MaxPlayers;
}

void TPuttzentrale::MoveBalls() { MoveAllBalls(FPlayers, FCourse); }

void TPuttzentrale::ClientConnected(TPeer& Peer) { Peer.Slot = 0; }

void TPuttzentrale::ClientDisconnected(TPeer& Peer) {
    if (Peer.Slot == 0)
        return;
    TPlayer& p = FPlayers[std::size_t(Peer.Slot)];
    if (p.Id == Peer.Id())
        p.Name = FreeName;
    Peer.Slot = 0;
}

void TPuttzentrale::ConnectionError(TPeer& Peer, std::string_view Message) {
    FLine.assign("Fehler bei ");
    FLine.append(Peer.Id());
    FLine.append(": ");
    FLine.append(Message);
    if (FLog)
        FLog->Add(FLine);
}

void TPuttzentrale::TransportNotice(std::string_view Message) {
    if (FLog)
        FLog->Add(Message);
}

void TPuttzentrale::Log(std::string_view Text, std::string_view Direction, const TPeer& Peer) {
    if (!FLog)
        return;
    FLine.assign(Text);
    FLine.append(Direction);
    FLine.append(Peer.Id());
    FLog->Add(FLine);
}

void TPuttzentrale::LineReceived(TPeer& Peer, std::string_view Line) {
    FReply.assign(ReplyUnknownCommand);
    Log(Line, " from ", Peer);

    const std::size_t space = Line.find(' ');
    const std::string_view command = space == std::string_view::npos ? Line : Line.substr(0, space);
    const std::string_view arg = space == std::string_view::npos ? Line : Line.substr(space + 1);

    if (command == CmdHello) {
        if (arg == Version) {
            FReply.assign(ReplyOk);
        } else {
            FReply.assign(ReplyVersionRefused);
            FReply.append(Version);
        }
    } else if (command == CmdJoin) {
        Join(Peer, arg);
    } else if (command == CmdGetMap) {
        FReply.assign(ReplyMap);
        FReply.push_back(' ');
        FReply.append(CourseFile);
    } else if (command == CmdGetColors) {
        ListColors();
    } else if (command == CmdGetPlayers) {
        ListPlayers();
    } else if (command == CmdStart) {
        Start();
    } else if (command == CmdShot) {
        Shot(Peer, arg);
    } else if (command == CmdGetPositions) {
        ListPositions();
    } else if (command == CmdCanShoot) {
        CanShoot(Peer);
    } else if (command == CmdIsFinished) {
        FReply.assign(ReplyYes);
    } else if (command == CmdGetShots) {
        ListShots();
    } else if (command == CmdIsStarted) {
        FReply.assign(FStarted ? ReplyYes : ReplyNo);
    }

    Send(Peer, FReply);
    Log(FReply, " to ", Peer);
}

void TPuttzentrale::Join(TPeer& Peer, std::string_view Nickname) {
    if (FStarted) {
        FReply.assign(ReplyGameStarted);
        return;
    }
    if (!ValidNickname(Nickname)) {
        FReply.assign(ReplyInvalidNickname);
        return;
    }
    int slot = Peer.Slot;
    if (slot != 0) {
        FPlayers[std::size_t(slot)].Name = Nickname; // a second JOIN renames, it takes no second slot
    } else {
        slot = FindByName(FreeName);
        if (FPlayers[std::size_t(slot)].Occupied()) {
            FReply.assign(ReplyServerFull);
            return;
        }
        TPlayer& p = FPlayers[std::size_t(slot)];
        p.Name = Nickname;
        p.Id = Peer.Id();
        p.CanShoot = false;
        p.Shots = 0;
        p.Pos = FCourse.GetStartPos();
        p.VX = p.VY = p.Speed = 0.0;
        Peer.Slot = slot;
    }
    FReply.assign(ReplyJoined);
    FReply.push_back(' ');
    FReply.append(FPlayers[std::size_t(slot)].Color);
    FReply.push_back(' ');
    FReply.append(CourseFile);
}

void TPuttzentrale::Start() {
    if (FStarted) {
        FReply.assign(ReplyGameStarted);
        return;
    }
    FStarted = true;
    for (int i = 1; i <= MaxPlayers; ++i)
        if (FPlayers[std::size_t(i)].Occupied())
            FPlayers[std::size_t(i)].CanShoot = true;
    FReply.assign(ReplyOk);
}

void TPuttzentrale::Shot(TPeer& Peer, std::string_view Arg) {
    FReply.assign(ReplyBallInAction);
    if (Peer.Slot == 0)
        return;
    TPlayer& p = FPlayers[std::size_t(Peer.Slot)];
    if (!p.CanShoot)
        return;
    const auto shot = ParseShot(Arg);
    if (!shot)
        return;
    FReply.assign(ReplyOk);
    const double vx = shot->X / 10.0;
    const double vy = shot->Y / 10.0;
    const double speed = std::sqrt(vx * vx + vy * vy);
    if (!RollsAtSpeed(speed)) {
        // Too weak to roll: nothing would ever give the shot back, so the player keeps it.
        p.VX = p.VY = p.Speed = 0.0;
        return;
    }
    p.CanShoot = false;
    p.VX = vx;
    p.VY = vy;
    p.Speed = speed;
    if (p.Shots < std::numeric_limits<std::int32_t>::max())
        ++p.Shots;
}

void TPuttzentrale::CanShoot(const TPeer& Peer) {
    const bool can = Peer.Slot != 0 && FPlayers[std::size_t(Peer.Slot)].CanShoot;
    FReply.assign(can ? ReplyYes : ReplyNo);
}

void TPuttzentrale::ListColors() {
    FReply.assign(ReplyColors);
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied()) {
            FReply.push_back(' ');
            FReply.append(p.Color);
        }
}

void TPuttzentrale::ListPlayers() {
    FReply.assign(ReplyPlayers);
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied()) {
            FReply.push_back(' ');
            FReply.append(p.Name);
        }
}

void TPuttzentrale::ListPositions() {
    FReply.assign(ReplyPositions);
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied()) {
            FReply.push_back(' ');
            AppendWhole(FReply, p.Pos.X);
            FReply.push_back(',');
            AppendWhole(FReply, p.Pos.Y);
        }
}

void TPuttzentrale::ListShots() {
    FReply.assign(ReplyShots);
    char buf[16];
    for (int i = 1; i <= MaxPlayers; ++i)
        if (const TPlayer& p = FPlayers[std::size_t(i)]; p.Occupied()) {
            FReply.push_back(' ');
            const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, p.Shots);
            (void)ec;
            FReply.append(buf, ptr);
        }
}
