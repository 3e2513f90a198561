// The client window against the real server core and a scripted server.
#include "ClientWindow.h"
#include "TestCourse.h"
#include "TestLines.h"
#include "TestNet.h"
#include "TestServer.h"
#include "U_Punktetafel.h"
#include "U_Spielflaeche.h"
#include "U_Wiederverbindungsfeld.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The text a button, edit box or label shows.
QString Caption(const QWidget* Control) {
    if (auto* b = qobject_cast<const QPushButton*>(Control))
        return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(Control))
        return e->text();
    if (auto* l = qobject_cast<const QLabel*>(Control))
        return l->text();
    return {};
}

// The login panel, as after program start or after a connection was given up.
void ExpectLoginPanel(const TWindow& W) {
    EXPECT_EQ(W.Form.Client(), nullptr);
    EXPECT_TRUE(W.Form.B_Anmelden->isEnabled());
    EXPECT_TRUE(W.Form.T_Server->isEnabled());
    EXPECT_FALSE(W.Form.B_Join->isEnabled());
    EXPECT_TRUE(W.Form.P_Spielstart->isVisible());
    EXPECT_FALSE(W.Form.P_Warten->isVisible());
    EXPECT_FALSE(W.Form.Ti_Refresh->isActive());
}

// Joined and started alone on the real server; the own ball may be shot.
struct TGameFixture {
    TGameFixture() {
        W.Join("Anna");
        QTest::mouseClick(W.Form.B_Start, Qt::LeftButton);
        Ready = W.WaitReadyToShoot();
    }
    TBallPos Ball() const { return W.Form.Client()->GetOwnPos(); }

    TServerFixture S{TServerFixture::Running()};
    TWindow W{S.Port(), S.Dir.path().toStdString()};
    bool Ready = false;
};

} // namespace

// The form as the program starts: each control at its place, with its
// caption, shown and enabled or not.
TEST(GuiLayout, ControlsStartAtTheirPlacesWithTheirCaptions) {
    TForm1 form;
    struct TRow {
        QWidget* Control;
        QRect Geometry;
        QString Caption;
        bool Visible;
        bool Enabled;
    };
    const TRow rows[] = {
        {form.P_Spielstart, {8, 8, 257, 113}, "", true, true},
        {form.B_Anmelden, {16, 8, 75, 25}, "Anmelden", true, true},
        {form.T_Server, {104, 8, 121, 21}, "127.0.0.1", true, true},
        {form.B_Join, {16, 40, 75, 25}, "Join", true, false},
        {form.T_Nickname, {104, 40, 121, 21}, "Gast", true, false},
        {form.B_Zuschauen, {16, 72, 75, 25}, "Zuschauen", true, false},
        {form.P_Warten, {8, 128, 257, 241}, "", false, true},
        {form.M_Players, {8, 24, 225, 161}, "", true, true},
        {form.B_Start, {80, 200, 97, 33}, "Spiel starten", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Control->metaObject()->className() + (" " + row.Caption.toStdString()));
        EXPECT_EQ(row.Control->geometry(), row.Geometry);
        EXPECT_EQ(!row.Control->isHidden(), row.Visible);
        EXPECT_EQ(row.Control->isEnabled(), row.Enabled);
        EXPECT_EQ(Caption(row.Control), row.Caption);
    }
    EXPECT_EQ(form.Label1->text(), "Bisher eingeloggt:");
    EXPECT_EQ(form.Label1->pos(), QPoint(16, 8));
    EXPECT_TRUE(form.M_Players->toPlainText().isEmpty());
    EXPECT_FALSE(form.M_Players->isReadOnly());

    EXPECT_EQ(form.windowTitle(), "Puttpartie");
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.size(), QSize(280, 370));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_EQ(form.pos(), centre - QPoint(144, 202));
    EXPECT_FALSE(form.Ti_Refresh->isActive());
}

// Rule: every control lies inside its panel and each panel inside the window,
// none overlaps another, and every caption fits its control in the form's font.
TEST(GuiLayout, ControlsFitAndDoNotOverlap) {
    TForm1 form;
    const QFontMetrics metrics(form.font());
    const auto expectCaptionFits = [&](const QWidget* Control) {
        if (qobject_cast<const QLabel*>(Control)) {
            EXPECT_LE(metrics.horizontalAdvance(Caption(Control)), Control->width());
            EXPECT_LE(metrics.height(), Control->height());
        } else {
            // Room for the button's or edit box's frame on either side.
            EXPECT_LE(metrics.horizontalAdvance(Caption(Control)) + 8, Control->width());
            EXPECT_LE(metrics.height() + 4, Control->height());
        }
    };
    const std::vector<QWidget*> panels = {form.P_Spielstart, form.P_Warten};
    for (QWidget* panel : panels) {
        EXPECT_TRUE(form.rect().contains(panel->geometry())) << panel->metaObject()->className();
        expectCaptionFits(panel);
    }
    EXPECT_FALSE(form.P_Spielstart->geometry().intersects(form.P_Warten->geometry()));
    const std::vector<std::vector<QWidget*>> inside = {
        {form.B_Anmelden, form.T_Server, form.B_Join, form.T_Nickname},
        {form.Label1, form.M_Players, form.B_Start},
    };
    for (std::size_t p = 0; p < panels.size(); ++p) {
        for (std::size_t i = 0; i < inside[p].size(); ++i) {
            QWidget* control = inside[p][i];
            SCOPED_TRACE(control->metaObject()->className() + (" " + Caption(control).toStdString()));
            EXPECT_EQ(control->parentWidget(), panels[p]);
            EXPECT_TRUE(panels[p]->rect().contains(control->geometry()));
            for (std::size_t j = i + 1; j < inside[p].size(); ++j)
                EXPECT_FALSE(control->geometry().intersects(inside[p][j]->geometry()))
                    << inside[p][j]->metaObject()->className();
            expectCaptionFits(control);
        }
    }
}

