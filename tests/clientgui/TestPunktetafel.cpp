// The score panel and the result table with any number of players.
#include "ClientWindow.h"
#include "TestCourse.h"
#include "U_Punktetafel.h"
#include "U_Spielflaeche.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TShown = TPunktetafel::TShown;

TTisch Players(int Count, int Own) {
    TTisch t;
    for (int i = 0; i < Count; ++i) {
        TMitspieler p;
        p.Name = "Spieler" + std::to_string(i + 1);
        p.Color = 0x0000FF;
        p.Pos = {60, 200};
        p.Shots = (i * 7) % 11;
        t.Players.push_back(p);
        t.Holed.push_back(i % 3 == 0);
    }
    t.Own = Own;
    return t;
}

bool Contains(const std::vector<TShown>& Shown, int Index) {
    return std::any_of(Shown.begin(), Shown.end(), [&](const TShown& S) { return S.Index == Index; });
}

} // namespace

// The own row is always among those shown: in its place while that shows,
// held at the bottom otherwise.
TEST(Punktetafel, ShownRowsKeepTheOwnRow) {
    struct TRow {
        int Count, Own, Fit, First;
        std::vector<TShown> Expected;
    };
    const auto run = [](int From, int To) {
        std::vector<TShown> v;
        for (int i = From; i < To; ++i)
            v.push_back({i, false});
        return v;
    };
    const auto pinned = [](std::vector<TShown> V, int Own) {
        V.push_back({Own, true});
        return V;
    };
    const TRow rows[] = {
        {1, 0, 20, 0, run(0, 1)},
        {30, 29, 30, 5, run(0, 30)},             // all fit: no scrolling
        {30, 29, 20, 0, pinned(run(0, 19), 29)}, // the own row below the fold: held at the bottom
        {100, 55, 16, 50, run(50, 66)},          // in view where it is
        {100, 99, 16, 50, pinned(run(50, 65), 99)},
        {100, 0, 16, 84, pinned(run(84, 99), 0)}, // above the fold
        {100, 99, 16, 500, run(84, 100)},         // scrolled past the end: the last page
        {100, -1, 16, 0, run(0, 16)},             // no own row
        {0, -1, 16, 0, {}},
        {5, 2, 0, 0, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.Count) + " own " + std::to_string(row.Own) + " fit " +
                     std::to_string(row.Fit));
        EXPECT_EQ(TPunktetafel::ShownRows(row.Count, row.Own, row.Fit, row.First), row.Expected);
    }
}

// With 1, 30 and 100 players at the window's heights, the own row shows and
// the panel lies beside the course, not over the tee.
TEST(Punktetafel, OwnRowVisibleBesideTheCourse) {
    TCourseDir course;
    for (const int count : {1, 30, 100}) {
        SCOPED_TRACE(count);
        TTwinWindow w(course.Path());
        w.Reply = [count](const std::string& l) {
            std::string list;
            const auto each = [&](const char* Code, auto Entry) {
                list = Code;
                for (int i = 0; i < count; ++i)
                    list += " " + Entry(i);
                return list;
            };
            // Anna is the last entry; every ball lies on the tee.
            if (l == "GETPLAYERS")
                return each("04", [&](int i) {
                    return i == count - 1 ? std::string("Anna") : "P" + std::to_string(i);
                });
            if (l == "GETCOLORS")
                return each("03", [](int) { return std::string("clBlue"); });
            if (l == "GETPOSITIONS")
                return each("05", [](int) { return std::string("60,200"); });
            if (l == "GETSHOTS")
                return each("07", [](int i) { return std::to_string(i % 5); });
            return AnnaReply(l);
        };
        w.ToGame();
        for (const int height : {400, 300}) {
            w.Form.resize(w.Form.width(), height);
            QCoreApplication::processEvents();
            w.Form.DrawFrame();
            const std::vector<TShown> shown = w.Form.W_Punkte->Shown();
            EXPECT_TRUE(Contains(shown, count - 1)) << height;
            EXPECT_LE(int(shown.size()) * w.Form.W_Punkte->RowHeight(), w.Form.W_Punkte->height());
            EXPECT_FALSE(w.Form.W_Seite->geometry().intersects(w.Form.W_Feld->geometry()));
            const QPointF tee = w.Form.W_Feld->Fit().ToView({60, 200});
            // The own ball on top may carry a mark at its centre: its colour shows beside it.
            bool blue = false;
            for (int dx = -3; dx <= 3; ++dx)
                for (int dy = -3; dy <= 3; ++dy)
                    blue = blue || (w.Form.BackBuffer().pixel(tee.toPoint() + QPoint(dx, dy)) & 0xFFFFFF) ==
                                       0x0000FFu;
            EXPECT_TRUE(blue) << "the tee shows its balls";
        }
        EXPECT_EQ(w.Form.W_Punkte->ScrollBar()->isVisible(), count > w.Form.W_Punkte->FitRows());
    }
}

