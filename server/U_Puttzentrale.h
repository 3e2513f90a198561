// The game server: its tables (U_Spieltisch.h, each a fixed table of 100 player
// slots, the course, the phase of the game and the players who may still
// come back), the connections and where each one is (U_Sitzplan.h), the
// password, the limits per address, the downloads and the log. Every request
// line gets exactly one reply line. The rules below are those of one table;
// a connection that never says TABLE plays at the default one.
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
//   with a token of the table stay below MaxKept in all and below
//   MaxPlayersPerAddress of the newcomer's address where that limit holds,
//   else the JOIN gets "51 SERVER BUSY" (U_Verwahrung.h). Without a token at
//   most MaxPlayers are kept, the one kept longest going.
// - Per address (an IPv6 address counts by its /64): a JOIN that would seat
//   more than MaxPlayersPerAddress players of one address, over every table,
//   gets "51 TOO MANY FROM YOUR ADDRESS" (loopback only when the option was
//   given; 0: no limit).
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
// - Tables: the default table ("main") always exists and is listed first.
//   NEWTABLE makes another one (at most MaxTables in all) with a course set
//   the server offers (--course, repeatable; COURSES lists them) and
//   optionally its own password; TABLE moves a connection without a player
//   and without a subscription. Every other request speaks of the
//   connection's table only. A table other than the default one that has
//   had no connection at it for the grace period is removed. The
//   server's password guards the default table and NEWTABLE; the operator
//   may close a table (CloseTable): its connections get "40 TABLE CLOSED"
//   and are at the default table again, without player or subscription.
// - Sealed tables: at a table with a password every request of a connection
//   that has not given it gets "51 PASSWORD REQUIRED" (SUBSCRIBE "60
//   PASSWORD REQUIRED"), except HELLO, PASSWORD and the lobby's requests.
// - Players in all: at most MaxPlayers over every table (--max-players);
//   beyond it JOIN gets "51 SERVER FULL".
// - Records (U_Ablage.h, with a store in TOptions): each hole's results and
//   each pass's rounds are written as they end (U_Chronik.h), and each
//   table's state whenever it changed and no ball rolls (a rest, a hole's
//   end, a join or a leave) and at SaveTables. A new server brings the
//   tables back from the store: everyone who sat or was kept is kept, with
//   their ball at rest and strokes; a token comes back only as its hash.
// - BOARD, BEST and STATUS answer from memory (U_Bestenliste.h), whatever
//   the database is doing; any connection may ask, also at a sealed table.
// - Moderation (U_Anfragen_Aufsicht.cpp, docs/moderation.md): ADMIN with
//   the admin file's first line (throttled as PASSWORD) admits to KICK, BAN,
//   UNBAN, BANS, MUTE, UNMUTE and SAY; a table's creator may KICK, MUTE and
//   UNMUTE at it. A kicked or banned connection gets its line, nothing more
//   is answered, and it is closed CloseDelayMs later; a kicked player is not
//   kept. Bans match networks (an IPv6 address: its /64) on the wall clock
//   and outlast a restart (the store, else the bans file); a banned
//   address's new connection gets "51 BANNED". Mutes hold an address key's
//   CHAT ("51 MUTED"). SAY pushes "36 *Server* <text>" to every table.
// - Adding a request: one row in Commands() with its admission, and its
//   handler in the file of its topic (U_Anfragen*.cpp).
#pragma once

