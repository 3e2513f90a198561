// Fuzzes the client's handling of reply lines in every state.
//
// The first byte picks a path of canned replies that brings the client into
// one of its states; the rest is segments "<request byte><reply line>\n":
// the request byte calls one request operation (or none), then the line goes
// to the in-process twin as bytes. After every line:
// - the state is one of the client's states, and a final state never ends;
// - a line answers the oldest outstanding request, if any, and ends it;
//   once subscribed, a pushed line (codes 30-49) answers none; a reply may
//   send requests of its own (a download's chunks, the card);
// - the game (3) never leaves, the waiting room (2) only into the game, and
//   only a refused nickname or a password asked for goes back to the greeted
//   state (1);
// - a token kept is always of the token's form;
// - the round is over only in the game;
// - the player count and the own entry stay inside the table, the chat
//   kept inside its bound, each line cut to what the box shows;
// - the lobby's lines: "40 ...", "61 KICKED ..." and "51 BANNED" answer no
//   request, wherever they come; a table list kept has only well-formed
//   entries (names of the table-name form, a hole within the holes, another
//   server of a fleet as host:port), course sets no control byte; a TABLE
//   answered "09 ELSEWHERE" keeps a server and a table of their forms;
// - paths marked Fetch give the client a cache folder: the JOIN then asks for
//   the course and the card, and replies 08, 09 and 10 reach the download and
//   the card reader; a download never holds more than it was told to expect,
//   and a card read has as many values in every row as it has holes;
// - paths marked Stream also send HOLES with JOIN: 19 and 29 lines reach the
//   streamed set (U_Kursstrom.h), and once SENDHOLES went a 29 line answers
//   no request;
// - a board kept (14) has only entries of its form: a rank from 1, a name
//   of printable bytes, strokes from 0, a date; a status (16) no empty key;
// - every pushed position line goes with its step to the ball playout, on a
//   clock that each segment's request byte moves on, and the playout draws
//   as many balls as the last line had at any time asked.
// - after PUSHSHOTS every ball line goes to the client's own rolling, which
//   keeps every position finite whatever step a line names, and to the
//   strokes and ball states it tells (one path has entries for them).
// The whole input is also an invitation link, a started client's target and a ball line:
// a link that reads is written back to the same link, and nothing of one
// that does not read is used. Its lines are also a server's DNS-SD TXT
// record: the figures read stay in their range.
#include "U_FuzzSupport.h"

#include "U_Nachbarn.h"

#include "U_Einladung.h"
#include "U_Ziel.h"

#include "U_Ballzeile.h"
#include "U_Puttpartie.h"
#include "U_Verlauf.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::string CourseDir;
std::string CacheDir;

using TState = TPuttpartie::TState;

bool KnownState(TState S) {
    switch (S) {
    case TPuttpartie::StInitial:
    case TPuttpartie::StGreeted:
    case TPuttpartie::StWaiting:
    case TPuttpartie::StGame:
    case TPuttpartie::StHelloRefused:
    case TPuttpartie::StJoinRefused:
    case TPuttpartie::StGameRunning:
        return true;
    default:
        return false;
    }
}

bool FinalState(TState S) {
    return S == TPuttpartie::StHelloRefused || S == TPuttpartie::StJoinRefused ||
           S == TPuttpartie::StGameRunning;
}

void CheckTable(const TPuttpartie& Client) {
    FUZZ_CHECK(KnownState(Client.GetState()));
    FUZZ_CHECK(Client.GetPlayerCount() >= 0 && Client.GetPlayerCount() <= Protokoll::MaxPlayers);
    FUZZ_CHECK(Client.GetOwnIndex() >= 0 && Client.GetOwnIndex() <= Protokoll::MaxPlayers);
    FUZZ_CHECK(Client.HasOwnPlayer() == (Client.GetOwnIndex() != 0));
    const TPuttpartie::TPlayer own = Client.GetOwnPlayer();
    FUZZ_CHECK(std::isfinite(own.Pos.X) && std::isfinite(own.Pos.Y));
    FUZZ_CHECK(Client.GetPlayer(0).Name.empty() && Client.GetPlayer(Protokoll::MaxPlayers + 1).Name.empty());
    for (int i = 1; i <= Client.GetPlayerCount(); ++i) {
        const TPuttpartie::TPlayer p = Client.GetPlayer(i);
        FUZZ_CHECK(std::isfinite(p.Pos.X) && std::isfinite(p.Pos.Y));
        FUZZ_CHECK(p.Color <= 0xFFFFFFu);
    }
}

