// The lobby in the window: a server with tables shows them after Anmelden
// (a lock on the private one, its password asked with the usual prompt, a
// new table through its dialog), a server without goes straight on to the
// waiting room; the chat's menu hides a writer's lines.
#include "ClientWindow.h"
#include "TestCourse.h"
#include "TestWait.h"
#include "U_Chatfeld.h"
#include "U_Einladung.h"
#include "U_Lobby.h"
#include "U_Passwort.h"
#include "U_Zuletzt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Three tables, "geheim" private with the password "Sesam"; what the list
// shows does not change, so each reply stands alone.
std::string TablesReply(const std::string& Line, bool& PasswordGiven) {
    if (Line == "TABLES")
        return "13 main,2,0,1/1,open abends,1,3,4/9,open geheim,0,0,1/1,private";
    if (Line == "COURSES")
        return "15 standard profi";
    if (Line.rfind("TABLE ", 0) == 0 || Line.rfind("NEWTABLE ", 0) == 0)
        return "00 OK";
    if (Line.rfind("PASSWORD ", 0) == 0) {
        PasswordGiven = Line == "PASSWORD Sesam";
        return PasswordGiven ? "00 OK" : "51 WRONG PASSWORD";
    }
    if (Line == "JOIN Gast")
        return "01 clRed test.bmp";
    return AnnaReply(Line);
}

TForm1::TOptions Options(std::uint16_t Port, const TCourseDir& Course, const QTemporaryDir& Config) {
    TForm1::TOptions options{
        Port, Course.Path(), 5000, {}, {}, {}, GameRoom, Config.filePath("Puttpartie.conf"), {}};
    options.Lobby = true;
    return options;
}

int TableRows(const TForm1& Form) {
    return Form.W_Lobby->L_Tische->topLevelItemCount();
}

} // namespace

TEST(GuiLobby, TablesShownAfterAnmeldenAndTheChosenOneJoined) {
    TCourseDir course;
    TScriptedServer s;
    bool given = false;
    bool sealed = false; // the client goes to "geheim"
    s.Reply = [&](const std::string& Line) {
        if (Line == "TABLE geheim")
            sealed = true;
        if (sealed && !given && Line == "JOIN Gast")
            return std::string("51 PASSWORD REQUIRED");
        return TablesReply(Line, given);
    };
    const QTemporaryDir config;
    TForm1 form(Options(s.Port(), course, config));
    form.ShowMessage = [](const QString& Message) { ADD_FAILURE() << Message.toStdString(); };
    form.show();
    form.T_Server->setText("127.0.0.1");
    form.T_Nickname->setText("Gast");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.W_Lobby->isVisible() && TableRows(form) == 3; }));
    EXPECT_FALSE(form.P_Warten->isVisible());
    EXPECT_FALSE(form.B_Join->isVisible()) << "the lobby's buttons choose the table";
    EXPECT_TRUE(form.T_Nickname->isEnabled());
    const QTreeWidget* list = form.W_Lobby->L_Tische;
    EXPECT_EQ(list->topLevelItem(1)->text(TLobby::ColName), "abends");
    EXPECT_EQ(list->topLevelItem(1)->text(TLobby::ColPlayers), "1 (+3)");
    EXPECT_EQ(list->topLevelItem(1)->text(TLobby::ColHole), "4/9");
    EXPECT_TRUE(list->topLevelItem(1)->icon(TLobby::ColLock).isNull());
    EXPECT_FALSE(list->topLevelItem(2)->icon(TLobby::ColLock).isNull()) << "a lock on the private table";

    // The private table: the password prompt the window has for private servers, naming the table.
    form.W_Lobby->Select("geheim");
    QTest::keyClick(form.T_Nickname, Qt::Key_Return); // Enter in the name box joins the chosen table
    TPasswortDialog* prompt = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        prompt = form.findChild<TPasswortDialog*>();
        return prompt && prompt->isVisible();
    }));
    const QLabel* label = prompt->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().contains("geheim")) << label->text().toStdString();
    prompt->E_Passwort->setText("Sesam");
    prompt->accept();
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_TRUE(form.P_Warten->isVisible());
    EXPECT_FALSE(form.W_Lobby->isVisible());
    EXPECT_EQ(form.windowTitle(), "Puttpartie \u2014 geheim \u2014 127.0.0.1");
    EXPECT_EQ(s.Count("TABLE geheim"), 1);
    EXPECT_EQ(s.Count("PASSWORD Sesam"), 1);
}

