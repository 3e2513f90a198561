// The client started with an address or an invitation link, and its
// Einladen button.
#include "ClientWindow.h"
#include "TestServer.h"
#include "TestWait.h"
#include "U_Lobby.h"
#include "U_Serverlisten.h"
#include "U_Spieltisch.h"
#include "U_Wiederverbindungsfeld.h"
#include "U_Zuletzt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window whose settings remember Nickname (none: nothing remembered), in
// its own folder or in File.
struct TStarted {
    TStarted(std::uint16_t Port, const std::string& CourseDir, const QString& Nickname, QString File = {},
             bool Lobby = false) {
        const QString file = File.isEmpty() ? Config.filePath("Puttpartie.conf") : File;
        if (!Nickname.isEmpty())
            QSettings(file, QSettings::IniFormat).setValue("Anmeldung/Spitzname", Nickname);
        TForm1::TOptions options{Port, CourseDir, 5000, {}, {}, {}, GameRoom, file, {}};
        options.Lobby = Lobby; // as the program runs
        Form = std::make_unique<TForm1>(options);
        Form->ShowMessage = [this](const QString& Message) { Messages.push_back(Message); };
        Form->show();
    }
    QTemporaryDir Config;
    std::unique_ptr<TForm1> Form;
    std::vector<QString> Messages;
};

// A link or a bare address joins at once under the remembered name, and the
// window's link names the server and the table the link named.
TEST(GuiInvite, StartedWithALinkJoinsUnderTheRememberedName) {
    TServerFixture s{TServerFixture::Running()};
    TLine host(*s.Server, 999);
    ASSERT_EQ(host.Ask("NEWTABLE tisch_1"), "00 OK"); // it stays while host is at it
    const std::string port = std::to_string(s.Port());
    struct TCase {
        std::string Target;
        std::string Table;
        QString Nickname;
    } cases[] = {
        {"puttpartie://127.0.0.1:" + port + "/tisch_1", "tisch_1", "Emma"},
        {"127.0.0.1:" + port, "", "Paul"},
        {"puttpartie://[::1]:" + port, "", "Lina"},
    };
    for (const auto& c : cases) {
        TStarted w(0 /* the link's port counts */, s.Dir.path().toStdString(), c.Nickname);
        w.Form->ConnectTo(c.Target);
        ASSERT_TRUE(WaitUntil([&] { return w.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }))
            << c.Target;
        const TSpieltisch* table = s.Server->FindTable(c.Table.empty() ? "main" : c.Table);
        ASSERT_NE(table, nullptr);
        EXPECT_NE(table->FindByName(c.Nickname.toStdString()), TPuttzentrale::NoSlot) << c.Target;
        EXPECT_EQ(w.Form->InvitedTable(), c.Table);
        const std::string address = c.Target.find("::1") != std::string::npos ? "[::1]" : "127.0.0.1";
        const QString link = QString::fromStdString("puttpartie://" + address + ":" + port +
                                                    (c.Table.empty() ? "" : "/" + c.Table));
        EXPECT_EQ(w.Form->InviteLink(), link);
        QTest::mouseClick(w.Form->B_Einladen, Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), link);
        EXPECT_EQ(w.Messages, std::vector<QString>{}) << c.Target;
    }
}

// Without a name of the user's own the window connects and waits in the
// nickname box; nothing is joined under "Gast".
TEST(GuiInvite, WithoutARememberedNameOnlyTheNameIsAsked) {
    TServerFixture s{TServerFixture::Running()};
    TStarted w(3000, s.Dir.path().toStdString(), {});
    w.Form->ConnectTo("puttpartie://127.0.0.1:" + std::to_string(s.Port()));
    EXPECT_EQ(w.Form->Session().GetPhase(), TSitzung::TPhase::Connected);
    EXPECT_TRUE(w.Form->T_Nickname->isEnabled());
    Settle(300);
    EXPECT_EQ(s.Log.Requests("HELLO"), 0);
    EXPECT_EQ(w.Form->Session().GetPhase(), TSitzung::TPhase::Connected);
    EXPECT_EQ(w.Messages, std::vector<QString>{});
}

// Rule: a bad link is told and connects nowhere, not even to a server whose
// address it holds.
TEST(GuiInvite, BadLinksAreToldAndConnectNowhere) {
    TScriptedServer s;
    bool connected = false;
    s.Reply = [&](const std::string&) {
        connected = true;
        return std::string();
    };
    const std::string port = std::to_string(s.Port());
    const std::string bad[] = {
        "puttpartie://127.0.0.1:" + port + "/zu/viel",
        "puttpartie://127.0.0.1:" + port + "/tisch?pw=x",
        "puttpartie://127.0.0.1:0",
        "puttpartie://127.0.0.1:" + port + "/t%C3%BC",
        "puttpartie://user@127.0.0.1:" + port,
        "puttpartie:127.0.0.1:" + port,
        "127.0.0.1:99999",
    };
    TStarted w(s.Port(), {}, "Emma");
    for (const std::string& link : bad) {
        w.Messages.clear();
        w.Form->T_Server->setText("vorher");
        w.Form->ConnectTo(link);
        EXPECT_EQ(w.Messages.size(), 1u) << link;
        EXPECT_EQ(w.Form->Session().GetPhase(), TSitzung::TPhase::Login) << link;
        EXPECT_EQ(w.Form->T_Server->text(), "vorher") << link;
    }
    Settle(200);
    EXPECT_FALSE(connected);
    EXPECT_TRUE(s.Lines.empty());
}

