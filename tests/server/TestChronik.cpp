// What a table leaves behind: holes and rounds in the store, whole rounds on the board.
#include "TestCourse.h"
#include "U_Chronik.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Both holes use the same picture and the folder is named alike each time, so two sets made here
// can differ only in SecondPar. The list file has a line of picture name and par for each hole,
// and it is closed before Load so that its text is on disk.
TKurssatz TwoHoles(const QTemporaryDir& Dir, int SecondPar = 3) {
    const QString folder = Dir.filePath("platz");
    QDir().mkpath(folder);
    HoleCourse().save(folder + "/a.bmp", "BMP");
    HoleCourse().save(folder + "/b.bmp", "BMP");
    QFile list(folder + "/bahnen.txt");
    EXPECT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QByteArray("a.bmp 2\nb.bmp ") + QByteArray::number(SecondPar) + "\n");
    list.close();
    return TKurssatz::Load(folder.toStdString());
}

TEST(Chronicle, HolesAndRoundsReachStoreAndBoard) {
    QTemporaryDir dir;
    const TKurssatz set = TwoHoles(dir);
    TAblage::TOptions o;
    o.Address = *ParseDatabaseAddress("sqlite:" + dir.filePath("putt.sqlite").toStdString()).Address;
    // Milliseconds since 1970: 1,798,934,400 s are 20,821 whole days, so midnight UTC on
    // 2027-01-03, the date the board lines must show.
    constexpr std::int64_t Jan3 = 1'798'934'400'000;
    {
        TAblage store(o);
        TBestenliste board;
        TChronik chronik(&store, &board, "main", [] { return Jan3; });
        chronik.SetCourse(set.Title(), set);
        TKarten cards;
        cards.Reset(2);
        const auto seated = [](std::string_view) { return true; };
        for (const char* name : {"Anna", "Bert", "Cara", "Dora"})
            cards.Card(name, seated);
        chronik.HoleOver(0, {{"Anna", 2, true}, {"Bert", 11, false}, {"Dora", 3, true}});
        cards.Record("Anna", 0, 2);
        cards.Record("Bert", 0, 11);
        cards.Record("Dora", 0, 3);
        cards.FillMissed("Cara", 1, 10); // came for the second hole only
        chronik.HoleOver(1, {{"Anna", 4, true}, {"Bert", 3, true}, {"Cara", 1, true}});
        for (const auto& [name, strokes] : {std::pair{"Anna", 4}, {"Bert", 3}, {"Cara", 1}})
            cards.Record(name, 1, strokes);
        // Dora left before the second hole: her card has a hole unplayed.
        chronik.PassOver(cards);
        // Anna has 2 + 4 = 6 and Bert 11 + 3 = 14. Cara's first hole was filled in and Dora's
        // second is unplayed, so neither has a whole round to list.
        EXPECT_EQ(TBestenliste::Format(board.Board(set.Title())),
                  " 1,Anna,6,2027-01-03 2,Bert,14,2027-01-03");
        ASSERT_TRUE(store.Flush(10000));
    }
    TAblage store(o);
    std::optional<std::vector<TRunde>> rounds;
    // TakeRounds gives nothing until the reopened store has its rounds ready, so this polls for up
    // to 500 times 10 ms.
    for (int i = 0; i < 500 && !rounds; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        rounds = store.TakeRounds();
    ASSERT_TRUE(rounds);
    ASSERT_EQ(rounds->size(), 2u); // the whole ones
    TBestenliste again;
    for (const TRunde& r : *rounds) {
        EXPECT_EQ(r.Digest, TChronik::DigestOf(set));
        EXPECT_EQ(r.Holes, 2);
        again.Add(r);
    }
    EXPECT_EQ(TBestenliste::Format(again.Board(set.Title())), " 1,Anna,6,2027-01-03 2,Bert,14,2027-01-03");
}

TEST(Chronicle, ASetWithOtherParsIsAnotherBoard) {
    QTemporaryDir a, b;
    EXPECT_NE(TChronik::DigestOf(TwoHoles(a, 3)), TChronik::DigestOf(TwoHoles(b, 4)));
    QTemporaryDir c;
    // Writing to a again replaces its files. The folders a and c have different paths, so equal
    // digests show that the path does not count.
    EXPECT_EQ(TChronik::DigestOf(TwoHoles(a, 3)), TChronik::DigestOf(TwoHoles(c, 3)));
}

} // namespace
