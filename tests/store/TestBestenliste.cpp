/*
 * Feeds finished rounds to a leaderboard in memory and checks the board of one set, a player's
 * best per set, and the dates shown. Rounds are kept apart by set and by digest, and the digest
 * that is current for a set decides which of them its board shows. Most expectations compare the
 * text from Format, where an entry reads rank, name, strokes and date.
 */
#include "U_Bestenliste.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t Day = 86'400'000;
constexpr std::int64_t Jan3 = 1'798'934'400'000; // 2027-01-03 00:00 UTC

TRunde Round(const std::string& Name, int Strokes, std::int64_t Finished, const std::string& Set = "platz",
             const std::string& Digest = "d1", bool Whole = true) {
    return {"main", Set, Digest, Name, Strokes, 9, Whole, Finished};
}

TEST(Leaderboard, BestFirstTiesShareTheRankEarlierFirst) {
    TBestenliste b;
    b.Add(Round("Dora", 33, Jan3));
    b.Add(Round("Cara", 31, Jan3 + 2 * Day));
    b.Add(Round("Bert", 31, Jan3 + Day));
    b.Add(Round("Anna", 30, Jan3 + 3 * Day));
    b.Add(Round("Emil", 31, Jan3 + Day)); // same time as Bert: by name
    // Ranks count the rounds ahead: three rounds of 31 share rank 2, so Dora comes fifth, not
    // third.
    EXPECT_EQ(TBestenliste::Format(b.Board("platz")),
              " 1,Anna,30,2027-01-06 2,Bert,31,2027-01-04 2,Emil,31,2027-01-04 2,Cara,31,2027-01-05"
              " 5,Dora,33,2027-01-03");
}

TEST(Leaderboard, TenRoundsOfAnyoneAndOnlyWholeOnes) {
    TBestenliste b;
    // Strokes fall from 40 to 29, so the board keeps 29 to 38 and drops 39 and 40. One player may
    // fill every place.
    for (int i = 0; i < 12; ++i)
        b.Add(Round("Anna", 40 - i, Jan3 + i));
    b.Add(Round("Late", 1, Jan3, "platz", "d1", false)); // missed a hole: no round for the board
    const auto board = b.Board("platz");
    ASSERT_EQ(board.size(), TBestenliste::BoardSize);
    EXPECT_EQ(board.front().Strokes, 29);
    EXPECT_EQ(board.back().Strokes, 38);
    EXPECT_EQ(board.back().Rank, 10);
    EXPECT_TRUE(b.Board("elsewhere").empty());
}

TEST(Leaderboard, ChangedHolesStartANewBoard) {
    TBestenliste b;
    b.Add(Round("Old", 20, Jan3, "platz", "d1"));
    b.Add(Round("New", 30, Jan3 + Day, "platz", "d2"));
    // Without a word from the server the newest digest is current.
    EXPECT_EQ(TBestenliste::Format(b.Board("platz")), " 1,New,30,2027-01-04");
    // A digest set as current beats the newest one, so the older round shows again. If it has no
    // rounds, the board is empty and does not fall back to another digest.
    b.SetCurrent("platz", "d1");
    EXPECT_EQ(TBestenliste::Format(b.Board("platz")), " 1,Old,20,2027-01-03");
    b.SetCurrent("platz", "d3"); // played here, no round yet
    EXPECT_TRUE(b.Board("platz").empty());
}

TEST(Leaderboard, PersonalBestPerSetWithItsRank) {
    TBestenliste b;
    b.Add(Round("Anna", 35, Jan3));
    b.Add(Round("Anna", 32, Jan3 + Day));
    b.Add(Round("Anna", 32, Jan3 + 2 * Day)); // a tie later: the first one stays her best
    b.Add(Round("Bert", 31, Jan3));
    b.Add(Round("Bert", 31, Jan3 + Day));
    b.Add(Round("Anna", 3, Jan3, "eins", "e"));
    // Both of Bert's rounds of 31 count ahead of Anna's 32, hence rank 3. Here an entry carries
    // the set in place of the player.
    EXPECT_EQ(TBestenliste::Format(b.Best("Anna")), " 1,eins,3,2027-01-03 3,platz,32,2027-01-04");
    EXPECT_TRUE(b.Best("anna").empty()); // names are bytes: no case folding
}

TEST(Leaderboard, DatesInUtc) {
    // The -1 case needs division that rounds down: -1 / 86'400'000 truncates to day 0 and would
    // print 1970-01-01.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "1970-01-01"},
        {Jan3 - 1, "2027-01-02"},
        {Jan3, "2027-01-03"},
        {951'782'400'000, "2000-02-29"},
        {951'868'800'000, "2000-03-01"},
        {-1, "1969-12-31"},
    };
    for (const auto& [ms, date] : cases)
        EXPECT_EQ(TBestenliste::Date(ms), date) << ms;
}

} // namespace
