// Best rounds in the window: a round played on the real server reaches the
// lobby's Bestenliste, the board and the player's own best per set.
#include "ClientWindow.h"
#include "TestCourse.h"
#include "TestServer.h"
#include "TestWait.h"
#include "U_Ablage.h"
#include "U_Bestenlistenfenster.h"
#include "U_Datenbankadresse.h"
#include "U_Lobby.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Rows(const QTableWidget* Table) {
    std::vector<std::string> rows;
    for (int r = 0; r < Table->rowCount(); ++r) {
        std::string row;
        for (int c = 0; c < 3; ++c)
            row += (c ? " " : "") + Table->item(r, c)->text().toStdString();
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(GuiBestenliste, ARoundPlayedShowsOnTheLobbysBoard) {
    QTemporaryDir dir;
    TAblage::TOptions store;
    store.Address = *ParseDatabaseAddress("sqlite:" + dir.filePath("putt.sqlite").toStdString()).Address;
    store.Server = ":0";
    TAblage ablage(store);
    TServerFixture::TOptions options;
    options.Course = HoleCourse();
    options.Rules.MaxStrokes = 1;
    options.Rules.ShotClock = 0;
    options.Store = &ablage;
    TServerFixture s{options};

    // Anna holes out in one, Bert is lifted at the limit: the pass is over.
    TLine anna(*s.Server, 1), bert(*s.Server, 2);
    for (const auto& [line, name] : {std::pair{&anna, "Anna"}, {&bert, "Bert"}}) {
        ASSERT_EQ(line->Ask("HELLO 1.0"), "00 OK");
        ASSERT_EQ(line->Ask(std::string("JOIN ") + name).rfind("01 ", 0), 0u);
    }
    ASSERT_EQ(anna.Ask("START"), "00 OK");
    ASSERT_EQ(anna.Ask("SHOT 40 0"), "00 OK");
    ASSERT_EQ(bert.Ask("SHOT 0 40"), "00 OK");
    for (int i = 0; i < 500; ++i) {
        s.Server->MoveBalls();
        s.Now += 50;
    }
    const std::string set = s.Server->DefaultTable().SetName();

    QTemporaryDir config;
    TCourseDir course;
    TForm1::TOptions o{
        s.Port(), course.Path(), 5000, {}, {}, {}, GameRoom, config.filePath("Puttpartie.conf"), {}};
    o.Lobby = true;
    TForm1 form(o);
    form.show();
    form.T_Server->setText("127.0.0.1");
    form.T_Nickname->setText("Bert");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::Lobby; }));

    QTest::mouseClick(form.W_Lobby->B_Bestenliste, Qt::LeftButton);
    TBestenlistenfenster* board = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (board = form.findChild<TBestenlistenfenster*>()) && board->isVisible(); }));
    EXPECT_EQ(Rows(board->L_Board), (std::vector<std::string>{"1 Anna 1", "2 Bert 2"}));
    EXPECT_EQ(Rows(board->L_Own), std::vector<std::string>{"2 " + set + " 2"});
    EXPECT_TRUE(board->OwnTitle->text().contains("Bert"));
    // The own rows on the board are marked, the others not.
    EXPECT_NE(board->L_Board->item(1, 1)->background(), board->L_Board->item(0, 1)->background());

    // Asked again with another name, the same dialog shows that name's rounds.
    board->close();
    form.T_Nickname->setText("Zoe");
    QTest::mouseClick(form.W_Lobby->B_Bestenliste, Qt::LeftButton);
    ASSERT_TRUE(
        WaitUntil([&] { return (board = form.findChild<TBestenlistenfenster*>()) && board->isVisible(); }));
    EXPECT_EQ(board->L_Board->rowCount(), 2);
    EXPECT_EQ(board->L_Own->rowCount(), 0);
}

TEST(GuiBestenliste, PersonalBestIsARoundOfTodayWithTheBestStrokes) {
    const std::vector<TRangPlatz> own{{3, "wald", 30, "2027-01-02"}, {1, "see", 25, "2027-01-03"}};
    EXPECT_TRUE(IsPersonalBest(own, 25, "2027-01-03"));
    EXPECT_FALSE(IsPersonalBest(own, 30, "2027-01-03")); // an older best on another set
    EXPECT_FALSE(IsPersonalBest(own, 26, "2027-01-03")); // today's round, but not the best
    EXPECT_FALSE(IsPersonalBest({}, 25, "2027-01-03"));
}
