// The game server: a fixed table of 100 player slots, the course, the phase
// of the game and the players who may still come back. Every request line
// gets exactly one reply line.
//
// The phase: waiting (no game yet, or an empty game ended), playing (a round
// runs) and round over (everyone finished). ISSTARTED says "06 YES" only
// while playing.
// - START from waiting or round over begins a round: every joined ball back
//   to the tee, strokes 0, everyone may shoot; players kept for rejoining are
//   forgotten. START while playing gets "52 GAME STARTED", its only use.
// - JOIN takes the lowest free slot with its fixed colour, the ball on the
//   tee, 0 strokes. While playing the newcomer may shoot at once and plays
//   the round out; otherwise they wait for START, as in a waiting room. JOIN
//   from a connection that holds a slot renames it, in every phase.
// - A connection holds at most one slot and finds it through its own record;
//   a connection without a slot may not shoot (CANSHOOT "55 NO", SHOT "53").
// - Nicknames follow Protokoll::CheckNickname ("51 INVALID NICKNAME") and
//   are unique, byte for byte, over the slots and the kept players: the name
//   of another connection's slot gets "51 NICKNAME TAKEN", and so does a
//   renaming JOIN to a kept name (that connection is somebody already).
//   JOIN into a full table gets "51 SERVER FULL".
// - Rejoining: a joined player whose connection is lost while a game is on
//   (playing or round over) leaves the table, so the slot is free and the
//   player is in no list, and is kept by nickname for the grace period (0:
//   not at all) with ball position, strokes and whether they holed out. A
//   ball that was rolling rests where it was, and drops when that is a hole
//   pixel. A JOIN with a kept nickname from a connection without a slot is
//   that player coming back: the old slot when it is free, else the lowest
//   free one; the ball where it lay, at rest; they may shoot unless they
//   holed out or the round is over. In the waiting phase a lost connection
//   just frees its slot.
// - Tokens: GETTOKEN from a connection with a slot answers the player's
//   token, made on the first GETTOKEN and kept with the player and their
//   kept state. A kept player who took one comes back only with
//   "JOIN <nickname> <token>"; the name alone, or a wrong token, is
//   "51 NICKNAME TAKEN", and a wrong token counts against its address as a
//   new connection does (with none left, the connection is closed). A token
//   in any other JOIN (a malformed one, a rename, a name nobody kept with a
//   token) is "51 INVALID NICKNAME". A kept player who never took a token is
//   reclaimed by name, as old clients do. Kept players with a token stay for
//   their whole grace period (START puts them back on the tee); nobody
//   evicts them: a new player is seated only while seated and kept players
//   with a token stay below MaxKept in all and below MaxPlayersPerAddress of
//   the newcomer's address where that limit holds, else the JOIN gets
//   "51 SERVER BUSY" (U_Verwahrung.h). Without a token at most MaxPlayers
//   are kept, the one kept longest going.
// - Per address (an IPv6 address counts by its /64): a JOIN that would seat
//   more than MaxPlayersPerAddress players of one address gets "51 TOO MANY
//   FROM YOUR ADDRESS" (loopback only when the option was given; 0: no limit).
// - A private table (TAccess::PasswordFile): every JOIN of a connection before its
//   PASSWORD with the file's first line gets "51 PASSWORD REQUIRED".
//   PASSWORD answers "00 OK" or "51 WRONG PASSWORD"; an address that
//   guessed wrong too often is not even compared for a while
//   (Ausweis::TGuesses). Without a password PASSWORD always answers "00 OK".
//   Tokens and passwords never reach the log.
// - The hole: after its motion step a ball at most 5 px/step fast on a hole
//   pixel drops (U_Bewegung.h). A player who finished (holed out or was
//   lifted) may not shoot (CANSHOOT "55 NO", SHOT "53"). ISFINISHED says
//   "06 YES" when the asking connection's player finished or the course has
//   no hole, else "55 NO".
// - Lifting, only on a course with a hole (U_Aufnahme.h): a player whose
//   last allowed stroke (TRoundRules::MaxStrokes) comes to rest outside the
//   hole is lifted, strokes written as the limit + 1, the ball where it lies.
//   So is the one player still out (present or kept) who has not shot for
//   the shot clock's time while at rest: strokes the limit + 1, or one more
//   than played without a limit. A kept player is lifted in the record.
// - A round is over when at least one player is joined, every joined player
//   has finished and no kept player is still out on the course (they may
//   come back to finish it). Balls and strokes stay as they are until START.
// - An empty game ends: once the table has been empty for the grace period
//   during a game (at once with 0), the phase is waiting again and the kept
//   players are forgotten.
// - SHOT takes two finite decimal numbers ('.' as separator) of magnitude at
//   most 10000, separated by one space; anything else gets "53" and keeps the
//   right to shoot. A shot too weak to roll is accepted but leaves the ball
//   at rest and the right to shoot with the player. A shot that rolls counts
//   one stroke.
// - Time comes from the clock in TOptions, so tests move it by hand; what is
//   due runs before every request and every motion step.
// - Subscribers (U_Abo.h) are pushed the table after every motion step. A
//   subscriber without a slot is a spectator: at most MaxSpectators, no
//   slot, no shot; it may chat under the nickname it subscribed with and
//   join later. Chat is logged as an event.
// - The course set (U_Kurssatz.h): a round is one hole. START after a round
//   that is over moves everybody to the next hole's tee with 0 strokes; after
//   the last hole it begins the set again from the first, with fresh cards.
//   When an empty game ends, the set starts again from the first hole too.
//   GETMAP and JOIN name the current hole's file; everything else speaks of
//   the current hole.
// - Cards (U_Karten.h): when a hole ends, each seated player's strokes go on
//   their card. A player seated during the pass finds their card again by
//   nickname; holes of the pass they were not there for (those before the
//   current one, and the current one once its round is over) count as
//   missed: the stroke limit + 1, or without a limit the worst score on that
//   hole + 1. GETCARD hands the cards out.
// - Downloads (U_Kursdienst.h): GETCOURSE and GETCHUNK let a client fetch the
//   current hole's file; chunks are served from the set's holes by digest,
//   over sockets one a wake-up after everyone else's requests (a queued
//   chunk holds its connection's next lines, so replies stay in order).
// - Adding a request: one row in Commands() and its handler.
#pragma once

