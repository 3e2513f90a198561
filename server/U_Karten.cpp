/*
 * Keeps score cards oldest first, each with one Strokes and one Missed entry per hole. Reset fixes
 * the length that new cards get and that Restore demands, so the loops can index by hole without
 * checking each card. In Record and FillMissed a hole leaves Unplayed once: whichever writes
 * first, score or penalty, stays.
 */
#include "U_Karten.h"

#include <algorithm>
#include <limits>

void TKarten::Reset(int Holes) {
    FHoles = std::max(Holes, 1);
    FCards.clear();
}

TKarten::TKarte* TKarten::Lookup(std::string_view Name) {
    for (TKarte& c : FCards)
        if (c.Name == Name)
            return &c;
    return nullptr;
}

const std::vector<std::int32_t>* TKarten::Find(std::string_view Name) const {
    for (const TKarte& c : FCards)
        if (c.Name == Name)
            return &c.Strokes;
    return nullptr;
}

std::vector<std::int32_t>& TKarten::Card(std::string_view Name,
                                         const std::function<bool(std::string_view)>& Seated) {
    if (TKarte* c = Lookup(Name))
        return c->Strokes;
    // When everyone is seated nobody is evicted, and the list grows past MaxCards. An empty Seated
    // counts everyone as gone.
    if (FCards.size() >= MaxCards) {
        const auto gone = std::find_if(FCards.begin(), FCards.end(),
                                       [&](const TKarte& c) { return !Seated || !Seated(c.Name); });
        if (gone != FCards.end())
            FCards.erase(gone);
    }
    FCards.push_back(TKarte{std::string(Name), std::vector<std::int32_t>(std::size_t(FHoles), Unplayed),
                            std::vector<bool>(std::size_t(FHoles), false)});
    // The reference holds only until a card is next added or removed.
    return FCards.back().Strokes;
}

void TKarten::Rename(std::string_view From, std::string_view To) {
    if (From == To || !Lookup(From))
        return;
    std::erase_if(FCards, [&](const TKarte& c) { return c.Name == To; });
    // The erase can shift the cards, so From is looked up again.
    Lookup(From)->Name = To;
}

void TKarten::Record(std::string_view Name, int Hole, std::int32_t Strokes) {
    TKarte* c = Lookup(Name);
    if (!c || Hole < 0 || Hole >= FHoles)
        return;
    std::int32_t& s = c->Strokes[std::size_t(Hole)];
    if (s == Unplayed)
        s = Strokes;
}

void TKarten::FillMissed(std::string_view Name, int Upto, std::int32_t Limit) {
    TKarte* c = Lookup(Name);
    if (!c)
        return;
    for (int h = 0; h < std::min(Upto, FHoles); ++h)
        if (c->Strokes[std::size_t(h)] == Unplayed) {
            c->Strokes[std::size_t(h)] = Penalty(h, Limit);
            c->Missed[std::size_t(h)] = true;
        }
}

std::int32_t TKarten::Penalty(int Hole, std::int32_t Limit) const {
    if (Hole < 0 || Hole >= FHoles)
        return 1;
    // At the largest int32 the limit itself is returned, as adding 1 would overflow.
    if (Limit > 0)
        return Limit < std::numeric_limits<std::int32_t>::max() ? Limit + 1 : Limit;
    // Starting at 0 keeps Unplayed (-1) out of the maximum: 3, 5 and -1 give 6, all unplayed gives
    // 1.
    std::int32_t worst = 0;
    for (const TKarte& c : FCards)
        if (!c.Missed[std::size_t(Hole)])
            worst = std::max(worst, c.Strokes[std::size_t(Hole)]);
    return worst < std::numeric_limits<std::int32_t>::max() ? worst + 1 : worst;
}

void TKarten::Restore(int Holes, std::vector<TKarte> Cards) {
    Reset(Holes);
    std::erase_if(Cards, [&](const TKarte& c) {
        return c.Strokes.size() != std::size_t(FHoles) || c.Missed.size() != std::size_t(FHoles);
    });
    // The surplus is cut from the front, where the oldest are: of 1002 cards the first two go.
    if (Cards.size() > MaxCards)
        Cards.erase(Cards.begin(), Cards.end() - std::ptrdiff_t(MaxCards));
    FCards = std::move(Cards);
}