// A 100-player result scrolls; the own row is marked and in view, and its
// place is named under the list.
TEST(Ergebnistafel, HundredPlayersOwnRowMarkedAndPlaceNamed) {
    QWidget view;
    view.resize(600, 400);
    TErgebnistafel result(new QPushButton("N\u00e4chste Runde"), &view); // the table owns its button
    view.show();
    TTisch t = Players(100, 70);
    for (std::size_t i = 0; i < t.Players.size(); ++i) {
        t.Holed[i] = i < 90; // the last ten still out
        t.Players[i].Shots = int(i);
    }
    result.SetResult(t, "Eingelocht mit 70 Schl\u00e4gen!");
    result.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(result.Table->rowCount(), 100);
    EXPECT_TRUE(QRect(QPoint(), view.size()).contains(result.geometry()));
    EXPECT_EQ(result.OwnPlace->text(), "Dein Platz: 71 von 100");
    EXPECT_EQ(result.OwnResult->text(), "Eingelocht mit 70 Schl\u00e4gen!");
    const QTableWidgetItem* own = result.Table->item(70, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->text(), "Spieler71");
    EXPECT_TRUE(own->font().bold());
    EXPECT_FALSE(result.Table->item(69, 1)->font().bold());
    EXPECT_TRUE(result.Table->viewport()->rect().intersects(result.Table->visualItemRect(own)))
        << "scrolled to the own row";
    EXPECT_TRUE(result.Table->verticalScrollBar()->maximum() > 0);

    // Still out on the course: no place, and it says so.
    t.Holed[70] = false;
    result.SetResult(t, {});
    EXPECT_EQ(result.OwnPlace->text(), "Du hast nicht eingelocht.");
    EXPECT_FALSE(result.OwnResult->isVisible());
}

namespace {

// A lifted player gets a place by the strokes written and is marked as lifted;
// the own result says so instead of "Eingelocht".
TEST(Ergebnistafel, LiftedPlayersAreMarked) {
    QWidget view;
    view.resize(600, 400);
    TErgebnistafel result(new QPushButton("N\u00e4chste Runde"), &view);
    TTisch t = Players(2, 1);
    t.Players[0].Shots = 3;
    t.Players[1].Shots = 11;
    t.Holed = {true, false};
    t.Lifted = {false, true};
    t.OwnLiftedStrokes = 11;
    result.SetResult(t, TForm1::OwnResultText(t));
    ASSERT_EQ(result.Table->rowCount(), 2);
    EXPECT_EQ(result.Table->item(1, 0)->text(), "2.");
    EXPECT_EQ(result.Table->item(1, 1)->text(), "Spieler2 (aufgenommen)");
    EXPECT_EQ(result.Table->item(0, 1)->text(), "Spieler1");
    EXPECT_EQ(result.OwnResult->text(), "Aufgenommen nach 11 Schl\u00e4gen");
    EXPECT_EQ(result.OwnPlace->text(), "Dein Platz: 2 von 2");
    t.OwnLiftedStrokes = 1;
    EXPECT_EQ(TForm1::OwnResultText(t), "Aufgenommen nach 1 Schlag");
}

} // namespace
