// The client's picture of the game and its state machine.
//
// Every request is sent only in the state that allows it and while the
// connection stands. Requests do not wait for each other: each one sent joins
// a queue of outstanding requests, and since the server answers every line in
// order, each reply answers the oldest of them. What a reply means follows
// from the request it answers and the state (0, 1, 2, 3, or final 50, 51, 52).
// A JOIN refused for its nickname ("51 NICKNAME TAKEN", "51 INVALID
// NICKNAME") or for want of a password ("51 PASSWORD REQUIRED") goes back to
// state 1, greeted, so another name or a PASSWORD can follow on the same
// connection; any other refusal of the JOIN is final. A reply that
// its request does not expect, or that cannot be read, ends that request and
// is reported; a line with nothing outstanding is ignored.
//
// Pushed lines (codes 30-49, after SUBSCRIBE) are no replies: they take no
// request off the queue and update the picture as they come. A subscribed
// connection without a slot is a spectator: it stays greeted (state 1) and
// reads the course named by GETMAP.
//
// The lobby's requests (TABLES, COURSES, TABLE, NEWTABLE) go out greeted,
// before JOIN or SUBSCRIBE. Three lines answer no request wherever they
// come: "40 TABLE CLOSED", "61 KICKED <reason>" and "51 BANNED"; they go to
// OnNotice and change nothing else, the owner decides.
//
// Errors never escape as exceptions: they go to OnError.
#pragma once

