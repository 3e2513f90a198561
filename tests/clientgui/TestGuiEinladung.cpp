// The client started with an address or an invitation link, and its
// Einladen button.
#include "ClientWindow.h"
#include "TestServer.h"
#include "TestWait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window whose settings remember Nickname (none: nothing remembered).
struct TStarted {
    TStarted(std::uint16_t Port, const std::string& CourseDir, const QString& Nickname) {
        const QString file = Config.filePath("Puttpartie.conf");
        if (!Nickname.isEmpty())
            QSettings(file, QSettings::IniFormat).setValue("Anmeldung/Spitzname", Nickname);
        Form =
            std::make_unique<TForm1>(TForm1::TOptions{Port, CourseDir, 5000, {}, {}, {}, GameRoom, file, {}});
        Form->ShowMessage = [this](const QString& Message) { Messages.push_back(Message); };
        Form->show();
    }
    QTemporaryDir Config;
    std::unique_ptr<TForm1> Form;
    std::vector<QString> Messages;
};

// A link or a bare address joins at once under the remembered name, and the
// window's link names the server and the link's table.
TEST(GuiInvite, StartedWithALinkJoinsUnderTheRememberedName) {
    TServerFixture s{TServerFixture::Running()};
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
        EXPECT_NE(s.Server->FindByName(c.Nickname.toStdString()), TPuttzentrale::NoSlot) << c.Target;
        EXPECT_EQ(w.Form->InvitedTable(), c.Table);
        const std::string host = c.Target.find("::1") != std::string::npos ? "[::1]" : "127.0.0.1";
        const QString link = QString::fromStdString("puttpartie://" + host + ":" + port +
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

} // namespace
