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
// last three end the session, and so does a reply that cannot be read or that
// its request does not expect: one German message, the connection closed,
// phase Login again. A nickname the server refuses ("51 NICKNAME TAKEN",
// "51 INVALID NICKNAME") is the exception: it is told, and the session is back
// in phase Connected on the same connection, ready for another Join.
//
// The login connection may go before Join is pressed (the server closes
// connections that do not join in time, or evicts them): that is not told;
// Join then connects again, greets and joins in one go. A connection lost
// after Join is pressed and before anything came back is tried once more.
//
// Identity: after every accepted JOIN the session asks for the player's
// token and keeps it in memory for the server and nickname; a later Join
// under that name on that server carries it, which is how the server tells the
// player from someone who merely knows the name. A server that does not know
// tokens ("98" to GETTOKEN, "51 INVALID NICKNAME" to a JOIN with one) gets
// plain JOINs. A server that says "51 PASSWORD REQUIRED" gets PASSWORD before
// JOIN: with the password given earlier in this run or kept in the store, else
// the session asks through OnPassword and waits for GivePassword.
//
// Holes and rounds, on a course whose own copy has a hole (none otherwise,
// whatever the server says): the own ball is holed once ISFINISHED says so
// while the ball lies on a hole pixel; any other ball once it has rested on a
// hole pixel for HoleRestMs (the server leaves a holed ball where it dropped,
// and a ball on a hole pixel that is slow enough to stay there drops). A
// player who is finished with the ball off the hole was lifted (stroke limit
// or shot clock): the own one when ISFINISHED says so there, the others once
// the round is over (everyone has finished then; only a newcomer who has not
// played has no strokes). The round is over when ISSTARTED says "55 NO" in
// the game. ISFINISHED goes out every HolePollTicks ticks while the own ball
// lies on a hole pixel or rests without the right to shoot, ISSTARTED as often while the own
// player or some ball is finished or the round is over, so a round's play
// costs little extra.
//
// Pushed table: right after the JOIN the session sends SUBSCRIBE. Once the
// server answers it, the session polls nothing at all: names, colours,
// strokes, positions, holes and the round come pushed, and requests go out
// only for what the user does (START, SHOT, chat). A server that does not
// know SUBSCRIBE ("98") is polled as above. Watch is the way in without a
// slot: HELLO, GETMAP and SUBSCRIBE with the nickname; a spectator may Join
// later on the same connection.
//
// Lobby (with TOptions::Lobby): Connect greets at once and asks TABLES. A
// server that lists tables puts the session in phase Lobby, the list read
// again every LobbyRefreshMs; EnterTable and CreateTable move the connection
// there (TABLE or NEWTABLE), then the password where one is known, then JOIN
// or the spectator's way in, as above. A server that answers "98" stays in
// phase Connected, as without the option. A password is kept per table; the
// default table's is the server's. "40 TABLE CLOSED" is told and the session
// goes back to the lobby on a fresh connection (the old one's state is the
// closed table's); "61 KICKED" and "51 BANNED" are told and end the session.
//
// Fleet: the list names other servers' tables too ("name@host:port"). One of
// them entered goes out as TABLE name@host:port; "09 ELSEWHERE" makes the
// session follow once per press: it leaves this server, connects to the one
// named, greets, asks its TABLES and goes to the table there with the same
// nickname and that server's token. Until the table is reached, a target that
// cannot be reached, refuses or says ELSEWHERE again is told and the session
// is back in the lobby it came from; a refusal there that leaves it greeted
// (nickname, password) leaves it in the target's own lobby.
#pragma once

