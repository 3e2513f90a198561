// The best rounds, kept in memory so that BOARD and BEST answer at once,
// whatever the database is doing. Filled from the database at the start
// and by every round that ends.
//
// A board belongs to a course set by name and digest: a set whose holes
// changed starts a board of its own. The set's current board is the one of
// the digest the server plays (SetCurrent), else the newest seen.
//
// Order: fewer strokes first; equal strokes the earlier round first, then
// the name's bytes. Ranks are shared: rounds with equal strokes have the
// same rank, and the next rank counts them all ("1, 2, 2, 4"). A name may
// be on a board more than once: the board is of rounds, not of players.
// Only whole rounds count (every hole of the pass played, none missed).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One finished round: a pass through a course set.
struct TRunde {
    std::string Table;
    std::string Set; // the set's name (UTF-8)
    std::string Digest;
    std::string Name; // nickname, wire bytes (Latin-1)
    std::int32_t Strokes = 0;
    std::int32_t Holes = 0;
    bool Whole = false;
    std::int64_t Finished = 0; // ms since 1970, UTC
};

class TBestenliste {
public:
    static constexpr std::size_t BoardSize = 10;

    struct TEintrag {
        int Rank;
        std::string Name; // the player's on a board, the set's in Best
        std::int32_t Strokes;
        std::int64_t Finished;
    };

    void Add(const TRunde& Round);
    // The digest this server plays under Set's name.
    void SetCurrent(std::string_view Set, std::string_view Digest);

    // The BoardSize best rounds on Set's current board.
    std::vector<TEintrag> Board(std::string_view Set) const;
    // Name's best round on each set's current board (sets by name), each
    // with its rank there.
    std::vector<TEintrag> Best(std::string_view Name) const;

    // " <rank>,<name>,<strokes>,<yyyy-mm-dd>" for each entry; the name is
    // wire bytes and may hold commas, so a reader takes the first field and
    // the last two.
    static std::string Format(const std::vector<TEintrag>& Entries);
    // yyyy-mm-dd of a time in ms since 1970, UTC.
    static std::string Date(std::int64_t Ms);

private:
    struct TTafel {
        std::vector<TRunde> Top;                      // at most BoardSize, in board order
        std::map<std::int32_t, std::int64_t> Strokes; // whole rounds by their strokes: ranks
        std::map<std::string, TRunde> Best;           // by name
        std::int64_t Newest = 0;
    };
    const TTafel* Current(std::string_view Set) const;
    int RankOf(const TTafel& Board, std::int32_t Strokes) const;

    // By set name, then digest.
    std::map<std::string, std::map<std::string, TTafel>, std::less<>> FBoards;
    std::map<std::string, std::string, std::less<>> FCurrent;
};