// Calls the request operation that Which names; most do nothing in the wrong state.
void Request(TPuttpartie& Client, std::uint8_t Which) {
    switch (Which % 32) {
    case 1:
        Client.SendHello();
        break;
    case 2:
        Client.SendJoin("alpha");
        break;
    case 3:
        Client.SendStart();
        break;
    case 4:
        Client.RequestIsStarted();
        break;
    case 5:
        Client.RequestPlayers();
        break;
    case 6:
        Client.RequestColors();
        break;
    case 7:
        Client.RequestPositions();
        break;
    case 8:
        Client.RequestCanShoot();
        break;
    case 9:
        Client.RequestShots();
        break;
    case 10:
        Client.SendShot(TBallPos{12.7, -3.2});
        break;
    case 11:
        Client.SendShot(TBallPos{1e300, std::nan("")});
        break;
    case 12:
        Client.SendJoin("beta");
        break;
    case 13:
        Client.RequestIsFinished();
        break;
    case 14:
        Client.RequestToken();
        break;
    case 15:
        Client.SendPassword("geheim");
        break;
    case 16:
        Client.SendJoin("alpha", "0123456789abcdefghijABCDEFGHIJkl");
        break;
    case 17:
        Client.SendSubscribe();
        break;
    case 18:
        Client.SendSubscribe("zoe");
        break;
    case 19:
        Client.RequestMap();
        break;
    case 20:
        Client.SendChat("hallo");
        break;
    case 21:
        Client.RequestCourse();
        break;
    case 22:
        Client.RequestCard();
        break;
    case 23:
        Client.RequestKept("alpha");
        break;
    case 24:
        Client.RequestTables();
        break;
    case 25:
        Client.RequestCourseSets();
        break;
    case 26:
        Client.SendTable("abends");
        break;
    case 27:
        Client.SendNewTable("nacht", "profi", "Mond");
        break;
    case 28:
        Client.RequestBoard({});
        break;
    case 29:
        Client.RequestBest("alpha");
        break;
    case 30:
        Client.RequestStatus();
        break;
    case 31:
        Client.SendTable("abends", "10.0.0.2:3001");
        break;
    default:
        break; // no request: the line arrives unasked
    }
}

// The lines that answer no request, wherever they come.
bool IsNotice(std::string_view Line) {
    const std::string_view kicked = Protokoll::ReplyKicked;
    return Protokoll::ReplyCode(Line) == Protokoll::CodeTableClosed || Line == Protokoll::ReplyBanned ||
           Line == kicked || (Line.substr(0, kicked.size() + 1) == std::string(kicked) + " ");
}

void CheckLobby(const TPuttpartie& Client) {
    if (const auto& tables = Client.GetTables()) {
        FUZZ_CHECK(tables->size() <= Tischliste::MaxEntries);
        for (const TTischEintrag& t : *tables)
            FUZZ_CHECK(Protokoll::IsTableName(t.Name) && t.Players >= 0 && t.Spectators >= 0 && t.Hole >= 0 &&
                       t.Hole <= t.Holes && (t.Server.empty() || Tischliste::IsServer(t.Server)));
    }
    if (const auto& elsewhere = Client.GetElsewhere())
        FUZZ_CHECK(Tischliste::IsServer(elsewhere->Server) && Protokoll::IsTableName(elsewhere->Table) &&
                   Client.GetTableRefusal() == Protokoll::ReplyElsewhere);
    for (const std::string& set : Client.GetCourseSets())
        FUZZ_CHECK(!set.empty() && std::none_of(set.begin(), set.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b <= 0x20 || (b >= 0x7F && b < 0xA0);
        }));
}

