// The game window fits every hole: whichever way a hole comes on screen, the
// window takes the hole's size at 1:1 with the panel beside it, or the room's
// size scaled; a size set by hand stays until a hole needs more room; the
// panel always has rows for the own player and five others.
#include "TestServer.h"
#include "TestWait.h"
#include "U_Chatfeld.h"
#include "U_Gui_Client.h"
#include "U_Karte.h"
#include "U_Punktetafel.h"
#include "U_Scorekarte.h"
#include "U_Spielflaeche.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

constexpr QSize Room{1000, 700};

// With PUTT_SHOTS set, the window's look is saved there.
void Look(QWidget& Window, const QString& Name) {
    const QByteArray dir = qgetenv("PUTT_SHOTS");
    if (!dir.isEmpty())
        Window.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(Name));
}

// A hole of Size that "SHOT 40 0" from the tee holes out on.
QImage Hole(QSize Size) {
    QImage img = BorderedCourse(Size.width(), Size.height(), qRgb(128, 128, 128), qRgb(0, 128, 0), {12, 7});
    for (int x = 29; x <= 31; ++x)
        for (int y = 5; y <= 9; ++y)
            img.setPixel(x, y, qRgb(255, 0, 255));
    return img;
}

// Holes of these sizes, in this order: each smaller or larger than the last,
// the last larger than the room.
const std::vector<QSize> Holes{{300, 200}, {500, 420}, {200, 150}, {1400, 900}};

struct TSet {
    explicit TSet(const std::vector<QSize>& Holes = ::Holes) {
        QFile list(Dir.filePath("bahnen.txt"));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        for (std::size_t i = 0; i < Holes.size(); ++i) {
            const QString name = QStringLiteral("b%1.bmp").arg(i);
            EXPECT_TRUE(Hole(Holes[i]).save(Dir.filePath(name), "BMP"));
            list.write((name + " 2\n").toUtf8());
        }
    }
    QTemporaryDir Dir;
};

struct TPlayer {
    TPlayer(std::uint16_t Port, const QString& Cache) {
        TForm1::TOptions options;
        options.Port = Port;
        options.ScreenRoom = Room;
        options.SettingsFile = Config.filePath("Puttpartie.conf");
        options.CourseCacheDir = Cache.toStdString();
        Form = std::make_unique<TForm1>(options);
        Form->ShowMessage = [this](const QString& M) { Messages.push_back(M); };
        Form->show();
    }
    void Join(const char* Nickname) {
        Form->T_Server->setText("127.0.0.1");
        Form->T_Nickname->setText(Nickname);
        QTest::mouseClick(Form->B_Anmelden, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return Form->B_Join->isEnabled(); }));
        QTest::mouseClick(Form->B_Join, Qt::LeftButton);
    }
    // The hole numbered Hole (from 1) of Set is drawn and may be shot at.
    bool OnHole(std::size_t Hole, const std::vector<QSize>& Set = Holes) {
        const QString caption = QStringLiteral("Bahn %1/%2 \u00B7 Par 2").arg(Hole).arg(Set.size());
        return WaitUntil([&] {
            const TPuttpartie* c = Form->Client();
            return c && c->GetCourseLoaded() && Form->Session().MayShoot() &&
                   Form->L_Bahn->text() == caption &&
                   Spielansicht::CourseSize(c->GetCourse()) == Set[Hole - 1];
        });
    }
    void HoleOut() {
        ASSERT_TRUE(Form->Session().Shoot({40, 0}));
        ASSERT_TRUE(WaitUntil([&] { return Form->W_Karte->isVisible(); }, 10000));
    }
    QTemporaryDir Config;
    std::unique_ptr<TForm1> Form;
    std::vector<QString> Messages;
};

QSize Wanted(const TForm1& Form, QSize Hole) {
    return TForm1::GameSize(Hole, Room, Form.MinimumSideHeight());
}

std::string Str(QSize S) {
    return std::to_string(S.width()) + "x" + std::to_string(S.height());
}