#include "U_Ablage.h"
#include "U_Abweisungen.h"
#include "U_Ausweis.h"
#include "U_Bestenliste.h"
#include "U_Grenzen.h"
#include "U_Kursdienst.h"
#include "U_Kurssatz.h"
#include "U_Log.h"
#include "U_Logbudget.h"
#include "U_Protokoll.h"
#include "U_Regeln.h"
#include "U_Server.h"
#include "U_Sitzplan.h"
#include "U_Sperren.h"
#include "U_Spieler.h"
#include "U_Spielfeld.h"
#include "U_Spieltisch.h"
#include "U_Verwahrung.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
    static constexpr int NoSlot = TSitzplan::NoSlot;
    static constexpr std::int64_t DefaultRejoinGrace = Protokoll::DefaultRejoinGraceS; // seconds
    static constexpr int DefaultMaxTables = int(Protokoll::DefaultMaxTables);
    static constexpr int DefaultMaxPlayers = int(Protokoll::DefaultMaxPlayers);
    using TClock = TServer::TClock;

    // Who may sit at the table, as the command line sets it.
    struct TAccess {
        std::size_t MaxPlayersPerAddress = Protokoll::DefaultMaxPlayersPerAddress; // 0: any number
        bool LoopbackPlayersLimited = false; // the option was given: loopback addresses too
        std::string PasswordFile;            // empty: an open table
        std::string AdminPasswordFile;       // empty: nobody may ADMIN
        std::string BansFile;                // where bans outlast a restart; empty: nowhere
        std::string MutesFile;               // where mutes do (U_Stummliste.h); empty: nowhere
        TClock WallClock;                    // ms since 1970 for bans; empty: the system's
    };

    // The tables a server holds (--course, --max-tables, --max-players).
    struct TTableLimits {
        // The course sets offered besides TOptions::CoursePath (the first, the default table's).
        std::vector<std::string> MoreCourses{};
        int MaxTables = DefaultMaxTables;   // the default table included; 1: only it
        int MaxPlayers = DefaultMaxPlayers; // over every table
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
        TTableLimits Tables{};
        double LogRate = TLogBudget::DefaultRate; // events a second the log takes; 0: no bound
        TAblage* Store = nullptr; // where results and tables are kept; outlives the server; null: nowhere
    };
    static constexpr std::size_t MaxKept = TSpieltisch::MaxKept;

    using TPhase = TSpieltisch::TPhase;
    using TKept = TSpieltisch::TKept;

    // One request line as its handler sees it. The handler writes the one
    // reply into Reply; Poll starts as the table says and may be cleared
    // when this request turned out to change something.
    struct TRequest {
        TPeerId Peer;
        const std::string& From; // the peer's name, "address:port"
        std::string_view Arg;    // after the first space; the whole line without one
        bool HasArg;             // the line has a space
        TSpieltisch& Table;      // the connection's
        int Slot;                // the peer's slot there, NoSlot when it holds none
        std::string& Reply;
        bool Poll;
        // What the log shows instead of the reply, when it holds a secret.
        std::string_view LogReply;
        // The reply comes later (a queued chunk): nothing is sent now.
        bool Later = false;
    };
    using THandler = void (TPuttzentrale::*)(TRequest& Request);

    // Who may make a request, checked once before its handler runs.
    enum TAdmission : unsigned {
        Anyone = 0,
        Sealed = 1,      // at a table with a password: only after PASSWORD
        NeedsPlayer = 2, // only from a connection with a slot; else NoPlayer is the reply
        NeedsAdmin = 4,  // only from a connection that gave ADMIN's secret
        CreatorToo = 8,  // with NeedsAdmin: or the creator of the player-made table it is at
    };
    // What of a request line the log leaves out.
    enum class TSecret { None, AfterName, All, AfterTwoWords };

    // The one list of requests: dispatch, admission, the log's kinds and the
    // README's request list come from it. A poll is a request a client
    // repeats many times a second and that changes nothing; --log events
    // leaves them out.
    struct TCommand {
        std::string_view Name;
        THandler Handler;
        bool Poll;
        unsigned Admission;
        std::string_view Shape;    // the argument, as the protocol header writes it
        std::string_view NoPlayer; // the reply without a slot, when NeedsPlayer
        TSecret Secret = TSecret::None;
    };
    static std::span<const TCommand> Commands();

    // Listens on Options.Port unless Options.Listen is false.
    // Throws TServerError (TPasswordFileError) or TCourseError; nothing is left open then.
    TPuttzentrale(TLog* Log, const TOptions& Options);

    // What is due, then one motion step of every rolling ball at every table.
    void MoveBalls();
    // The motion tick runs StepSlices times in 50 ms, each time stepping the
    // tables of the next slice: every table steps every 50 ms, but the steps
    // of many tables (and their pushed lines) spread over the interval
    // instead of queueing behind each other at one moment.
    static constexpr int StepSlices = 5;
    void MoveSlice();
    // What is due at every table, and tables empty for the grace period
    // removed. Requests and motion steps run it first.
    void CheckClock();

    // The default table, as every client that never says TABLE sees it.
    TSpieltisch& DefaultTable() { return *FDefault; }
    const TSpieltisch& DefaultTable() const { return *FDefault; }
    const TPlayer& Player(int Slot) const { return FDefault->Player(Slot); }
    const TPlayerTable& Players() const { return FDefault->Players(); }
    TPhase Phase() const { return FDefault->Phase(); }
    bool Started() const { return FDefault->Started(); }
    const std::vector<TKept>& Kept() const { return FDefault->Kept(); }
    const TSpielfeld& Course() const { return FDefault->Course(); }
    const TKurssatz& Set() const { return FDefault->Set(); }
    int HoleIndex() const { return FDefault->HoleIndex(); }
    const TBahn& CurrentHole() const { return FDefault->CurrentHole(); }
    const TKursdienst& Downloads() const { return FDefault->Downloads(); }
    std::string HoleTitle() const { return FDefault->HoleTitle(); }
    const TKarten& Cards() const { return FDefault->Cards(); }
    const TRoundRules& Rules() const { return FDefault->Rules(); }
    std::int64_t ShotClockDue() const { return FDefault->ShotClockDue(); }
    int FindByName(std::string_view Name) const { return FDefault->FindByName(Name); }
    const TAbo& Abo() const { return FDefault->Abo(); }
    int Spectators() const { return FDefault->Spectators(); }

    // The slot the connection holds at its table, NoSlot for none.
    int SlotOf(TPeerId Peer) const { return FSeats.SlotOf(Peer); }
    // The connection's table.
    TSpieltisch& TableOf(TPeerId Peer) const;
    const TSitzplan& Seats() const { return FSeats; }

    // Every table, the default one first, then by name.
    std::vector<const TSpieltisch*> Tables() const;
    const TSpieltisch* FindTable(std::string_view Name) const;
    TSpieltisch* FindTable(std::string_view Name) {
        return const_cast<TSpieltisch*>(std::as_const(*this).FindTable(Name));
    }
    // The offered course sets' names, the default table's first.
    std::vector<std::string> CourseSets() const;
    // The operator closes a table other than the default one: false when there is none.
    bool CloseTable(std::string_view Name);

    // Every table's state to the store now (a clean stop).
    void SaveTables();
    // Where STATUS reads the motion steps and the late ones from (null: none counted).
    void SetStepCounter(std::function<std::pair<std::uint64_t, std::uint64_t>()> Counter) {
        FStepCounter = std::move(Counter);
    }
    const TBestenliste& Board() const { return FBoard; }
    // Moderation (U_Anfragen_Aufsicht.cpp). Who is logged as the one who did
    // it ("Betreiber" for the window). The connection in Table's Slot:
    // Kick sends "61 KICKED <reason>", forgets the player without keeping
    // them and closes the connection a moment later; Ban does that, keeps
    // the address (an IPv6 one: its /64) away for Minutes (0: until Unban)
    // and closes its other connections with "51 BANNED"; Mute refuses its
    // address's CHAT for Minutes (0: until Unmute). False for an empty slot.
    bool Kick(const TSpieltisch& Table, int Slot, std::string_view Reason, std::string_view Who);
    bool Ban(const TSpieltisch& Table, int Slot, std::int64_t Minutes, std::string_view Reason,
             std::string_view Who);
    // A network given as text (U_Sperren.h); false when it does not read.
    // Name: the player it is for, kept with it (BANS shows it, UNBAN takes it).
    bool BanNetwork(std::string_view Network, std::int64_t Minutes, std::string_view Reason,
                    std::string_view Who, std::string_view Name = {});
    bool Unban(std::string_view Key, std::string_view Who);
    // OnlyThere: at Table only (a creator's mute); else everywhere.
    bool Mute(const TSpieltisch& Table, int Slot, std::int64_t Minutes, std::string_view Who,
              bool OnlyThere = false);
    bool Unmute(std::string_view AddressKey, std::string_view Who);
    // CHAT from this address at Table is refused.
    bool Muted(const TSpieltisch& Table, const std::string& AddressKey) const;
    // A chat line from the server to every table.
    void Say(std::string_view Text, std::string_view Who);
    const TSperren& Bans() const { return FModeration.Bans; }
    // The connection holding Slot at Table, NoPeer for none.
    TPeerId PeerAt(const TSpieltisch& Table, int Slot) const;
    bool IsAdmin(TPeerId Peer) const { return FModeration.Admins.count(Peer) != 0; }
    // The connection that made the table with NEWTABLE, NoPeer for the default table.
    TPeerId CreatorOf(const TSpieltisch& Table) const;
    // A kicked or banned connection is closed this long after its last line.
    static constexpr std::int64_t CloseDelayMs = 1000;

    TServer& Transport() { return FServer; }
    const TServer& Transport() const { return FServer; }
    std::int64_t Now() const { return FServer.Now(); }

    // The transport's events.
    void Connected(TPeerId Peer) override;
    void LineReceived(TPeerId Peer, std::string_view Line) override;
    void Dropped(TPeerId Peer) override;
    void Error(TPeerId Peer, std::string_view Message) override;
    void Notice(std::string_view Message) override;
    bool HoldsPlayer(TPeerId Peer) const override { return FSeats.Seated(Peer); }
    bool Watches(TPeerId Peer) const override { return TableOf(Peer).Abo().Has(Peer); }