// One reply line; checks what any line must keep.
void Feed(TPuttpartie& Client, std::string_view Line) {
    const TState before = Client.GetState();
    const std::size_t outstanding = Client.GetOutstanding();
    const auto code = Protokoll::ReplyCode(Line);
    const bool pushed = (Client.GetSubscribed() && code && Protokoll::IsPushed(*code)) || IsNotice(Line) ||
                        (Client.GetHolesAsked() && Line.substr(0, 3) == "29 ");
    const std::uint64_t sent = Client.GetSentCount();
    std::string bytes(Line);
    bytes += "\r\n";
    Client.Receive(bytes);
    const TState after = Client.GetState();
    CheckTable(Client);
    CheckLobby(Client);
    FUZZ_CHECK(Client.GetOutstanding() == (pushed            ? outstanding
                                           : outstanding > 0 ? outstanding - 1
                                                             : 0) +
                                              (Client.GetSentCount() - sent));
    FUZZ_CHECK(Client.GetChat().size() <= TPuttpartie::ChatKept && Client.GetSpectatorCount() >= 0);
    if (const auto& board = Client.GetBoard())
        for (const TRangPlatz& p : *board) {
            FUZZ_CHECK(p.Rank >= 1 && p.Strokes >= 0 && !p.Name.empty() && p.Date.size() == 10);
            for (const char c : p.Name)
                FUZZ_CHECK(static_cast<unsigned char>(c) > ' ' && c != 0x7F);
        }
    if (const auto& status = Client.GetStatus())
        for (const auto& [key, value] : *status)
            FUZZ_CHECK(!key.empty() && key.find(' ') == std::string::npos &&
                       value.find(' ') == std::string::npos);
    for (const TPuttpartie::TChatLine& c : Client.GetChat())
        FUZZ_CHECK(c.Text.size() <= TPuttpartie::ChatShownChars &&
                   c.Name.size() <= Protokoll::MaxNicknameBytes);
    FUZZ_CHECK(!Client.GetKeptSeconds() ||
               (*Client.GetKeptSeconds() >= 1 && *Client.GetKeptSeconds() <= 86400));
    const TKursabruf& d = Client.GetDownload();
    FUZZ_CHECK(d.Received() <= d.Expected() || !Client.GetFetching());
    if (const auto& card = Client.GetCard()) {
        FUZZ_CHECK(card->Hole >= 1 && card->Hole <= card->Holes && int(card->Pars.size()) == card->Holes);
        for (const TKarte::TZeile& r : card->Rows)
            FUZZ_CHECK(int(r.Strokes.size()) == card->Holes);
    }
    FUZZ_CHECK(Client.GetAnsweredCount() + Client.GetOutstanding() == Client.GetSentCount());
    if (FinalState(before))
        FUZZ_CHECK(after == before);
    if (before == TPuttpartie::StWaiting)
        FUZZ_CHECK(after == TPuttpartie::StWaiting || after == TPuttpartie::StGame);
    if (before == TPuttpartie::StGame)
        FUZZ_CHECK(after == TPuttpartie::StGame);
    // Only a refused nickname or a password asked for goes back to the greeted state, and only from it.
    if (after == TPuttpartie::StGreeted && before != TPuttpartie::StGreeted)
        FUZZ_CHECK(before == TPuttpartie::StInitial);
    FUZZ_CHECK(!Client.GetNicknameRefused() || after == TPuttpartie::StGreeted);
    FUZZ_CHECK(!Client.GetPasswordRequired() || after == TPuttpartie::StGreeted);
    // A token is sent back in a JOIN: only its exact form is ever kept.
    FUZZ_CHECK(Client.GetToken().empty() || Protokoll::IsToken(Client.GetToken()));
    FUZZ_CHECK(!Client.GetRoundOver() || after == TPuttpartie::StGame);
}

// Canned replies that lead into each state; JOIN goes through as "alpha".
struct TPath {
    std::vector<std::uint8_t> Requests; // request before each reply
    std::vector<const char*> Replies;
    TState State;
    bool Fetch = false;  // with a cache folder: courses and cards from the server
    bool Shots = false;  // PUSHSHOTS after SUBSCRIBE: the balls roll in the client
    bool Stream = false; // with Fetch: the set streamed (HOLES with JOIN)
};