// Rule: Tab walks the login panel, then the waiting room.
TEST(GuiLayout, TabGoesThroughTheLoginPanelThenTheWaitingRoom) {
    TForm1 form;
    const QWidget* order[] = {form.B_Anmelden, form.T_Server, form.T_Nickname,
                              form.B_Join,     form.B_Start,  form.M_Players};
    std::vector<const QWidget*> chain;
    QWidget* w = form.B_Anmelden;
    do {
        if (std::find(std::begin(order), std::end(order), w) != std::end(order))
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != form.B_Anmelden && chain.size() < 6);
    EXPECT_EQ(chain, std::vector<const QWidget*>(std::begin(order), std::end(order)));
}

TEST(GuiFlow, OneClickOnJoinGreetsJoinsAndOpensTheWaitingRoom) {
    TServerFixture s{TServerFixture::Running()};
    TWindow w(s.Port(), s.Dir.path().toStdString());
    w.Join("Anna");

    EXPECT_EQ(w.State(), int(TPuttpartie::StWaiting));
    EXPECT_EQ(s.Log.Requests("HELLO 1.0"), 1);
    EXPECT_EQ(s.Log.Requests("JOIN Anna"), 1);
    EXPECT_TRUE(w.Form.P_Warten->isVisible());
    EXPECT_TRUE(w.Form.B_Start->isEnabled());
    EXPECT_FALSE(w.Form.B_Join->isEnabled());
    EXPECT_FALSE(w.Form.T_Nickname->isEnabled());
    EXPECT_TRUE(w.Form.Ti_Refresh->isActive());
    EXPECT_EQ(w.Form.Ti_Refresh->interval(), TSitzung::TickMs);
    EXPECT_TRUE(w.Messages.empty());
}

TEST(GuiFlow, WaitingRoomListsNamesAndFollowsAStartElsewhere) {
    TServerFixture s{TServerFixture::Running()};
    TWindow anna(s.Port(), s.Dir.path().toStdString());
    TWindow bert(s.Port(), s.Dir.path().toStdString());
    anna.Join("Anna");
    bert.Join("Bert");
    EXPECT_TRUE(WaitUntil([&] { return anna.Form.M_Players->toPlainText() == "Anna\nBert"; }))
        << anna.Form.M_Players->toPlainText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return bert.Form.M_Players->toPlainText() == "Anna\nBert"; }));
    QTest::mouseClick(bert.Form.B_Start, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return s.Server->Started(); }));
    EXPECT_TRUE(bert.Form.InGame());
    EXPECT_EQ(s.Log.Requests("START"), 1);

    ASSERT_TRUE(anna.WaitReadyToShoot());
    for (const TWindow* w : {&anna, &bert}) {
        EXPECT_FALSE(w->Form.P_Spielstart->isVisible());
        EXPECT_FALSE(w->Form.P_Warten->isVisible());
        EXPECT_EQ(w->Form.Client()->GetPlayerCount(), 2);
    }
    // The course at 1:1 from the window's corner, the score panel to its right.
    const QSize course = Spielansicht::CourseSize(s.Server->Course());
    EXPECT_TRUE(WaitUntil([&] { return anna.Form.W_Feld->size() == course; }));
    EXPECT_EQ(anna.Form.W_Feld->pos(), QPoint(0, 0));
    EXPECT_EQ(anna.Form.W_Seite->x(), course.width());
    EXPECT_EQ(anna.Form.W_Feld->Fit().Scale, 1.0);
    EXPECT_TRUE(WaitUntil([&] { return anna.Form.W_Feld->cursor().shape() == Qt::CrossCursor; }));
    EXPECT_TRUE(anna.Messages.empty());
    EXPECT_TRUE(bert.Messages.empty());
}

TEST(GuiAim, PointerPositionGivesStrengthVectorAndShot) {
    struct TRow {
        double DX, DY;
        double Strength, AimX, AimY;
        const char* Shot;
    };
    const double d = 10.0 / std::sqrt(2.0);
    const TRow rows[] = {
        {50, 0, 5, 50, 0, "SHOT 50 0"},        {3, 0, 1, 10, 0, "SHOT 10 0"},
        {0, -500, 20, 0, -200, "SHOT 0 -200"}, {3, 3, 1, d, d, "SHOT 7 7"},
        {-3, -3, 1, -d, -d, "SHOT -7 -7"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Shot);
        TGameFixture g;
        ASSERT_TRUE(g.Ready);
        const TBallPos ball = g.Ball();
        g.W.Form.FormMouseMove(ball.X + row.DX, ball.Y + row.DY);
        EXPECT_DOUBLE_EQ(g.W.Form.Strength(), row.Strength);
        EXPECT_NEAR(g.W.Form.Aim().X, row.AimX, 1e-9);
        EXPECT_NEAR(g.W.Form.Aim().Y, row.AimY, 1e-9);
        g.W.Form.FormMouseDown();
        EXPECT_TRUE(WaitUntil([&] { return g.S.Log.Requests(row.Shot) == 1; }));
    }
}

TEST(GuiAim, MouseMoveAimsAndClickShoots) {
    TGameFixture g;
    ASSERT_TRUE(g.Ready);
    const QPoint at(int(g.Ball().X) + 50, int(g.Ball().Y));
    // A pointer already resting there (a run before this one) would bring no move.
    QTest::mouseMove(g.W.Form.W_Feld, at - QPoint(20, 0));
    QTest::mouseMove(g.W.Form.W_Feld, at);
    EXPECT_TRUE(WaitUntil([&] { return g.W.Form.Aim().X == 50.0; })) << g.W.Form.Aim().X;
    QTest::mouseClick(g.W.Form.W_Feld, Qt::LeftButton, {}, at);
    EXPECT_TRUE(WaitUntil([&] { return g.S.Log.Requests("SHOT 50 0") == 1; }));
}

