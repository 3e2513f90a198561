/*
 * Turns the game's calls into protocol lines and keeps the state that the server's answers and
 * pushed lines change: players, round, course, tables, chat. Requests go out through Ask, which
 * queues them, because replies carry no name of their request and are matched by order alone.
 * LineReceived first sorts out notices, stream chunks and pushed lines, then hands a reply with
 * the oldest queued request to Handle and Answer. Pushed lines run through Pushed and HandlePush
 * into the same player table. FState gates the requests, so HELLO must be answered before JOIN or
 * SUBSCRIBE, and the owner's callbacks come after the state has changed.
 */
#include "U_Puttpartie.h"

#include "U_Uhr.h"
#include "U_Zahlen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

using namespace Protokoll;

namespace {

// Server text in a message to the user: quoted in the window's style, and
// short even when the line is 1 MiB. The server's bytes go in as they are.
std::string Quote(std::string_view Text) {
    constexpr std::size_t Max = 60;
    const std::string marks = QCoreApplication::translate("Meldung", "„%1“").toStdString();
    // The marks are split at the placeholder so that the text is joined on as raw bytes, without a
    // detour through QString. In a translation without %1 the search gives npos: the first part is
    // then the whole of it, and the closing part is left out below.
    const std::size_t at = marks.find("%1");
    std::string out = marks.substr(0, at);
    out.append(Text.substr(0, Max));
    if (Text.size() > Max)
        out.append("...");
    if (at != std::string::npos)
        out.append(marks.substr(at + 2));
    return out;
}

// The server names the course, but it must not pick a path on this machine.
bool IsBareFileName(std::string_view Name) {
    if (Name.empty() || Name == "." || Name == "..")
        return false;
    // The separators of Unix and Windows are both refused on every platform, and so is the colon
    // that marks a drive there. A NUL would end the name early in a C interface, which would then
    // open another file than the one checked here.
    for (const char c : Name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    return true;
}

// The Reply constants are whole lines, while Answer gets Rest with the code and its space already
// cut off. Both sides only match once these three characters are taken from the constant as well.
constexpr std::size_t CodeLength = 3; // "51 "

// The refusals that leave the connection greeted: the name, not the table, was the problem.
bool IsNicknameRefusal(std::string_view Rest) {
    return Rest == ReplyNicknameTaken.substr(CodeLength) || Rest == ReplyInvalidNickname.substr(CodeLength);
}

// Gives the reply code a list request must be answered with. Answer calls it for its four list
// requests only, so the default stands for the strokes.
int ListCode(TPuttpartie::TRequest Request) {
    switch (Request) {
    case TPuttpartie::TRequest::Colors:
        return CodeColors;
    case TPuttpartie::TRequest::Players:
        return CodePlayers;
    case TPuttpartie::TRequest::Positions:
        return CodePositions;
    default:
        return CodeShots;
    }
}

// The names are only marked for translation here; StoreEntry translates them when it builds its
// message.
const char* ListName(int Code) {
    switch (Code) {
    case CodeColors:
        return QT_TRANSLATE_NOOP("Meldung", "Farbliste");
    case CodePlayers:
        return QT_TRANSLATE_NOOP("Meldung", "Spielerliste");
    case CodePositions:
        return QT_TRANSLATE_NOOP("Meldung", "Positionsliste");
    default:
        return QT_TRANSLATE_NOOP("Meldung", "Schlagliste");
    }
}

} // namespace

TPuttpartie::TPuttpartie(const std::string& Host, std::uint16_t Port)
    : TClient(Host, Port), FClock(Protokoll::SteadyMs) {}

TPuttpartie::TPuttpartie(TInProcess Twin, TSink Sink)
    : TClient(Twin, std::move(Sink)), FClock(Protokoll::SteadyMs) {}

TPuttpartie::TPlayer TPuttpartie::GetPlayer(int Index) const {
    // Players count from 1, as the lists do, so entry 0 of FPlayers is no player. Any index
    // outside gives an empty player instead of a read past the table, which also covers
    // GetOwnPlayer while the own index is still 0.
    if (Index < 1 || Index > Protokoll::MaxPlayers)
        return {};
    return FPlayers[std::size_t(Index)];
}

TPuttpartie::TPlayer TPuttpartie::GetOwnPlayer() const {
    return GetPlayer(FOwnIndex);
}

bool TPuttpartie::IsOutstanding(TRequest Request) const {
    return std::any_of(FOutstanding.begin(), FOutstanding.end(),
                       [Request](const TAsked& Asked) { return Asked.Request == Request; });
}

// Each request line passes through here. The queue must hold the requests in the order in which
// their lines went out, since LineReceived gives each reply to the front entry; a line sent past
// this method would shift every later reply by one.
bool TPuttpartie::Ask(TRequest Request, std::string_view Line) {
    if (!IsConnected())
        return false;
    Send(Line);
    // The serial counts the lines sent, so that SendShot can tell which requests were older than
    // the shot. Without a clock the time is simply 0.
    FOutstanding.push_back({Request, FClock ? FClock() : 0, ++FSent});
    return true;
}

// HELLO and JOIN are sent once: their reply decides the state.
bool TPuttpartie::SendHello() {
    // FState changes only with the reply, so the check for an outstanding HELLO is what stops a
    // second one in between.
    if (FState != StInitial || IsOutstanding(TRequest::Hello))
        return false;
    std::string line(CmdHello);
    line.push_back(' ');
    line.append(Version);
    return Ask(TRequest::Hello, line);
}

bool TPuttpartie::SendJoin(const std::string& Nickname, const std::string& Token) {
    // The connection is tested here although Ask tests it too: the fields below are overwritten
    // before Ask is called, and a call that cannot send should leave them as they were.
    if (FState != StGreeted || IsOutstanding(TRequest::Join) || !IsConnected())
        return false;
    // Kept because the server's lists do not mark the own row; ReadList finds it by comparing
    // names with this one.
    FNickname = Nickname;
    FNicknameRefused = false;
    FPasswordRequired = false;
    FJoinToken = Token;
    std::string line(CmdJoin);
    line.push_back(' ');
    line.append(Nickname);
    if (!Token.empty()) {
        line.push_back(' ');
        line.append(Token);
    }
    if (!Ask(TRequest::Join, line))
        return false;
    // Goes out right behind JOIN without waiting for its reply. Whether the join was accepted is
    // looked at when the answer to HOLES arrives, and the offer is dropped if it was not.
    AskHoles();
    return true;
}

void TPuttpartie::AskHoles() {
    // Holes are streamed only with a cache directory to keep them in; without one the course is
    // loaded from a local file. One stream runs at a time, and a server that once did not know the
    // command is not asked again.
    if (FStreamCourses && !FHolesUnknown && !FCourseUnknown && !FAbruf.CacheDir().empty() &&
        !IsOutstanding(TRequest::Holes) && !FStrom.Active())
        Ask(TRequest::Holes, CmdHoles);
}

bool TPuttpartie::SendPassword(const std::string& Secret) {
    if (FState != StGreeted || IsOutstanding(TRequest::Password) || !IsConnected())
        return false;
    FPasswordReply = TPasswordReply::None;
    std::string line(CmdPassword);
    line.push_back(' ');
    line.append(Secret);
    return Ask(TRequest::Password, line);
}

bool TPuttpartie::RequestKept(const std::string& Nickname) {
    if (FState != StGreeted || IsOutstanding(TRequest::Kept) || !IsConnected())
        return false;
    // Emptied before asking because a plain no and an unknown command write nothing in Answer: an
    // empty value after the reply then means that no seat is kept, not that an old number still
    // holds.
    FKeptSeconds.reset();
    std::string line(CmdKept);
    line.push_back(' ');
    line.append(Nickname);
    return Ask(TRequest::Kept, line);
}

bool TPuttpartie::RequestBoard(const std::string& CourseSet) {
    if (FState == StInitial || IsFinal(FState) || !IsConnected())
        return false;
    std::string line(CmdBoard);
    if (!CourseSet.empty())
        line.append(" ").append(CourseSet);
    return Ask(TRequest::Board, line);
}

bool TPuttpartie::RequestBest(const std::string& Nickname) {
    if (FState == StInitial || IsFinal(FState) || !IsConnected() || !ValidNickname(Nickname))
        return false;
    // Queued as a Board request, so its answer takes the same path and replaces whatever board
    // FBoard held before.
    return Ask(TRequest::Board, std::string(CmdBest) + " " + Nickname);
}

bool TPuttpartie::RequestStatus() {
    if (FState == StInitial || IsFinal(FState) || !IsConnected())
        return false;
    // Reset only after the checks above, so a refused call keeps the last status. A server that
    // does not know the command leaves it empty.
    FStatus.reset();
    return Ask(TRequest::Status, CmdStatus);
}

bool TPuttpartie::RequestToken() {
    return (FState == StWaiting || FState == StGame) && Ask(TRequest::Token, CmdGetToken);
}

bool TPuttpartie::SendStart() {
    return (FState == StWaiting || FState == StGame) && Ask(TRequest::Start, CmdStart);
}

bool TPuttpartie::RequestIsStarted() {
    return (FState == StWaiting || FState == StGame) && Ask(TRequest::IsStarted, CmdIsStarted);
}

bool TPuttpartie::RequestIsFinished() {
    return AskInGame(TRequest::IsFinished, CmdIsFinished);
}

bool TPuttpartie::RequestPlayers() {
    return (FState == StGame || FState == StWaiting) && Ask(TRequest::Players, CmdGetPlayers);
}

bool TPuttpartie::AskInGame(TRequest Request, std::string_view Line) {
    return FState == StGame && Ask(Request, Line);
}

bool TPuttpartie::RequestColors() {
    return AskInGame(TRequest::Colors, CmdGetColors);
}
bool TPuttpartie::RequestPositions() {
    return AskInGame(TRequest::Positions, CmdGetPositions);
}
bool TPuttpartie::RequestCanShoot() {
    return AskInGame(TRequest::CanShoot, CmdCanShoot);
}
bool TPuttpartie::RequestShots() {
    return AskInGame(TRequest::Shots, CmdGetShots);
}

bool TPuttpartie::RequestMap() {
    return FState == StGreeted && !IsOutstanding(TRequest::Map) && Ask(TRequest::Map, CmdGetMap);
}

bool TPuttpartie::SendSubscribe(const std::string& Nickname) {
    // The call has two forms. A greeted client becomes a spectator and must send a nickname; one
    // that waits or plays sends the bare command and the argument is ignored. A greeted client
    // with an empty nickname gets false.
    const bool spectator = FState == StGreeted && !Nickname.empty();
    if (FSubscribed || IsOutstanding(TRequest::Subscribe) ||
        !(spectator || FState == StWaiting || FState == StGame))
        return false;
    std::string line(CmdSubscribe);
    if (spectator) {
        line.push_back(' ');
        line.append(Nickname);
    }
    FSubscribeRefusal.clear();
    if (!Ask(TRequest::Subscribe, line))
        return false;
    // A spectator sends no JOIN, which is where a player asks for the holes, so it is done here.
    if (spectator)
        AskHoles();
    return true;
}

bool TPuttpartie::SendChat(const std::string& Text) {
    // A line end inside the text would split it into two requests.
    if (CheckChat(Text) != TChatCheck::Ok || !(FState == StWaiting || FState == StGame || GetSpectator()))
        return false;
    std::string line(CmdChat);
    line.push_back(' ');
    line.append(Text);
    return Ask(TRequest::Chat, line);
}

bool TPuttpartie::SendShot(TBallPos Vector) {
    if (FState != StGame || !IsConnected())
        return false;
    // Infinity and NaN are stopped before a line is built, since they have no form as a whole
    // number on the wire.
    if (!std::isfinite(Vector.X) || !std::isfinite(Vector.Y)) {
        // The error handler may free this object, so nothing but the return follows.
        Report(QCoreApplication::translate("Meldung",
                                           "Ungültiger Schuss: der Schussvektor ist keine endliche Zahl.")
                   .toStdString());
        return false;
    }
    std::string line(CmdShot);
    line.push_back(' ');
    AppendWhole(line, Vector.X);
    line.push_back(' ');
    AppendWhole(line, Vector.Y);
    if (!AskInGame(TRequest::Shot, line))
        return false;
    // The ball rolls now; a may-shoot answer asked before the shot is old news.
    FCanShoot = false;
    // Ask has just numbered the shot with FSent, so this is the shot's own serial. The answer to a
    // may-shoot question counts only if its serial is higher.
    FShotSerial = FSent;
    return true;
}

bool TPuttpartie::RequestTables() {
    return FState == StGreeted && !IsOutstanding(TRequest::Tables) && Ask(TRequest::Tables, CmdTables);
}

bool TPuttpartie::RequestCourseSets() {
    return FState == StGreeted && !IsOutstanding(TRequest::CourseSets) &&
           Ask(TRequest::CourseSets, CmdCourses);
}

bool TPuttpartie::SendTable(const std::string& Name, const std::string& Server) {
    // TABLE and NEWTABLE shut each other out while one is unanswered, because both report through
    // FTableRefusal and FElsewhere and the second reply would overwrite the first. A subscribed
    // client stays at its table.
    if (FState != StGreeted || FSubscribed || !IsTableName(Name) || IsOutstanding(TRequest::Table) ||
        IsOutstanding(TRequest::NewTable) || (!Server.empty() && !Tischliste::IsServer(Server)))
        return false;
    FTableRefusal.clear();
    FElsewhere.reset();
    std::string line(CmdTable);
    line.push_back(' ');
    line.append(Name);
    if (!Server.empty())
        line.append("@").append(Server);
    return Ask(TRequest::Table, line);
}

bool TPuttpartie::SendNewTable(const std::string& Name, const std::string& CourseSet,
                               const std::string& Password) {
    // The password is the rest of the line: a control byte would end it or be refused.
    const bool passwordFine = Password.empty() || CheckChat(Password) == TChatCheck::Ok;
    const bool setFine = CourseSet.empty() || CheckChat(CourseSet) == TChatCheck::Ok;
    // A space inside the course set would end that field early and push its rest into the
    // password, so it is refused although chat text may hold one.
    if (FState != StGreeted || FSubscribed || !IsTableName(Name) || !passwordFine || !setFine ||
        CourseSet.find(' ') != std::string::npos || IsOutstanding(TRequest::Table) ||
        IsOutstanding(TRequest::NewTable))
        return false;
    FTableRefusal.clear();
    FElsewhere.reset();
    std::string line(CmdNewTable);
    line.push_back(' ');
    line.append(Name);
    if (!CourseSet.empty() || !Password.empty()) {
        line.push_back(' ');
        // The password is the third field, so a missing course set needs a place holder in front
        // of it. Table Abend with no set and the password "a b" is sent as "Abend - a b"; with
        // neither set nor password the name stands alone.
        line.append(CourseSet.empty() ? "-" : CourseSet);
    }
    if (!Password.empty()) {
        line.push_back(' ');
        line.append(Password);
    }
    return Ask(TRequest::NewTable, line);
}

// Takes the lines by which the server ends the stay at a table and tells whether Line was one.
// They answer no request and may come at any time, so LineReceived asks here before it touches the
// queue. The closed table is known by its code, the other two by their text.
bool TPuttpartie::Noticed(std::string_view Line) {
    TNotice notice;
    if (ReplyCode(Line) == CodeTableClosed) {
        notice = TNotice::TableClosed;
    } else if (Line == ReplyBanned) {
        notice = TNotice::Banned;
    } else if (Line.substr(0, ReplyKicked.size()) == ReplyKicked &&
               (Line.size() == ReplyKicked.size() || Line[ReplyKicked.size()] == ' ')) {
        notice = TNotice::Kicked;
        // The reason starts one space behind the notice. A bare notice of n bytes has nothing
        // there, and substr(n + 1) would throw; the minimum makes it substr(n), which is empty.
        FKickReason = Line.substr(std::min(Line.size(), ReplyKicked.size() + 1));
    } else {
        return false;
    }
    if (OnNotice) {
        try {
            OnNotice(notice);
        } catch (...) {
        }
    }
    return true;
}

// The order of the tests matters: notices, stream chunks and pushed lines belong to no request and
// must be gone before the front of the queue is taken. One of them counted as a reply would pair
// each later reply with the wrong request.
void TPuttpartie::LineReceived(std::string_view Line) {
    if (Noticed(Line))
        return;
    // Streamed chunks may come after the stream ended here (a refused hole's rest).
    if (FHolesAsked && Line.substr(0, ReplyStreamChunk.size()) == ReplyStreamChunk &&
        Line.substr(ReplyStreamChunk.size(), 1) == " ") {
        StreamChunk(Line.substr(ReplyStreamChunk.size() + 1));
        return;
    }
    // Without a subscription the same code is treated as a reply, so FSubscribed has to be set
    // before the first pushed line is read.
    if (const auto code = ReplyCode(Line); FSubscribed && code && IsPushed(*code)) {
        Pushed(Line, *code);
        return;
    }
    if (FOutstanding.empty())
        return; // nothing asked: the server answers every line, so this is no reply
    // Copied and removed before the reply is handled. Handling it may send further requests, and
    // those that first look for an outstanding one of their kind must not find the one just
    // answered.
    const TAsked asked = FOutstanding.front();
    FOutstanding.pop_front();
    ++FAnswered;
    std::string error;
    try {
        // Both errors and exceptions become a text, so OnReply still runs after a bad reply and an
        // owner waiting for this request is not left hanging.
        error = Handle(asked, Line);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = QCoreApplication::translate("Meldung", "Unbekannter Fehler beim Lesen der Antwort %1.")
                    .arg(QString::fromStdString(Quote(Line)))
                    .toStdString();
    }
    // Last steps: the owner may react in any way, even by freeing this object.
    if (!error.empty() && !Report(error))
        return;
    if (OnReply) {
        try {
            OnReply(asked.Request);
        } catch (...) {
        }
    }
}

std::string TPuttpartie::Handle(const TAsked& Asked, std::string_view Line) {
    // Once the state is final, replies still under way are taken from the queue but change
    // nothing.
    if (IsFinal(FState))
        return {};
    const std::optional<int> code = ReplyCode(Line);
    if (!code) {
        // The refusal of the version starts with no readable code, so it has to be recognised
        // before the line is called unreadable. What follows the fixed text is the server's own
        // version.
        if (Asked.Request == TRequest::Hello &&
            Line.substr(0, ReplyVersionRefused.size()) == ReplyVersionRefused) {
            FServerVersion = Line.substr(ReplyVersionRefused.size());
            FState = StHelloRefused;
            return {};
        }
        return "Unlesbare Antwort des Servers: " + Quote(Line) + ".";
    }
    // Cuts off two digits and the space. A bare code such as "51" is shorter than that and has an
    // empty rest.
    const std::string_view rest = Line.size() >= 3 ? Line.substr(3) : std::string_view();
    if (Answer(Asked, *code, rest))
        return FError;
    // A private table may give this line in answer to requests that do not expect it, so it gets
    // its own message here instead of the general one.
    if (Line == ReplyPasswordRequired)
        return QT_TRANSLATE_NOOP("Meldung", "Dieser Tisch ist privat: erst das Passwort, dann alles andere.");
    return "Unerwartete Antwort des Servers: " + Quote(Line) + ".";
}

bool TPuttpartie::Answer(const TAsked& Asked, int Code, std::string_view Rest) {
    // The result has three forms. False means that the code does not fit the request, and Handle
    // words the message; true with FError set means that the code fits but its content could not
    // be used; true with FError empty means that all went well.
    FError.clear();
    switch (Asked.Request) {
    case TRequest::Hello:
        if (Code == CodeOk) {
            FState = StGreeted;
        } else if (Code == CodeHelloRefused) {
            FRefusal = Rest;
            FState = StHelloRefused;
        } else {
            return false;
        }
        return true;
    case TRequest::Join:
        if (Code == CodeJoined) {
            FError = Joined(Rest);
        } else if (Code == CodeJoinRefused || Code == CodeGameStarted) {
            FRefusal = Rest;
            FNicknameRefused = Code == CodeJoinRefused && IsNicknameRefusal(Rest);
            // Only a refused name or a missing password lets the client try again from the greeted
            // state. Another join refusal ends in StJoinRefused, and a game already running in
            // StGameRunning.
            FPasswordRequired = Code == CodeJoinRefused && Rest == ReplyPasswordRequired.substr(CodeLength);
            if (FNicknameRefused || FPasswordRequired)
                FState = StGreeted; // still greeted: another name or a password may follow
            else
                FState = Code == CodeJoinRefused ? StJoinRefused : StGameRunning;
        } else {
            return false;
        }
        return true;
    case TRequest::Start:
        // "52 GAME STARTED": someone else started first. This player holds a
        // slot in that game, so it plays on instead of ending.
        // In the game either reply means a round runs again.
        if (Code != CodeOk && Code != CodeGameStarted)
            return false;
        FState = StGame;
        FRoundOver = false;
        FFinished = false;
        RoundBegan();
        return true;
    case TRequest::IsStarted:
        if (Code != CodeYes && Code != CodeNo)
            return false;
        if (FState == StGame) {
            // Only a change of FRoundOver starts or ends a round here. The question may be asked
            // again and again: of two answers "no" in a row the first calls RoundEnded and the
            // second does nothing, so the card is not fetched twice.
            const bool was = FRoundOver;
            if (Code == CodeYes && FRoundOver)
                FFinished = false; // someone else began the next round
            FRoundOver = Code == CodeNo;
            if (was && !FRoundOver)
                RoundBegan();
            else if (!was && FRoundOver)
                RoundEnded();
        } else if (Code == CodeYes) {
            FState = StGame;
            RoundBegan();
        }
        return true;
    case TRequest::IsFinished:
        if (Code != CodeYes && Code != CodeNo)
            return false;
        FFinished = Code == CodeYes;
        return true;
    case TRequest::Players:
    case TRequest::Colors:
    case TRequest::Positions:
    case TRequest::Shots:
        if (Code != ListCode(Asked.Request))
            return false;
        FError = ReadList(Code, Rest);
        return true;
    case TRequest::CanShoot:
        if (Code != CodeYes && Code != CodeNo)
            return false;
        // If the question went out as request 7 and the shot as 8, then 7 > 8 fails and the old
        // answer is dropped. A question sent as 9 was read by the server after the shot and
        // counts.
        if (Asked.Serial > FShotSerial)
            FCanShoot = Code == CodeYes;
        return true;
    case TRequest::Shot:
        if (Code != CodeOk && Code != CodeBallInAction)
            return false;
        // Adds 1 for an accepted shot and 0 when the ball was still moving; the latter is a proper
        // answer too and raises no error.
        FShotsTaken += Code == CodeOk;
        return true;
    case TRequest::Map:
        // A private table names its course only after PASSWORD; SUBSCRIBE then asks for it.
        if (Code == CodeJoinRefused && Rest == ReplyPasswordRequired.substr(CodeLength))
            return true;
        if (Code != CodeMap)
            return false;
        FCourseFile = Rest;
        // With a cache the spectator fetches the course as players do, once subscribed.
        if (FCourseUnknown || FAbruf.CacheDir().empty())
            FError = LoadCourseFile();
        return true;
    case TRequest::PushShots:
        FRollsBalls = Code == CodeOk; // "98": an older server, which pushes positions
        if (!FRollsBalls && Code != CodeUnknownCommand && Code != CodeNo)
            return false;
        return true;
    case TRequest::Subscribe:
        if (Code == CodeSubscribed) {
            if (FAskShots && !FSubscribed && !IsOutstanding(TRequest::PushShots))
                Ask(TRequest::PushShots, CmdPushShots);
            // From here on LineReceived treats lines with a pushed code as pushes and no longer as
            // replies.
            FSubscribed = true;
            if (FState == StGreeted && !FCourseLoaded) {
                RequestCourse();
                RequestCard();
            }
        } else if (Code == CodeUnknownCommand) {
            FPushUnknown = true;
        } else if (Code == CodeSubscribeRefused) {
            FSubscribeRefusal = "60 " + std::string(Rest);
        } else {
            return false;
        }
        return true;
    // A refusal is kept as a whole line, with the code put back in its two digits: to_string turns
    // 7 into "7", so a zero goes in front of codes below 10.
    case TRequest::Chat:
        if (Code == CodeOk)
            FChatRefusal.clear();
        else if (Code == CodeChatRefused || Code == CodeChatTooFast || Code == CodeChatNoName ||
                 Code == CodeUnknownCommand || Code == CodeJoinRefused)
            FChatRefusal = (Code < 10 ? "0" : "") + std::to_string(Code) + " " + std::string(Rest);
        else
            return false;
        return true;
    case TRequest::Token:
        if (Code == CodeUnknownCommand) {
            FToken.clear(); // an old server: rejoining stays by name
            return true;
        }
        // The token goes back on the wire in a JOIN: nothing but its own form is taken.
        if (Code != CodeToken || !IsToken(Rest))
            return false;
        FToken = Rest;
        return true;
    case TRequest::Board:
        if (Code == CodeUnknownCommand) {
            FBoardUnknown = true;
            FBoard.reset();
            return true;
        }
        if (Code == CodeJoinRefused) { // BEST of a name the server does not take
            // An empty list, not an empty optional: the server has answered and there are no
            // places to show.
            FBoard = std::vector<TRangPlatz>{};
            return true;
        }
        // The assignment sits inside the condition, so a board that cannot be read also empties
        // FBoard and is reported as unexpected. With any other code the parser is not called and
        // the old board stays.
        if (Code != CodeBoard || !(FBoard = Rangliste::ParseBoard(Rest)))
            return false;
        return true;
    case TRequest::Status:
        if (Code == CodeUnknownCommand)
            return true;
        return Code == CodeStatus && (FStatus = Rangliste::ParseStatus(Rest)).has_value();
    case TRequest::Kept:
        if (Code == CodeKept) {
            // The grace period is at most a day: a larger or odd number is no answer.
            const auto seconds = ReadWhole<std::int64_t>(Rest);
            // The test for digits refuses signs and blanks, whatever ReadWhole may let through.
            // After a refusal FKeptSeconds is still empty, as RequestKept left it.
            if (!seconds || *seconds < 1 || *seconds > 86400 ||
                Rest.find_first_not_of("0123456789") != std::string_view::npos)
                return false;
            FKeptSeconds = *seconds;
        } else if (Code != CodeNo && Code != CodeUnknownCommand) {
            return false;
        }
        return true;
    case TRequest::Holes:
        if (Code == CodeUnknownCommand) {
            FHolesUnknown = true; // an older server: chunk by chunk
        } else if (Code == CodeHoles) {
            // Sent with JOIN: a refused one has no course to fetch.
            if (!(FState == StWaiting || FState == StGame || GetSpectator()) || FStrom.Active())
                return true;
            // Begin turns the offer into the line that asks for the holes. An empty line without
            // an error means that there is nothing to ask for.
            const std::string line = FStrom.Begin(Rest);
            if (!FStrom.Error().empty())
                FError = FStrom.Error();
            else if (!line.empty())
                FHolesAsked = Ask(TRequest::SendHoles, line) || FHolesAsked;
        } else if (Code != CodeJoinRefused && Code != CodeSubscribeRefused) { // a private table's
            return false;
        }
        return true;
    case TRequest::SendHoles:
        if (Code == CodeOk)
            return true;
        if (Code != CodeNoSuchCourse && Code != CodeBusy && Code != CodeUnknownCommand &&
            Code != CodeJoinRefused)
            return false;
        // The stream will not come. If the hole in play was waiting for it, StreamStopped starts
        // an ordinary download instead; otherwise there is nothing more to do.
        FStrom.Stop();
        FError = StreamStopped();
        return true;
    case TRequest::Course:
        if (Code == CodeCourse) {
            TKursabruf::TKurs described;
            const bool reads = TKursabruf::ParseCourse(Rest, described);
            if (reads && described.Digest == FCourseDigest && FCourseLoaded)
                return true; // the same hole as before
            // The hole is already on its way in the stream, so asking for its chunks would load it
            // twice. The description is kept in FAwaited because StreamStopped needs it to start
            // the download itself if the stream ends without this hole.
            if (reads && FStrom.Expects(described.Digest) && !FAbruf.Cached(described.Digest)) {
                FAwaited = Rest;
                FError = Fetched(FAbruf.Await(Rest)); // the stream brings it
                return true;
            }
            // The hole is cached or not expected from the stream. A description that did not parse
            // goes this way too.
            FError = Fetched(FAbruf.Begin(Rest));
        } else if (Code == CodeUnknownCommand) {
            FCourseUnknown = true;
            // A server that cannot send courses leaves only the local file under the name given at
            // the join.
            FError = LoadCourseFile();
        } else {
            return false;
        }
        return true;
    case TRequest::Chunk:
        if (!GetFetching() &&
            (Code == CodeChunk || Code == CodeNoSuchCourse || Code == CodeNoSuchChunk || Code == CodeBusy)) {
            return true; // the download already ended: its error was told once
        } else if (Code == CodeChunk) {
            FError = Fetched(FAbruf.Chunk(Rest));
        } else if (Code == CodeBusy) {
            // A busy server is no error, and nothing is asked again at this point; RetryChunks
            // sends the open requests once more.
            FAbruf.Busy();
        } else if (Code == CodeNoSuchCourse || Code == CodeNoSuchChunk) {
            FAbruf.Fail(
                QCoreApplication::translate("Meldung", "Der Server kann die Bahn nicht mehr senden (%1).")
                    .arg(Code)
                    .toStdString());
            FError = FAbruf.Error();
        } else {
            return false;
        }
        return true;
    case TRequest::Card:
        if (Code == CodeCard) {
            FCard = ParseKarte(Rest);
            if (!FCard)
                FError = QCoreApplication::translate("Meldung", "Unlesbare Punktekarte des Servers.")
                             .toStdString();
        } else if (Code == CodeUnknownCommand) {
            FCardUnknown = true;
        } else {
            return false;
        }
        return true;
    case TRequest::Tables:
        if (Code == CodeUnknownCommand) {
            FTablesUnknown = true;
            return true;
        }
        if (Code != CodeTables)
            return false;
        FTables = Tischliste::ParseTables(Rest);
        if (!FTables)
            FError =
                QCoreApplication::translate("Meldung", "Unlesbare Tischliste des Servers.").toStdString();
        return true;
    case TRequest::CourseSets:
        if (Code == CodeUnknownCommand)
            return true;
        if (Code != CodeCourseSets)
            return false;
        // Only a list that was read is moved in, so the earlier sets survive a bad line. The
        // tables and the card above are assigned directly and are empty after one.
        if (auto sets = Tischliste::ParseCourseSets(Rest))
            FCourseSets = std::move(*sets);
        else
            FError =
                QCoreApplication::translate("Meldung", "Unlesbare Bahnenliste des Servers.").toStdString();
        return true;
    case TRequest::Table:
    case TRequest::NewTable:
        FElsewhere.reset(); // what the last one said, whichever it was
        if (Asked.Request == TRequest::Table && Code == CodeChunk) {
            // 09 is GETCHUNK's code too: after TABLE it can only say where the table is.
            FElsewhere = Tischliste::ParseElsewhere(Rest);
            if (!FElsewhere)
                return false;
            // Also set as a refusal, since the table was not entered; FElsewhere then says where
            // it can be found.
            FTableRefusal.assign(ReplyElsewhere);
        } else if (Code == CodeOk)
            FTableRefusal.clear();
        else if (Code == CodeJoinRefused || Code == CodeUnknownCommand)
            FTableRefusal = std::to_string(Code) + " " + std::string(Rest);
        else
            return false;
        return true;
    case TRequest::Password:
        if (Code == CodeOk)
            FPasswordReply = TPasswordReply::Accepted;
        else if (Code == CodeJoinRefused && Rest == ReplyWrongPassword.substr(CodeLength))
            FPasswordReply = TPasswordReply::Wrong;
        else if (Code == CodeUnknownCommand)
            FPasswordReply = TPasswordReply::Unknown;
        else
            return false;
        return true;
    }
    return false;
}

void TPuttpartie::Pushed(std::string_view Line, int Code) {
    std::string error;
    try {
        // The codes of the ball lines form one unbroken range. PushedBall reads the whole line
        // with its code, the other handlers only what follows it.
        error = Code >= CodePushShot && Code <= CodePushBallState
                    ? PushedBall(Line)
                    : HandlePush(Code, Line.size() >= 3 ? Line.substr(3) : std::string_view());
        // Most handlers return a marked but untranslated text, which is translated here. A message
        // that StoreEntry has already translated is not found in the catalogue and comes back
        // unchanged.
        if (!error.empty())
            error = QCoreApplication::translate("Meldung", "Unlesbare Zeile des Servers %1: %2")
                        .arg(QString::fromStdString(Quote(Line)),
                             QCoreApplication::translate("Meldung", error.c_str()))
                        .toStdString();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty() && !Report(error))
        return;
    if (OnPushed) {
        try {
            // 47 is reported as the list it changed, as if that had come whole.
            OnPushed(Code == CodePushEntries && FEntriesCode != 0 ? FEntriesCode : Code);
            // So are the lists a ball line changed, after it.
            if (std::exchange(FDerivedStrokes, false))
                OnPushed(CodePushShots);
            if (std::exchange(FDerivedBalls, false))
                OnPushed(CodePushBalls);
        } catch (...) {
        }
    }
    // Needed when no OnPushed is set or when it threw before both flags were taken. A flag left
    // standing would report a changed list with the next line, which may not have touched it.
    FDerivedStrokes = FDerivedBalls = false;
}

std::string TPuttpartie::HandlePush(int Code, std::string_view Rest) {
    // Comes first because PushedSlots reads the kept entries instead of Rest, and because a later
    // 47 changes single entries of exactly this copy.
    KeepEntries(Code, Rest);
    switch (Code) {
    case CodePushSlots:
        return PushedSlots(Rest);
    case CodePushEntries:
        return PushedEntries(Rest);
    case CodePushPositions: {
        // The step number stands before the positions: "120 4,7 9,2" is step 120 with two of them.
        // A lone "120" passes on an empty list, which PushedList takes as an empty table.
        const std::size_t space = Rest.find(' ');
        const auto step = ReadWhole<std::int64_t>(Rest.substr(0, space));
        if (!step)
            return QT_TRANSLATE_NOOP("Meldung", "keine Schrittnummer");
        FStep = *step;
        return PushedList(CodePositions,
                          space == std::string_view::npos ? std::string_view() : Rest.substr(space + 1));
    }
    case CodePushPlayers:
        return PushedList(CodePlayers, Rest);
    case CodePushColors:
        return PushedList(CodeColors, Rest);
    case CodePushShots:
        return PushedList(CodeShots, Rest);
    case CodePushBalls:
        return PushedBalls(Rest);
    case CodePushRound:
        return PushedRound(Rest);
    case CodePushChat:
    case CodePushSpectatorChat:
        return PushedChat(Code, Rest);
    case CodePushSpectators: {
        const auto count = ReadWhole(Rest);
        if (!count || *count < 0)
            return QT_TRANSLATE_NOOP("Meldung", "keine Zuschauerzahl");
        FSpectators = *count;
        return {};
    }
    case CodePushRefresh:
        // Lines were dropped: the balls come whole next, slots gone meanwhile included.
        if (FRollsBalls)
            FLauf.Clear();
        return {};
    // A pushed code without a case here is passed over without an error, and OnPushed still hears
    // of it.
    default:
        return {};
    }
}

namespace {

// Where 47 keeps each list it can change: 31-34, then 46.
int EntryList(int Code) {
    return Code >= CodePushPlayers && Code <= CodePushBalls ? Code - CodePushPlayers
           : Code == CodePushSlots                          ? 4
                                                            : -1;
}

} // namespace

void TPuttpartie::KeepEntries(int Code, std::string_view Rest) {
    const int k = EntryList(Code);
    if (k < 0)
        return;
    std::vector<std::string>& list = FEntries[std::size_t(k)];
    list.clear();
    // With < an empty Rest gives no entry, and neither does a space at the end. Where no further
    // space is found, the minimum turns npos into the end of the text.
    for (std::size_t at = 0; at < Rest.size();) {
        const std::size_t end = std::min(Rest.find(' ', at), Rest.size());
        list.emplace_back(Rest.substr(at, end - at));
        at = end + 1;
    }
}

std::string TPuttpartie::PushedEntries(std::string_view Rest) {
    const char* bad = QT_TRANSLATE_NOOP("Meldung", "keine Listenänderung");
    std::vector<std::string_view> fields;
    // Unlike in KeepEntries the test is <=, so a space at the end leaves an empty last field. "33
    // 2 0 " thus has four fields, the last one empty, and is refused below instead of losing its
    // value unnoticed.
    for (std::size_t at = 0; at <= Rest.size();) {
        const std::size_t end = std::min(Rest.find(' ', at), Rest.size());
        fields.push_back(Rest.substr(at, end - at));
        at = end + 1;
    }
    const auto code = fields.size() >= 2 ? ReadWhole(fields[0]) : std::nullopt;
    const auto count = fields.size() >= 2 ? ReadWhole(fields[1]) : std::nullopt;
    const int k = code ? EntryList(*code) : -1;
    // Cleared first so that a bad line is not reported under the list an earlier one had changed.
    FEntriesCode = 0;
    // After the code and the count come pairs of index and value, so the number of fields must be
    // even. The count is bounded before the list is resized to it.
    if (k < 0 || !count || *count < 0 || *count > MaxPlayers || fields.size() % 2 != 0)
        return bad;
    FEntriesCode = *code;
    std::vector<std::string>& list = FEntries[std::size_t(k)];
    list.resize(std::size_t(*count));
    // Indexes count from 0 here. With the strokes at "2 4 6", the line "33 3 1 5" keeps three
    // entries and sets number 1, which gives "2 5 6".
    for (std::size_t i = 2; i < fields.size(); i += 2) {
        const auto index = ReadWhole(fields[i]);
        if (!index || *index < 0 || *index >= *count || fields[i + 1].empty())
            return bad;
        list[std::size_t(*index)] = fields[i + 1];
    }
    std::string whole;
    for (const std::string& e : list) {
        if (!whole.empty())
            whole.push_back(' ');
        whole += e;
    }
    // The list goes through the same handler as one pushed whole, so both forms lead to the same
    // state. The call nests only once, because EntryList gives no index for 47 itself.
    return HandlePush(*code, whole);
}

std::string TPuttpartie::PushedSlots(std::string_view Rest) {
    FSlots.clear();
    // The place in the list is the row of the table and the value is the slot that ball lines
    // name: entry i belongs to player i + 1. A bad entry ends the reading with the slots before it
    // already taken.
    for (const std::string& e : FEntries[4]) {
        const auto slot = ReadWhole(e);
        if (!slot || *slot < TBallLine::MinSlot || *slot > TBallLine::MaxSlot)
            return QT_TRANSLATE_NOOP("Meldung", "keine Platznummer");
        FSlots.push_back(*slot);
    }
    (void)Rest; // read by KeepEntries
    MapBalls();
    return {};
}

std::string TPuttpartie::PushedBall(std::string_view Line) {
    const auto ball = ReadBallLine(Line);
    if (!ball)
        return QT_TRANSLATE_NOOP("Meldung", "keine Kugelzeile");
    FBallLineStep = ball->Step;
    // The ball's motion is taken over even if its slot is not in the table; only the strokes and
    // states below need a row.
    FLauf.Take(*ball);
    // The strokes and ball states the line tells; the server sends only what it does not.
    const auto at = std::find(FSlots.begin(), FSlots.end(), ball->Slot);
    const int index = at == FSlots.end() ? -1 : int(at - FSlots.begin());
    // Edits the two kept lists in place. False means that this line changes neither, so nothing
    // has to be passed on.
    if (!TakeBallEntries(*ball, FRound == TRound::Playing, index, FEntries[2], FEntries[3]))
        return {};
    // Builds a text of its own because HandlePush clears the list in KeepEntries and fills it
    // again from this text; a view into the old entries would not outlive that.
    const auto whole = [](const std::vector<std::string>& List) {
        std::string line;
        for (const std::string& e : List)
            line += (line.empty() ? "" : " ") + e;
        return line;
    };
    // Only the line of a shot changes the strokes, while the ball states are reported in either
    // case. Pushed reads both flags after the line itself has been told.
    FDerivedStrokes = ball->Kind == TBallLine::TKind::Shot;
    FDerivedBalls = true;
    std::string error = HandlePush(CodePushShots, whole(FEntries[2]));
    if (error.empty())
        error = HandlePush(CodePushBalls, whole(FEntries[3]));
    return error;
}

void TPuttpartie::AdvanceBalls(std::int64_t Step) {
    // The course is handed over on each call, since another hole may have been loaded since the
    // last one. It has to be there before the balls are moved, and MapBalls copies their new
    // places into the player table afterwards.
    FLauf.SetCourse(FCourse);
    FLauf.AdvanceTo(Step);
    MapBalls();
    FStep = Step;
}

void TPuttpartie::MapBalls() {
    // Slots and players come in separate lines, so one list may be longer than the other for a
    // while. Only rows known to both get a position.
    const std::size_t count = std::min(FSlots.size(), std::size_t(FPlayerCount));
    for (std::size_t i = 0; i < count; ++i)
        FPlayers[i + 1].Pos = FLauf.Ball(FSlots[i]).Pos;
}

// Unlike a reply, a pushed bare code is an empty table: spectators watch one.
std::string TPuttpartie::PushedList(int Code, std::string_view Rest) {
    if (Rest.empty()) {
        FPlayerCount = 0;
        return {};
    }
    return ReadList(Code, Rest);
}

std::string TPuttpartie::PushedBalls(std::string_view Rest) {
    int count = 0;
    // Each state is one character followed by a space, so the states sit at 0, 2, 4 and so on.
    // Entries beyond the table's size are still checked but not stored.
    for (std::size_t i = 0; i < Rest.size(); i += 2) {
        const char c = Rest[i];
        if ((i + 1 < Rest.size() && Rest[i + 1] != ' ') ||
            (c != BallMayShoot && c != BallRolls && c != BallHoled && c != BallWaits))
            return QT_TRANSLATE_NOOP("Meldung", "kein Kugelzustand");
        if (count < MaxPlayers)
            FPlayers[std::size_t(++count)].Ball = c;
    }
    // Set only once the whole line was read, so a bad line leaves the number of players as it was.
    FPlayerCount = count;
    if (FOwnIndex != 0 && FOwnIndex <= count) {
        const char own = FPlayers[std::size_t(FOwnIndex)].Ball;
        FFinished = own == BallHoled;
        // Pushed before the server read the shot still outstanding: old news.
        if (!IsOutstanding(TRequest::Shot))
            FCanShoot = own == BallMayShoot;
    }
    return {};
}

std::string TPuttpartie::PushedRound(std::string_view Rest) {
    const TRound before = FRound;
    if (Rest == RoundWaiting)
        FRound = TRound::Waiting;
    else if (Rest == RoundPlaying)
        FRound = TRound::Playing;
    else if (Rest == RoundOver)
        FRound = TRound::Over;
    else
        return QT_TRANSLATE_NOOP("Meldung", "kein Rundenzustand");
    // The word is the round as the last step left it: told again (the table
    // refreshed after PUSHSHOTS) it is no news, and must not undo a START
    // answered since.
    if (FRound == before)
        return {};
    if (FState == StWaiting && FRound == TRound::Playing) {
        // A waiting player learns here that someone else has started the game.
        FState = StGame;
        RoundBegan();
    } else if (FState == StGame) {
        if (FRound != TRound::Playing) {
            // The end may already be known from an answer to RequestIsStarted; the card is asked
            // for only when this line is the first to tell it.
            if (!FRoundOver)
                RoundEnded();
            FRoundOver = true;
        } else if (FRoundOver) {
            FRoundOver = false; // someone else began the next round
            FFinished = false;
            RoundBegan();
        }
    } else if (GetSpectator()) {
        // A spectator follows the holes as the players do.
        if (FRound == TRound::Playing)
            RoundBegan();
        else if (before == TRound::Playing)
            RoundEnded();
    }
    return {};
}

std::string TPuttpartie::PushedChat(int Code, std::string_view Rest) {
    // The first space parts the name from the text: "ab cd ef" is "cd ef" said by ab. A space
    // right at the start would mean an empty name and is refused.
    const std::size_t space = Rest.find(' ');
    if (space == 0 || space == std::string_view::npos)
        return QT_TRANSLATE_NOOP("Meldung", "keine Chatzeile");
    // A hostile server's 4 KB line would stretch the chat box beyond reading.
    FChat.push_back({std::string(Rest.substr(0, std::min(space, Protokoll::MaxNicknameBytes))),
                     std::string(Rest.substr(space + 1, ChatShownChars)), Code == CodePushSpectatorChat});
    // One line is added per call, so dropping a single old one keeps the limit.
    if (FChat.size() > ChatKept)
        FChat.pop_front();
    return {};
}

std::string TPuttpartie::Joined(std::string_view Rest) {
    // The state comes first: a course that fails to load does not undo the join.
    FState = StWaiting;
    // The rest is the colour and then the file name, which may itself hold spaces because only the
    // first one counts. Without a space it is the file name alone and the colour stays empty.
    const std::size_t space = Rest.find(' ');
    FColor = space == std::string_view::npos ? std::string_view() : Rest.substr(0, space);
    FCourseFile = space == std::string_view::npos ? Rest : Rest.substr(space + 1);
    // A spectator who joins while a round runs plays it at once.
    if (FSubscribed && FRound == TRound::Playing)
        FState = StGame;
    // With a cache the course comes from the server, and the local file is used only if the answer
    // shows that the server cannot send it.
    if (!FCourseUnknown && !FAbruf.CacheDir().empty()) {
        RequestCourse();
        RequestCard();
        return {};
    }
    return LoadCourseFile();
}

bool TPuttpartie::RequestCourse() {
    // RoundBegan and the others call this freely and ignore the result; these conditions keep a
    // second request from going out while one is unanswered or a download runs.
    if (FCourseUnknown || FAbruf.CacheDir().empty() || GetFetching() || IsOutstanding(TRequest::Course) ||
        !(FState == StWaiting || FState == StGame || GetSpectator()))
        return false;
    return Ask(TRequest::Course, CmdGetCourse);
}

bool TPuttpartie::RequestCard() {
    if (FCardUnknown || FAbruf.CacheDir().empty() || IsOutstanding(TRequest::Card) ||
        !(FState == StWaiting || FState == StGame || GetSpectator()))
        return false;
    return Ask(TRequest::Card, CmdGetCard);
}

// Each step of a download ends here, whether it was begun, continued by a chunk or brought by the
// stream. It sends the next requests, loads the finished file or passes on the error, and an empty
// result means that nothing went wrong.
std::string TPuttpartie::Fetched(TKursabruf::TStatus Status) {
    switch (Status) {
    case TKursabruf::TStatus::Fetching:
        for (const std::string& line : FAbruf.NextRequests())
            Ask(TRequest::Chunk, line);
        return {};
    case TKursabruf::TStatus::Ready:
        FCourseFile = FAbruf.Course().File;
        try {
            FCourse.LoadCourse(FAbruf.Path());
        } catch (const TCourseError& e) {
            FCourseLoaded = false;
            return e.what();
        }
        // Noted only after the file was loaded. The answer to GETCOURSE skips a hole with this
        // digest, so a hole that failed to load must not leave its own here.
        FCourseDigest = FAbruf.Course().Digest;
        FCourseLoaded = true;
        return {};
    case TKursabruf::TStatus::Failed:
        FCourseLoaded = false;
        return FAbruf.Error();
    case TKursabruf::TStatus::Idle:
        break;
    }
    return {};
}

const TKursabruf& TPuttpartie::GetDownload() const {
    // While the hole is awaited its bytes gather in the stream, so the progress is found there. If
    // the stream has no download for it, the ordinary one is returned.
    if (FAbruf.Awaiting())
        if (const TKursabruf* streamed = FStrom.Download(FAbruf.Course().Digest))
            return *streamed;
    return FAbruf;
}

void TPuttpartie::StreamChunk(std::string_view Line) {
    std::string error;
    // Refused and not cached: the hole in play fails as a broken GETCHUNK
    // download does, a later one is fetched chunk by chunk when it is played.
    const auto refused = [&](const std::string& Digest, const std::string& Error) {
        // Only the first error is kept, so one line from the server gives at most one message.
        if (error.empty())
            error = Error;
        if (FAbruf.Awaiting() && FAbruf.Course().Digest == Digest) {
            FAbruf.Fail(Error);
            FCourseLoaded = false;
        }
    };
    const TKursstrom::TResult result = FStrom.Chunk(Line);
    // Holes passed over on the way are dealt with before the result, since the one in play may be
    // among them.
    for (const TKursstrom::TRefused& r : FStrom.Skipped())
        refused(r.Digest, r.Error);
    if (result == TKursstrom::TResult::Done && FAbruf.Awaiting() && FAbruf.Course().Digest == FStrom.Digest())
        error = Fetched(FAbruf.Arrived());
    else if (result == TKursstrom::TResult::Failed)
        refused(FStrom.Digest(), FStrom.Error());
    // The stream has ended without bringing the hole in play and without an error: it is fetched
    // chunk by chunk after all.
    if (!FStrom.Active() && FAbruf.Awaiting() && error.empty())
        error = StreamStopped();
    if (!error.empty() && !Report(error))
        return;
    if (OnPushed) {
        try {
            OnPushed(CodeStreamChunk);
        } catch (...) {
        }
    }
}

std::string TPuttpartie::StreamStopped() {
    if (!FAbruf.Awaiting())
        return {};
    // Starts the ordinary download from the description kept when the waiting began.
    return Fetched(FAbruf.Begin(FAwaited));
}

void TPuttpartie::RetryChunks() {
    if (!GetFetching())
        return;
    for (const std::string& line : FAbruf.Retry())
        Ask(TRequest::Chunk, line);
}

// Runs when a round starts, however the client learns of it. If the hole is the same, the answer
// carries the digest already loaded and changes nothing.
void TPuttpartie::RoundBegan() {
    RequestCourse();
    RequestCard();
}

void TPuttpartie::RoundEnded() {
    RequestCard();
}

std::string TPuttpartie::LoadCourseFile() {
    // The name comes from the server and is used as a path below, so this check has to stay in
    // front of every use.
    if (!IsBareFileName(FCourseFile))
        return QCoreApplication::translate(
                   "Meldung", "Spielfeld %1 kann nicht geladen werden: kein einfacher Dateiname.")
            .arg(QString::fromStdString(Quote(FCourseFile)))
            .toStdString();
    std::string path = FCourseFile;
    // A file in the working directory wins over one in the fallback directory. If neither exists
    // the bare name goes to LoadCourse, whose error is then returned.
    if (!FCourseFallbackDir.empty() && !QFileInfo::exists(QString::fromStdString(path))) {
        const QString other =
            QDir(QString::fromStdString(FCourseFallbackDir)).filePath(QString::fromStdString(path));
        if (QFileInfo::exists(other))
            path = other.toStdString();
    }
    try {
        FCourse.LoadCourse(path);
    } catch (const TCourseError& e) {
        FCourseLoaded = false;
        return e.what();
    }
    FCourseLoaded = true;
    return {};
}

std::string TPuttpartie::ReadList(int Code, std::string_view Rest) {
    std::string text(Rest);
    // The added space ends the last entry like the others: "3 5" becomes "3 5 " and gives 3 and 5.
    // An empty Rest would turn into one empty entry, which is why PushedList catches it
    // beforehand.
    text.push_back(' ');
    std::string_view remaining = text;
    FPlayerCount = 0;
    for (std::size_t space = remaining.find(' '); space != std::string_view::npos;
         space = remaining.find(' ')) {
        if (FPlayerCount == Protokoll::MaxPlayers)
            break; // more entries than the table holds: the rest is ignored
        // Counts up before storing, so the first entry goes to player 1. An entry that cannot be
        // read ends the list there, with the ones before it already stored.
        const int k = ++FPlayerCount;
        std::string error = StoreEntry(Code, k, remaining.substr(0, space));
        if (!error.empty())
            return error;
        // Compares the stored name, so a list of colours or strokes finds the own row as well, by
        // the names an earlier player list brought.
        if (FPlayers[std::size_t(k)].Name == FNickname)
            FOwnIndex = k;
        remaining.remove_prefix(space + 1);
    }
    if (Code == CodePlayers)
        CardFollowsNames(Rest);
    return {};
}

void TPuttpartie::CardFollowsNames(std::string_view Names) {
    // FCardAskedFor holds the list of names the card was last requested for. If the new card still
    // lacks one of them, the same list arriving again does not start another request.
    if (!FCard || Names == FCardAskedFor)
        return;
    for (int i = 1; i <= FPlayerCount; ++i) {
        const std::string& name = FPlayers[std::size_t(i)].Name;
        if (name != Protokoll::FreeName && !FCard->Row(name)) {
            // Noted only if the request went out; otherwise the next player list tries again.
            if (RequestCard())
                FCardAskedFor = Names;
            return;
        }
    }
}

std::string TPuttpartie::StoreEntry(int Code, int Index, std::string_view Entry) {
    TPlayer& player = FPlayers[std::size_t(Index)];
    // Index counts from 1, so the number in the message is the entry's place as a reader would
    // count it.
    const auto fail = [&](const char* What) {
        return QCoreApplication::translate("Meldung", "Eintrag %1 der %2 ist %3: %4.")
            .arg(QString::number(Index), QCoreApplication::translate("Meldung", ListName(Code)),
                 QCoreApplication::translate("Meldung", What), QString::fromStdString(Quote(Entry)))
            .toStdString();
    };
    switch (Code) {
    case CodeColors: {
        const auto color = ColorValue(Entry);
        if (!color)
            return fail(QT_TRANSLATE_NOOP("Meldung", "keine bekannte Farbe"));
        player.Color = *color;
        return {};
    }
    case CodePlayers:
        player.Name = Entry;
        return {};
    case CodePositions: {
        // The comma separates the coordinates: "12,40" is X 12 and Y 40. Without one both stay
        // empty and the entry is refused, and the old position is replaced only when both could be
        // read.
        const std::size_t comma = Entry.find(',');
        const auto x = comma == std::string_view::npos ? std::nullopt : ReadDecimal(Entry.substr(0, comma));
        const auto y = comma == std::string_view::npos ? std::nullopt : ReadDecimal(Entry.substr(comma + 1));
        if (!x || !y)
            return fail(QT_TRANSLATE_NOOP("Meldung", "keine Position"));
        player.Pos = TBallPos{*x, *y};
        return {};
    }
    default: {
        const auto shots = ReadWhole(Entry);
        if (!shots)
            return fail(QT_TRANSLATE_NOOP("Meldung", "keine Schlagzahl"));
        player.Shots = *shots;
        return {};
    }
    }
}

bool TPuttpartie::Report(const std::string& Message) {
    if (!OnError) {
        qWarning("%s", Message.c_str());
        return true;
    }
    // The handler may free this object, and FAlive with it. The local share keeps the flag
    // readable afterwards, and a caller that gets false must return without touching a member.
    const std::shared_ptr<bool> alive = FAlive;
    try {
        OnError(Message);
    } catch (...) {
        // The owner's handler must not throw into the event loop either.
    }
    return *alive;
}

// Tells the owner that the link changed, but not how; the three connection events below end here
// alike, and their message is not passed on.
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