const TPath Paths[] = {
    {{}, {}, TPuttpartie::StInitial},
    {{1}, {"00 OK"}, TPuttpartie::StGreeted},
    {{1, 2}, {"00 OK", "01 clBlue nosuchcourse.bmp"}, TPuttpartie::StWaiting},
    {{1, 2}, {"00 OK", "01 clBlue test.bmp"}, TPuttpartie::StWaiting},
    {{1, 2, 3}, {"00 OK", "01 clBlue nosuchcourse.bmp", "00 OK"}, TPuttpartie::StGame},
    {{1, 2, 3, 5}, {"00 OK", "01 clBlue nosuchcourse.bmp", "00 OK", "04 alpha beta"}, TPuttpartie::StGame},
    {{1, 2, 5}, {"00 OK", "01 clYellow nosuchcourse.bmp", "04 beta alpha"}, TPuttpartie::StWaiting},
    {{1}, {"ERROR-1.1"}, TPuttpartie::StHelloRefused},
    {{1}, {"50 VERSION"}, TPuttpartie::StHelloRefused},
    {{1, 2}, {"00 OK", "51 SERVER FULL"}, TPuttpartie::StJoinRefused},
    {{1, 2}, {"00 OK", "51 NICKNAME TAKEN"}, TPuttpartie::StGreeted},
    {{1, 2, 3, 4}, {"00 OK", "01 clBlue test.bmp", "00 OK", "55 NO"}, TPuttpartie::StGame},
    {{1, 2}, {"00 OK", "52 GAME STARTED"}, TPuttpartie::StGameRunning},
    {{1, 2}, {"00 OK", "51 PASSWORD REQUIRED"}, TPuttpartie::StGreeted},
    {{1, 15, 16}, {"00 OK", "00 OK", "01 clBlue test.bmp"}, TPuttpartie::StWaiting},
    {{1, 2, 14},
     {"00 OK", "01 clBlue test.bmp", "12 0123456789abcdefghijABCDEFGHIJkl"},
     TPuttpartie::StWaiting},
    {{1, 2, 17}, {"00 OK", "01 clBlue test.bmp", "13 0"}, TPuttpartie::StWaiting},
    {{1, 2, 17, 0}, {"00 OK", "01 clBlue test.bmp", "13 0", "35 PLAYING"}, TPuttpartie::StGame},
    {{1, 2, 17, 0}, {"00 OK", "01 clBlue test.bmp", "13 0", "00 OK"}, TPuttpartie::StWaiting, false, true},
    {{1, 2, 17, 0, 0},
     {"00 OK", "01 clBlue test.bmp", "13 0", "00 OK", "46 1"},
     TPuttpartie::StWaiting,
     false,
     true},
    {{1, 19, 18}, {"00 OK", "02 test.bmp", "13 0"}, TPuttpartie::StGreeted},
    {{1, 2}, {"00 OK", "01 clBlue test.bmp"}, TPuttpartie::StWaiting, true},
    {{1, 2, 0, 0, 3},
     {"00 OK", "01 clBlue test.bmp", "98 UNKNOWN-COMMAND", "10 1 2 3,4 alpha -,-", "00 OK"},
     TPuttpartie::StGame,
     true},
    {{1, 24, 25},
     {"00 OK", "13 main,1,0,1/1,open abends,2,1,3/9,private", "15 standard profi"},
     TPuttpartie::StGreeted},
    {{1, 24, 26, 2},
     {"00 OK", "13 main,1,0,1/1,open", "00 OK", "01 clBlue test.bmp"},
     TPuttpartie::StWaiting},
    {{1, 27, 15, 16}, {"00 OK", "00 OK", "00 OK", "01 clBlue test.bmp"}, TPuttpartie::StWaiting},
    {{1, 19, 18}, {"00 OK", "51 PASSWORD REQUIRED", "60 PASSWORD REQUIRED"}, TPuttpartie::StGreeted},
    {{1, 24, 31},
     {"00 OK", "13 main,1,0,1/1,open abends@10.0.0.2:3001,2,0,1/1,open", "09 ELSEWHERE 10.0.0.2:3001 abends"},
     TPuttpartie::StGreeted},
    {{1, 28, 29, 30},
     {"00 OK", "14 1,alpha,30,2027-01-03 2,b,et,a,31,2027-01-04", "14 1,platz,30,2027-01-03",
      "16 tables=1 uptime=3 grace=120"},
     TPuttpartie::StGreeted},
    // Rolling the balls in a game with two entries: ball lines change the strokes and ball states.
    {{1, 2, 17, 0, 0, 0, 0, 0, 0},
     {"00 OK", "01 clBlue test.bmp", "13 0", "00 OK", "31 alpha beta", "46 1 2", "33 0 1", "34 S R",
      "35 PLAYING"},
     TPuttpartie::StGame,
     false,
     true},
    {{1, 2}, {"00 OK", "01 clBlue test.bmp"}, TPuttpartie::StWaiting, true, false, true},
    {{1, 2, 0},
     {"00 OK", "01 clBlue test.bmp", "98 UNKNOWN-COMMAND"},
     TPuttpartie::StWaiting,
     true,
     false,
     true},
    {{1, 2, 0},
     {"00 OK", "01 clBlue test.bmp",
      "19 1 300 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef,1000,900,60,50"},
     TPuttpartie::StWaiting,
     true,
     false,
     true},
};
constexpr std::size_t PathCount = sizeof Paths / sizeof Paths[0];

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitQt();
    WriteSmallCourse("test.bmp");
    CourseDir = FuzzTempDir();
    CacheDir = FuzzTempDir() + "/cache";
    return 0;
}