TEST(GuiFenster, TheWindowFitsEachHoleHoweverItAppears) {
    TSet set;
    TServerFixture::TOptions o = TServerFixture::Running();
    o.CourseSet = set.Dir.path().toStdString();
    TServerFixture server(o);
    QTemporaryDir emptyDir, cache;
    TWorkingDir cd(emptyDir.path());
    ASSERT_TRUE(cd.Entered());

    TPlayer anna(server.Port(), cache.path());
    anna.Join("Anna");
    ASSERT_TRUE(WaitUntil([&] { return anna.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    QTest::mouseClick(anna.Form->B_Start, Qt::LeftButton);

    // How each hole comes: fetched at the first entry, fetched after Nächste
    // Bahn, from the cache at a rejoin, and by hand-sized windows.
    struct TStep {
        const char* How;
        std::size_t Hole;
        std::function<void()> Before; // done once the hole is shown, before its size is checked
        std::function<QSize()> Expected;
    };
    const auto wanted = [&](std::size_t Hole) {
        return [&, Hole] { return Wanted(*anna.Form, Holes[Hole - 1]); };
    };
    const QSize byHand(600, 380);
    const std::vector<TStep> steps{
        {"first entry, hole fetched", 1, {}, wanted(1)},
        {"Nächste Bahn, larger hole fetched", 2, {}, wanted(2)},
        {"Nächste Bahn, smaller hole: the window shrinks", 3, {}, wanted(3)},
        {"rejoin: the hole from the cache", 3,
         [&] {
             // The connection lost: the server closes every one it has.
             for (TPeerId id = 0; id < 64; ++id)
                 if (server.Server->Transport().Has(id))
                     server.Server->Transport().Close(id, "test");
             // The window connects again by itself and rejoins with its token.
             ASSERT_TRUE(WaitUntil([&] {
                 return std::any_of(
                     server.Log.Lines.begin(), server.Log.Lines.end(),
                     [](const std::string& l) { return l.rfind("JOIN Anna (Token)", 0) == 0; });
             }));
             ASSERT_TRUE(anna.OnHole(3))
                 << int(anna.Form->Session().GetPhase()) << " "
                 << (anna.Messages.empty() ? std::string() : anna.Messages.back().toStdString()) << " "
                 << anna.Form->L_Bahn->text().toStdString();
         },
         wanted(3)},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TStep& step = steps[i];
        SCOPED_TRACE(step.How);
        if (i > 0 && steps[i - 1].Hole != step.Hole) {
            anna.HoleOut();
            QTest::mouseClick(anna.Form->W_Karte->Next, Qt::LeftButton);
        }
        ASSERT_TRUE(anna.OnHole(step.Hole))
            << anna.Form->L_Bahn->text().toStdString() << " may shoot " << anna.Form->Session().MayShoot()
            << " card " << anna.Form->W_Karte->isVisible() << " messages " << anna.Messages.size();
        if (step.Before)
            step.Before();
        ASSERT_TRUE(WaitUntil([&] { return anna.Form->size() == step.Expected(); }))
            << Str(anna.Form->size()) << " instead of " << Str(step.Expected());
        Look(*anna.Form, QStringLiteral("fit-%1.png").arg(i));
        const QSize hole = Holes[step.Hole - 1];
        EXPECT_EQ(anna.Form->W_Feld->Fit().Scale, 1.0) << "1:1";
        // A hole lower than the panel's rows lies centred in the height they need.
        EXPECT_EQ(anna.Form->W_Feld->Fit().ViewRect().left(), 0.0) << "from the left edge";
        EXPECT_NEAR(anna.Form->W_Feld->Fit().ViewRect().top(), (anna.Form->height() - hole.height()) / 2.0,
                    1.0);
        EXPECT_EQ(anna.Form->W_Seite->x(), anna.Form->width() - TPunktetafel::PanelWidth);
        EXPECT_GE(anna.Form->W_Seite->x(), hole.width()) << "the panel beside the hole, not over it";
    }

    // By hand: kept on a hole that needs no more room than the last, grown
    // on one that needs more.
    anna.Form->resize(byHand);
    anna.HoleOut();
    QTest::mouseClick(anna.Form->W_Karte->Next, Qt::LeftButton);
    ASSERT_TRUE(anna.OnHole(4));
    const QSize large = Wanted(*anna.Form, Holes[3]);
    ASSERT_TRUE(WaitUntil([&] { return anna.Form->size() == large; })) << Str(anna.Form->size());
    EXPECT_EQ(large.width(), Room.width()) << "a hole larger than the room: scaled to fit";
    EXPECT_LE(large.height(), Room.height());
    EXPECT_LT(anna.Form->W_Feld->Fit().Scale, 1.0);

    anna.Form->resize(700, 450);
    anna.HoleOut();
    QTest::mouseClick(anna.Form->W_Karte->Next, Qt::LeftButton);
    ASSERT_TRUE(anna.OnHole(1)) << "the set again from its first hole";
    QTest::qWait(100);
    EXPECT_EQ(anna.Form->size(), QSize(700, 450)) << "the hand-set size holds a smaller hole";
    EXPECT_TRUE(anna.Messages.empty()) << anna.Messages.front().toStdString();

    // A player who comes later finds the current hole in the cache and the
    // window fits it at the first entry.
    TPlayer bert(server.Port(), cache.path());
    bert.Join("Bert");
    ASSERT_TRUE(bert.OnHole(1));
    EXPECT_TRUE(WaitUntil([&] { return bert.Form->size() == Wanted(*bert.Form, Holes[0]); }))
        << Str(bert.Form->size());
}

// At the smallest window the panel still shows the own row and five others,
// names readable; the chat keeps two lines; the window is no smaller.
TEST(GuiFenster, ThePanelShowsSixRowsAtTheSmallestSize) {
    TServerFixture::TOptions o = TServerFixture::Running();
    TServerFixture server(o);
    QTemporaryDir cache;
    std::vector<std::unique_ptr<TPlayer>> players;
    for (const char* name : {"Anna", "Bert", "Carl", "Dora", "Emil", "Fritz", "Gerda", "Hanna"}) {
        players.push_back(std::make_unique<TPlayer>(server.Port(), cache.path()));
        players.back()->Join(name);
        ASSERT_TRUE(WaitUntil([&] {
            return players.back()->Form->Session().GetPhase() != TSitzung::TPhase::Joining &&
                   players.back()->Form->Session().GetPhase() != TSitzung::TPhase::Connected;
        }));
    }
    TForm1& form = *players.back()->Form;
    QTest::mouseClick(form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.InGame() && form.Client()->GetPlayerCount() == 8; }));
    for (const QSize asked : {QSize(1, 1), QSize(320, 240), QSize(900, 260)}) {
        SCOPED_TRACE(Str(asked));
        form.resize(asked);
        QCoreApplication::processEvents();
        const auto shown = [&] { return form.W_Punkte->Shown(); };
        const auto ownShown = [&] {
            const auto rows = shown();
            return std::any_of(rows.begin(), rows.end(), [&](const auto& R) { return R.Index == 7; });
        };
        // The rows follow the table's next refresh: under load the own row may come a tick later.
        ASSERT_TRUE(WaitUntil([&] { return shown().size() >= 6 && ownShown(); }))
            << shown().size() << " rows, the own row " << (ownShown() ? "among them" : "missing");
        EXPECT_GE(form.F_Chat->M_Chat->height(), 2 * form.F_Chat->M_Chat->fontMetrics().lineSpacing())
            << "two chat lines";
        EXPECT_GE(form.height(), form.MinimumSideHeight());
        EXPECT_EQ(form.W_Punkte->width(), TPunktetafel::PanelWidth) << "room for the names";
        EXPECT_LE(form.W_Punkte->y() + form.W_Punkte->height(), form.F_Chat->y());
        Look(form, QStringLiteral("smallest-%1.png").arg(asked.height()));
    }
    form.resize(1200, 900);
    EXPECT_TRUE(WaitUntil([&] { return form.F_Chat->height() == TChatfeld::UsualHeight; }))
        << "the chat takes its room back where there is room";
}

// Rule: every window shows the totals of the server's card, latecomers
// included (a latecomer's missed holes count as the stroke limit + 1).
TEST(GuiFenster, EveryWindowShowsTheCardsTotals) {
    const std::vector<QSize> holes(3, QSize(300, 200));
    TSet set(holes);
    TServerFixture::TOptions o = TServerFixture::Running();
    o.CourseSet = set.Dir.path().toStdString();
    TServerFixture server(o);
    TLine referee(*server.Server, 1000);
    QTemporaryDir cache;
    // Each name's total on the server's card against each window's panel.
    const auto agree = [&](std::vector<TPlayer*> Windows, std::map<std::string, int> Expected) {
        std::string why;
        const bool same = WaitUntil([&] {
            const std::string reply = referee.Ask("GETCARD");
            const auto card = ParseKarte(std::string_view(reply).substr(3));
            if (!card)
                return why = "no card: " + reply, false;
            for (const auto& [name, total] : Expected) {
                const TKarte::TZeile* row = card->Row(name);
                if (!row || row->Total() != total)
                    return why = "card: " + reply, false;
            }
            for (TPlayer* w : Windows) {
                std::map<std::string, int> shown;
                for (const TMitspieler& p : w->Form->Session().Table().Players)
                    if (p.Total)
                        shown[p.Name] = *p.Total;
                if (shown != Expected)
                    return why = w->Form->T_Nickname->text().toStdString() + "'s panel differs", false;
            }
            return true;
        });
        EXPECT_TRUE(same) << why;
    };

    TPlayer anna(server.Port(), cache.path());
    anna.Join("Anna");
    ASSERT_TRUE(WaitUntil([&] { return anna.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    QTest::mouseClick(anna.Form->B_Start, Qt::LeftButton);
    ASSERT_TRUE(anna.OnHole(1, holes));
    anna.HoleOut();
    anna.Form->W_Karte->Next->click(); // the button, without a pointer that a busy machine may lose
    ASSERT_TRUE(anna.OnHole(2, holes));

    TPlayer bert(server.Port(), cache.path());
    bert.Join("Bert");
    ASSERT_TRUE(bert.OnHole(2, holes));
    const int missed = int(TRoundRules{}.MaxStrokes) + 1;
    agree({&anna, &bert}, {{"Anna", 1}, {"Bert", missed}});
    ASSERT_TRUE(bert.Form->Session().Shoot({40, 0}));
    anna.HoleOut();
    agree({&anna, &bert}, {{"Anna", 2}, {"Bert", missed + 1}});
    EXPECT_TRUE(anna.Messages.empty() && bert.Messages.empty());
}

TEST(GuiFenster, AWindowKeepsToItsPartOfTheScreen) {
    EXPECT_EQ(TForm1::ParseArea("700x500+360+40"), QRect(360, 40, 700, 500));
    for (const char* bad :
         {"", "700x500", "700x500+1", "0x500+0+0", "-7x5+0+0", "1x1+1+1 junk", "123456x1+0+0"})
        EXPECT_TRUE(TForm1::ParseArea(bad).isNull()) << bad;

    TServerFixture server(TServerFixture::Running());
    QTemporaryDir config;
    TForm1::TOptions options;
    options.Port = server.Port();
    options.SettingsFile = config.filePath("Puttpartie.conf");
    options.CourseFallbackDir = PUTT_COURSES_DIR;
    TForm1 form(options);
    form.ShowMessage = [](const QString&) {};
    const QRect area(300, 100, 480, 420); // less than the 600 x 400 course and its panel
    form.KeepTo(area);
    form.show();
    EXPECT_EQ(form.pos(), area.topLeft());
    form.T_Server->setText("127.0.0.1");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.B_Join->isEnabled(); }));
    QTest::mouseClick(form.B_Join, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    QTest::mouseClick(form.B_Start, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.InGame() && form.Client()->GetCourseLoaded(); }));
    EXPECT_TRUE(area.contains(form.frameGeometry()))
        << Str(form.size()) << " at " << form.x() << "," << form.y();
    EXPECT_LT(form.W_Feld->Fit().Scale, 1.0) << "scaled to the area";
}

