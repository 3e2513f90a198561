// The server window's tables: the list with its counts, the players of the
// selected table with their addresses, closing a table over real connections.
#include "TestCourse.h"
#include "TestNet.h"
#include "U_Gui_Server.h"
#include "U_Puttzentrale.h"
#include "U_Tischfenster.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The texts of a row's cells. A null item gives an empty list, so a missing row fails the
// comparison instead of crashing the test.
QStringList Row(const QTreeWidgetItem* Item) {
    QStringList cells;
    for (int c = 0; Item && c < Item->columnCount(); ++c)
        cells << Item->text(c);
    return cells;
}

TEST(Tischfenster, ListsTablesWithPlayersAndClosesOne) {
    QTemporaryDir dir;
    const QString course = dir.filePath("test.bmp");
    ASSERT_TRUE(QFile::copy(ShippedCourse(), course));
    TForm1::TOptions options;
    options.Port = 0;
    options.CoursePath = course.toStdString();
    // Keeps the settings in the test's own folder, so that a run neither reads nor changes those
    // of the user.
    options.SettingsFile = dir.filePath("Puttzentrale.conf");
    TForm1 form(options);
    // Opened before the server runs, so that the list is first seen without a server and then has
    // to follow its start.
    QTest::mouseClick(form.B_Tische, Qt::LeftButton);
    TTischfenster* tables = form.Tischfenster();
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->T_Tische->topLevelItemCount(), 0);
    EXPECT_EQ(tables->L_Stand->text(), "Der Server läuft nicht");
    EXPECT_FALSE(tables->B_Schliessen->isEnabled());

    form.B_StartServerClick();
    ASSERT_NE(form.Server(), nullptr);
    const std::uint16_t port = form.Server()->Transport().ListeningPort();
    TTestConnection a(port), b(port);
    // Creating the table also puts this connection at it, so Anna joins "wald" while Bea joins the
    // default table.
    EXPECT_EQ(a.Ask("NEWTABLE wald - geheim"), "00 OK");
    EXPECT_EQ(a.Ask("JOIN Anna"), "01 clBlue test.bmp");
    // Blue a second time: each table hands out its colours from the beginning.
    EXPECT_EQ(b.Ask("JOIN Bea"), "01 clBlue test.bmp");
    // No Refresh is called here, so the window has to pick up the new table by itself.
    ASSERT_TRUE(WaitUntil([&] { return tables->T_Tische->topLevelItemCount() == 2; }));
    EXPECT_EQ(Row(tables->T_Tische->topLevelItem(0)), (QStringList{"main", "1", "0", "1/1", "offen"}));
    EXPECT_EQ(Row(tables->T_Tische->topLevelItem(1)), (QStringList{"wald", "1", "0", "1/1", "privat"}));
    EXPECT_EQ(tables->L_Stand->text(), "Tische: 2 · Spieler: 2");
    // The default table is chosen first and cannot be closed.
    EXPECT_EQ(Row(tables->T_Spieler->topLevelItem(0)), (QStringList{"Bea", QString::fromStdString(b.Id())}));
    EXPECT_FALSE(tables->B_Schliessen->isEnabled());

    tables->T_Tische->setCurrentItem(tables->T_Tische->topLevelItem(1));
    // Checked without waiting: choosing a table has to fill the player list at once.
    ASSERT_EQ(tables->T_Spieler->topLevelItemCount(), 1);
    EXPECT_EQ(Row(tables->T_Spieler->topLevelItem(0)), (QStringList{"Anna", QString::fromStdString(a.Id())}));
    tables->Refresh();
    EXPECT_EQ(tables->T_Tische->currentItem()->text(0), "wald") << "the selection survives a refresh";
    ASSERT_TRUE(tables->B_Schliessen->isEnabled());
    QTest::mouseClick(tables->B_Schliessen, Qt::LeftButton);
    std::string line;
    // Anna did not ask for this line; the server sends it on its own when the table closes.
    ASSERT_TRUE(a.NextLine(line));
    EXPECT_EQ(line, "40 TABLE CLOSED");
    // Her connection survives and is back at the default table, where only Bea is listed: being
    // moved there does not make her a player.
    EXPECT_EQ(a.Ask("GETPLAYERS"), "04 Bea");
    EXPECT_EQ(tables->T_Tische->topLevelItemCount(), 1);
    // A player at another table must hear nothing of the closing.
    EXPECT_TRUE(b.Silent(100));

    form.B_ResetServerClick();
    ASSERT_TRUE(WaitUntil([&] { return tables->T_Tische->topLevelItemCount() == 0; }));
}