// Rule: a shot needs a direction; (0, 0) would never come back to the player.
TEST(GuiAim, NoShotWithoutAimAndTheCentreKeepsTheAim) {
    TGameFixture g;
    ASSERT_TRUE(g.Ready);
    g.W.Form.FormMouseDown();
    Settle();
    EXPECT_EQ(g.S.Log.Requests("SHOT 0 0"), 0);

    const TBallPos ball = g.Ball();
    g.W.Form.FormMouseMove(ball.X + 50, ball.Y);
    g.W.Form.FormMouseMove(ball.X, ball.Y);
    EXPECT_EQ(g.W.Form.Aim().X, 50.0);
    EXPECT_EQ(g.W.Form.Aim().Y, 0.0);
    EXPECT_EQ(g.W.Form.Strength(), 5.0);
    EXPECT_TRUE(g.W.Messages.empty());
}

// Rule: without an own entry there is no ball to aim from.
TEST(GuiAim, NoOwnPlayerNoAimLineAndNoShot) {
    TCourseDir course;
    TScriptedServer s;
    s.Reply = [](const std::string& Line) {
        if (Line == "GETPLAYERS")
            return std::string("04 Other");
        return AnnaReply(Line);
    };
    TWindow w(s.Port(), course.Path());
    w.Join("Anna");
    QTest::mouseClick(w.Form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return s.Count("GETPOSITIONS") >= 2 && !w.Form.BackBuffer().isNull(); }));
    ASSERT_FALSE(w.Form.Client()->HasOwnPlayer());

    w.Form.FormMouseMove(150, 100);
    EXPECT_EQ(w.Form.Aim().X, 0.0);
    w.Form.FormMouseDown();
    Settle();
    EXPECT_EQ(w.Form.W_Feld->cursor().shape(), Qt::ArrowCursor);
    for (int x = 110; x < 160; ++x)
        ASSERT_NE(w.Form.BackBuffer().pixel(x, 100) & 0xFFFFFF, 0u) << x;
    for (const auto& line : s.Lines)
        EXPECT_NE(line.rfind("SHOT", 0), 0u) << line;
}

// Every way a wait can fail ends it, is told once, and leaves the login panel.
TEST(GuiWait, BadEndsAreToldAndReturnToTheLoginPanel) {
    struct TRow {
        const char* Name;
        std::function<std::string(const std::string&)> Script;
        QString Told;
    };
    const TRow rows[] = {
        {"other version", [](const std::string& l) { return l == "HELLO 1.0" ? "ERROR-2.0" : ""; },
         "andere Protokollversion (2.0)"},
        {"table full",
         [](const std::string& l) { return std::string(l == "HELLO 1.0" ? "00 OK" : "51 SERVER FULL"); },
         "Der Server ist voll"},
        {"game running",
         [](const std::string& l) { return std::string(l == "HELLO 1.0" ? "00 OK" : "52 GAME STARTED"); },
         "l\u00e4uft bereits"},
        {"no reply", [](const std::string&) { return std::string(); }, "nicht innerhalb"},
    };
    TCourseDir course;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TScriptedServer s;
        s.Reply = row.Script;
        TWindow w(s.Port(), course.Path(), 300);
        w.Join("Anna");
        ASSERT_EQ(w.Messages.size(), 1u);
        EXPECT_TRUE(w.Messages[0].contains(row.Told)) << w.Messages[0].toStdString();
        ExpectLoginPanel(w);
        EXPECT_TRUE(WaitUntil([&] { return s.ClientGone(); }));
    }
}

TEST(GuiWait, ServerThatCannotBeReachedIsTold) {
    TCourseDir course;
    TWindow w(ClosedPort(), course.Path());
    QTest::mouseClick(w.Form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !w.Messages.empty(); }));
    EXPECT_TRUE(w.Messages[0].contains("nicht erreichbar")) << w.Messages[0].toStdString();
    ExpectLoginPanel(w);
    Settle();
    EXPECT_EQ(w.Messages.size(), 1u);
}

// Rule: closing frees the client; the wait that was running must not read it.
TEST(GuiWait, ClosingTheWindowEndsTheWaitSilently) {
    TCourseDir course;
    TScriptedServer s; // never answers
    TWindow w(s.Port(), course.Path());
    QTimer::singleShot(100, &w.Form, [&] { w.Form.close(); });
    w.Join("Anna");
    EXPECT_FALSE(w.Form.isVisible());
    EXPECT_EQ(s.Count("HELLO 1.0"), 1);
    EXPECT_EQ(w.Form.Client(), nullptr);
    EXPECT_TRUE(w.Messages.empty()); // ended by the close, not by the 5 s time-out
    EXPECT_FALSE(w.Form.Ti_Refresh->isActive());
}

TEST(GuiWait, LostConnectionInTheWaitingRoomIsTriedAgainUntilAbbrechen) {
    TCourseDir course;
    TScriptedServer s;
    bool answer = true;
    s.Reply = [&](const std::string& Line) { return answer ? AnnaReply(Line) : std::string(); };
    TWindow w(s.Port(), course.Path());
    w.Join("Anna");
    ASSERT_TRUE(WaitUntil([&] { return s.Count("GETPLAYERS") >= 1; }));
    // Back by itself, with the token, nothing told.
    s.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return s.Count(std::string("JOIN Anna ") + AnnaToken) == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return w.Form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_FALSE(w.Form.W_Wieder->isVisible());
    EXPECT_EQ(w.Messages, std::vector<QString>{});
    // A server that takes the connection and says nothing: the countdown, then Abbrechen.
    answer = false;
    s.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return w.Form.W_Wieder->isVisible(); }));
    EXPECT_TRUE(w.Form.W_Wieder->L_Text->text().contains("Verbindung verloren"))
        << w.Form.W_Wieder->L_Text->text().toStdString();
    QTest::mouseClick(w.Form.W_Wieder->B_Abbrechen, Qt::LeftButton);
    ExpectLoginPanel(w);
    EXPECT_FALSE(w.Form.W_Wieder->isVisible());
    const std::size_t sent = s.Lines.size();
    Settle(1500);
    EXPECT_EQ(s.Lines.size(), sent);
    EXPECT_EQ(w.Messages, std::vector<QString>{});
}