// Rule: another server's table of the fleet is listed with where it is;
// Beitreten follows it there, and the title, the invite link and the recent
// list name that server, where the table is.
TEST(GuiLobby, AFleetTableIsFollowedToItsServer) {
    TCourseDir course;
    TScriptedServer lobby;
    TScriptedServer other;
    const std::string there = "127.0.0.1:" + std::to_string(other.Port());
    lobby.Reply = [&](const std::string& Line) {
        if (Line == "TABLES")
            return "13 main,0,0,1/1,open abends@" + there + ",1,0,2/9,open";
        if (Line == "COURSES")
            return std::string("15 standard");
        if (Line == "TABLE abends@" + there)
            return "09 ELSEWHERE " + there + " abends";
        return AnnaReply(Line);
    };
    bool given = false;
    other.Reply = [&](const std::string& Line) { return TablesReply(Line, given); };
    const QTemporaryDir config;
    TForm1 form(Options(lobby.Port(), course, config));
    form.ShowMessage = [](const QString& Message) { ADD_FAILURE() << Message.toStdString(); };
    form.show();
    form.T_Server->setText("127.0.0.1");
    form.T_Nickname->setText("Gast");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.W_Lobby->isVisible() && TableRows(form) == 2; }));
    const QTreeWidget* list = form.W_Lobby->L_Tische;
    EXPECT_EQ(list->topLevelItem(1)->text(TLobby::ColName).toStdString(), "abends (" + there + ")");
    form.W_Lobby->Select("abends@" + there);
    QTest::mouseClick(form.W_Lobby->B_Beitreten, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_EQ(other.Count("TABLE abends"), 1);
    EXPECT_EQ(other.Count("JOIN Gast"), 1);
    EXPECT_EQ(form.windowTitle().toStdString(), "Puttpartie \u2014 abends \u2014 " + there);
    EXPECT_EQ(form.InviteLink().toStdString(), Einladung::MakeLink("127.0.0.1", other.Port(), "abends"));
    ASSERT_FALSE(form.Zuletzt().Entries().empty());
    EXPECT_EQ(form.Zuletzt().Entries().front().Address.toStdString(), there);
    EXPECT_EQ(form.Zuletzt().Entries().front().Table, "abends");
}

TEST(GuiLobby, NewTableDialogSendsNameSetAndPassword) {
    TCourseDir course;
    TScriptedServer s;
    bool given = false;
    s.Reply = [&](const std::string& Line) { return TablesReply(Line, given); };
    const QTemporaryDir config;
    TForm1 form(Options(s.Port(), course, config));
    std::vector<QString> messages;
    form.ShowMessage = [&](const QString& Message) { messages.push_back(Message); };
    form.show();
    form.T_Nickname->setText("Gast");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return TableRows(form) == 3 && s.Count("COURSES") == 1; }));
    Settle(50); // the course sets' reply
    QTest::mouseClick(form.W_Lobby->B_NeuerTisch, Qt::LeftButton);
    TNeuerTischDialog* dialog = form.findChild<TNeuerTischDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->CB_Bahnen->count(), 2);
    // A name the server would refuse is not taken: the dialog says why and stays.
    QTest::keyClicks(dialog->E_Name, "zu lang fuer einen Tisch");
    EXPECT_EQ(dialog->E_Name->text(), "zulangfuereinenTisch") << "the box takes name characters only";
    dialog->E_Name->setText("");
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->L_Fehler->isHidden());
    dialog->E_Name->setText("nacht");
    dialog->CB_Bahnen->setCurrentIndex(1);
    dialog->E_Passwort->setText("Mond");
    dialog->accept();
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_EQ(s.Count("NEWTABLE nacht profi Mond"), 1);
    EXPECT_EQ(form.windowTitle(), "Puttpartie \u2014 nacht \u2014 127.0.0.1");
    EXPECT_TRUE(messages.empty());
}

