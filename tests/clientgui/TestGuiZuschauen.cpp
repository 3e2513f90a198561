// Watching and chatting in the window, against the real server: Zuschauen
// shows the course without a slot, chat goes out on Enter and is shown to
// everyone, and the spectator may join later.
#include "ClientWindow.h"
#include "TestServer.h"
#include "TestWait.h"
#include "U_Chatfeld.h"
#include "U_Spielflaeche.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(GuiZuschauen, WatchChatAndJoinLater) {
    TServerFixture s{TServerFixture::Running()};
    TWindow anna(s.Port(), s.Dir.path().toStdString());
    anna.Join("Anna");
    QTest::mouseClick(anna.Form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(anna.WaitReadyToShoot());

    TWindow zoe(s.Port(), s.Dir.path().toStdString());
    QTest::mouseClick(zoe.Form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return zoe.Form.B_Zuschauen->isEnabled(); }));
    zoe.Form.T_Nickname->setText("Zoe");
    QTest::mouseClick(zoe.Form.B_Zuschauen, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return zoe.Form.Session().GetPhase() == TSitzung::TPhase::Watching; }));
    ASSERT_TRUE(WaitUntil([&] { return !zoe.Form.BackBuffer().isNull(); }));
    EXPECT_EQ(zoe.Form.BackBuffer().size(), anna.Form.BackBuffer().size());
    EXPECT_TRUE(zoe.Form.F_Chat->isVisible());
    EXPECT_TRUE(zoe.Form.B_Join->isEnabled());
    EXPECT_FALSE(zoe.Form.B_Zuschauen->isEnabled());
    EXPECT_EQ(s.Server->Spectators(), 1);
    EXPECT_EQ(s.Server->FindByName("Zoe"), TPuttzentrale::NoSlot);
    // The players see that someone watches; the spectator's login panel leaves the course free.
    EXPECT_TRUE(WaitUntil([&] { return anna.Form.L_Zuschauer->text() == "1 Zuschauer"; }));
    EXPECT_TRUE(anna.Form.L_Zuschauer->isVisible());
    EXPECT_GE(zoe.Form.W_Feld->y(), zoe.Form.P_Spielstart->geometry().bottom());
    EXPECT_EQ(zoe.Form.W_Feld->Fit().Scale, 1.0) << "the band comes on top of the hole's size";

    zoe.Form.F_Chat->T_Chat->setText(QString::fromUtf8("Schöner Schlag"));
    QTest::keyClick(zoe.Form.F_Chat->T_Chat, Qt::Key_Return);
    EXPECT_TRUE(zoe.Form.F_Chat->T_Chat->text().isEmpty());
    EXPECT_TRUE(WaitUntil([&] {
        return anna.Form.F_Chat->M_Chat->toPlainText() ==
               QString::fromUtf8("Zoe (Zuschauer): Schöner Schlag");
    }));
    // The server's refusal of a second line within the second is shown where chat is.
    QTest::keyClicks(zoe.Form.F_Chat->T_Chat, "noch einer");
    QTest::keyClick(zoe.Form.F_Chat->T_Chat, Qt::Key_Return);
    EXPECT_TRUE(
        WaitUntil([&] { return zoe.Form.F_Chat->M_Chat->toPlainText().contains("Nicht so schnell"); }));
    EXPECT_EQ(zoe.Form.F_Chat->T_Chat->text(), "noch einer") << "the refused line is back in the box";

    QTest::mouseClick(zoe.Form.B_Join, Qt::LeftButton);
    ASSERT_TRUE(zoe.WaitReadyToShoot());
    EXPECT_NE(s.Server->FindByName("Zoe"), TPuttzentrale::NoSlot);
    EXPECT_EQ(s.Server->Spectators(), 0);
    EXPECT_EQ(zoe.Form.W_Feld->y(), 0) << "a player's course has no band above it";
    EXPECT_TRUE(WaitUntil([&] { return !anna.Form.L_Zuschauer->isVisible(); }));
    EXPECT_EQ(s.Log.Requests("GETPOSITIONS"), 0);
    EXPECT_TRUE(zoe.Messages.empty());
}