#include "U_Balllauf.h"
#include "U_Client.h"
#include "U_Karte.h"
#include "U_Kursabruf.h"
#include "U_Kursstrom.h"
#include "U_Protokoll.h"
#include "U_Rangliste.h"
#include "U_Spielfeld.h"
#include "U_Tisch.h"
#include "U_Tischliste.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPuttpartie : public TClient {
public:
    // Client states, numbered as in the protocol's description.
    enum class TState {
        Initial = 0, // not greeted; also while HELLO is outstanding
        Greeted = 1, // HELLO accepted; also while JOIN is outstanding
        Waiting = 2, // waiting room; START keeps this state
        Game = 3,    // in the game
        HelloRefused = 50,
        JoinRefused = 51, // the table is full, or a refusal this client does not know
        GameRunning = 52
    };
    // The short names the code has always used.
    static constexpr TState StInitial = TState::Initial;
    static constexpr TState StGreeted = TState::Greeted;
    static constexpr TState StWaiting = TState::Waiting;
    static constexpr TState StGame = TState::Game;
    static constexpr TState StHelloRefused = TState::HelloRefused;
    static constexpr TState StJoinRefused = TState::JoinRefused;
    static constexpr TState StGameRunning = TState::GameRunning;
    // The states a connection ends in: refused, or a game this client cannot enter.
    static constexpr bool IsFinal(TState State) {
        return State == StHelloRefused || State == StJoinRefused || State == StGameRunning;
    }

    enum class TRequest {
        Hello,
        Join,
        Start,
        IsStarted,
        IsFinished,
        Players,
        Colors,
        Positions,
        CanShoot,
        Shots,
        Shot,
        Map,
        Subscribe,
        Chat,
        Token,
        Password,
        Course,
        Chunk,
        Card,
        Tables,
        CourseSets,
        Table,
        NewTable,
        Kept,
        Board,
        Status,
        PushShots,
        Holes,
        SendHoles
    };
    // Lines that answer no request.
    enum class TNotice { TableClosed, Kicked, Banned };

    // The round as the server pushes it.
    enum class TRound { Unknown, Waiting, Playing, Over };

    struct TChatLine {
        std::string Name; // wire bytes; empty for the client's own notes
        std::string Text; // wire bytes
        bool Spectator = false;
    };
    static constexpr std::size_t ChatKept = 50;
    // What is kept of a pushed chat line whatever the server sends: its
    // text and its name, cut (bytes are Latin-1 characters).
    static constexpr std::size_t ChatShownChars = 200;

    // Milliseconds on a steady clock; when each request was sent.
    using TClock = std::function<std::int64_t()>;

    using TPlayer = TMitspieler;

    // Connects to Host on port 3000 (or Port). Throws TClientError for an empty host.
    explicit TPuttpartie(const std::string& Host, std::uint16_t Port = Protokoll::ServerPort);
    // The in-process twin: what it sends goes to Sink (see TClient).
    TPuttpartie(TInProcess, TSink Sink);

    TState GetState() const { return FState; }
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
    // The last JOIN was refused for its nickname; the state is 1 again. Cleared by the next JOIN.
    bool GetNicknameRefused() const { return FNicknameRefused; }
    // The last JOIN was refused until a password is given; the state is 1 again.
    bool GetPasswordRequired() const { return FPasswordRequired; }
    // The token the last JOIN carried; empty for a JOIN by name alone.
    const std::string& GetJoinToken() const { return FJoinToken; }
    // The token the last GETTOKEN read; empty before, and from a server that does not know GETTOKEN.
    const std::string& GetToken() const { return FToken; }
    // What the last PASSWORD got: accepted, refused, or not known to the server.
    enum class TPasswordReply { None, Accepted, Wrong, Unknown };
    TPasswordReply GetPasswordReply() const { return FPasswordReply; }
    // In the game: the last ISSTARTED said "55 NO" (the round is over) and no START began the next one.
    bool GetRoundOver() const { return FRoundOver; }
    // The last ISFINISHED said "06 YES": the server counts this player as holed out.
    bool GetFinished() const { return FFinished; }
    // Requests sent and not yet answered, oldest first.
    std::size_t GetOutstanding() const { return FOutstanding.size(); }
    bool IsOutstanding(TRequest Request) const;
    // When the oldest outstanding request was sent; 0 when none is.
    std::int64_t GetOldestSentAt() const { return FOutstanding.empty() ? 0 : FOutstanding.front().SentAt; }
    // Requests sent and replies read since the start; the n-th reply answers the n-th request.
    std::uint64_t GetSentCount() const { return FSent; }
    std::uint64_t GetAnsweredCount() const { return FAnswered; }
    // SHOTs the server took ("00 OK") since the start.
    std::uint64_t GetShotsTaken() const { return FShotsTaken; }
    void SetClock(TClock Clock) { FClock = std::move(Clock); }

    // The server answered SUBSCRIBE: it pushes the table, nothing needs polling.
    bool GetSubscribed() const { return FSubscribed; }
    // The server does not know SUBSCRIBE ("98"): it is polled as before.
    bool GetPushUnknown() const { return FPushUnknown; }
    // Subscribed without a slot.
    bool GetSpectator() const { return FSubscribed && FState == StGreeted; }
    TRound GetRound() const { return FRound; }
    // The step of the last position line; -1 before the first.
    std::int64_t GetStep() const { return FStep; }
    int GetSpectatorCount() const { return FSpectators; }
    // The newest ChatKept chat lines, oldest first.
    const std::deque<TChatLine>& GetChat() const { return FChat; }
    // The last CHAT refusal ("61 CHAT TOO LONG" ...); empty after "00 OK".
    const std::string& GetChatRefusal() const { return FChatRefusal; }
    // The last SUBSCRIBE refusal ("60 ..."); empty when there was none.
    const std::string& GetSubscribeRefusal() const { return FSubscribeRefusal; }

    // Whether SUBSCRIBE's reply is followed by PUSHSHOTS; off unless set.
    void SetAskShots(bool Ask) { FAskShots = Ask; }
    // The server took PUSHSHOTS (sent after SUBSCRIBE): it pushes shots and
    // rests instead of positions, and the balls roll here (game/U_Balllauf.h).
    bool GetRollsBalls() const { return FRollsBalls; }
    // The step of the last ball line (41-45); -1 before the first.
    std::int64_t GetBallLineStep() const { return FBallLineStep; }
    // Rolls every ball on to the server's Step and puts them into the
    // entries' positions; the steps come from the owner's clock.
    void AdvanceBalls(std::int64_t Step);
    const TBallLauf& GetBallLauf() const { return FLauf; }

    // Request operations; each does nothing outside the state it needs or
    // while the connection does not stand, and returns whether it sent.
    bool SendHello();
    // With a Token: the rejoin of a kept player who took that token.
    bool SendJoin(const std::string& Nickname, const std::string& Token = {});
    // Greeted, before JOIN; Secret in wire bytes, never reported or logged.
    bool SendPassword(const std::string& Secret);
    // Joined (states 2 and 3).
    bool RequestToken();
    // Greeted, after a JOIN refused with "51 NICKNAME TAKEN": whether the name
    // waits for its token holder (GetKeptSeconds).
    bool RequestKept(const std::string& Nickname);
    // The answer to the last KEPT: seconds the name is still held; none when
    // it is not held that way or the server does not know KEPT.
    std::optional<std::int64_t> GetKeptSeconds() const { return FKeptSeconds; }
    // In the waiting room, and in the game to begin the next round.
    bool SendStart();
    // In the waiting room and in the game (where "55 NO" means the round is over).
    bool RequestIsStarted();
    bool RequestIsFinished();
    bool RequestPlayers();
    bool RequestColors();
    bool RequestPositions();
    bool RequestCanShoot();
    bool RequestShots();
    bool SendShot(TBallPos Vector);
    // Spectators ask which course is played; greeted, before or instead of JOIN.
    bool RequestMap();
    // Greeted (a spectator, named Nickname in chat) or joined (Nickname unused).
    bool SendSubscribe(const std::string& Nickname = {});
    // Once subscribed or joined; Text as typed (wire bytes), checked by the server.
    bool SendChat(const std::string& Text);

    // The lobby: greeted, before JOIN or SUBSCRIBE.
    bool RequestTables();
    bool RequestCourseSets();
    // Moves the connection to table Name; greeted and not subscribed. Server
    // ("host:port", a fleet's other server that lists it): "TABLE name@server",
    // answered "09 ELSEWHERE" (GetElsewhere).
    bool SendTable(const std::string& Name, const std::string& Server = {});
    // Creates table Name and moves there; CourseSet empty: the server's
    // first. Password in wire bytes, empty for an open table; one with a
    // control byte is not sent.
    bool SendNewTable(const std::string& Name, const std::string& CourseSet, const std::string& Password);
    // The last table list read; none before, and from a server without tables.
    const std::optional<std::vector<TTischEintrag>>& GetTables() const { return FTables; }
    // TABLES was answered "98": a server of one table.
    bool GetTablesUnknown() const { return FTablesUnknown; }
    const std::vector<std::string>& GetCourseSets() const { return FCourseSets; }
    // The last TABLE or NEWTABLE: empty once accepted, else the refusal ("51 NO SUCH TABLE").
    const std::string& GetTableRefusal() const { return FTableRefusal; }
    // The last TABLE was answered "09 ELSEWHERE": the server and table to go to
    // (the refusal is then ReplyElsewhere); none otherwise.
    const std::optional<Tischliste::TAnderswo>& GetElsewhere() const { return FElsewhere; }
    // Best rounds: a set's board (CourseSet empty: the table's set) or a
    // name's best rounds, and the server's STATUS; greeted, in any state after.
    bool RequestBoard(const std::string& CourseSet);
    bool RequestBest(const std::string& Nickname);
    bool RequestStatus();
    // The last 14 read (none before, none after "98"), whether the server knows BOARD.
    const std::optional<std::vector<TRangPlatz>>& GetBoard() const { return FBoard; }
    bool GetBoardUnknown() const { return FBoardUnknown; }
    // The last 16 read; none before, and after "98" (an older server).
    const std::optional<std::map<std::string, std::string>>& GetStatus() const { return FStatus; }

    // The reason of the last "61 KICKED" (wire bytes, perhaps empty).
    const std::string& GetKickReason() const { return FKickReason; }

    // Where a course file that is not in the working directory is looked
    // for as well (empty: nowhere).
    void SetCourseFallbackDir(const std::string& Dir) { FCourseFallbackDir = Dir; }

    // Courses from the server (U_Kursabruf.h): with a cache folder set, the
    // JOIN's course is fetched with GETCOURSE, and again at every new round,
    // where a new digest means the next hole. A server that does not know
    // GETCOURSE ("98") names the file to load from the folders as before.
    void SetCourseCacheDir(const std::string& Dir) {
        FAbruf.SetCacheDir(Dir);
        FStrom.SetCacheDir(Dir);
    }
    // With a cache folder: HOLES goes with JOIN (and a spectator's
    // SUBSCRIBE), and the set's holes missing from the cache come streamed
    // (U_Kursstrom.h) instead of chunk by chunk; a server that answers
    // HOLES "98" is fetched from as before. Off unless set.
    void SetStreamCourses(bool Stream) { FStreamCourses = Stream; }
    // The server streams holes to this client.
    bool GetStreaming() const { return FStrom.Active(); }
    // SENDHOLES went: a 29 line is the stream's and answers no request.
    bool GetHolesAsked() const { return FHolesAsked; }
    // Asks for the current hole's course; does nothing while one comes in.
    bool RequestCourse();
    // A course is coming in: the download's progress.
    bool GetFetching() const { return FAbruf.Status() == TKursabruf::TStatus::Fetching; }
    // About every tick: asks again for chunks the server was busy for.
    void RetryChunks();
    const TKursabruf& GetDownload() const;
    // The course of the current hole has been loaded (from a file or the server).
    bool GetCourseLoaded() const { return FCourseLoaded; }
    bool GetCourseUnknown() const { return FCourseUnknown; }
    // The score card (GETCARD), asked for on joining and at the start and the
    // end of every round, with a cache folder set; none from a server that
    // does not know it.
    bool RequestCard();
    // A player list with a name the card does not know (a latecomer, a
    // rename): the card is asked for again, once for each such list.
    void CardFollowsNames(std::string_view Names);
    const std::optional<TKarte>& GetCard() const { return FCard; }
    bool GetCardUnknown() const { return FCardUnknown; }

    // The one error path: a German message for the user.
    std::function<void(const std::string& Message)> OnError;
    // The connection was established, failed or was lost (GetLink and
    // GetLinkMessage tell which and why). The owner may destroy this object
    // inside it.
    std::function<void()> OnLinkChanged;

    // Runs after every reply with the request it answered, once its meaning
    // is stored and any error reported. The owner may destroy this object inside it.
    std::function<void(TRequest Answered)> OnReply;
    // Runs after every pushed line with its code, once its meaning is stored.
    // The owner may destroy this object inside it.
    std::function<void(int Code)> OnPushed;
    // Runs after a notice line, once its meaning is stored. The owner may destroy this object inside it.
    std::function<void(TNotice Notice)> OnNotice;

