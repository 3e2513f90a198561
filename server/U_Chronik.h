// What a table's games leave behind: each player's result on each hole as
// the hole ends, and each player's round once the pass through the set is
// over, written to the store and added to the best rounds at once.
//
// A round is a card at the end of a pass: its strokes summed (a missed
// hole's penalty included), the holes played, and whether it is whole
// (every hole played, none missed): only whole rounds reach the board.
#pragma once

#include "U_Ablage.h"
#include "U_Bestenliste.h"
#include "U_Karten.h"
#include "U_Kurssatz.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TChronik {
public:
    // Milliseconds since 1970, UTC: the dates on the board.
    using TWallClock = std::function<std::int64_t()>;

    // Store and Board may be null (a table that keeps nothing); both outlive the chronicle.
    TChronik(TAblage* Store, TBestenliste* Board, std::string Table, TWallClock Clock = {});

    // The set the table plays from now on, by the name COURSES gives it; its board becomes the current one.
    void SetCourse(const std::string& Name, const TKurssatz& Set);
    const std::string& SetName() const { return FSet; }
    const std::string& SetDigest() const { return FDigest; }
    // The set's identity for the board: SHA-256 over each hole's digest and par, in order.
    static std::string DigestOf(const TKurssatz& Set);

    struct TErgebnis {
        std::string Name; // wire bytes
        std::int32_t Strokes;
        bool Holed; // else lifted
    };
    // Hole (from 0) is over: the players who finished it.
    void HoleOver(int Hole, const std::vector<TErgebnis>& Results);
    // The pass is over: every card is a round.
    void PassOver(const TKarten& Cards);

private:
    TAblage* FStore;
    TBestenliste* FBoard;
    std::string FTable;
    TWallClock FClock;
    std::string FSet;
    std::string FDigest;
    std::vector<int> FPars;
};