// Rule: a reply that never comes is a lost connection: told, polling stopped, closed.
TEST(GuiWait, TimeOutInTheGameClosesTheConnection) {
    TCourseDir course;
    TScriptedServer s;
    // The server answers in order, so once one reply is missing none follows.
    bool silent = false;
    s.Reply = [&](const std::string& Line) {
        silent = silent || Line == "CANSHOOT";
        return silent ? std::string() : AnnaReply(Line);
    };
    TWindow w(s.Port(), course.Path(), 300);
    w.Join("Anna");
    QTest::mouseClick(w.Form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !w.Messages.empty(); }));
    EXPECT_TRUE(w.Messages[0].contains("nicht innerhalb")) << w.Messages[0].toStdString();
    EXPECT_TRUE(WaitUntil([&] { return s.ClientGone(); }));
    ExpectLoginPanel(w);
    EXPECT_FALSE(w.Form.InGame());
    // The ticks before the time-out went out, never more than the in-flight bound.
    EXPECT_GE(s.Count("CANSHOOT"), 1);
    EXPECT_LE(s.Count("CANSHOOT"), TSitzung::TOptions{}.MaxTicksInFlight);
}

// Rule: a second click on Join during its waits sends no second HELLO or JOIN.
TEST(GuiJoin, JoinIsDisabledWhileItsRequestsAreOutstanding) {
    TCourseDir course;
    TScriptedServer s;
    TWindow* window = nullptr;
    std::vector<bool> enabled;
    s.Reply = [&](const std::string& Line) {
        if (Line.rfind("HELLO", 0) == 0 || Line.rfind("JOIN", 0) == 0) {
            enabled.push_back(window->Form.B_Join->isEnabled());
            QTest::mouseClick(window->Form.B_Join, Qt::LeftButton);
        }
        return AnnaReply(Line);
    };
    TWindow w(s.Port(), course.Path());
    window = &w;
    w.Join("Anna");
    EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
    EXPECT_EQ(s.Count("HELLO 1.0"), 1);
    EXPECT_EQ(s.Count("JOIN Anna"), 1);
    EXPECT_EQ(w.State(), int(TPuttpartie::StWaiting));
}

TEST(GuiJoin, BadNicknameOrEmptyAddressIsRefusedWithoutSending) {
    struct TRow {
        QString Server;
        QString Nickname;
        QString Told;
    };
    const TRow rows[] = {
        {"127.0.0.1", "", "Spitznamen eingeben"},  {"127.0.0.1", "Anna Lena", "Leerzeichen"},
        {"127.0.0.1", " ", "Leerzeichen"},         {"127.0.0.1", "---", "\u201e---\u201c"},
        {"", "Anna", "Adresse des Servers"},       {"  ", "Anna", "Adresse des Servers"},
        {"127.0.0. 1", "Anna", "Leerzeichen"},     {"127.0.0.1:0", "Anna", "1 bis 65535"},
        {"127.0.0.1", "Anna\tX", "Steuerzeichen"},
    };
    TCourseDir course;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Nickname.toStdString() + "@" + row.Server.toStdString());
        TScriptedServer s;
        s.Reply = AnnaReply;
        TWindow w(s.Port(), course.Path());
        w.Form.T_Server->setText(row.Server);
        w.Form.T_Nickname->setText(row.Nickname);
        QTest::mouseClick(w.Form.B_Anmelden, Qt::LeftButton);
        if (w.Form.B_Join->isEnabled())
            QTest::mouseClick(w.Form.B_Join, Qt::LeftButton);
        Settle();
        ASSERT_EQ(w.Messages.size(), 1u);
        EXPECT_TRUE(w.Messages[0].contains(row.Told)) << w.Messages[0].toStdString();
        EXPECT_TRUE(s.Lines.empty());
        // The user can correct the text and go on.
        if (w.Form.Client() == nullptr) {
            ExpectLoginPanel(w);
        } else {
            EXPECT_TRUE(w.Form.B_Join->isEnabled());
            EXPECT_TRUE(w.Form.T_Nickname->isEnabled());
        }
    }
}

TEST(GuiGame, StrokeCountsFollowTheServer) {
    TGameFixture g;
    ASSERT_TRUE(g.Ready);
    // The strokes come pushed: the client never asks for them.
    EXPECT_TRUE(g.W.Form.Client()->GetSubscribed());
    EXPECT_EQ(g.S.Log.Requests("GETSHOTS"), 0);
    g.W.Form.FormMouseMove(g.Ball().X + 50, g.Ball().Y);
    g.W.Form.FormMouseDown();
    ASSERT_TRUE(WaitUntil([&] { return g.S.Log.Requests("SHOT 50 0") == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return g.W.Form.Client()->GetOwnPlayer().Shots == 1; }, 3000));
}

