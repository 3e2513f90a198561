// The score cards of one pass through the course set: each player's strokes
// on each hole, by nickname, so that a player who leaves and comes back
// during the pass finds their card again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TKarten {
public:
    static constexpr std::int32_t Unplayed = -1;
    // Cards of players no longer at the table are kept up to this many.
    static constexpr std::size_t MaxCards = 1000;

    // A new pass over Holes holes: every card is forgotten.
    void Reset(int Holes);
    int Holes() const { return FHoles; }

    // Name's strokes per hole; nullptr for a name without a card.
    const std::vector<std::int32_t>* Find(std::string_view Name) const;
    // The card of Name, made when it has none. Seated says who is at the
    // table: when too many cards are kept, the oldest of someone not seated
    // goes.
    std::vector<std::int32_t>& Card(std::string_view Name,
                                    const std::function<bool(std::string_view)>& Seated);

    // A player's new nickname takes their card along; a card the new name
    // had is forgotten.
    void Rename(std::string_view From, std::string_view To);
    // Strokes on Hole for Name, unless the card has a value there already.
    void Record(std::string_view Name, int Hole, std::int32_t Strokes);
    // Every hole before Upto that Name has not played counts as missed.
    void FillMissed(std::string_view Name, int Upto, std::int32_t Limit);

    // What a missed hole counts: Limit + 1 with a stroke limit (Limit > 0),
    // else the worst score played on that hole + 1 (other missed holes do not
    // count), 1 when nobody played it.
    std::int32_t Penalty(int Hole, std::int32_t Limit) const;

    struct TKarte {
        std::string Name;
        std::vector<std::int32_t> Strokes;
        std::vector<bool> Missed; // the value is a penalty, not a score
    };
    // Every card, oldest first: for the results and the saved table.
    const std::vector<TKarte>& All() const { return FCards; }
    // The cards of a saved table, over Holes holes; cards of another length are left out.
    void Restore(int Holes, std::vector<TKarte> Cards);

private:
    TKarte* Lookup(std::string_view Name);

    int FHoles = 1;
    std::vector<TKarte> FCards; // oldest first
};
