// One table: one game with its players, kept players, round, course set and
// hole, cards, shot clock and stroke limit, subscribers and chat. It knows
// no connection beyond the seat map it reads and the transport its pushes go
// through; requests reach it through the server's handlers (U_Puttzentrale.h
// has the rules).
#pragma once

#include "U_Abo.h"
#include "U_Aufnahme.h"
#include "U_Chronik.h"
#include "U_Karten.h"
#include "U_Kurssatz.h"
#include "U_Log.h"
#include "U_Protokoll.h"
#include "U_Server.h"
#include "U_Sitzplan.h"
#include "U_Spieler.h"
#include "U_Spielfeld.h"
#include "U_Tischstand.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TKursdienst;

class TSpieltisch {
public:
    static constexpr int NoSlot = TSitzplan::NoSlot;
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
        // Brought back from the database, which keeps only the token's hash:
        // the first JOIN with a token of that hash makes it the Token.
        std::string TokenHash{};
    };

    // What every table of a server shares.
    struct TSettings {
        std::int64_t GraceMs = 0;
        TRoundRules Rules{};
        std::size_t MaxPlayersPerAddress = 0; // kept players with a token per address; 0: any number
        bool LoopbackPlayersLimited = false;
    };

    // Set and Downloads (the course set called SetName) outlive the table;
    // Password empty: an open table.
    TSpieltisch(std::string Name, std::string SetName, const TKurssatz& Set, TKursdienst& Downloads,
                std::string Password, const TSettings& Settings, TServer& Server, const TSitzplan& Seats,
                TLog* Log);

    const std::string& Name() const { return FName; }
    // The default table's lines in the log carry no name, as before there were tables.
    bool Default() const { return FName == Protokoll::DefaultTable; }
    const std::string& Password() const { return FPassword; }
    bool Private() const { return !FPassword.empty(); }
    const std::string& SetName() const { return FSetName; }

    // What is due, then one motion step of every rolling ball.
    void Step();
    // Forgets kept players whose grace period is over and ends a game whose
    // table has been empty for it.
    void CheckClock();
    // Starts, keeps or stops the shot clock after the table may have changed.
    void UpdateShotClock();

    const TPlayer& Player(int Slot) const { return FPlayers.at(std::size_t(Slot)); }
    const TPlayerTable& Players() const { return FPlayers; }
    TPhase Phase() const { return FPhase; }
    bool Started() const { return FPhase == TPhase::Playing; }
    const std::vector<TKept>& Kept() const { return FKept; }
    const TSpielfeld& Course() const { return FCourse; }
    const TKurssatz& Set() const { return *FSet; }
    TKursdienst& Downloads() const { return *FDownloads; }
    int HoleIndex() const { return FHole; }
    const TBahn& CurrentHole() const { return FSet->Hole(FHole); }
    std::string HoleTitle() const;
    const TKarten& Cards() const { return FCards; }
    const TRoundRules& Rules() const { return FRules; }
    std::int64_t ShotClockDue() const { return FShotClock.Due(); }
    int FindByName(std::string_view Name) const;
    // Occupied slots.
    int Seated() const;
    // Subscribed connections without a slot here.
    int Spectators() const;
    TAbo& Abo() { return FAbo; }
    const TAbo& Abo() const { return FAbo; }
    std::string_view RoundWord() const;

    // The kept player with this name, nullptr for none.
    const TKept* FindKept(std::string_view Name) const;
    // Forgets the kept player with this name (a kick): false for none.
    bool ForgetKept(std::string_view Name);
    // Seats Nickname in the free Slot; Back, taken from the kept list, brings
    // their ball and strokes back. Reply gets JOIN's answer.
    void Seat(int Slot, std::string_view Nickname, const std::string& Id, const TKept* Back,
              std::string& Reply);
    // JOIN of a kept player: their kept record goes into a free slot.
    void SeatKept(std::string_view Nickname, const std::string& Id, std::string& Reply);
    // The slot a newcomer (or a kept player by Name) would take; NoSlot when full.
    int SlotFor(std::string_view Name) const;
    void Rename(int Slot, std::string_view Nickname, std::string& Reply);
    // The connection in Slot is gone; it played from Address. KeepForReturn false: the
    // table is closing, nobody is kept for a return.
    void Leave(int Slot, const std::string& Address, bool KeepForReturn = true);
    // START's reply.
    void Start(std::string& Reply);
    // An accepted shot of Slot's player; false when the ball rests (too weak to roll).
    bool Shoot(int Slot, double X, double Y);
    std::string& Token(int Slot) { return FToken[std::size_t(Slot)]; }

    // The poll lists, built once per change.
    enum class TList { Colors, Players, Positions, Shots };
    const std::string& List(TList Kind);
    void Card(std::string& Reply) const;

    static constexpr std::int64_t Never = INT64_MAX;

    // Results go to Store and Board from now on (both may be null; both outlive the table).
    void SetRecords(TAblage* Store, TBestenliste* Board);
    // The table changed since the last snapshot and no ball rolls: one is due.
    bool SnapshotDue() const { return FDirty && !AnyRolling(); }
    // The state to keep (U_Tischstand.h); Saved clears SnapshotDue.
    TTischstand Snapshot() const;
    void Saved() { FDirty = false; }
    // A restarted server's table as it was: everyone who sat or was kept is
    // kept (a seated player for the whole grace period); false with Why
    // when the state belongs to other holes.
    bool Restore(const TTischstand& State, std::string& Why);
    // Whether Token is the one of the kept player Name, kept as a token or,
    // restored, as its hash; a hash that matches becomes the token.
    bool KeptTokenMatches(std::string_view Name, std::string_view Token);

    // An event of the table for the log: Name (wire bytes) and our text.
    void Note(std::string_view Name, std::string_view Text);
    // The log line's beginning for this table's lines: "[name] ", empty at the default table.
    void AppendPrefix(std::string& Line) const;