// Rule: after a player leaves, every ball keeps its own name and colour.
TEST(GuiGame, PlayerLeavingMakesTheNextTickReadNamesAndColoursAgain) {
    TServerFixture s{TServerFixture::Running()};
    TWindow anna(s.Port(), s.Dir.path().toStdString());
    auto bert = std::make_unique<TWindow>(s.Port(), s.Dir.path().toStdString());
    TWindow cleo(s.Port(), s.Dir.path().toStdString());
    anna.Join("Anna");
    bert->Join("Bert");
    cleo.Join("Cleo");
    QTest::mouseClick(anna.Form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(anna.WaitReadyToShoot());
    ASSERT_TRUE(cleo.WaitReadyToShoot());
    ASSERT_EQ(anna.Form.Client()->GetPlayer(3).Name, "Cleo");

    bert->Form.close();
    bert.reset();
    const TColor cleoColor = *Protokoll::ColorValue(s.Server->Player(s.Server->FindByName("Cleo")).Color);
    EXPECT_TRUE(WaitUntil([&] {
        const auto p = anna.Form.Client()->GetPlayer(2);
        return p.Name == "Cleo" && p.Color == cleoColor;
    }));
    EXPECT_TRUE(WaitUntil([&] { return cleo.Form.Client()->GetOwnIndex() == 2; }));
    EXPECT_TRUE(anna.Messages.empty());
}

// Rule: Spiel starten during the waiting room's request still starts the game.
TEST(GuiGame, StartWhileTheWaitingRoomRequestIsOutstandingStillStarts) {
    TCourseDir course;
    TScriptedServer s;
    TWindow* window = nullptr;
    int outstanding = -1;
    s.Reply = [&](const std::string& Line) {
        if (Line == "ISSTARTED" && outstanding < 0) {
            outstanding = int(window->Form.Client()->GetOutstanding());
            QTest::mouseClick(window->Form.B_Start, Qt::LeftButton);
        }
        return AnnaReply(Line);
    };
    TWindow w(s.Port(), course.Path());
    window = &w;
    w.Join("Anna");
    ASSERT_TRUE(WaitUntil([&] { return s.Count("START") == 1 && w.State() == int(TPuttpartie::StGame); }));
    EXPECT_GE(outstanding, 1);
    EXPECT_TRUE(w.WaitReadyToShoot());
    EXPECT_FALSE(w.Form.P_Spielstart->isVisible());
    EXPECT_TRUE(w.Messages.empty());
}

// Over the twin: the test answers, ticks and draws, so nothing depends on time.
namespace {

std::string WithPositions(const std::string& Line, const std::string& Positions) {
    return Line == "GETPOSITIONS" ? Positions : AnnaReply(Line);
}

} // namespace

// Rule: a left click while the player may shoot sends SHOT at once, whatever
// is outstanding; other buttons do not shoot.
TEST(GuiTwin, NoClickLostWithRepliesOutstanding) {
    TCourseDir course;
    TTwinWindow w(course.Path());
    w.ToGame();
    ASSERT_TRUE(w.Form.Session().MayShoot());
    for (int i = 0; i < 6; ++i)
        w.Form.Session().OnTick();
    ASSERT_GE(w.Client->GetOutstanding(), 12u);
    w.Take();
    QTest::mouseClick(w.Form.W_Feld, Qt::RightButton, {}, QPoint(150, 100));
    QTest::mouseClick(w.Form.W_Feld, Qt::MiddleButton, {}, QPoint(150, 100));
    EXPECT_EQ(w.Take(), std::vector<std::string>{});
    QTest::mouseClick(w.Form.W_Feld, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(w.Take(), std::vector<std::string>{"SHOT 50 0"});
    EXPECT_TRUE(w.Messages.empty());
}

// The twin runs on the test's clock alone: wall-clock time passing (a busy
// machine between two steps) sends nothing the test did not ask for.
TEST(GuiTwin, WallClockTimeSendsNothing) {
    TCourseDir course;
    TTwinWindow w(course.Path());
    w.ToGame();
    w.Take();
    Settle(4 * TSitzung::TickMs);
    EXPECT_EQ(w.Take(), std::vector<std::string>{});
}

// Rule: the press that is the second half of a double click on "Spiel
// starten" does not shoot; the next press on the course does.
TEST(GuiTwin, DoubleClickOnStartDoesNotShoot) {
    TCourseDir course;
    TTwinWindow w(course.Path());
    w.ToGame(); // "Spiel starten" pressed inside
    ASSERT_TRUE(w.Form.Session().MayShoot());
    w.Take();
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(150, 100), w.Form.mapToGlobal(QPointF(150, 100)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.Form, &second);
    EXPECT_EQ(w.Take(), std::vector<std::string>{});
    QTest::mouseClick(w.Form.W_Feld, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_EQ(w.Take(), std::vector<std::string>{"SHOT 50 0"});
}

// Rule: the aim is pointer minus the ball as drawn, also when the ball moves
// under a still pointer and comes to rest.
TEST(GuiTwin, AimFollowsThePointerWhenTheBallComesToRest) {
    TCourseDir course;
    TTwinWindow w(course.Path());
    w.ToGame();
    w.Form.FormMouseMove(150, 100);
    EXPECT_EQ(w.Form.Aim().X, 50.0);
    w.Reply = [](const std::string& l) { return WithPositions(l, "05 130,110"); };
    w.Now += 100;
    w.Form.Session().OnTick();
    w.Answer();
    w.Now += TBallVerlauf::StepMs;
    w.Form.DrawFrame();
    EXPECT_EQ(w.Form.Aim().X, 20.0);
    EXPECT_EQ(w.Form.Aim().Y, -10.0);
    w.Take();
    w.Form.FormMouseDown(); // the pointer has not moved
    EXPECT_EQ(w.Take(), std::vector<std::string>{"SHOT 20 -10"});
}

// A rolling ball is drawn between its last two positions, one step late; a
// ball that moves farther than a roll is drawn there at once.
TEST(GuiTwin, BallIsDrawnBetweenPositionsAndAJumpIsNotSlid) {
    struct TRow {
        const char* Name;
        const char* List;
        int AfterMs;
        TBallPos Drawn;
    };
    const TRow rows[] = {
        {"at arrival", "05 110,100", 0, {100, 100}},
        {"halfway through the step", "05 110,100", 25, {105, 100}},
        {"one step later", "05 110,100", 50, {110, 100}},
        {"long after", "05 110,100", 500, {110, 100}},
        {"jump to the tee", "05 5,5", 0, {5, 5}},
        {"jump back", "05 160,20", 10, {160, 20}},
    };
    TCourseDir course;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TTwinWindow w(course.Path());
        w.ToGame();
        w.Now += 1000;
        w.Form.DrawFrame();
        ASSERT_EQ(w.Form.OwnDrawnPos().X, 100.0);
        w.Reply = [&](const std::string& l) { return WithPositions(l, row.List); };
        w.Form.Session().OnTick();
        w.Answer();
        w.Now += row.AfterMs;
        w.Form.DrawFrame();
        EXPECT_DOUBLE_EQ(w.Form.OwnDrawnPos().X, row.Drawn.X);
        EXPECT_DOUBLE_EQ(w.Form.OwnDrawnPos().Y, row.Drawn.Y);
        // The ball's centre in the picture is the ball's colour (clRed).
        EXPECT_EQ(w.Form.BackBuffer().pixel(int(row.Drawn.X), int(row.Drawn.Y)) & 0xFFFFFF, 0xFF0000u);
    }
}

// At any window size the course shows whole, and a click on a course pixel
// sends the SHOT a click there at 1:1 sends.
TEST(GuiTwin, ClickGivesTheSameShotAtEverySize) {
    TCourseDir course;
    TTwinWindow w(course.Path());
    w.ToGame();
    const QSize atOne = w.Form.size();
    for (const QSize size : {atOne, QSize(1000, 750), QSize(420, 300), w.Form.minimumSize()}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        w.Form.resize(size);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.Form.size(), size);
        const QRectF shown = w.Form.W_Feld->Fit().ViewRect();
        EXPECT_TRUE(
            QRectF(QPointF(), QSizeF(w.Form.W_Feld->size())).adjusted(-0.5, -0.5, 0.5, 0.5).contains(shown))
            << "the whole course in the view";
        // The view pixel where course pixel (150, 100) begins; shrunk, it may hold the next ones too.
        const QPointF begins = w.Form.W_Feld->Fit().ToView({150, 100});
        const QPoint at(int(std::ceil(begins.x())), int(std::ceil(begins.y())));
        const TBallPos pixel = w.Form.W_Feld->Fit().ToCourse(at);
        EXPECT_NEAR(pixel.X, 150, 2);
        EXPECT_NEAR(pixel.Y, 100, 2);
        const std::string shot =
            "SHOT " + std::to_string(int(pixel.X) - 100) + " " + std::to_string(int(pixel.Y) - 100);
        w.Now += 1000;
        w.Form.Session().OnTick();
        w.Answer();
        w.Form.DrawFrame();
        w.Take();
        QTest::mouseClick(w.Form.W_Feld, Qt::LeftButton, {}, at);
        EXPECT_EQ(w.Take(), std::vector<std::string>{shot}) << "as a click on that pixel at 1:1";
    }
}

// Rule: a taken name is told, the connection stays, and Join with another
// name on it enters the waiting room.
TEST(GuiJoin, TakenNicknameKeepsTheConnectionForAnotherName) {
    TServerFixture s{TServerFixture::Running()};
    TWindow anna(s.Port(), s.Dir.path().toStdString());
    TWindow other(s.Port(), s.Dir.path().toStdString());
    anna.Join("Anna");
    other.Form.T_Nickname->setText("Anna");
    QTest::mouseClick(other.Form.B_Anmelden, Qt::LeftButton);
    QTest::mouseClick(other.Form.B_Join, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !other.Messages.empty(); }));
    EXPECT_EQ(other.Form.Session().GetPhase(), TSitzung::TPhase::Connected);
    ASSERT_EQ(other.Messages.size(), 1u);
    EXPECT_TRUE(other.Messages[0].contains(QString::fromUtf8("ist schon vergeben")))
        << other.Messages[0].toStdString();
    const TPuttpartie* client = other.Form.Client();
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->IsConnected());
    EXPECT_TRUE(other.Form.B_Join->isEnabled());
    EXPECT_TRUE(other.Form.T_Nickname->isEnabled());
    EXPECT_FALSE(other.Form.B_Anmelden->isEnabled());
    EXPECT_TRUE(other.Form.Ti_Refresh->isActive()); // the session keeps ticking (and sends nothing)

    other.Form.T_Nickname->setText("Bert");
    QTest::mouseClick(other.Form.B_Join, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return other.State() == int(TPuttpartie::StWaiting); }));
    EXPECT_EQ(other.Form.Client(), client);
    EXPECT_EQ(s.Log.Requests("HELLO 1.0"), 2); // one greeting a window
    EXPECT_TRUE(WaitUntil([&] { return other.Form.M_Players->toPlainText() == "Anna\nBert"; }));
    EXPECT_EQ(other.Messages.size(), 1u);
}