// The login offers the server played last: a double click joins there
// again, Entfernen takes it off for good.
TEST(GuiInvite, RecentServersOpenAgainAndCanBeRemoved) {
    TServerFixture::TOptions o = TServerFixture::Running();
    o.RejoinGrace = 0; // the first window's player goes with it
    TServerFixture s(o);
    TLine host(*s.Server, 999);
    ASSERT_EQ(host.Ask("NEWTABLE tisch"), "00 OK"); // it stays while host is at it
    const QTemporaryDir config;
    const QString file = config.filePath("Puttpartie.conf");
    const std::string address = "127.0.0.1:" + std::to_string(s.Port());
    {
        TStarted first(3000, s.Dir.path().toStdString(), "Emma", file);
        EXPECT_EQ(first.Form->W_Zuletzt->Count(), 0);
        first.Form->ConnectTo("puttpartie://" + address + "/tisch");
        ASSERT_TRUE(
            WaitUntil([&] { return first.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
        EXPECT_FALSE(first.Form->W_Zuletzt->isVisible());
    }
    const TSpieltisch* table = s.Server->FindTable("tisch");
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return table->FindByName("Emma") == TPuttzentrale::NoSlot; }));
    TStarted second(3000, s.Dir.path().toStdString(), {}, file);
    ASSERT_EQ(second.Form->W_Zuletzt->Count(), 1);
    EXPECT_TRUE(second.Form->W_Zuletzt->isVisible());
    ASSERT_EQ(second.Form->Zuletzt().Entries().size(), 1u);
    EXPECT_EQ(second.Form->Zuletzt().Entries()[0].Address.toStdString(), address);
    EXPECT_EQ(second.Form->Zuletzt().Entries()[0].Table, "tisch");
    second.Form->T_Server->clear();
    QListWidget* list = second.Form->W_Zuletzt->L_Server;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(second.Form->T_Server->text().toStdString(), address);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(
        WaitUntil([&] { return second.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_NE(table->FindByName("Emma"), TPuttzentrale::NoSlot);
    second.Form->Session().Leave();
    TStarted third(3000, {}, {}, file);
    third.Form->W_Zuletzt->L_Server->setCurrentRow(0);
    QTest::mouseClick(third.Form->W_Zuletzt->B_Entfernen, Qt::LeftButton);
    EXPECT_EQ(third.Form->W_Zuletzt->Count(), 0);
    EXPECT_FALSE(third.Form->W_Zuletzt->B_Entfernen->isEnabled());
    EXPECT_EQ(TStarted(3000, {}, {}, file).Form->W_Zuletzt->Count(), 0);
}

// Rule: a restarted client gets its ball and strokes back: the token it took
// outlives the window, and the server still keeps the dropped player.
TEST(GuiInvite, RestartedClientGetsItsBallBack) {
    TServerFixture s{TServerFixture::Running()};
    const QTemporaryDir config;
    const QString file = config.filePath("Puttpartie.conf");
    const std::string link = "puttpartie://127.0.0.1:" + std::to_string(s.Port());
    TBallPos before;
    {
        TStarted first(3000, s.Dir.path().toStdString(), "Emma", file);
        first.Form->ConnectTo(link);
        ASSERT_TRUE(
            WaitUntil([&] { return first.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
        ASSERT_TRUE(WaitUntil([&] { return !first.Form->Session().TokenFor("Emma").empty(); }));
        first.Form->Session().Start();
        ASSERT_TRUE(WaitUntil([&] { return first.Form->Session().MayShoot(); }));
        ASSERT_TRUE(first.Form->Session().Shoot({40, 25}));
        const int slot = s.Server->FindByName("Emma");
        ASSERT_NE(slot, TPuttzentrale::NoSlot);
        ASSERT_TRUE(WaitUntil([&] { return first.Form->Session().MayShoot(); })) << "the ball came to rest";
        before = s.Server->Player(slot).Pos;
    } // closed, as a crash would: the server keeps Emma
    ASSERT_TRUE(WaitUntil([&] { return !s.Server->Kept().empty(); }));
    ASSERT_EQ(s.Server->Kept().front().Shots, 1);

    // Another device under the name is told why, and for how long.
    {
        TStarted other(3000, s.Dir.path().toStdString(), "Emma");
        other.Form->ConnectTo(link);
        ASSERT_TRUE(WaitUntil([&] { return !other.Messages.empty(); }));
        EXPECT_TRUE(other.Messages[0].startsWith("Dein Platz wird noch ")) << other.Messages[0].toStdString();
        EXPECT_TRUE(other.Messages[0].contains("nur dieses Gerät")) << other.Messages[0].toStdString();
    }

    TStarted second(3000, s.Dir.path().toStdString(), {}, file);
    second.Form->ConnectTo(link);
    ASSERT_TRUE(WaitUntil([&] { return second.Form->Session().MayShoot(); }));
    const int slot = s.Server->FindByName("Emma");
    ASSERT_NE(slot, TPuttzentrale::NoSlot);
    EXPECT_EQ(s.Server->Player(slot).Shots, 1);
    EXPECT_EQ(s.Server->Player(slot).Pos.X, before.X);
    EXPECT_EQ(s.Server->Player(slot).Pos.Y, before.Y);
    EXPECT_TRUE(s.Server->Kept().empty());
    EXPECT_EQ(second.Messages, std::vector<QString>{});
}

// Rule: when the server drops the connection during a game, the window
// shows the countdown and is back on its ball, strokes and all, without a
// button pressed.
TEST(GuiInvite, DroppedByTheServerTheWindowComesBackByItself) {
    TServerFixture s{TServerFixture::Running()};
    TStarted w(3000, s.Dir.path().toStdString(), "Emma");
    w.Form->ConnectTo("puttpartie://127.0.0.1:" + std::to_string(s.Port()));
    ASSERT_TRUE(WaitUntil([&] { return w.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    ASSERT_TRUE(WaitUntil([&] { return !w.Form->Session().TokenFor("Emma").empty(); }));
    w.Form->Session().Start();
    ASSERT_TRUE(WaitUntil([&] { return w.Form->Session().MayShoot(); }));
    ASSERT_TRUE(w.Form->Session().Shoot({30, 20}));
    ASSERT_TRUE(WaitUntil([&] { return w.Form->Session().MayShoot(); }));
    const int slot = s.Server->FindByName("Emma");
    const TBallPos before = s.Server->Player(slot).Pos;

    bool countdown = false;
    w.Form->Session().OnPhase = [&, previous = w.Form->Session().OnPhase](TSitzung::TPhase Phase) {
        countdown = countdown || (Phase == TSitzung::TPhase::Reconnecting && w.Form->W_Wieder->isVisible());
        previous(Phase);
        countdown = countdown || w.Form->W_Wieder->isVisible();
    };
    for (TPeerId id = 0; id < 64; ++id)
        if (s.Server->Transport().Has(id))
            s.Server->Transport().Close(id, "test");
    ASSERT_TRUE(WaitUntil([&] { return countdown; }));
    ASSERT_TRUE(WaitUntil([&] { return w.Form->Session().MayShoot(); }));
    EXPECT_FALSE(w.Form->W_Wieder->isVisible());
    const int back = s.Server->FindByName("Emma");
    ASSERT_NE(back, TPuttzentrale::NoSlot);
    EXPECT_EQ(s.Server->Player(back).Shots, 1);
    EXPECT_EQ(s.Server->Player(back).Pos.X, before.X);
    EXPECT_EQ(s.Server->Player(back).Pos.Y, before.Y);
    EXPECT_TRUE(w.Form->InGame());
    EXPECT_EQ(w.Messages, std::vector<QString>{});
}

// Rule: a link's table is where the player sits, on a server with tables;
// the game view's link names it again.
TEST(GuiInvite, LinkWithATableSeatsThePlayerThere) {
    TServerFixture s{TServerFixture::Running()};
    TLine host(*s.Server, 1);
    ASSERT_EQ(host.Ask("NEWTABLE tisch_1"), "00 OK");
    TStarted w(3000, s.Dir.path().toStdString(), "Emma", {}, true);
    const std::string link = "puttpartie://127.0.0.1:" + std::to_string(s.Port()) + "/tisch_1";
    w.Form->ConnectTo(link);
    ASSERT_TRUE(WaitUntil([&] { return w.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }))
        << (w.Messages.empty() ? std::string() : w.Messages.back().toStdString());
    const TSpieltisch* table = s.Server->FindTable("tisch_1");
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->FindByName("Emma"), TPuttzentrale::NoSlot);
    EXPECT_EQ(s.Server->DefaultTable().FindByName("Emma"), TPuttzentrale::NoSlot);
    EXPECT_EQ(w.Form->InviteLink().toStdString(), link);

    // Without a remembered name the lobby waits with the link's table selected.
    TStarted first(3000, s.Dir.path().toStdString(), {}, {}, true);
    first.Form->ConnectTo(link);
    ASSERT_TRUE(WaitUntil([&] { return first.Form->Session().GetPhase() == TSitzung::TPhase::Lobby; }));
    EXPECT_EQ(first.Form->W_Lobby->Selected(), std::optional<std::string>("tisch_1"));

    TStarted gone(3000, s.Dir.path().toStdString(), "Paul", {}, true);
    gone.Form->ConnectTo("puttpartie://127.0.0.1:" + std::to_string(s.Port()) + "/weg");
    ASSERT_TRUE(WaitUntil([&] { return !gone.Messages.empty(); }));
    EXPECT_EQ(gone.Messages[0], "Diesen Tisch gibt es nicht mehr.");
    EXPECT_NE(gone.Form->Session().GetPhase(), TSitzung::TPhase::WaitingRoom);
}

} // namespace
