// A course set played from an empty folder: the holes come from the server,
// the score card shows after each hole and the final standings after the
// last. With PUTT_SHOTS set, the window's look is saved there as PNGs.
#include "TestServer.h"
#include "TestWait.h"
#include "U_Gui_Client.h"
#include "U_Scorekarte.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Does nothing unless PUTT_SHOTS names a folder, so an ordinary run writes no pictures. The result
// of save is not checked: a folder that cannot be written to costs the picture but does not fail
// the test.
void Look(QWidget& Window, const QString& Name) {
    const QByteArray dir = qgetenv("PUTT_SHOTS");
    if (!dir.isEmpty())
        Window.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(Name));
}

TEST(Scorekarte, MarksTheOwnRowAndRanksByTotalUnderTheParRow) {
    // The text gives the hole's number, the holes in the set, their pars, and then a name and its
    // strokes for each player. anna has 2+3+5 = 10, bert 9 and carl 10, so bert leads and the
    // other two tie behind him. Hole 3 of 3 makes this the final standings.
    const auto card = ParseKarte("3 3 2,3,4 anna 2,3,5 bert 3,3,3 carl 2,3,5");
    ASSERT_TRUE(card);
    TScorekarte k;
    k.SetCard(*card, "anna");
    EXPECT_EQ(k.Title->text(), "Endstand");
    EXPECT_EQ(k.Next->text(), "Neue Runde");
    // Row 0 holds the pars, so three players make four rows and the leader is in row 1. The
    // columns are place, name, one for each hole and then the total, which for three holes is
    // column 5.
    ASSERT_EQ(k.Table->rowCount(), 4);
    EXPECT_EQ(k.Table->item(0, 1)->text(), "Par");
    EXPECT_EQ(k.Table->item(0, 5)->text(), "9");
    EXPECT_EQ(k.Table->item(1, 1)->text(), "bert") << "the lowest total first";
    EXPECT_EQ(k.Table->item(1, 5)->text(), "9");
    EXPECT_EQ(k.Table->item(2, 0)->text(), "2.");
    EXPECT_EQ(k.Table->item(3, 0)->text(), "2.") << "equal totals share a place";
    EXPECT_EQ(k.Table->item(2, 1)->text(), "\u25B6 anna");
    EXPECT_TRUE(k.Table->item(2, 1)->font().bold());
    // carl has the same total and place as anna: the bold type must follow the name given to
    // SetCard, not the place.
    EXPECT_FALSE(k.Table->item(3, 1)->font().bold());
    EXPECT_EQ(k.OwnPlace->text(), "Du bist auf Platz 2 von 3.");

    // The same card object is filled again, now in the middle of a set. Row 1 is anna with 2
    // against bert's 3, and its column 3 is hole 2, where the "-" of an unplayed hole shows as a
    // dash.
    k.SetCard(*ParseKarte("1 3 2,3,4 anna 2,-,- bert 3,-,-"), "anna");
    EXPECT_EQ(k.Title->text(), "Bahn 1 von 3 beendet");
    EXPECT_EQ(k.Next->text(), "N\u00E4chste Bahn");
    EXPECT_EQ(k.Table->item(1, 3)->text(), "\u2013");
    // The par is that of the hole in the caption: the second number in the list, 3.
    EXPECT_EQ(HoleCaption(*ParseKarte("2 9 2,3,3,4,3,3,2,4,5")), "Bahn 2/9 \u00B7 Par 3");
    EXPECT_EQ(HoleCaption(*ParseKarte("1 1 3")), "") << "one hole is no set";
}

// A lifted player's score is marked on the hole it was lifted on, for the
// rest of the pass; each row says how it stands against the par played.
TEST(Scorekarte, MarksLiftedScoresAndStandsAgainstPar) {
    TScorekarte k;
    // The last argument names those lifted on the hole just finished. The second call names only
    // carl, yet bert's 11 has to keep its star, so the card must carry marks over from one call to
    // the next. carl's own 11 on hole 1 stays plain: the star follows the names, not the number of
    // strokes.
    k.SetCard(*ParseKarte("1 3 2,3,4 anna 2,-,- bert 11,-,-"), "anna", {"bert"});
    k.SetCard(*ParseKarte("2 3 2,3,4 anna 2,2,- bert 11,3,- carl 11,4,-"), "anna", {"carl"});
    ASSERT_EQ(k.Table->columnCount(), 7);
    EXPECT_EQ(k.Table->horizontalHeaderItem(6)->text(), "zu Par");
    // Only the holes played count towards the par: 2+3 = 5, without the 4 of hole 3. anna has 4
    // and stands at -1, bert 14 at +9, carl 15 at +10. The minus is the sign U+2212, not a hyphen.
    const struct {
        const char* Name;
        const char* Hole1;
        const char* Hole2;
        const char* ToPar;
    } rows[] = {
        {"\u25B6 anna", "2", "2", "\u22121"}, {"bert", "11*", "3", "+9"}, {"carl", "11", "4*", "+10"}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(rows[r].Name);
        EXPECT_EQ(k.Table->item(r + 1, 1)->text(), QString::fromUtf8(rows[r].Name));
        EXPECT_EQ(k.Table->item(r + 1, 2)->text(), rows[r].Hole1);
        EXPECT_EQ(k.Table->item(r + 1, 3)->text(), rows[r].Hole2);
        EXPECT_EQ(k.Table->item(r + 1, 6)->text(), QString::fromUtf8(rows[r].ToPar));
    }
    EXPECT_FALSE(k.Legend->isHidden());
    k.SetCard(*ParseKarte("1 3 2,3,4 anna 2,-,- bert 3,-,-"), "anna");
    EXPECT_EQ(k.Table->item(2, 2)->text(), "3") << "a new pass forgets the marks";
    EXPECT_TRUE(k.Legend->isHidden());
}