// Enter in the address box presses Anmelden, in the nickname box Join; the
// address names its own port, which wins over --port.
TEST(GuiJoin, EnterKeysAndAnAddressWithAPort) {
    TServerFixture s{TServerFixture::Running()};
    TWindow w(ClosedPort(), s.Dir.path().toStdString());
    w.Form.T_Server->setText(QString("127.0.0.1:%1").arg(s.Port()));
    w.Form.T_Server->setFocus();
    QTest::keyClick(w.Form.T_Server, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return w.Form.Client() && w.Form.Client()->IsConnected(); }));
    EXPECT_FALSE(w.Form.B_Anmelden->isEnabled());
    QTest::keyClick(w.Form.T_Server, Qt::Key_Return); // disabled now: nothing
    w.Form.T_Nickname->setText("Anna");
    QTest::keyClick(w.Form.T_Nickname, Qt::Key_Enter);
    ASSERT_TRUE(WaitUntil([&] { return w.State() == int(TPuttpartie::StWaiting); }));
    EXPECT_EQ(s.Log.Requests("JOIN Anna"), 1);
    EXPECT_EQ(s.Log.Requests("HELLO 1.0"), 1);
    EXPECT_TRUE(w.Messages.empty());
}

TEST(GuiJoin, NicknameBoxTakesTwentyLatin1Characters) {
    TCourseDir course;
    TScriptedServer s;
    s.Reply = AnnaReply;
    TWindow w(s.Port(), course.Path());
    EXPECT_EQ(w.Form.T_Nickname->maxLength(), 20);
    QTest::mouseClick(w.Form.B_Anmelden, Qt::LeftButton);
    w.Form.T_Nickname->clear();
    EXPECT_FALSE(w.Form.L_NicknameCut->isVisible());
    QTest::keyClicks(w.Form.T_Nickname, QString(25, 'x'));
    EXPECT_EQ(w.Form.T_Nickname->text(), QString(20, 'x'));
    EXPECT_TRUE(w.Form.L_NicknameCut->isVisible()) << "the cut is told";
    QTest::keyClick(w.Form.T_Nickname, Qt::Key_Backspace);
    EXPECT_FALSE(w.Form.L_NicknameCut->isVisible()) << "and the hint goes once the name fits";
    w.Form.T_Nickname->setText(QString::fromUtf8("J\u00f6rg\U0001F600"));
    QTest::mouseClick(w.Form.B_Join, Qt::LeftButton);
    Settle();
    ASSERT_EQ(w.Messages.size(), 1u);
    EXPECT_TRUE(w.Messages[0].contains("Latin-1")) << w.Messages[0].toStdString();
    EXPECT_TRUE(s.Lines.empty());
    w.Form.T_Nickname->setText(QString::fromUtf8("J\u00f6rg"));
    QTest::mouseClick(w.Form.B_Join, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return s.Count("JOIN J\xf6rg") == 1; }));
}