private:
    std::int64_t Now() const { return FServer.Now(); }
    bool PlayersLimited(const std::string& Address) const;
    void Keep(const TPlayer& Player, int Slot, const std::string& Token, const std::string& Address);
    // Makes room in the kept list for one more of Address (with a token or without).
    void MakeKeepRoom(bool Token, const std::string& Address);
    void CheckRoundOver();
    void NextHole();
    void RecordHole();
    void ToHole(int Index);
    bool IsSeated(std::string_view Name) const { return FindByName(Name) != NoSlot; }
    bool LiftAtStrokeLimit();
    std::optional<std::string_view> LoneAtRest() const;
    void LiftByClock();
    void Lift(std::string_view Name, std::int32_t& Shots, bool& Lifted, std::string_view Why);
    void TableEmptied();
    bool TableEmpty() const;
    void Schedule();
    void Changed();
    bool AnyRolling() const;

    std::string FName;
    std::string FSetName;
    std::string FPassword;
    TServer& FServer;
    const TSitzplan& FSeats;
    TLog* FLog;
    TPlayerTable FPlayers;
    const TKurssatz* FSet;
    TKursdienst* FDownloads;
    int FHole = 0;
    TSpielfeld FCourse; // the current hole's
    TKarten FCards;
    std::int32_t FMaxStrokes;
    std::int64_t FGrace; // milliseconds
    TPhase FPhase = TPhase::Waiting;
    std::vector<TKept> FKept;
    std::int64_t FEmptyUntil = Never; // while a game is on: when an empty table ends it
    std::int64_t FNextDue = Never;    // the earliest of FEmptyUntil, the shot clock and every Until
    std::array<std::string, 4> FLists;
    std::array<bool, 4> FListValid{};
    TRoundRules FRules;
    TShotClock FShotClock;
    std::size_t FMaxPlayersPerAddress;
    bool FLoopbackPlayersLimited;
    TAbo FAbo;
    std::array<std::string, Protokoll::MaxPlayers + 1> FToken; // each slot's token, empty before GETTOKEN
    std::string FLine;
    std::unique_ptr<TChronik> FChronik;
    bool FDirty = false; // changed since the last snapshot
};