#include "U_Abo.h"
#include "U_Abweisungen.h"
#include "U_Aufnahme.h"
#include "U_Ausweis.h"
#include "U_Karten.h"
#include "U_Kursdienst.h"
#include "U_Kurssatz.h"
#include "U_Log.h"
#include "U_Logbudget.h"
#include "U_Protokoll.h"
#include "U_Regeln.h"
#include "U_Server.h"
#include "U_Spieler.h"
#include "U_Spielfeld.h"
#include "U_Verwahrung.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The two numbers of a SHOT argument; none when they do not read.
struct TShotArgs {
    double X;
    double Y;
};
std::optional<TShotArgs> ParseShot(std::string_view Arg);

// The password file of a private table cannot be read (the port is not at fault).
class TPasswordFileError : public TServerError {
public:
    using TServerError::TServerError;
};

class TPuttzentrale : public TServerEvents {
public:
    // What FindByName answers when no slot has the name; slot numbers start at 1.
    static constexpr int NoSlot = 0;
    static constexpr std::int64_t DefaultRejoinGrace = Protokoll::DefaultRejoinGraceS; // seconds
    using TClock = TServer::TClock;

    // Who may sit at the table, as the command line sets it.
    struct TAccess {
        std::size_t MaxPlayersPerAddress = Protokoll::DefaultMaxPlayersPerAddress; // 0: any number
        bool LoopbackPlayersLimited = false; // the option was given: loopback addresses too
        std::string PasswordFile;            // empty: an open table
    };

    struct TOptions {
        std::uint16_t Port = Protokoll::ServerPort;    // 0 picks a free port
        std::string CoursePath{Protokoll::CourseFile}; // a BMP file or a folder of holes (U_Kurssatz.h)
        bool Listen = true;                            // false: in-process peers only
        std::int64_t RejoinGrace = DefaultRejoinGrace; // seconds; 0: nobody is kept
        TRoundRules Rules{};                           // stroke limit and shot clock
        TClock Clock;     // empty: the steady clock; the transport's time-outs run on it too
        TLimits Limits{}; // connection cap, time-outs, reply budget
        std::vector<std::string> ListenOn{}; // --listen; empty: every address, IPv6 and IPv4
        TAccess Access{};
        double LogRate = TLogBudget::DefaultRate; // events a second the log takes; 0: no bound
    };
    // Kept players with a token, in all.
    static constexpr std::size_t MaxKept = 10 * std::size_t(Protokoll::MaxPlayers);

    enum class TPhase { Waiting, Playing, RoundOver };

    // A player whose connection was lost during a game, kept for rejoining.
    struct TKept {
        std::string Name;
        int Slot; // the slot they left, taken again when it is still free
        TBallPos Pos;
        std::int32_t Shots;
        bool Holed;
        bool Lifted;
        std::int64_t Until;  // clock time at which they are forgotten
        std::string Token;   // empty: never took one, reclaimed by name
        std::string Address; // where they played from: its key (a /64 on IPv6)
    };