// Two holes that "SHOT 40 0" from the tee holes out on, different files.
struct TTwoHoles {
    TTwoHoles() {
        QImage second = HoleCourse();
        // One changed pixel gives the two files different contents. The cache keeps holes by
        // digest, so equal files would leave one entry there where the test below expects two.
        second.setPixel(20, 20, qRgb(0, 100, 0));
        EXPECT_TRUE(HoleCourse().save(Dir.filePath("eins.bmp"), "BMP"));
        EXPECT_TRUE(second.save(Dir.filePath("zwei.bmp"), "BMP"));
        QFile list(Dir.filePath("bahnen.txt"));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        // Each line is a file, its par and a name; the pars 2 and 3 come back in the window's
        // captions.
        list.write("eins.bmp 2 Erste\nzwei.bmp 3 Zweite\n");
    }
    QTemporaryDir Dir;
};

TEST(Scorekarte, AClientInAnEmptyFolderPlaysTheServersSetToTheFinalStandings) {
    // Declared before the server, so the folder with the courses is removed only after the server
    // is gone.
    TTwoHoles set;
    TServerFixture::TOptions o = TServerFixture::Running();
    o.CourseSet = set.Dir.path().toStdString();
    TServerFixture server(o);
    QTemporaryDir empty, cache, config;
    TForm1::TOptions options;
    options.Port = server.Port();
    options.ScreenRoom = {1600, 1000};
    options.SettingsFile = config.filePath("Puttpartie.conf");
    options.CourseCacheDir = cache.path().toStdString();
    // The working folder is empty, while the settings and the cache have folders of their own. Any
    // file found in it at the end was therefore put there by the client.
    TWorkingDir cd(empty.path());
    ASSERT_TRUE(cd.Entered());
    TForm1 form(options);
    std::vector<QString> messages;
    form.ShowMessage = [&](const QString& M) { messages.push_back(M); };
    form.show();
    form.T_Server->setText("127.0.0.1");
    form.T_Nickname->setText("Anna");
    QTest::mouseClick(form.B_Anmelden, Qt::LeftButton);
    QTest::mouseClick(form.B_Join, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return form.Session().GetPhase() == TSitzung::TPhase::WaitingRoom; }));
    QTest::mouseClick(form.B_Start, Qt::LeftButton);

    // Plays one hole in one stroke and waits for its card. The caption is part of the condition so
    // that the second call cannot shoot while the window still shows the hole before. A failing
    // ASSERT in here leaves only the lambda: the test itself goes on with its next check.
    auto playHole = [&](const QString& Caption) {
        ASSERT_TRUE(WaitUntil([&] {
            const TPuttpartie* c = form.Client();
            return c && c->GetCourseLoaded() && form.Session().MayShoot() && form.L_Bahn->text() == Caption;
        })) << form.L_Bahn->text().toStdString();
        ASSERT_TRUE(form.Session().Shoot({40, 0}));
        ASSERT_TRUE(WaitUntil([&] { return form.W_Karte->isVisible(); }, 10000));
    };
    playHole("Bahn 1/2 \u00B7 Par 2");
    EXPECT_EQ(form.W_Karte->Title->text(), "Bahn 1 von 2 beendet");
    EXPECT_EQ(form.W_Karte->Next->text(), "N\u00E4chste Bahn");
    EXPECT_EQ(form.W_Karte->Table->item(1, 1)->text(), "\u25B6 Anna");
    EXPECT_EQ(form.W_Karte->Table->item(1, 2)->text(), "1");
    Look(form, "i22-card-hole1.png");
    QTest::mouseClick(form.W_Karte->Next, Qt::LeftButton);
    playHole("Bahn 2/2 \u00B7 Par 3");
    EXPECT_EQ(form.W_Karte->Title->text(), "Endstand");
    EXPECT_EQ(form.W_Karte->Next->text(), "Neue Runde");
    // With two holes the total is in column 4: one stroke on each makes 2.
    EXPECT_EQ(form.W_Karte->Table->item(1, 4)->text(), "2") << "the total over both holes";
    Look(form, "i22-card-final.png");
    // front() is evaluated only when the check fails, and then there is a first message; on an
    // empty vector the call would be undefined.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::Files).isEmpty())
        << "nothing read from or written to the folder";
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), 2) << "each hole once, by digest";
}

} // namespace
