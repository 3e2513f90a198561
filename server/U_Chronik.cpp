/*
 * Turns finished holes and cards into records for the store and the board. SetCourse has to run
 * before HoleOver and PassOver and again at each change of set, since both stamp its name and
 * digest on their records. Each of the two reads the clock once, so all records of one call carry
 * the same time. Store and board are tested separately: either may be missing.
 */
#include "U_Chronik.h"

#include "U_Kurspaket.h"

#include <algorithm>
#include <chrono>
#include <limits>

TChronik::TChronik(TAblage* Store, TBestenliste* Board, std::string Table, TWallClock Clock)
    : FStore(Store), FBoard(Board), FTable(std::move(Table)), FClock(std::move(Clock)) {
    if (!FClock)
        FClock = [] {
            return std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
        };
}

std::string TChronik::DigestOf(const TKurssatz& Set) {
    std::string list;
    // A changed par or a swapped order alters the list and so the digest, which gives that set a
    // board of its own.
    for (const TBahn& h : Set.Holes())
        list += h.Digest + " " + std::to_string(h.Par) + "\n";
    return Kurspaket::Digest(list);
}

void TChronik::SetCourse(const std::string& Name, const TKurssatz& Set) {
    FSet = Name;
    FDigest = DigestOf(Set);
    FPars.clear();
    for (const TBahn& h : Set.Holes())
        FPars.push_back(h.Par);
    if (FBoard)
        FBoard->SetCurrent(FSet, FDigest);
}

void TChronik::HoleOver(int Hole, const std::vector<TErgebnis>& Results) {
    // Before the first SetCourse FPars is empty, so every hole is out of range and nothing is
    // written.
    if (!FStore || Hole < 0 || std::size_t(Hole) >= FPars.size())
        return;
    const std::int64_t now = FClock();
    for (const TErgebnis& r : Results)
        FStore->Write(TLoch{FTable, FSet, FDigest, Hole + 1, r.Name, r.Strokes, FPars[std::size_t(Hole)],
                            r.Holed, now});
}

void TChronik::PassOver(const TKarten& Cards) {
    const std::int64_t now = FClock();
    for (const TKarten::TKarte& card : Cards.All()) {
        TRunde round{FTable, FSet, FDigest, card.Name, 0, 0, true, now};
        std::int64_t sum = 0; // 36 holes of the largest penalty would overflow 32 bits
        // Strokes of 3, unplayed and 7, the last one missed, give a sum of 10, Holes 1 and Whole
        // false. A Missed list shorter than Strokes counts as not missed for the rest.
        for (std::size_t h = 0; h < card.Strokes.size(); ++h) {
            const bool missed = h < card.Missed.size() && card.Missed[h];
            if (card.Strokes[h] == TKarten::Unplayed) {
                round.Whole = false;
                continue;
            }
            sum += card.Strokes[h];
            round.Holes += missed ? 0 : 1;
            round.Whole = round.Whole && !missed;
        }
        round.Strokes = std::int32_t(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
        if (round.Holes == 0)
            continue; // at the table for none of it
        if (FStore)
            FStore->Write(round);
        if (FBoard)
            FBoard->Add(round);
    }
}