    // One request line as its handler sees it. The handler writes the one
    // reply into Reply; Poll starts as the table says and may be cleared
    // when this request turned out to change something.
    struct TRequest {
        TPeerId Peer;
        const std::string& From; // the peer's name, "address:port"
        std::string_view Arg;    // after the first space; the whole line without one
        bool HasArg;             // the line has a space
        int Slot;                // the peer's slot, NoSlot when it holds none
        std::string& Reply;
        bool Poll;
        // What the log shows instead of the line or the reply, when they hold a secret.
        std::string_view LogLine;
        std::string_view LogReply;
        // The reply comes later (a queued chunk): nothing is sent now.
        bool Later = false;
    };
    using THandler = void (TPuttzentrale::*)(TRequest& Request);
    // The one list of requests: dispatch, the log's kinds and the README's
    // request list come from it. A poll is a request a client repeats many
    // times a second and that changes nothing; --log events leaves them out.
    struct TCommand {
        std::string_view Name;
        THandler Handler;
        bool Poll;
    };
    static std::span<const TCommand> Commands();

    // Listens on Options.Port unless Options.Listen is false.
    // Throws TServerError (TPasswordFileError) or TCourseError; nothing is left open then.
    TPuttzentrale(TLog* Log, const TOptions& Options);

    // What is due, then one motion step of every rolling ball; called every 50 ms.
    void MoveBalls();
    // Forgets kept players whose grace period is over and ends a game whose
    // table has been empty for it. Requests and motion steps run it first.
    void CheckClock();

    const TPlayer& Player(int Slot) const { return FPlayers.at(std::size_t(Slot)); }
    const TPlayerTable& Players() const { return FPlayers; }
    TPhase Phase() const { return FPhase; }
    // A round runs: ISSTARTED says "06 YES".
    bool Started() const { return FPhase == TPhase::Playing; }
    const std::vector<TKept>& Kept() const { return FKept; }
    const TSpielfeld& Course() const { return FCourse; }
    const TKurssatz& Set() const { return FSet; }
    // The current hole, from 0.
    int HoleIndex() const { return FHole; }
    const TBahn& CurrentHole() const { return FSet.Hole(FHole); }
    const TKursdienst& Downloads() const { return *FDownloads; }
    // "Bahn 3 von 9 · Par 2 · Name", for the window (UTF-8).
    std::string HoleTitle() const;
    const TKarten& Cards() const { return FCards; }
    const TRoundRules& Rules() const { return FRules; }
    // When the shot clock lifts its player, TShotClock::Never while it stands.
    std::int64_t ShotClockDue() const { return FShotClock.Due(); }

    // The lowest slot with exactly this name (FreeName finds a free slot);
    // NoSlot when there is none.
    int FindByName(std::string_view Name) const;
    // The slot the connection holds, NoSlot for none.
    int SlotOf(TPeerId Peer) const;

    TServer& Transport() { return FServer; }
    const TServer& Transport() const { return FServer; }
    std::int64_t Now() const { return FServer.Now(); }

    // The transport's events.
    void LineReceived(TPeerId Peer, std::string_view Line) override;
    void Dropped(TPeerId Peer) override;
    void Error(TPeerId Peer, std::string_view Message) override;
    void Notice(std::string_view Message) override;
    bool HoldsPlayer(TPeerId Peer) const override { return FSlotOf.count(Peer) != 0; }
    bool Watches(TPeerId Peer) const override { return FAbo.Has(Peer); }

    const TAbo& Abo() const { return FAbo; }
    // Subscribed connections without a slot.
    int Spectators() const;

private:
    static const TCommand* Find(std::string_view Command);
    // Text is wire bytes; the line goes to the log as UTF-8.
    void Log(std::string_view Text, std::string_view Direction, const std::string& From, TLog::TKind Kind);
    // A reply sent To, cut short in the log: a chunk of a download is no reading.
    void LogReply(std::string_view Reply, const std::string& To, TLog::TKind Kind);

    // Handlers of the command table.
    void Hello(TRequest& R);
    void Join(TRequest& R);
    void GetMap(TRequest& R);
    void GetColors(TRequest& R);
    void GetPlayers(TRequest& R);
    void Start(TRequest& R);
    void Shot(TRequest& R);
    void GetPositions(TRequest& R);
    void CanShoot(TRequest& R);
    void IsFinished(TRequest& R);
    void GetShots(TRequest& R);
    void IsStarted(TRequest& R);
    void Subscribe(TRequest& R);
    void Chat(TRequest& R);
    std::string_view RoundWord() const;
    void GetCourse(TRequest& R);
    void GetChunk(TRequest& R);
    void ServeDownloads();
    void ScheduleDownloads();
    void GetCard(TRequest& R);
    void GetToken(TRequest& R);
    void Password(TRequest& R);