#include "U_Kommandozeile.h"
#include "U_Puttpartie.h"
#include "U_Tisch.h"
#include "U_Verlauf.h"
#include "U_Wiederverbindung.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
        Game,        // Start pressed or the game started elsewhere
        Watching,    // a spectator: the table pushed, no slot; Join may be pressed
        Lobby,       // greeted, the server's tables listed; EnterTable or CreateTable
        Reconnecting // the joined connection was lost: tried again until the seat's time is over
    };

    // Where passwords the user asked to keep are kept, per server ("host:port");
    // secrets in wire bytes.
    class TPasswortSpeicher {
    public:
        virtual ~TPasswortSpeicher() = default;
        virtual std::optional<std::string> Load(const std::string& Server) = 0;
        virtual void Save(const std::string& Server, const std::string& Secret) = 0;
        virtual void Forget(const std::string& Server) = 0;
    };

    // Where rejoin tokens are kept beyond this run, per server ("host:port")
    // and nickname (wire bytes), so a restarted client gets its seat back.
    class TTokenSpeicher {
    public:
        virtual ~TTokenSpeicher() = default;
        virtual std::optional<std::string> Load(const std::string& Server, const std::string& Nickname) = 0;
        virtual void Save(const std::string& Server, const std::string& Nickname,
                          const std::string& Token) = 0;
        virtual void Forget(const std::string& Server, const std::string& Nickname) = 0;
    };

    struct TOptions {
        std::uint16_t Port = Protokoll::ServerPort;
        std::shared_ptr<TPasswortSpeicher> Passwords; // empty: nothing is kept beyond this run
        std::shared_ptr<TTokenSpeicher> Tokens;       // empty: tokens live for this run only
        std::string CourseFallbackDir;
        std::string CourseCacheDir; // courses fetched from the server (empty: none are fetched)
        // The set's missing holes come streamed after joining (HOLES, SENDHOLES).
        bool StreamCourses = true;
        int ReplyTimeoutMs = 5000;
        // Enough ticks for a 250 ms round trip at one tick every 25 ms.
        int MaxTicksInFlight = 12;
        // Strokes are re-read when older than this, so the list is never more than a second behind.
        std::int64_t ShotsMaxAgeMs = 900;
        // Greet at Connect and show the server's tables where it has them.
        bool Lobby = false;
        // A joined connection that is lost is tried again for this long (the
        // server's default time for keeping a dropped player); 0: never.
        std::int64_t ReconnectForMs = Protokoll::DefaultRejoinGraceS * 1000;
        // After SUBSCRIBE ask for shots instead of positions and roll the balls here
        // (an older server answers "98" and pushes positions).
        bool RollBalls = true;
    };

    static constexpr int TickMs = 25;
    // Longer than one server step, so a ball rolling over the hole is not taken as holed.
    static constexpr std::int64_t HoleRestMs = 150;
    // Longer than a rolling ball keeps one whole pixel (its last steps cover
    // under 2.5 pixels in at most five), so an old server, whose ISFINISHED
    // always says yes, is never asked for a ball that merely rolls slowly.
    static constexpr std::int64_t LiftRestMs = 500;
    static constexpr int HolePollTicks = 8;
    // A server up for less than the time since its connection was lost, give
    // or take this, was restarted meanwhile.
    static constexpr std::int64_t RestartSlackMs = 5000;
    static constexpr std::int64_t LobbyRefreshMs = 2000;

    using TClock = TPuttpartie::TClock;
    // Builds the client for a host; the window's builds a TCP client, tests a twin.
    using TFactory = std::function<std::unique_ptr<TPuttpartie>(const std::string& Host, std::uint16_t Port)>;

    TSitzung(const TOptions& Options, TFactory Factory, TClock Clock);
    ~TSitzung();
    TSitzung(const TSitzung&) = delete;
    TSitzung& operator=(const TSitzung&) = delete;

    // The user's actions. Each does nothing in a phase where it makes no sense
    // or while its first press is still being answered.
    // Anmelden: Address as typed ("host", "host:port", "[IPv6]:port"); a bad
    // one is told and nothing is sent.
    void Connect(const std::string& Address);
    // In phase Connected, or Watching to play from now on.
    void Join(const std::string& Nickname);
    // Zuschauen: in phase Connected; Nickname names the spectator in chat.
    void Watch(const std::string& Nickname);
    // A line of chat as typed; false (and told in OnChat) when it cannot go out.
    bool Chat(const QString& Text);
    void Start();
    // Nächste Runde: START while the round is over.
    void NextRound();
    // True when the SHOT went out: in the game, may shoot as last reported, own ball known.
    bool Shoot(TBallPos Vector);
    // Closes the connection without a message (the window closes).
    void Leave();
    // The answer to OnPassword: Secret in wire bytes. Remember: keep it in the
    // store once the server accepts it. Sends PASSWORD and JOIN, connecting
    // again first when the connection went meanwhile.
    void GivePassword(const std::string& Secret, bool Remember);
    // The user closed the password prompt: back to phase Connected (or Lobby).
    void CancelPassword();
    // The table an invitation names, after Connect: the next Join goes there
    // first (TABLE); a server without tables seats the player at its one table.
    void InviteTo(const std::string& Table);
    // Beitreten or Zuschauen at Table, in phase Lobby; "name@host:port" for a
    // table another server of the fleet lists (TTischEintrag::Server).
    void EnterTable(const std::string& Table, const std::string& Nickname, bool Watch);
    // Neuer Tisch, in phase Lobby: CourseSet empty for the server's first,
    // Password (wire bytes) empty for an open table. A name or password
    // that cannot go out is told and nothing is sent.
    void CreateTable(const std::string& Table, const std::string& CourseSet, const std::string& Password,
                     const std::string& Nickname);
    // Chat lines of Name (wire bytes) are not shown from now on, and those
    // kept are taken out; ShowChatOf brings them back.
    void HideChatOf(const std::string& Name);
    void ShowChatOf(const std::string& Name);
    const std::set<std::string>& HiddenChat() const { return FHiddenChat; }
    // Abbrechen while reconnecting: phase Login, nothing told.
    void CancelReconnect();
    // Best rounds: BOARD for the table's set, then BEST of the nickname; OnBoard when both are read.
    // False while not greeted or already asked.
    bool AskBoard(const std::string& Nickname);
    const std::vector<TRangPlatz>& BoardRounds() const { return FBoardRounds; }
    const std::vector<TRangPlatz>& OwnBest() const { return FOwnBest; }
    bool BoardUnknown() const { return FBoardUnknown; } // an old server without best rounds

    // Called about every TickMs: sends this tick's requests and ends a request
    // that is overdue.
    void OnTick();

    TPhase GetPhase() const { return FPhase; }
    // The client while there is a connection; null in phase Login.
    const TPuttpartie* Game() const { return FGame.get(); }
    TPuttpartie* Game() { return FGame.get(); }
    bool MayShoot() const;
    // Waiting-room names, free slots left out.
    const std::vector<std::string>& RoomNames() const { return FConn.RoomNames; }
    // Ticks whose last request is still outstanding.
    int TicksInFlight() const;
    // Whether entry Index (1 to the player count) is drawn as holed.
    bool IsHoled(int Index) const;
    // Whether entry Index is finished with the ball off the hole.
    bool IsLifted(int Index) const;
    // The own ball is holed and the strokes read since: how many it took.
    std::optional<int> OwnHoledStrokes() const;
    // The own player was lifted and the strokes read since: how many are written.
    std::optional<int> OwnLiftedStrokes() const;
    // The round is over and the strokes were read since: the result may be shown.
    bool RoundOver() const;
    // The table as a frame at the clock's time shows it: each ball where it
    // is drawn now, the own strokes counting a SHOT as soon as it is taken.
    // Empty outside the game.
    TTisch Table() const;
    // The same for a frame shown at Now (ms of the clock, finer than it ticks).
    TTisch TableAt(double Now) const;
    // The server pushes the table: nothing is polled.
    bool Pushed() const { return FGame && FGame->GetSubscribed(); }
    // The own chat refusals and notes, as chat lines without a name.
    const std::deque<TPuttpartie::TChatLine>& ChatLines() const { return FChat; }
    // Join waits for GivePassword or CancelPassword.
    bool AwaitingPassword() const { return FAwaitingPassword; }
    // The lobby's list as last read; empty where the server has no tables.
    const std::vector<TTischEintrag>& Tables() const;
    // The course sets the server offers for a new table.
    std::vector<std::string> CourseSets() const;
    // The table the connection is at; empty on a server without tables.
    std::string TableName() const;
    // Reconnecting: ms until the next attempt (0 while one is under way) and
    // until the attempts end.
    std::int64_t ReconnectInMs() const { return FRetry.NextInMs(FClock()); }
    std::int64_t ReconnectLeftMs() const { return FRetry.LeftMs(FClock()); }
    // The server the session talks to, as typed ("host:port", "[v6]:port"):
    // Connect's, or the fleet's server it followed a table to.
    std::string Address() const;
    // A message of OnMessage in the user's language: marked German texts
    // (context "Meldung") whole, or a marked beginning and a detail from elsewhere.
    static QString InLanguage(const std::string& Text);
    // The token kept for Nickname on the current server; empty when none.
    std::string TokenFor(const std::string& Nickname) const;

    // The phase changed.
    std::function<void(TPhase Phase)> OnPhase;
    // The waiting room's names were read.
    std::function<void()> OnRoomNames;
    // A position list arrived, at the clock's time At (Table places the balls from it).
    std::function<void(std::int64_t At)> OnPositions;
    // The chat lines changed (a line came, or a line of the user was refused).
    std::function<void()> OnChat;
    // The server refused a line the user sent: its text, to be offered again.
    std::function<void(const QString& Text)> OnChatRefused;
    // A message for the user.
    std::function<void(const std::string& Message)> OnMessage;
    // The lobby's list or course sets were read.
    std::function<void()> OnTables;
    // The server wants a password before Join; Wrong: the one given last was refused.
    std::function<void(bool Wrong)> OnPassword;
    // AskBoard's two answers were read.
    std::function<void()> OnBoard;
    // The session went to another server of the fleet, or back (Address).
    std::function<void()> OnServer;

