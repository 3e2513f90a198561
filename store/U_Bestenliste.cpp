/*
 * Sorts finished rounds into boards by course set and digest and answers rank questions from
 * memory. Add keeps three views of a board in step: the best rounds, a count of rounds per stroke
 * total, and each name's best round. Board and Best let Current choose the digest and take ranks
 * from the counts, so a rank holds even for a round that has dropped out of the top list.
 */
#include "U_Bestenliste.h"

#include "U_Zahlen.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace {

// Finished decides only between equal Strokes, and Name only when both are equal. This is a strict
// order, as upper_bound needs.
bool Before(const TRunde& A, const TRunde& B) {
    return std::tie(A.Strokes, A.Finished, A.Name) < std::tie(B.Strokes, B.Finished, B.Name);
}

} // namespace

void TBestenliste::Add(const TRunde& Round) {
    if (!Round.Whole)
        return;
    TTafel& board = FBoards[Round.Set][Round.Digest];
    board.Newest = std::max(board.Newest, Round.Finished);
    ++board.Strokes[Round.Strokes]; // a count, not a list: a start adds every round ever kept
    auto& top = board.Top;
    // A round that ties completely goes behind those already there; Top stays sorted, so the one
    // entry too many is its last and worst.
    top.insert(std::upper_bound(top.begin(), top.end(), Round, Before), Round);
    if (top.size() > BoardSize)
        top.pop_back();
    auto [best, fresh] = board.Best.try_emplace(Round.Name, Round);
    if (!fresh && Before(Round, best->second))
        best->second = Round;
}

void TBestenliste::SetCurrent(std::string_view Set, std::string_view Digest) {
    FCurrent.insert_or_assign(std::string(Set), std::string(Digest));
}

const TBestenliste::TTafel* TBestenliste::Current(std::string_view Set) const {
    const auto set = FBoards.find(Set);
    if (set == FBoards.end())
        return nullptr;
    // A digest given to SetCurrent wins even when it has no rounds yet: the result is then null,
    // not an older course's board.
    if (const auto current = FCurrent.find(Set); current != FCurrent.end()) {
        const auto board = set->second.find(current->second);
        return board == set->second.end() ? nullptr : &board->second;
    }
    const TTafel* newest = nullptr;
    for (const auto& [digest, board] : set->second)
        if (!newest || board.Newest > newest->Newest)
            newest = &board;
    return newest;
}

int TBestenliste::RankOf(const TTafel& Board, std::int32_t Strokes) const {
    std::int64_t fewer = 0;
    // The map ascends by strokes, so the loop stops at the first total not below Strokes. With
    // counts 30:1, 31:2, 33:1, a 33 gets 1 + 3 = 4.
    for (auto it = Board.Strokes.begin(); it != Board.Strokes.end() && it->first < Strokes; ++it)
        fewer += it->second;
    return int(std::min<std::int64_t>(1 + fewer, INT32_MAX));
}

std::vector<TBestenliste::TEintrag> TBestenliste::Board(std::string_view Set) const {
    std::vector<TEintrag> out;
    if (const TTafel* board = Current(Set))
        for (const TRunde& r : board->Top)
            out.push_back({RankOf(*board, r.Strokes), r.Name, r.Strokes, r.Finished});
    return out;
}

std::vector<TBestenliste::TEintrag> TBestenliste::Best(std::string_view Name) const {
    std::vector<TEintrag> out;
    for (const auto& [set, boards] : FBoards) {
        const TTafel* board = Current(set);
        if (!board)
            continue;
        if (const auto best = board->Best.find(std::string(Name)); best != board->Best.end())
            out.push_back(
                {RankOf(*board, best->second.Strokes), set, best->second.Strokes, best->second.Finished});
    }
    return out;
}

std::string TBestenliste::Date(std::int64_t Ms) {
    // Days to the civil date (proleptic Gregorian), valid for every int64 day count we can meet.
    std::int64_t days = Ms / 86'400'000 - (Ms % 86'400'000 < 0 ? 1 : 0);
    // Counts from 1 March of year 0, so that a leap day falls at the end of its year. Ms = -1 is
    // day -1, here 719467: era 4, doe 135079, yoe 369, doy 305, mp 9, which gives 1969-12-31.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    std::string out;
    Protokoll::AppendInteger(out, year);
    for (const std::int64_t part : {month, day}) {
        out += part < 10 ? "-0" : "-";
        Protokoll::AppendInteger(out, part);
    }
    return out;
}

std::string TBestenliste::Format(const std::vector<TEintrag>& Entries) {
    std::string out;
    for (const TEintrag& e : Entries) {
        out += ' ';
        Protokoll::AppendInteger(out, e.Rank);
        out += ',';
        out += e.Name;
        out += ',';
        Protokoll::AppendInteger(out, e.Strokes);
        out += ',';
        out += Date(e.Finished);
    }
    return out;
}