// The operator's buttons act on the selected player over real connections.
TEST(Tischfenster, KicksBansAndMutesTheSelectedPlayer) {
    QTemporaryDir dir;
    const QString course = dir.filePath("test.bmp");
    ASSERT_TRUE(QFile::copy(ShippedCourse(), course));
    TForm1::TOptions options;
    options.Port = 0;
    options.CoursePath = course.toStdString();
    options.SettingsFile = dir.filePath("Puttzentrale.conf");
    TForm1 form(options);
    QTest::mouseClick(form.B_Tische, Qt::LeftButton);
    TTischfenster* w = form.Tischfenster();
    ASSERT_NE(w, nullptr);
    form.B_StartServerClick();
    ASSERT_NE(form.Server(), nullptr);
    const std::uint16_t port = form.Server()->Transport().ListeningPort();
    // Each player comes from a loopback address of her own, so that a ban on one address does not
    // hit the other.
    TTestConnection anna(port, "127.0.0.1", "127.0.0.2"), bea(port, "127.0.0.1", "127.0.0.3");
    EXPECT_EQ(anna.Ask("JOIN Anna"), "01 clBlue test.bmp");
    EXPECT_EQ(bea.Ask("JOIN Bea"), "01 clYellow test.bmp");
    // Refreshes by hand, so that the rows can be used without waiting.
    w->Refresh();
    ASSERT_EQ(w->T_Spieler->topLevelItemCount(), 2);
    EXPECT_FALSE(w->B_Hinauswerfen->isEnabled()) << "nobody chosen yet";

    w->T_Spieler->setCurrentItem(w->T_Spieler->topLevelItem(1));
    // The same button switches both ways: the first click mutes Bea, the second one lifts it, and
    // the caption names the next action.
    QTest::mouseClick(w->B_Stummschalten, Qt::LeftButton);
    EXPECT_EQ(bea.Ask("CHAT hallo"), "51 MUTED");
    // value(2) gives an empty text if the row has no such column, so the check fails cleanly.
    EXPECT_EQ(Row(w->T_Spieler->currentItem()).value(2), "stumm") << "selection and state after the refresh";
    EXPECT_EQ(w->B_Stummschalten->text(), "Stummschaltung aufheben");
    QTest::mouseClick(w->B_Stummschalten, Qt::LeftButton);
    EXPECT_EQ(bea.Ask("CHAT hallo"), "00 OK");

    w->T_Spieler->setCurrentItem(w->T_Spieler->topLevelItem(0));
    // The reason has to reach the player at the end of the KICKED line.
    w->E_Grund->setText("Bitte fair bleiben");
    QTest::mouseClick(w->B_Hinauswerfen, Qt::LeftButton);
    std::string line;
    ASSERT_TRUE(anna.NextLine(line));
    EXPECT_EQ(line, "61 KICKED Bitte fair bleiben");
    EXPECT_TRUE(anna.WaitClosed(5000));
    ASSERT_EQ(w->T_Spieler->topLevelItemCount(), 1);

    // With Anna gone, Bea has moved up to the first row.
    w->T_Spieler->setCurrentItem(w->T_Spieler->topLevelItem(0));
    // Without this, Anna's reason would be sent to Bea as well and the bare line expected below
    // would not match.
    w->E_Grund->clear();
    w->E_Minuten->setValue(5);
    QTest::mouseClick(w->B_Sperren, Qt::LeftButton);
    ASSERT_TRUE(bea.NextLine(line));
    EXPECT_EQ(line, "61 KICKED");
    // The first comes from Bea's banned address, the second from the one next to it, which shows
    // that the ban covers no neighbours.
    TTestConnection again(port, "127.0.0.1", "127.0.0.3"), other(port, "127.0.0.1", "127.0.0.4");
    // The refusal comes without any request from the client.
    ASSERT_TRUE(again.NextLine(line));
    EXPECT_EQ(line, "51 BANNED");
    EXPECT_EQ(other.Ask("HELLO 1.0"), "00 OK");
    ASSERT_EQ(form.Server()->Bans().All().size(), 1u);
    EXPECT_EQ(form.Server()->Bans().All()[0].Who, "Betreiber");
}

} // namespace
