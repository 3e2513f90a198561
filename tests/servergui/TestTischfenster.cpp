// The server window's tables: the list with its counts, the players of the
// selected table with their addresses, closing a table over real connections.
#include "TestCourse.h"
#include "TestNet.h"
#include "U_Gui_Server.h"
#include "U_Puttzentrale.h"
#include "U_Tischfenster.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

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
    options.SettingsFile = dir.filePath("Puttzentrale.conf");
    TForm1 form(options);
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
    EXPECT_EQ(a.Ask("NEWTABLE wald - geheim"), "00 OK");
    EXPECT_EQ(a.Ask("JOIN Anna"), "01 clBlue test.bmp");
    EXPECT_EQ(b.Ask("JOIN Bea"), "01 clBlue test.bmp");
    ASSERT_TRUE(WaitUntil([&] { return tables->T_Tische->topLevelItemCount() == 2; }));
    EXPECT_EQ(Row(tables->T_Tische->topLevelItem(0)), (QStringList{"main", "1", "0", "1/1", "offen"}));
    EXPECT_EQ(Row(tables->T_Tische->topLevelItem(1)), (QStringList{"wald", "1", "0", "1/1", "privat"}));
    EXPECT_EQ(tables->L_Stand->text(), "Tische: 2 · Spieler: 2");
    // The default table is chosen first and cannot be closed.
    EXPECT_EQ(Row(tables->T_Spieler->topLevelItem(0)), (QStringList{"Bea", QString::fromStdString(b.Id())}));
    EXPECT_FALSE(tables->B_Schliessen->isEnabled());

    tables->T_Tische->setCurrentItem(tables->T_Tische->topLevelItem(1));
    ASSERT_EQ(tables->T_Spieler->topLevelItemCount(), 1);
    EXPECT_EQ(Row(tables->T_Spieler->topLevelItem(0)), (QStringList{"Anna", QString::fromStdString(a.Id())}));
    tables->Refresh();
    EXPECT_EQ(tables->T_Tische->currentItem()->text(0), "wald") << "the selection survives a refresh";
    ASSERT_TRUE(tables->B_Schliessen->isEnabled());
    QTest::mouseClick(tables->B_Schliessen, Qt::LeftButton);
    std::string line;
    ASSERT_TRUE(a.NextLine(line));
    EXPECT_EQ(line, "40 TABLE CLOSED");
    EXPECT_EQ(a.Ask("GETPLAYERS"), "04 Bea");
    EXPECT_EQ(tables->T_Tische->topLevelItemCount(), 1);
    EXPECT_TRUE(b.Silent(100));

    form.B_ResetServerClick();
    ASSERT_TRUE(WaitUntil([&] { return tables->T_Tische->topLevelItemCount() == 0; }));
}

} // namespace
