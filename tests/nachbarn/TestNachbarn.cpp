// Servers on the local network through a real responder: the server's
// announcement and the client's list, with avahi-daemon confined to loopback.
#include "Responder.h"
#include "TestCourse.h"
#include "TestNet.h"
#include "TestServer.h"
#include "TestWait.h"
#include "U_Ansage.h"
#include "U_Gui_Client.h"
#include "U_Nachbarn.h"
#include "U_Serverlisten.h"

#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

using TNachbar = TNachbarn::TNachbar;

// One responder for the whole program: libdbus reads the system bus's
// address once a process, so every test talks to the same bus.
class TResponderEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Responder.reset(); }
    static inline std::unique_ptr<TResponder> Responder;
};
[[maybe_unused]] const auto* const Environment =
    ::testing::AddGlobalTestEnvironment(new TResponderEnvironment);

TResponder& SharedResponder() {
    if (!TResponderEnvironment::Responder)
        TResponderEnvironment::Responder = std::make_unique<TResponder>();
    return *TResponderEnvironment::Responder;
}

std::optional<TNachbar> Named(const TNachbarn& List, const std::string& Name) {
    const std::vector<TNachbar> found = List.Found();
    const auto it =
        std::find_if(found.begin(), found.end(), [&](const TNachbar& n) { return n.Name == Name; });
    return it == found.end() ? std::nullopt : std::optional<TNachbar>(*it);
}

bool Says(const std::vector<std::string>& Lines, const std::string& Part) {
    return std::any_of(Lines.begin(), Lines.end(),
                       [&](const std::string& l) { return l.find(Part) != std::string::npos; });
}

TEST(Nachbarn, TxtRecordReadsBackAndOddRecordsChangeNothing) {
    TAnsage::TDaten d{"x", 3000, 4, 17, true};
    TNachbar n;
    TNachbarn::ReadTxt(TAnsage::TxtRecord(d), n);
    EXPECT_EQ(n.Version, "1.0");
    EXPECT_EQ(n.Tables, 4);
    EXPECT_EQ(n.Players, 17);
    EXPECT_TRUE(n.Private);
    TNachbar odd;
    TNachbarn::ReadTxt({"players=-1", "tables=9999999999", "access=maybe", "v", "=", "players=3x", "tables="},
                       odd);
    EXPECT_EQ(odd, TNachbar{});
}

// Rule: a server announced through the platform's responder is found with
// its port and figures, the figures follow the game, and it leaves the list
// when it stops. Without a responder both sides say so once and carry on.
TEST(Nachbarn, AnnouncedServerIsFoundLiveThroughARealResponder) {
    TResponder& responder = SharedResponder();
    ASSERT_TRUE(responder.Running()) << "the test's own DNS-SD responder: " << responder.Error();

    TServerFixture s{TServerFixture::Running()};
    std::atomic<int> changes{0};
    TNachbarn list([&] { ++changes; });
    TAnsage::TDaten d = TAnsage::Of(*s.Server, false);
    d.Name = "Testplatz " + std::to_string(s.Port());
    auto ansage = std::make_unique<TAnsage>(d);
    std::vector<std::string> said;
    const auto tick = [&] {
        TAnsage::TDaten now = TAnsage::Of(*s.Server, false);
        now.Name = d.Name;
        for (std::string& l : ansage->Tick(now))
            said.push_back(std::move(l));
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
            tick();
            return ansage->Announced();
        },
        20000))
        << testing::PrintToString(said);
    // The responder's thread may tell it a moment after the flag is up: ticked until it is said.
    EXPECT_TRUE(WaitUntil([&] {
        tick();
        return Says(said, "angek\u00fcndigt als \u201eTestplatz");
    })) << testing::PrintToString(said);
    ASSERT_TRUE(WaitUntil([&] { return Named(list, d.Name).has_value(); }, 20000));
    TNachbar n = *Named(list, d.Name);
    EXPECT_EQ(n.Port, s.Port());
    EXPECT_EQ(n.Players, 0);
    EXPECT_FALSE(n.Private);
    EXPECT_EQ(n.Version, "1.0");
    EXPECT_EQ(list.Stand(), TNachbarn::TStand::Running);

    TLine anna(*s.Server, 1);
    EXPECT_EQ(anna.Ask("HELLO 1.0"), "00 OK");
    ASSERT_EQ(anna.Ask("JOIN Anna").rfind("01 ", 0), 0u);
    ASSERT_TRUE(WaitUntil(
        [&] {
            tick();
            return Named(list, d.Name) && Named(list, d.Name)->Players == 1;
        },
        20000));

    ansage.reset();
    EXPECT_TRUE(WaitUntil([&] { return !Named(list, d.Name); }, 20000));

    // The responder goes: the list says so, a new announcement says so once.
    responder.StopAvahi();
    EXPECT_TRUE(WaitUntil([&] { return list.Stand() == TNachbarn::TStand::NoResponder; }, 20000));
    said.clear();
    ansage = std::make_unique<TAnsage>(d);
    for (int i = 0; i < 5; ++i) {
        tick();
        Settle(50);
    }
    EXPECT_EQ(std::count_if(
                  said.begin(), said.end(),
                  [](const std::string& l) { return l.find("Kein mDNS-Responder") != std::string::npos; }),
              1)
        << testing::PrintToString(said);
    // And comes back: the announcement and the list take it up by themselves.
    ASSERT_TRUE(responder.StartAvahi()) << responder.Error();
    EXPECT_TRUE(WaitUntil(
        [&] {
            tick();
            return ansage->Announced();
        },
        20000));
    EXPECT_TRUE(WaitUntil([&] { return Named(list, d.Name).has_value(); }, 20000));
}