void CheckLink(std::string_view Text) {
    const Einladung::TLink link = Einladung::ParseLink(Text, 3000);
    if (link.Error != Einladung::TFehler::None) {
        FUZZ_CHECK(link.Host.empty() && link.Table.empty());
    } else {
        FUZZ_CHECK(!link.Host.empty() && link.Port != 0);
        FUZZ_CHECK(link.Table.empty() || Einladung::IsTableName(link.Table));
        const Einladung::TLink back =
            Einladung::ParseLink(Einladung::MakeLink(link.Host, link.Port, link.Table), 1);
        FUZZ_CHECK(back.Error == Einladung::TFehler::None && back.Host == link.Host &&
                   back.Port == link.Port && back.Table == link.Table);
    }
    const Ziel::TZiel ziel = Ziel::Parse(Text, 3000);
    FUZZ_CHECK(ziel.Error.empty() != ziel.Address.empty());

    std::vector<std::string> txt;
    for (std::size_t from = 0; from <= Text.size();) {
        const std::size_t end = std::min(Text.find('\n', from), Text.size());
        txt.emplace_back(Text.substr(from, end - from));
        from = end + 1;
    }
    TNachbarn::TNachbar n;
    TNachbarn::ReadTxt(txt, n);
    FUZZ_CHECK(n.Tables >= 0 && n.Players >= 0 && n.Version.size() <= 16);
    // A ball line that reads is written back the same.
    if (const auto ball = ReadBallLine(Text)) {
        std::string again;
        AppendBallLine(again, *ball);
        FUZZ_CHECK(again == Text);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    CheckLink(std::string_view(reinterpret_cast<const char*>(Data), Size));
    TFuzzReader in(Data, Size);
    TPuttpartie client(TClient::TInProcess{}, [](std::string_view) {});
    client.Establish();
    client.SetCourseFallbackDir(CourseDir);
    std::size_t errors = 0;
    client.OnError = [&errors](const std::string& Message) {
        FUZZ_CHECK(!Message.empty());
        ++errors;
    };
    client.OnLinkChanged = [] {};
    client.OnNotice = [](TPuttpartie::TNotice) {};
    TBallVerlauf playout;
    std::int64_t now = 0;
    std::size_t balls = 0;
    client.OnPushed = [&](int Code) {
        if (Code != Protokoll::CodePushPositions)
            return;
        std::vector<TBallPos> positions;
        for (int i = 1; i <= client.GetPlayerCount(); ++i)
            positions.push_back(client.GetPlayer(i).Pos);
        playout.ReceiveStep(client.GetStep(), positions, now);
        balls = positions.size();
    };

    const TPath& path = Paths[in.Byte() % PathCount];
    if (path.Fetch)
        client.SetCourseCacheDir(CacheDir);
    client.SetAskShots(path.Shots);
    client.SetStreamCourses(path.Stream);
    for (std::size_t i = 0; i < path.Replies.size(); ++i) {
        Request(client, path.Requests[i]);
        Feed(client, path.Replies[i]);
    }
    FUZZ_CHECK(client.GetState() == path.State);

    // Then segments of a request byte and a line up to the next LF.
    std::string line;
    while (!in.Empty()) {
        const std::uint8_t request = in.Byte();
        now += request * 7;
        Request(client, request);
        line.clear();
        while (!in.Empty()) {
            const char c = char(in.Byte());
            if (c == '\n')
                break;
            line.push_back(c);
        }
        // The transport takes one CR before the LF off.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Feed(client, line);
        if (client.GetRollsBalls()) {
            // The balls rolled on to the line's step, or a few more: positions stay finite (CheckTable).
            client.AdvanceBalls(client.GetBallLineStep() + request % 4);
            CheckTable(client);
            FUZZ_CHECK(client.GetBallLauf().Differences() <= client.GetBallLauf().Rests());
        }
        for (const double at : {double(now), now + 16.6, now - 1e9, now + 1e12})
            FUZZ_CHECK(playout.At(at).size() == balls);
    }
    return 0;
}