// The waiting room says what is played before it begins.
TEST(GuiFenster, TheWaitingRoomShowsTheHolesAndPar) {
    TSet set;
    TServerFixture::TOptions o = TServerFixture::Running();
    o.CourseSet = set.Dir.path().toStdString();
    TServerFixture server(o);
    QTemporaryDir cache;
    TPlayer anna(server.Port(), cache.path());
    anna.Join("Anna");
    ASSERT_TRUE(WaitUntil([&] { return anna.Form->Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    EXPECT_TRUE(WaitUntil([&] { return anna.Form->L_Warteinfo->text() == "4 Bahnen, Par 8; Bahn 1: Par 2"; }))
        << anna.Form->L_Warteinfo->text().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return anna.Form->Client()->GetCourseLoaded(); }));
    EXPECT_TRUE(WaitUntil([&] { return !anna.Form->W_WarteFortschritt->isVisible(); }))
        << "the progress goes once the hole is in";
    // Below the waiting room's panel, which keeps its form, inside the window.
    EXPECT_TRUE(anna.Form->rect().contains(anna.Form->L_Warteinfo->geometry()));
    EXPECT_GT(anna.Form->L_Warteinfo->y(), anna.Form->P_Warten->geometry().bottom());
    Look(*anna.Form, "waiting.png");
}

} // namespace