// The login's "Im lokalen Netz" fills by itself; a double click joins there.
TEST(Nachbarn, LoginListsTheServerAndADoubleClickJoins) {
    TResponder& responder = SharedResponder();
    ASSERT_TRUE(responder.Running()) << "the test's own DNS-SD responder: " << responder.Error();
    TServerFixture s{TServerFixture::Running()};
    TAnsage::TDaten d = TAnsage::Of(*s.Server, true);
    d.Name = "Fensterplatz " + std::to_string(s.Port());
    TAnsage ansage(d);

    const QTemporaryDir config;
    TForm1::TOptions options;
    options.CourseFallbackDir = s.Dir.path().toStdString();
    options.SettingsFile = config.filePath("Puttpartie.conf");
    TForm1 form(options);
    std::vector<QString> messages;
    form.ShowMessage = [&](const QString& m) { messages.push_back(m); };
    form.show();
    form.T_Nickname->setText("Lina");
    QListWidget* rows = form.W_Nachbarn->L_Server;
    int row = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            ansage.Tick(d);
            for (int i = 0; i < form.W_Nachbarn->Count(); ++i)
                if (rows->item(i)->text().startsWith(QString::fromStdString(d.Name)))
                    row = i;
            return row >= 0;
        },
        20000));
    EXPECT_TRUE(rows->item(row)->text().contains("0 Spieler")) << rows->item(row)->text().toStdString();
    EXPECT_TRUE(rows->item(row)->text().contains("mit Passwort")) << rows->item(row)->text().toStdString();
    const QPoint at = rows->visualItemRect(rows->item(row)).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form.T_Server->text().toStdString(), "127.0.0.1:" + std::to_string(s.Port()));
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form.Session().GetPhase(), TSitzung::TPhase::Connected); // no remembered name: the box waits
    QTest::mouseClick(form.B_Join, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }))
        << (messages.empty() ? std::string() : messages.back().toStdString());
    EXPECT_NE(s.Server->FindByName("Lina"), TPuttzentrale::NoSlot);
}

// The headless program with --announce: its own epoll loop drives the
// announcement, the log says so, and a stop takes the service off the list.
TEST(Nachbarn, HeadlessServerAnnouncesWhenAsked) {
    TResponder& responder = SharedResponder();
    ASSERT_TRUE(responder.Running()) << "the test's own DNS-SD responder: " << responder.Error();
    TNachbarn list([] {});
    QTemporaryDir dir;
    ASSERT_TRUE(SmallCourse().save(dir.filePath("test.bmp"), "BMP"));
    const quint16 port = FreePort();
    QProcess server;
    server.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("STATE_DIRECTORY", dir.path()); // a database of its own
    server.setProcessEnvironment(env);
    server.start(PUTTZENTRALE_HEADLESS_BIN, {"--announce", "--port", QString::number(port)});
    ASSERT_TRUE(server.waitForStarted());
    const auto found = [&] {
        const std::vector<TNachbar> all = list.Found();
        return std::any_of(all.begin(), all.end(), [&](const TNachbar& n) {
            return n.Port == port && n.Name.rfind("Puttzentrale auf ", 0) == 0;
        });
    };
    std::string out;
    ASSERT_TRUE(WaitUntil(
        [&] {
            out += server.readAllStandardOutput().toStdString();
            return found() && out.find("Im lokalen Netz angek\u00fcndigt") != std::string::npos;
        },
        20000))
        << out;
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !found(); }, 20000));
}

} // namespace