private:
    struct TCourseSet {
        std::string Name;
        std::unique_ptr<TKurssatz> Set;
        std::unique_ptr<TKursdienst> Downloads;
    };
    struct TTableEntry {
        std::unique_ptr<TSpieltisch> Table;
        std::int64_t VacantSince = TSpieltisch::Never; // nobody at it since then
        int Slice = 0;                                 // MoveSlice steps it in this slice
    };

    static const TCommand* Find(std::string_view Command);
    // Checks the command's admission; false with the refusal in R.Reply.
    bool Admit(const TCommand& Command, TRequest& R) const;
    // The request line as the log shows it, its secret left out.
    std::string_view Loggable(const TCommand* Command, std::string_view Line);
    // Text is wire bytes; the line goes to the log as UTF-8, with Table's name.
    void Log(const TSpieltisch& Table, std::string_view Text, std::string_view Direction,
             const std::string& From, TLog::TKind Kind);
    // A reply sent To, cut short in the log: a chunk of a download is no reading.
    void LogReply(const TSpieltisch& Table, std::string_view Reply, const std::string& To, TLog::TKind Kind);
    // A chunk reply to Peer for the request Arg: what the log shows of it
    // (its number and size, not its base64), and at the hole's last chunk one
    // event line for the whole download: who, which hole, bytes, time.
    std::string_view ChunkSent(TSpieltisch& Table, TPeerId Peer, std::string_view Arg,
                               std::string_view Reply);

    // Handlers of the command table, by topic: U_Anfragen_Spiel.cpp (the
    // game), U_Anfragen_Zugang.cpp (greeting, password, token),
    // U_Anfragen_Abo.cpp (subscription, chat), U_Anfragen_Kurs.cpp
    // (downloads), U_Anfragen_Lobby.cpp (tables).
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
    void PushShots(TRequest& R);
    void Chat(TRequest& R);
    void GetCourse(TRequest& R);
    void GetChunk(TRequest& R);
    void Holes(TRequest& R);
    void SendHoles(TRequest& R);
    void GetCard(TRequest& R);
    void GetToken(TRequest& R);
    // KEPT <nickname>: "17 <seconds>" while the name waits for its token's holder, else "55 NO".
    void Kept(TRequest& R);
    void Password(TRequest& R);
    void ListTables(TRequest& R);
    void ChooseTable(TRequest& R);
    void NewTable(TRequest& R);
    void ListCourses(TRequest& R);
    void ShowBoard(TRequest& R);
    void ShowBest(TRequest& R);
    void ShowStatus(TRequest& R);

    // The tables the store kept, brought back at the start.
    void RestoreTables();
    // A table's state to the store when one is due (or Always).
    void SaveTable(TSpieltisch& Table, bool Always = false);
    // Rounds the store read (at the start, and a fleet's) onto the board;
    // the fleet's tables in, this server's out (once a second).
    void TakeRounds();
    // This server's TABLES entries, each after a space.
    void AppendTables(std::string& Out) const;
    void AdminLogin(TRequest& R);
    void KickRequest(TRequest& R);
    void BanRequest(TRequest& R);
    void UnbanRequest(TRequest& R);
    void ListBans(TRequest& R);
    void MuteRequest(TRequest& R);
    void UnmuteRequest(TRequest& R);
    void SayRequest(TRequest& R);
    // The player a KICK, BAN, MUTE names: at an admin's "name@table" or the
    // first table (default first, then by name) where name is seated; for a
    // table's creator only at that table. False when nobody has the name.
    bool FindTarget(const TRequest& R, std::string_view Name, const TSpieltisch*& Table, int& Slot) const;
    // Who did it, for the log: "Admin <address>" or "Tischgründer <address>".
    std::string Moderator(const TRequest& R) const;
    std::int64_t WallNow() const;
    void SaveBans();
    // Mutes outlast a restart like bans: in the store, else in the mutes file.
    void KeepMute(const std::string& Key, std::int64_t Minutes, std::string_view Who);
    void DropMute(const std::string& Key);
    void SaveMutes();
    void RestoreMutes(const std::vector<TStumm>& Mutes);
    // Ends the connection's game: it gets Line, then is closed after CloseDelayMs.
    void ShowOut(TPeerId Peer, std::string_view Line);
    void CloseShownOut();

    void ServeDownloads();
    // Whether a connection takes a streamed chunk now (TKursdienst::TRoom).
    TKursdienst::TRoom Room();
    // A streamed chunk went: at a hole's last, the log's line for its download.
    void StreamSent(TPeerId Peer, const TKursdienst::TServed& Served);
    // The log's name of a download's receiver: the player's name and address.
    std::string Recipient(TSpieltisch& Table, TPeerId Peer);
    void ScheduleDownloads();
    // A wrong token from the peer: counted, and the connection closed once its address has none left.
    void WrongToken(TRequest& R);
    bool TooManyFrom(const std::string& Address) const;
    // Seated and kept players of Table, in all and of one address key.
    Verwahrung::TCounts KeepCounts(const TSpieltisch& Table, const std::string& Address) const;
    // The request got a refusal (FReply): counted under its reason.
    void Refused(std::string_view Command, bool EmptyLine, TPeerId Peer);
    bool PlayersLimited(const std::string& Address) const;
    int SeatedInAll() const;
    void Tally(Grenzen::TTally& Tally, const std::string& Address, std::string_view What);
    void FlushTallies();
    // The connection leaves its slot, if it holds one.
    void Leave(TPeerId Peer);
    // Puts the connection at Table (no slot); Admitted: it gave (or needs no) password there.
    void MoveTo(TPeerId Peer, TSpieltisch& Table, bool Admitted);
    bool AdmittedAt(const TSpieltisch& Table, const TPlatz& Place) const;
    TSpieltisch& AddTable(std::string Name, const TCourseSet& Set, std::string Password);
    // Removes tables with nobody at them for the grace period; while a loop
    // over tables runs (TBusy), only once it is done.
    void RemoveVacant();
    // A send inside a step, a request or a closing can drop a connection and
    // so call Dropped from within: no table goes while one of these runs.
    class TBusy {
    public:
        explicit TBusy(TPuttzentrale& Server) : FServer(Server) { ++FServer.FBusy; }
        ~TBusy();
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TPuttzentrale& FServer;
    };
    bool Vacant(const TSpieltisch& Table) const;
    void Drop(std::map<std::string, TTableEntry, std::less<>>::iterator It);
    const TCourseSet* FindSet(std::string_view Name) const;

    TLog* FLog;
    TSitzplan FSeats;
    std::vector<TCourseSet> FSets; // the first is the default table's
    TSpieltisch::TSettings FSettings;
    std::string FPassword; // the server's (the default table's); empty: open
    int FMaxTables;
    int FMaxPlayers;
    int FMaxSpectators;                  // over every table
    bool FDownloadsDue = false;          // the loop will call ServeDownloads
    int FBusy = 0;                       // TBusy scopes open
    bool FRemovalDue = false;            // RemoveVacant was asked for while busy
    int FSlice = 0;                      // the slice MoveSlice steps next
    int FNewSlice = 1;                   // the slice of the next table made; the default table's is 0
    std::string FReply;                  // reused for every reply
    std::string FLine;                   // reused for every log line
    std::string FLogLine;                // a request line with its secret left out
    TPeerId FRefreshAfterReply = NoPeer; // SUBSCRIBE's table goes out after its reply
    Ausweis::TGuesses FGuesses;
    std::size_t FMaxPlayersPerAddress;
    bool FLoopbackPlayersLimited;
    Grenzen::TTally FTooManyTally, FWrongTokenTally, FWrongPasswordTally;
    TAbweisungen FRefusals;
    bool FTallied = false;               // the request's refusal went to a tally of its own
    std::unique_ptr<TLogBudget> FBudget; // FLog, when there is a log
    struct TModeration {
        std::string AdminSecret; // empty: ADMIN always refused
        Ausweis::TGuesses Guesses;
        Grenzen::TTally WrongTally, BannedTally;
        std::unordered_set<TPeerId> Admins;
        std::map<std::string, TPeerId, std::less<>> Creators; // table name -> its NEWTABLE's connection
        TSperren Bans;
        std::string BansFile;
        bool BansInStore = false; // the database keeps them, not the file
        TClock WallClock;
        std::map<std::string, std::int64_t, std::less<>> Mutes; // address key -> until (0: for good)
        std::map<std::string, TStumm, std::less<>> KeptMutes;   // the same keys, as they outlast a restart
        std::string MutesFile;
        std::unordered_map<TPeerId, std::int64_t> ShownOut; // connection -> when it is closed
    } FModeration;
    // Made in the constructor's body, once FServer is: their subscriptions hold it by reference.
    TAblage* FStore = nullptr;
    TBestenliste FBoard;
    std::vector<TAblage::TNachbar> FFleet; // the other live servers of the fleet and their tables
    int FAnnounceIn = 0;                   // slice-0 steps until this server's tables are announced again
    std::function<std::pair<std::uint64_t, std::uint64_t>()> FStepCounter;
    std::int64_t FStarted = 0; // Now() at construction: STATUS's uptime
    std::unique_ptr<TSpieltisch> FDefault;
    std::map<std::string, TTableEntry, std::less<>> FTables; // the others, by name
    TServer FServer; // last: it goes first, and closing reports to nobody
    // Downloads under way, by connection: since when (clock ms) and bytes sent.
    struct TFetch {
        std::int64_t Since = 0;
        std::int64_t Bytes = 0;
        bool Started = false;
        std::string Arg; // the chunk request waiting in the queue
    };
    std::unordered_map<TPeerId, TFetch> FFetches;
    std::unordered_map<TPeerId, std::int64_t> FStreamSince; // clock ms of a streamed hole's first chunk
    std::string FChunkLog;                                  // what the log shows of the last chunk reply
};
