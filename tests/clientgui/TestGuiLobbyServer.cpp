// The lobby end to end: windows against the real server with tables. One
// player makes a private table, another finds it in the list and enters with
// its password, a third watches it, a fourth plays at the default table
// apart from them, and the operator's closing of the table brings its
// players and its spectator back to the list.
#include "ClientWindow.h"
#include "TestCourse.h"
#include "TestServer.h"
#include "TestWait.h"
#include "U_Lobby.h"
#include "U_Passwort.h"
#include "U_Spieltisch.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

struct TLobbyWindow {
    TLobbyWindow(std::uint16_t Port, const TCourseDir& Course, const std::string& Nickname)
        : Form(Options(Port, Course, Config)) {
        Form.ShowMessage = [this](const QString& Message) { Messages.push_back(Message.toStdString()); };
        Form.show();
        Form.T_Server->setText("127.0.0.1");
        Form.T_Nickname->setText(QString::fromStdString(Nickname));
        QTest::mouseClick(Form.B_Anmelden, Qt::LeftButton);
    }
    static TForm1::TOptions Options(std::uint16_t Port, const TCourseDir& Course,
                                    const QTemporaryDir& Config) {
        TForm1::TOptions options{
            Port, Course.Path(), 5000, {}, {}, {}, GameRoom, Config.filePath("Puttpartie.conf"), {}};
        options.Lobby = true;
        // The tables play other courses than the one in Course: fetched as the program does.
        options.CourseCacheDir = Config.filePath("kurse").toStdString();
        return options;
    }
    TSitzung::TPhase Phase() { return Form.Session().GetPhase(); }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const QTreeWidget* list = Form.W_Lobby->L_Tische;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back(list->topLevelItem(i)->text(TLobby::ColName).toStdString() +
                           (list->topLevelItem(i)->icon(TLobby::ColLock).isNull() ? "" : " (privat)"));
        return rows;
    }
    // The password prompt once it shows.
    TPasswortDialog* Prompt() {
        TPasswortDialog* prompt = nullptr;
        WaitUntil([&] {
            prompt = Form.findChild<TPasswortDialog*>();
            return prompt && prompt->isVisible();
        });
        return prompt;
    }

    QTemporaryDir Config;
    TForm1 Form;
    std::vector<std::string> Messages;
};

} // namespace

TEST(GuiLobbyServer, PrivateTableMadeFoundEnteredAndClosed) {
    TServerFixture::TOptions options = TServerFixture::Running();
    options.MoreCourses = {"wald.bmp"};
    TServerFixture s{options};
    TCourseDir course;

    TLobbyWindow anna(s.Port(), course, "Anna");
    ASSERT_TRUE(WaitUntil([&] { return anna.Phase() == TSitzung::TPhase::Lobby && !anna.Rows().empty(); }));
    EXPECT_EQ(anna.Rows(), std::vector<std::string>{"main"});
    QTest::mouseClick(anna.Form.W_Lobby->B_NeuerTisch, Qt::LeftButton);
    TNeuerTischDialog* dialog = anna.Form.findChild<TNeuerTischDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dialog->CB_Bahnen->count() == 2; })) << "the server's course sets";
    dialog->E_Name->setText("abends");
    dialog->CB_Bahnen->setCurrentIndex(dialog->CB_Bahnen->findText("wald.bmp"));
    dialog->E_Passwort->setText("Mond");
    dialog->accept();
    ASSERT_TRUE(WaitUntil([&] { return anna.Phase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_EQ(anna.Form.windowTitle(), "Puttpartie \u2014 abends \u2014 127.0.0.1");
    const TSpieltisch* abends = s.Server->FindTable("abends");
    ASSERT_NE(abends, nullptr);
    EXPECT_TRUE(abends->Private());
    EXPECT_EQ(abends->Seated(), 1);

    // Berta finds it locked in the list; a wrong password is asked again.
    TLobbyWindow berta(s.Port(), course, "Berta");
    ASSERT_TRUE(WaitUntil([&] { return berta.Rows().size() == 2; }));
    EXPECT_EQ(berta.Rows(), (std::vector<std::string>{"main", "abends (privat)"}));
    berta.Form.W_Lobby->Select("abends");
    QTest::mouseClick(berta.Form.W_Lobby->B_Beitreten, Qt::LeftButton);
    TPasswortDialog* prompt = berta.Prompt();
    ASSERT_NE(prompt, nullptr);
    prompt->E_Passwort->setText("Sonne");
    prompt->accept();
    ASSERT_TRUE(WaitUntil([&] {
        TPasswortDialog* again = berta.Form.findChild<TPasswortDialog*>();
        return again && again->isVisible() && again->L_Fehler->isVisibleTo(again);
    }));
    prompt = berta.Prompt();
    prompt->E_Passwort->setText("Mond");
    prompt->accept();
    ASSERT_TRUE(WaitUntil([&] { return berta.Phase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_TRUE(WaitUntil([&] { return berta.Form.M_Players->toPlainText() == "Anna\nBerta"; }))
        << berta.Form.M_Players->toPlainText().toStdString();

    // Dora watches it: the same prompt, then the course and the table pushed.
    TLobbyWindow dora(s.Port(), course, "Dora");
    ASSERT_TRUE(WaitUntil([&] { return dora.Rows().size() == 2; }));
    dora.Form.W_Lobby->Select("abends");
    QTest::mouseClick(dora.Form.W_Lobby->B_TischZuschauen, Qt::LeftButton);
    prompt = dora.Prompt();
    ASSERT_NE(prompt, nullptr);
    prompt->E_Passwort->setText("Mond");
    prompt->accept();
    ASSERT_TRUE(WaitUntil([&] { return dora.Phase() == TSitzung::TPhase::Watching; }));
    EXPECT_TRUE(WaitUntil([&] { return !dora.Form.BackBuffer().isNull(); }));
    EXPECT_TRUE(dora.Messages.empty()) << dora.Messages.front();
    EXPECT_EQ(abends->Spectators(), 1);

    // Carl at the default table sees nobody of the other.
    TLobbyWindow carl(s.Port(), course, "Carl");
    ASSERT_TRUE(WaitUntil([&] { return carl.Rows().size() == 2; }));
    carl.Form.W_Lobby->Select("main");
    QTest::mouseClick(carl.Form.W_Lobby->B_Beitreten, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return carl.Phase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_TRUE(WaitUntil([&] { return carl.Form.M_Players->toPlainText() == "Carl"; }));
    EXPECT_EQ(carl.Form.windowTitle(), "Puttpartie \u2014 main \u2014 127.0.0.1");

    // The operator closes it: both are told and back in the list.
    ASSERT_TRUE(s.Server->CloseTable("abends"));
    for (TLobbyWindow* w : {&anna, &berta, &dora}) {
        ASSERT_TRUE(
            WaitUntil([&] { return w->Phase() == TSitzung::TPhase::Lobby && w->Rows().size() == 1; }));
        EXPECT_EQ(w->Messages,
                  std::vector<std::string>{
                      "Der Tisch „abends“ wurde geschlossen. Du bist zurück in der Übersicht der Tische."});
        EXPECT_TRUE(w->Form.W_Lobby->isVisible());
    }
    EXPECT_EQ(carl.Phase(), TSitzung::TPhase::WaitingRoom);
    EXPECT_TRUE(carl.Messages.empty());
}