    // A wrong token from the peer: counted, and the connection closed once its address has none left.
    void WrongToken(TRequest& R);
    bool TooManyFrom(const std::string& Address) const;
    // Seated and kept players, in all and of one address key.
    Verwahrung::TCounts KeepCounts(const std::string& Address) const;
    bool PlayersLimited(const std::string& Address) const;
    void Tally(Grenzen::TTally& Tally, const std::string& Address, std::string_view What);
    void FlushTallies();
    // The request got a refusal (FReply): counted under its reason.
    void Refused(std::string_view Command, bool EmptyLine, TPeerId Peer);
    void Rename(int Slot, std::string_view Nickname);
    void Seat(TPeerId Peer, int Slot, std::string_view Nickname, const TKept* Back);
    void Leave(TPeerId Peer);
    void Keep(const TPlayer& Player, int Slot, const std::string& Token, const std::string& Address);
    // Makes room in the kept list for one more of Address (with a token or without).
    void MakeKeepRoom(bool Token, const std::string& Address);
    void CheckRoundOver();
    // The round of this hole is over: scores on the cards, the next hole's course.
    void NextHole();
    // Each seated player's strokes on the current hole go on their card.
    void RecordHole();
    void ToHole(int Index);
    bool Seated(std::string_view Name) const { return FindByName(Name) != NoSlot; }
    // The stroke limit, after a motion step: lifts every player whose last
    // allowed stroke has come to rest outside the hole. True when one was.
    bool LiftAtStrokeLimit();
    // The one player of the round still out, when exactly one is and may shoot.
    std::optional<std::string_view> LoneAtRest() const;
    // Starts, keeps or stops the shot clock after the table may have changed.
    void UpdateShotClock();
    // The shot clock has run out: its player is lifted, in a slot or kept.
    void LiftByClock();
    void Lift(std::string_view Name, std::int32_t& Shots, bool& Lifted, std::string_view Why);
    // An event of the table for the log: Name (wire bytes) and our text.
    void Note(std::string_view Name, std::string_view Text);
    void TableEmptied();
    bool TableEmpty() const;
    void Schedule();

    // The poll lists, built once per change (List) and forgotten by Changed.
    enum class TList { Colors, Players, Positions, Shots };
    const std::string& List(TList Kind);
    // Call after anything that changes a slot's name, colour, ball position
    // or strokes: the lists are built afresh when next asked for.
    void Changed();

    static constexpr std::int64_t Never = INT64_MAX;

    TLog* FLog;
    TPlayerTable FPlayers;
    TKurssatz FSet;
    int FHole = 0;
    TSpielfeld FCourse; // the current hole's
    TKarten FCards;
    std::unique_ptr<TKursdienst> FDownloads;
    bool FDownloadsDue = false; // the loop will call ServeDownloads
    std::int32_t FMaxStrokes;
    std::int64_t FGrace; // milliseconds
    TPhase FPhase = TPhase::Waiting;
    std::vector<TKept> FKept;                      // at most MaxPlayers, names unique
    std::unordered_map<TPeerId, int> FSlotOf;      // connections that hold a slot
    std::array<TPeerId, MaxPlayers + 1> FHolder{}; // the connection in each slot
    std::int64_t FEmptyUntil = Never;              // while a game is on: when an empty table ends it
    std::int64_t FNextDue = Never;     // the earliest of FEmptyUntil, the shot clock and every Until
    std::array<std::string, 4> FLists; // by TList
    std::array<bool, 4> FListValid{};
    std::string FReply; // reused for every reply
    std::string FLine;  // reused for every log line
    int FMaxSpectators;
    TRoundRules FRules;
    TShotClock FShotClock;
    TPeerId FRefreshAfterReply = NoPeer; // SUBSCRIBE's table goes out after its reply
    TAbo FAbo{FServer};                  // holds the transport by reference; never uses it on destruction
    std::array<std::string, MaxPlayers + 1> FToken; // each slot's token, empty before GETTOKEN
    std::string FPassword;                          // empty: an open table
    std::unordered_set<TPeerId> FAdmitted;          // connections that gave the password
    Ausweis::TGuesses FGuesses;
    std::size_t FMaxPlayersPerAddress;
    bool FLoopbackPlayersLimited;
    Grenzen::TTally FTooManyTally, FWrongTokenTally, FWrongPasswordTally;
    std::string FLogLine; // a request line with its secret left out
    TAbweisungen FRefusals;
    bool FTallied = false;               // the request's refusal went to a tally of its own
    std::unique_ptr<TLogBudget> FBudget; // FLog, when there is a log
    TServer FServer;                     // last: it goes first, and closing reports to nobody
};
