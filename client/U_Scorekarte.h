// The score card of a course set over the course when a hole's round is
// over: players by place against the holes, the par row, totals and places,
// the own row marked, and the button on to the next hole (after the last
// hole: the final standings and a new round). Also the line "Bahn n/N ·
// Par p" and the progress of a course coming in.
#pragma once

#include "U_Karte.h"

#include <QFrame>
#include <QProgressBar>
#include <QRect>
#include <QString>

#include <set>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class TPuttpartie;

// "Bahn 3/9 · Par 2"; empty for a set of one hole.
QString HoleCaption(const TKarte& Card);

class TScorekarte : public QFrame {
    Q_OBJECT

public:
    explicit TScorekarte(QWidget* Parent = nullptr);
    // Fills the card when it changed; Own is the own nickname (wire bytes).
    // Lifted names those lifted on the card's current hole: their score
    // there is marked, as are earlier holes' of this pass through the set.
    void SetCard(const TKarte& Card, const std::string& Own, const std::vector<std::string>& Lifted = {});
    // Centred in a view of Size, never larger than it.
    void PlaceIn(QSize Size);

    QLabel* Title;
    QTableWidget* Table;
    QLabel* OwnPlace;
    QLabel* Legend;     // what a mark means, while one shows
    QPushButton* Next;  // "Nächste Bahn", or "Neue Runde" after the last hole
    QPushButton* Board; // Bestenliste, with the final standings only
    // The round just finished is the player's best on this set.
    void MarkPersonalBest();

private:
    std::string FShown;                                 // the card and own name last filled in
    std::set<std::pair<int, std::string>> FLiftedHoles; // (hole from 1, name) lifted in this pass
};

// The course coming in from the server, over the view while it does.
class TKursfortschritt : public QProgressBar {
    Q_OBJECT

public:
    explicit TKursfortschritt(QWidget* Parent = nullptr);
    // Shown while Game fetches a course, placed in a view of Size (or at At, when given).
    void Follow(const TPuttpartie& Game, QSize Size, QRect At = {});
};