protected:
    void LineReceived(std::string_view Line) override;
    void ConnectionEstablished() override;
    void ConnectionFailed(const std::string& Message) override;
    void ConnectionLost(const std::string& Message) override;

private:
    // Each returns the error to report, empty when there is none.
    struct TAsked;
    std::string Handle(const TAsked& Asked, std::string_view Line);
    std::string Joined(std::string_view Rest);
    std::string LoadCourseFile();
    // The download moved on: more chunks, or the course to load.
    std::string Fetched(TKursabruf::TStatus Status);
    // HOLES goes with JOIN or SUBSCRIBE, when the stream is wanted.
    void AskHoles();
    // A pushed 29 line.
    void StreamChunk(std::string_view Line);
    // No more streamed holes: an awaited one is fetched chunk by chunk.
    std::string StreamStopped();
    // A round began or ended: the hole's course and the card may have changed.
    void RoundBegan();
    void RoundEnded();
    std::string ReadList(int Code, std::string_view Rest);
    std::string StoreEntry(int Code, int Index, std::string_view Entry);
    void Pushed(std::string_view Line, int Code);
    // A notice line; false for any other line.
    bool Noticed(std::string_view Line);
    std::string HandlePush(int Code, std::string_view Rest);
    std::string PushedList(int Code, std::string_view Rest);
    std::string PushedBalls(std::string_view Rest);
    std::string PushedRound(std::string_view Rest);
    std::string PushedChat(int Code, std::string_view Rest);
    std::string PushedBall(std::string_view Line);
    // 47: the entries that changed, into the list as 46 and 31-34 last gave it.
    std::string PushedEntries(std::string_view Rest);
    void KeepEntries(int Code, std::string_view Rest);
    std::string PushedSlots(std::string_view Rest);
    // The entries' positions from the balls of their slots.
    void MapBalls();
    // Stores what Code means as the answer to Asked; false when it is no answer to it.
    bool Answer(const TAsked& Asked, int Code, std::string_view Rest);
    // Report runs OnError; false when the owner destroyed this object in it.
    bool Report(const std::string& Message);
    bool Ask(TRequest Request, std::string_view Line);
    // Sends Line in state 3 only.
    bool AskInGame(TRequest Request, std::string_view Line);
    void NotifyLink();

    struct TAsked {
        TRequest Request;
        std::int64_t SentAt;
        std::uint64_t Serial;
    };

    TState FState = StInitial;
    std::string FColor{"clRed"};
    std::string FNickname;
    std::string FCourseFile{Protokoll::CourseFile};
    TSpielfeld FCourse;
    std::array<TPlayer, Protokoll::MaxPlayers + 1> FPlayers{}; // entries 1 to 100
    int FPlayerCount = 0;
    int FOwnIndex = 0;
    bool FCanShoot = false;
    bool FNicknameRefused = false;
    bool FPasswordRequired = false;
    TPasswordReply FPasswordReply = TPasswordReply::None;
    std::string FJoinToken;
    std::string FToken;
    std::optional<std::int64_t> FKeptSeconds;
    bool FRoundOver = false;
    bool FFinished = false;
    // A may-shoot reply to a request older than the last shot is stale.
    std::uint64_t FShotSerial = 0;
    std::string FError; // what Answer found wrong in a list or the course
    std::deque<TAsked> FOutstanding;
    std::uint64_t FSent = 0;
    std::uint64_t FAnswered = 0;
    std::uint64_t FShotsTaken = 0;
    TClock FClock;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::string FServerVersion;
    std::string FRefusal;
    std::string FCourseFallbackDir;
    bool FSubscribed = false;
    bool FPushUnknown = false;
    TRound FRound = TRound::Unknown;
    std::int64_t FStep = -1;
    int FSpectators = 0;
    std::deque<TChatLine> FChat;
    std::string FChatRefusal;
    std::string FSubscribeRefusal;
    TKursabruf FAbruf;
    TKursstrom FStrom;
    bool FStreamCourses = false;
    bool FHolesUnknown = false;
    bool FHolesAsked = false;  // SENDHOLES went: 29 lines are the stream's
    std::string FAwaited;      // GETCOURSE's reply for the hole FAbruf awaits from the stream
    std::string FCourseDigest; // of the course loaded from the server
    bool FCourseLoaded = false;
    bool FCourseUnknown = false;
    std::optional<TKarte> FCard;
    bool FCardUnknown = false;
    std::optional<std::vector<TTischEintrag>> FTables;
    bool FTablesUnknown = false;
    std::optional<std::vector<TRangPlatz>> FBoard;
    bool FBoardUnknown = false;
    std::optional<std::map<std::string, std::string>> FStatus;
    std::vector<std::string> FCourseSets;
    std::string FTableRefusal;
    std::optional<Tischliste::TAnderswo> FElsewhere;
    std::string FKickReason;
    std::string FCardAskedFor; // the player list when the card was last asked for a newcomer
    bool FAskShots = false;
    bool FRollsBalls = false;
    std::int64_t FBallLineStep = -1;
    TBallLauf FLauf;
    std::vector<int> FSlots;                          // 46: the slot of each entry
    std::array<std::vector<std::string>, 5> FEntries; // 31-34 and 46 as last pushed, for 47
    int FEntriesCode = 0;                             // the list the last 47 changed
    // 33 and 34 changed by a ball line: reported after it.
    bool FDerivedStrokes = false;
    bool FDerivedBalls = false;

public:
    ~TPuttpartie() override { *FAlive = false; }
};