// Rule: against a server of one table (it answers TABLES "98") the window
// goes on as it always has: no lobby, Join into the waiting room.
TEST(GuiLobby, ServerWithoutTablesGoesStraightToTheWaitingRoom) {
    TCourseDir course;
    TScriptedServer s;
    s.Reply = AnnaReply;
    const QTemporaryDir config;
    TForm1 form(Options(s.Port(), course, config));
    form.ShowMessage = [](const QString& Message) { ADD_FAILURE() << Message.toStdString(); };
    form.show();
    form.T_Server->setText("127.0.0.1");
    form.T_Nickname->setText("Anna");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return s.Count("TABLES") == 1; }));
    Settle(100);
    EXPECT_FALSE(form.W_Lobby->isVisible());
    ASSERT_TRUE(form.B_Join->isEnabled());
    QTest::mouseClick(form.B_Join, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_EQ(form.windowTitle(), "Puttpartie \u2014 127.0.0.1");
    EXPECT_EQ(s.Count("HELLO 1.0"), 1);
    ASSERT_TRUE(WaitUntil([&] { return s.Lines.size() >= 5; })); // the replies' own requests
    // The waiting room's polls may follow.
    EXPECT_EQ(std::vector<std::string>(s.Lines.begin(), s.Lines.begin() + 5),
              (std::vector<std::string>{"HELLO 1.0", "TABLES", "JOIN Anna", "GETTOKEN", "SUBSCRIBE"}));
}

// On the chat, a writer's line offers to hide them; hidden writers are offered back.
TEST(GuiLobby, ChatMenuHidesAndShowsAWriter) {
    TChatfeld chat;
    std::vector<std::pair<std::string, bool>> asked;
    chat.OnHide = [&](const std::string& Name, bool Hide) { asked.emplace_back(Name, Hide); };
    chat.HiddenNames = [] { return std::vector<std::string>{"Carl"}; };
    chat.Show({{"Berta", "hallo", false}, {{}, "Eine eigene Notiz", false}});
    const auto texts = [](const QMenu& Menu) {
        std::vector<std::string> out;
        for (const QAction* a : Menu.actions())
            if (!a->isSeparator())
                out.push_back(a->text().toStdString());
        return out;
    };
    QMenu onBerta;
    chat.FillMenu(onBerta, 0);
    EXPECT_EQ(texts(onBerta),
              (std::vector<std::string>{"Zeilen von „Berta“ ausblenden", "„Carl“ wieder einblenden"}));
    onBerta.actions().front()->trigger();
    onBerta.actions().back()->trigger();
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"Berta", true}, {"Carl", false}}));
    QMenu onNote;
    chat.FillMenu(onNote, 1);
    EXPECT_EQ(texts(onNote), (std::vector<std::string>{"„Carl“ wieder einblenden"}));
}

// Rule: the list is read again every two seconds; the table the user chose
// stays chosen wherever it moves, and one that went leaves the first chosen.
TEST(GuiLobby, RefreshKeepsTheChosenTable) {
    TLobby lobby;
    const auto entry = [](const char* Name) { return TTischEintrag{Name, 1, 0, 1, 1, false}; };
    lobby.Show({entry("main"), entry("b"), entry("c")});
    lobby.Select("c");
    lobby.Show({entry("main"), entry("a"), entry("b"), entry("c")});
    EXPECT_EQ(lobby.Selected(), "c");
    EXPECT_EQ(lobby.L_Tische->topLevelItemCount(), 4);
    lobby.Show({entry("main"), entry("a")});
    EXPECT_EQ(lobby.Selected(), "main");
    EXPECT_EQ(lobby.L_Tische->topLevelItemCount(), 2);
    lobby.Show({});
    EXPECT_EQ(lobby.Selected(), std::nullopt);
    EXPECT_FALSE(lobby.B_Beitreten->isEnabled());
}