private:
    // Makes the client for the server of Connect; a failure is told.
    void Open();
    // Detaches the client quietly; it goes at the next tick.
    void Retire();
    // The server and table the next Open goes to, no table asked there yet.
    void Aim(const std::string& Host, std::uint16_t Port, const std::string& Table);
    // The next step of the login on this connection: HELLO, PASSWORD, JOIN.
    void Proceed();
    void JoinAnswered();
    // KEPT answered after "51 NICKNAME TAKEN": which of the two messages.
    void KeptAnswered();
    // The server wants a password for JOIN or SUBSCRIBE: OnPassword, then GivePassword.
    void AskPassword();
    void PasswordAnswered();
    // A loss that is not told: nothing of the login was lost with it.
    bool QuietLoss() const;
    // The joined connection or an attempt to reconnect is gone: try again
    // later, or, once the time is over, tell Message and end in phase Login.
    void Reconnect(const std::string& Message);
    bool MayReconnect() const;
    std::string Server() const;
    // Where the password of the connection's table is kept: the server's own for the default table.
    std::string PasswordKey() const;
    // Lobby: HELLO, then TABLES.
    void Greet();
    // Phase Lobby where the server listed tables, Connected where not.
    TPhase Idle() const;
    void TablesRead();
    void TableAnswered();
    // "09 ELSEWHERE": to the server named, once per press.
    void Follow();
    // Following failed before the table was reached: Message told, back to the lobby it was chosen in.
    void FollowFailed(const std::string& Message);
    void Noticed(TPuttpartie::TNotice Notice);
    void TickLobby();
    std::string TableMessage() const;
    std::optional<std::string> KnownPassword() const;
    void SetPhase(TPhase Phase);
    void Replied(TPuttpartie::TRequest Answered);
    void PushArrived(int Code);
    // After every reply and pushed line: the game may have begun elsewhere.
    void CheckGameBegun();
    void AddChat(const TPuttpartie::TChatLine& Line);
    void ChatAnswered();
    void Subscribed();
    // HELLO answered for Watch: the course and the subscription.
    void StartWatching();
    void LinkChanged();
    void TickWaitingRoom();
    void TickGame();
    // This tick's ISFINISHED and ISSTARTED, on a course with a hole.
    void PollHole();
    void PositionsRead();
    // Whether a ball at Pos lies on a hole pixel, allowing for the rounding of pushed places.
    bool OnHole(TBallPos Pos) const;
    // Holed, lifted or neither, for entry Index as the game has it in Player:
    // the hole is looked up once for both.
    enum class TLie { Open, Holed, Lifted };
    TLie LieOf(int Index, const TMitspieler& Player) const;
    // Pushed lists come with their step; At: when the playout takes them to
    // have come (the clock's time when not given).
    void PositionsArrived(std::optional<std::int64_t> Step = std::nullopt,
                          std::optional<std::int64_t> At = std::nullopt);
    void HoleRepliesRead();
    // The tick's requests went out: its last one marks the tick's end.
    void EndTick(std::uint64_t SentBefore);
    void AddTotals(TTisch& Table) const;
    void CheckTimeOut();
    // Tells the user, closes the connection and returns to phase Login.
    void GiveUp(const std::string& Message);
    std::string RefusalMessage() const;
    std::string NicknameMessage() const;
    // Drops the token of Nickname on this server, here and in the store.
    void ForgetToken(const std::string& Nickname);
    std::string LinkMessage() const;
    // STATUS answered the question why the kept player was gone.
    void WhyGoneAnswered();

    TOptions FOptions;
    enum class TBoardAsk { None, Board, Best } FBoardAsk = TBoardAsk::None;
    std::string FBoardNickname;
    std::vector<TRangPlatz> FBoardRounds;
    std::vector<TRangPlatz> FOwnBest;
    bool FBoardUnknown = false;
    void BoardAnswered();
    TFactory FFactory;
    TClock FClock;
    std::unique_ptr<TPuttpartie> FGame;
    // Clients given up inside one of their own callbacks go at the next tick.
    std::vector<std::unique_ptr<TPuttpartie>> FRetired;
    TPhase FPhase = TPhase::Login;
    std::string FHost;
    std::uint16_t FPort = 0;
    std::string FNickname;
    bool FWatch = false;                         // Watch pressed: SUBSCRIBE instead of JOIN
    std::deque<TPuttpartie::TChatLine> FChat;    // what the server pushed, and the own refusals, as shown
    std::deque<TPuttpartie::TChatLine> FChatAll; // the same with the hidden names' lines
    std::deque<QString> FChatSent;               // lines sent, not yet answered, oldest first
    std::set<std::string> FHiddenChat;
    std::string FTable{Protokoll::DefaultTable}; // where EnterTable or CreateTable goes
    std::string FTableServer;                    // the fleet's server that holds FTable; empty: this one
    struct TFrom {
        std::string Host;
        std::uint16_t Port = 0;
    };
    std::optional<TFrom> FFollowedFrom; // following ELSEWHERE, the table not reached yet: the lobby's server
    struct TNewTable {
        std::string CourseSet;
        std::string Password;
    };
    std::optional<TNewTable> FNewTable; // CreateTable pressed, NEWTABLE not yet accepted
    std::int64_t FLobbyReadAt = 0;      // the table list was last asked for then
    std::int64_t FJoinPressedAt = 0;    // Join waits for the connection this long at most
    bool FJoinRetried = false;          // this Join has connected again once already
    bool FAwaitingPassword = false;
    bool FRememberPassword = false;                // keep the password given once the server accepts it
    std::map<std::string, std::string> FTokens;    // server and nickname -> token, for this run
    std::map<std::string, std::string> FPasswords; // server -> password given in this run
    // Per entry: the position last read and since when it has not changed.
    struct TRest {
        TBallPos Pos;
        std::int64_t Since = 0;
    };
    // What one connection has learnt; a new connection starts from scratch.
    struct TConnection {
        bool StartPressed = false;
        bool InGame = false;    // the client has reached state 3
        bool ReadNames = false; // names and colours to be read on the next tick
        int NameCount = -1;     // entries of the last name list in the game
        std::int64_t ShotsAskedAt = -1;
        std::vector<std::uint64_t> TickEnds; // serial of each outstanding tick's last request
        std::vector<std::string> RoomNames;
        std::vector<TRest> Rest;
        int GameTicks = 0;
        bool WasFinished = false;
        bool WasRoundOver = false;
        bool FinishedStrokesRead = false;   // strokes read after ISFINISHED said yes
        bool RoundStrokesRead = false;      // strokes read after the round was over
        std::uint64_t ShotsTakenAtRead = 0; // the client's taken SHOTs when the strokes were last read
        std::uint64_t AnsweredAtJoin = 0;   // replies read when Join was pressed
        bool KeptBallGone = false;          // the token's player was no longer kept: joined anew
        bool WhyGoneAsked = false;          // STATUS tells a restarted server from a grace period run out
        bool PasswordSent = false;
        bool PasswordWrong = false;
        std::string Table{Protokoll::DefaultTable}; // the table the connection is at
        bool TableAsked = false;                    // TABLE or NEWTABLE on its way
        bool TablesAsked = false;
        bool CourseSetsAsked = false;
        TSchrittuhr StepClock;      // the server's step, while the balls roll here
        std::int64_t RolledTo = -1; // the step they were last rolled to
    };
    // The balls roll here (PUSHSHOTS): on to the server's step, then drawn as pushed steps are.
    void RollBalls();
    TConnection FConn;
    TBallVerlauf FVerlauf;
    TWiederverbindung FRetry;
    // When the game's connection to a server ("host:port") was last lost, on FClock.
    std::map<std::string, std::int64_t> FLostAt;
};