// The address and nickname used are there at the next start, as is the game
// window's size for a course of the same size; the title names the server.
TEST(GuiSettings, AddressNicknameAndWindowSizeAreRemembered) {
    TCourseDir course;
    QTemporaryDir config;
    TForm1::TOptions options;
    options.CourseFallbackDir = course.Path();
    options.ScreenRoom = GameRoom;
    options.SettingsFile = config.filePath("Puttpartie.conf");
    std::int64_t now = 1000;
    options.Clock = [&] { return now; };
    TPuttpartie* client = nullptr;
    std::string wire;
    options.Factory = [&](const std::string&, std::uint16_t) {
        auto twin =
            std::make_unique<TPuttpartie>(TClient::TInProcess{}, [&](std::string_view B) { wire.append(B); });
        client = twin.get();
        return twin;
    };
    const auto answer = [&] {
        std::string bytes;
        for (const std::string& l : SplitLines(wire))
            bytes += AnnaReply(l) + "\r\n";
        wire.clear();
        client->Receive(bytes);
    };
    {
        TForm1 form(options);
        form.ShowMessage = [](const QString&) {};
        form.show();
        EXPECT_EQ(form.windowTitle(), "Puttpartie");
        EXPECT_TRUE(form.T_Server->hasFocus() || QApplication::focusWidget() == nullptr);
        EXPECT_EQ(form.focusProxy(), form.T_Server);
        form.T_Server->setText("spielplatz:4000");
        form.T_Nickname->setText("Anna");
        QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
        EXPECT_EQ(form.windowTitle(), "Puttpartie \u2014 spielplatz:4000");
        client->Establish();
        QTest::mouseClick(form.B_Join, Qt::LeftButton);
        answer();
        answer();
        QTest::mouseClick(form.B_Start, Qt::LeftButton);
        answer();
        ASSERT_TRUE(form.InGame());
        form.resize(700, 350);
        form.close();
    }
    TForm1 again(options);
    EXPECT_EQ(again.T_Server->text(), "spielplatz:4000");
    EXPECT_EQ(again.T_Nickname->text(), "Anna");
    again.show();
    QTest::mouseClick(again.B_Anmelden, Qt::LeftButton);
    client->Establish();
    QTest::mouseClick(again.B_Join, Qt::LeftButton);
    answer();
    answer();
    QTest::mouseClick(again.B_Start, Qt::LeftButton);
    answer();
    ASSERT_TRUE(again.InGame());
    EXPECT_EQ(again.size(), QSize(700, 350));
}

// Every control has a name for screen readers.
TEST(GuiLayout, EveryControlHasAnAccessibleName) {
    TForm1 form;
    int named = 0;
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        const bool control = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
                             qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTableWidget*>(w);
        // A table's own headers and corner button are its parts, not controls of ours.
        bool part = false;
        for (const QObject* p = w->parent(); p && !part; p = p->parent())
            part = qobject_cast<const QAbstractItemView*>(p) != nullptr;
        if (!control || part)
            continue;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        ++named;
    }
    EXPECT_GE(named, 8);
}

namespace {

// The shots that take a ball from the default course's tee into its hole.
bool PlayTheHole(TWindow& W) {
    for (const TBallPos shot : {TBallPos{-153, 128}, TBallPos{26, 152}}) {
        if (!WaitUntil([&] { return W.Form.Session().MayShoot(); }, 20000))
            return false;
        if (!W.Form.Session().Shoot(shot))
            return false;
        WaitUntil([&] { return !W.Form.Session().MayShoot(); }, 2000);
    }
    return true;
}

} // namespace

