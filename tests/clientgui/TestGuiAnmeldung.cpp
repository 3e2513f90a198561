// The client window against a server that floods it with garbage, and the
// password prompt of a private table.
#include "ClientWindow.h"
#include "TestCourse.h"
#include "TestServer.h"
#include "TestWait.h"
#include "U_Passwort.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<QMessageBox*> OpenBoxes(const QWidget& Form) {
    std::vector<QMessageBox*> open;
    for (QMessageBox* box : Form.findChildren<QMessageBox*>())
        if (box->isVisible())
            open.push_back(box);
    return open;
}

bool LogHas(const TRecordingLog& Log, const std::string& Text) {
    return std::any_of(Log.Lines.begin(), Log.Lines.end(),
                       [&](const std::string& l) { return l.find(Text) != std::string::npos; });
}

} // namespace

// Rule: however a server varies what it sends, one message box is open at a
// time (the newest text in it) and the connection is closed at the first reply
// that cannot be read.
TEST(GuiHostile, VaryingGarbageOpensOneBoxAndClosesTheConnection) {
    TCourseDir course;
    TScriptedServer s;
    int n = 0;
    s.Reply = [&](const std::string& Line) {
        if (Line != "GETPOSITIONS")
            return AnnaReply(Line);
        const std::string k = std::to_string(++n);
        return "05 x" + k + ",y\r\nUnsinn " + k + "\r\n77 " + std::string(std::size_t(n % 50), '?');
    };
    const QTemporaryDir config; // the nickname typed is remembered: not in the settings other tests read
    TForm1 form(TForm1::TOptions{
        s.Port(), course.Path(), 5000, {}, {}, {}, GameRoom, config.filePath("Puttpartie.conf"), {}});
    form.show();
    form.T_Nickname->setText("Anna");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    QTest::mouseClick(form.B_Join, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    QTest::mouseClick(form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return s.ClientGone(); }));
    Settle(200);
    EXPECT_EQ(OpenBoxes(form).size(), 1u);
    EXPECT_EQ(form.Client(), nullptr);
    EXPECT_TRUE(form.B_Anmelden->isEnabled());

    form.ShowMessage("erste");
    form.ShowMessage("zweite");
    const std::vector<QMessageBox*> open = OpenBoxes(form);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->text(), "zweite");
    open[0]->accept();
    Settle(50);
    form.ShowMessage("dritte");
    ASSERT_EQ(OpenBoxes(form).size(), 1u);
    EXPECT_EQ(OpenBoxes(form)[0]->text(), "dritte");
}

// The prompt answers the session: PASSWORD, then JOIN; with the box ticked the
// store keeps the password once the server took it, readable by the user only
// and not in the clear.
TEST(GuiPassword, PromptSendsThePasswordAndTheTickKeepsIt) {
    TCourseDir course;
    QTemporaryDir config;
    const QString file = config.filePath("Passwoerter.conf");
    auto store = std::make_shared<TPasswortAblage>(file);
    TTwinWindow w(course.Path(), store);
    TForm1& form = w.Form;
    bool open = false;
    w.Reply = [&](const std::string& Line) {
        if (Line == "PASSWORD Sesam \xe4") {
            open = true;
            return std::string("00 OK");
        }
        if (Line.rfind("JOIN", 0) == 0 && !open)
            return std::string("51 PASSWORD REQUIRED");
        return AnnaReply(Line);
    };
    form.T_Nickname->setText("Anna");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    w.Client->Establish();
    QTest::mouseClick(form.B_Join, Qt::LeftButton);
    w.Answer(); // HELLO
    w.Answer(); // JOIN
    TPasswortDialog* dialog = form.findChild<TPasswortDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->E_Passwort->echoMode(), QLineEdit::Password);
    dialog->E_Passwort->setText(QString::fromUtf8("Sesam \u00e4"));
    dialog->C_Merken->setChecked(true);
    w.Take();
    dialog->accept();
    EXPECT_EQ(w.Take(), (std::vector<std::string>{"PASSWORD Sesam \xe4", "JOIN Anna"}));
    w.Answer();
    EXPECT_EQ(form.Session().GetPhase(), TSitzung::TPhase::WaitingRoom);
    EXPECT_EQ(store->Load("127.0.0.1:3000"), std::optional<std::string>("Sesam \xe4"));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_FALSE(kept.readAll().contains("Sesam"));
    EXPECT_EQ(kept.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions{});
}

// Rule: the server closes the login connection of a user who takes longer
// than its join time-out to type a name; Join then connects again and joins
// in one go, and the user is told nothing.
TEST(GuiLogin, JoinAfterTheServerClosedTheLoginConnectionJoinsInOneGo) {
    TServerFixture::TOptions o = TServerFixture::Running();
    o.Limits.JoinTimeoutMs = 600;
    TServerFixture s(o);
    TWindow w(s.Port(), s.Dir.path().toStdString());
    w.Form.T_Nickname->setText("Anna");
    QTest::mouseClick(w.Form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return LogHas(s.Log, "nicht beigetreten"); }));
    ASSERT_TRUE(WaitUntil([&] { return w.Form.Client() == nullptr; })) << "the loss reached the window";
    EXPECT_TRUE(w.Form.B_Join->isEnabled());
    QTest::mouseClick(w.Form.B_Join, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return w.Form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_NE(s.Server->FindByName("Anna"), TPuttzentrale::NoSlot);
    EXPECT_EQ(w.Messages, std::vector<QString>{});
}