// Two players play the default course's hole to the end: each sees the
// other's ball drop, the result shows both, and "Nächste Runde" begins the
// next round in both windows.
TEST(GuiRound, TwoPlayersToTheEndAndTheNextRound) {
    TServerFixture s{TServerFixture::Running()};
    TWindow anna(s.Port(), s.Dir.path().toStdString());
    TWindow bert(s.Port(), s.Dir.path().toStdString());
    anna.Join("Anna");
    bert.Join("Bert");
    QTest::mouseClick(anna.Form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(anna.WaitReadyToShoot());
    ASSERT_TRUE(bert.WaitReadyToShoot());
    ASSERT_TRUE(PlayTheHole(anna));
    ASSERT_TRUE(
        WaitUntil([&] { return anna.Form.Session().OwnHoledStrokes() == std::optional<int>(2); }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return bert.Form.Session().IsHoled(1); }));
    EXPECT_FALSE(anna.Form.Session().RoundOver());
    EXPECT_FALSE(anna.Form.B_NaechsteRunde->isVisible());
    ASSERT_TRUE(PlayTheHole(bert));
    ASSERT_TRUE(WaitUntil([&] { return anna.Form.Session().IsHoled(2); }, 20000));

    for (TWindow* w : {&anna, &bert}) {
        ASSERT_TRUE(WaitUntil([&] { return w->Form.B_NaechsteRunde->isVisible(); }, 5000));
        EXPECT_TRUE(w->Form.Session().RoundOver());
        const TPuttpartie* c = w->Form.Client();
        std::vector<TPuttpartie::TPlayer> players;
        std::vector<bool> holed;
        for (int i = 1; i <= c->GetPlayerCount(); ++i) {
            players.push_back(c->GetPlayer(i));
            holed.push_back(w->Form.Session().IsHoled(i));
        }
        const auto ranks = Spielansicht::Ranking(players, holed);
        ASSERT_EQ(ranks.size(), 2u);
        for (const auto& r : ranks) {
            EXPECT_EQ(r.Place, 1) << r.Name;
            EXPECT_EQ(r.Shots, 2) << r.Name;
            EXPECT_TRUE(r.Holed);
        }
    }
    QTest::mouseClick(anna.Form.B_NaechsteRunde, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return s.Server->Started(); }));
    for (TWindow* w : {&anna, &bert}) {
        EXPECT_TRUE(WaitUntil([&] { return !w->Form.B_NaechsteRunde->isVisible(); }, 5000));
        EXPECT_TRUE(WaitUntil([&] { return w->Form.Session().MayShoot(); }, 5000));
        EXPECT_TRUE(WaitUntil([&] { return w->Form.Client()->GetOwnPlayer().Shots == 0; }, 5000));
        EXPECT_FALSE(w->Form.Session().IsHoled(1));
        EXPECT_FALSE(w->Form.Session().IsHoled(2));
        EXPECT_TRUE(w->Messages.empty());
    }
    EXPECT_EQ(s.Log.Requests("START"), 2);
}

// Rule: a player whose last allowed stroke rests off the hole is lifted; the
// window says so, and every result table places and marks them.
TEST(GuiRound, LiftedPlayerIsToldAndMarkedInTheResult) {
    TServerFixture::TOptions options = TServerFixture::Running();
    options.Rules = {2, 0};
    TServerFixture s{options};
    TWindow anna(s.Port(), s.Dir.path().toStdString());
    TWindow bert(s.Port(), s.Dir.path().toStdString());
    anna.Join("Anna");
    bert.Join("Bert");
    QTest::mouseClick(anna.Form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(anna.WaitReadyToShoot());
    ASSERT_TRUE(bert.WaitReadyToShoot());
    ASSERT_TRUE(PlayTheHole(anna)); // holed with the last allowed stroke: not lifted
    for (const TBallPos shot : {TBallPos{30, 0}, TBallPos{-30, 0}}) {
        ASSERT_TRUE(WaitUntil([&] { return bert.Form.Session().MayShoot(); }, 20000));
        ASSERT_TRUE(bert.Form.Session().Shoot(shot));
        WaitUntil([&] { return !bert.Form.Session().MayShoot(); }, 2000);
    }
    ASSERT_TRUE(
        WaitUntil([&] { return bert.Form.Session().OwnLiftedStrokes() == std::optional<int>(3); }, 20000));
    for (TWindow* w : {&anna, &bert}) {
        ASSERT_TRUE(WaitUntil([&] { return w->Form.B_NaechsteRunde->isVisible(); }, 5000));
        const QTableWidget& table = *w->Form.W_Ergebnis->Table;
        ASSERT_EQ(table.rowCount(), 2);
        EXPECT_EQ(table.item(0, 1)->text(), "Anna");
        EXPECT_EQ(table.item(1, 0)->text(), "2.");
        EXPECT_EQ(table.item(1, 1)->text(), "Bert (aufgenommen)");
        EXPECT_EQ(table.item(1, 2)->text(), "3");
        EXPECT_TRUE(w->Messages.empty());
    }
    EXPECT_EQ(bert.Form.W_Ergebnis->OwnResult->text(), "Aufgenommen nach 3 Schl\u00e4gen");
    EXPECT_EQ(anna.Form.W_Ergebnis->OwnResult->text(), "Eingelocht mit 2 Schl\u00e4gen!");
}

// The own ball and row are marked, also when every ball lies on the tee.
TEST(GuiTwin, OwnBallAndRowAreMarkedOnTheTee) {
    TCourseDir course;
    TTwinWindow w(course.Path());
    w.Reply = [](const std::string& l) {
        if (l == "GETPLAYERS")
            return std::string("04 Bert Anna Cleo");
        if (l == "GETCOLORS")
            return std::string("03 clRed clBlue clYellow");
        return WithPositions(l, "05 100,100 100,100 100,100");
    };
    w.ToGame();
    w.Now += 100;
    w.Form.DrawFrame();
    const QImage& b = w.Form.BackBuffer();
    const auto rgb = [&](int X, int Y) { return b.pixel(X, Y) & 0xFFFFFF; };
    EXPECT_EQ(rgb(100, 100), 0x0000FFu) << "the own ball (Anna's, blue) on top of the others";
    // The ring: white inside black, OwnRingRadius from the centre, in every direction.
    const int r = Spielansicht::OwnRingRadius;
    for (const QPoint d : {QPoint(r, 0), QPoint(-r, 0), QPoint(0, r), QPoint(0, -r)})
        EXPECT_EQ(rgb(100 + d.x(), 100 + d.y()), 0xFFFFFFu) << d.x() << "," << d.y();
    for (const QPoint d : {QPoint(r + 1, 0), QPoint(r - 1, 0), QPoint(-r - 1, 0), QPoint(-r + 1, 0)})
        EXPECT_EQ(rgb(100 + d.x(), 100 + d.y()), 0u) << d.x() << "," << d.y();
    // In the score panel beside the course only the own (second) row is marked.
    TPunktetafel& panel = *w.Form.W_Punkte;
    const QImage p = panel.grab().toImage();
    const int h = panel.RowHeight();
    const auto backing = [&](int Row) { return p.pixel(2, h * (Row + 1) + h / 2) & 0xFFFFFF; };
    EXPECT_NE(backing(1), backing(0));
    EXPECT_EQ(backing(0), backing(2));
}
