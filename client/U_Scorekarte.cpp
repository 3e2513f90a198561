/*
 * Renders the standings of a course set as a table and shows a course download as a progress bar.
 * SetCard is meant for repeated calls: it gathers the lifted names of the running pass, builds a
 * text key of what it would show and rebuilds the widgets only when that key differs from FShown.
 * PlaceIn sizes the card from the table's rows and columns, and MarkPersonalBest adds to the line
 * SetCard wrote, so both belong after it. The progress bar keeps no state of its own and takes
 * what it shows from the game at each call.
 */
#include "U_Scorekarte.h"

#include "U_Puttpartie.h"
#include "U_Spielansicht.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

// Card.Hole counts from 1 and is checked against Pars itself, since it picks the par by index. A
// caption is thus missing rather than wrong while the card does not hold that hole's par.
QString HoleCaption(const TKarte& Card) {
    if (Card.Holes < 2 || Card.Hole < 1 || Card.Hole > int(Card.Pars.size()))
        return {};
    return QCoreApplication::translate("TScorekarte", "Bahn %1/%2 · Par %3")
        .arg(Card.Hole)
        .arg(Card.Holes)
        .arg(Card.Pars[std::size_t(Card.Hole - 1)]);
}

namespace {

// Strokes against par: "+2", "\u22121", "\u00B10".
QString ToPar(std::int64_t Over) {
    // The sign is written by hand, so the number is made positive first; otherwise QString::number
    // would add its own hyphen next to the typographic minus.
    if (Over == 0)
        return QStringLiteral("\u00B10");
    return (Over > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
           QString::number(Over > 0 ? Over : -Over);
}

} // namespace

TScorekarte::TScorekarte(QWidget* Parent)
    : QFrame(Parent), Title(new QLabel(this)), Table(new QTableWidget(this)), OwnPlace(new QLabel(this)),
      Legend(new QLabel(this)), Next(new QPushButton(this)), Board(new QPushButton(tr("Bestenliste"), this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    setAccessibleName(tr("Punktekarte"));
    QFont title(font());
    title.setBold(true);
    // pixelSize() is -1 for a font set in points, and setPixelSize needs a positive number; the
    // lower bound of 1 sees to that.
    title.setPixelSize(std::max(1, font().pixelSize()) + 3);
    Title->setFont(title);
    Title->setAlignment(Qt::AlignCenter);
    OwnPlace->setAlignment(Qt::AlignCenter);
    Table->verticalHeader()->hide();
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionMode(QAbstractItemView::NoSelection);
    Table->setFocusPolicy(Qt::NoFocus);
    Table->setAccessibleName(tr("Punkte je Bahn"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(Title);
    layout->addWidget(Table, 1);
    layout->addWidget(OwnPlace);
    Legend->setAlignment(Qt::AlignCenter);
    Legend->setText(tr("* aufgenommen (Schlaglimit oder Schlaguhr)"));
    Legend->hide();
    layout->addWidget(Legend);
    Next->setAccessibleName(tr("Weiter zur nächsten Bahn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Next);
    buttons->addWidget(Board);
    buttons->addStretch();
    Board->setAccessibleName(tr("Bestenliste"));
    Board->hide();
    layout->addLayout(buttons);
}

// The star in the label doubles as the note that the mark is already there, so repeated calls add
// it once. An empty label means the player is not on the card. When SetCard refills the card it
// rewrites this text, and the mark has to be set again.
void TScorekarte::MarkPersonalBest() {
    if (OwnPlace->text().isEmpty() || OwnPlace->text().contains(QChar(0x2605)))
        return;
    OwnPlace->setText(OwnPlace->text() + " " + QString(QChar(0x2605)) + " " +
                      tr("Persönliche Bestleistung!"));
}

void TScorekarte::SetCard(const TKarte& Card, const std::string& Own,
                          const std::vector<std::string>& Lifted) {
    // This happens at each call for hole 1, not just the first, so Lifted has to be passed every
    // time while that hole's card is up. On later holes the names gathered so far stay.
    if (Card.Hole == 1) // a new pass through the set: the first hole's lifted are given afresh
        FLiftedHoles.clear();
    for (const std::string& name : Lifted)
        FLiftedHoles.insert({Card.Hole, name});
    // The key joins the hole, the own name, the lifted marks and each row's strokes. Calls that
    // bring nothing new stop at the comparison below, which also leaves a personal best mark
    // standing.
    std::string key = std::to_string(Card.Hole) + "|" + Own;
    for (const auto& [hole, name] : FLiftedHoles)
        key += "|^" + std::to_string(hole) + name;
    for (const TKarte::TZeile& r : Card.Rows) {
        key += "|" + r.Name;
        for (const std::int32_t s : r.Strokes)
            key += "," + std::to_string(s);
    }
    if (key == FShown)
        return;
    FShown = key;
    const bool last = Card.LastHole();
    Title->setText(last ? tr("Endstand") : tr("Bahn %1 von %2 beendet").arg(Card.Hole).arg(Card.Holes));
    Next->setText(last ? tr("Neue Runde") : tr("Nächste Bahn"));
    Board->setVisible(last);

    // Places are given per row of the card, so sorting moves indices and leaves Card.Rows alone.
    // The stable sort keeps players of equal place in card order.
    const std::vector<int> places = Card.Places();
    std::vector<std::size_t> order(Card.Rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });

    const int holes = Card.Holes;
    // clear() deletes the header items along with the cells, so the labels are set again on each
    // rebuild.
    Table->clear();
    // Four columns besides the holes: place, name, total and against par. With 9 holes there are
    // 13; hole 1 sits in column 2, the total in column 11 and the par difference in column 12.
    Table->setColumnCount(holes + 4);
    QStringList header{tr("Platz"), tr("Name")};
    for (int h = 1; h <= holes; ++h)
        header << QString::number(h);
    header << tr("Gesamt") << tr("zu Par");
    Table->setHorizontalHeaderLabels(header);
    Table->setRowCount(int(Card.Rows.size()) + 1);
    auto cell = [&](int Row, int Col, const QString& Text, bool Bold, bool Marked) {
        auto* item = new QTableWidgetItem(Text);
        item->setTextAlignment(Col == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        QFont f = Table->font();
        f.setBold(Bold);
        item->setFont(f);
        if (Marked)
            item->setBackground(QColor(255, 236, 160));
        // The table takes ownership of the item, so nothing here deletes it.
        Table->setItem(Row, Col, item);
    };
    // The par row first: what each hole is meant to take.
    cell(0, 0, {}, false, false);
    cell(0, 1, tr("Par"), true, false);
    for (int h = 0; h < holes; ++h)
        cell(0, h + 2, QString::number(Card.Pars[std::size_t(h)]), false, false);
    cell(0, holes + 2, QString::number(Card.ParTotal()), true, false);
    cell(0, holes + 3, {}, false, false);
    // 0 stands for a player who is not on the card; the line about the own place is then hidden.
    int ownPlace = 0;
    bool marked = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const TKarte::TZeile& r = Card.Rows[order[i]];
        const bool own = r.Name == Own;
        if (own)
            ownPlace = places[order[i]];
        const int row = int(i) + 1;
        cell(row, 0, QStringLiteral("%1.").arg(places[order[i]]), own, own);
        cell(row, 1, (own ? QStringLiteral("\u25B6 ") : QString()) + Spielansicht::Latin1(r.Name), own, own);
        std::int64_t par = 0; // of the holes played
        for (int h = 0; h < holes; ++h) {
            const std::int32_t s = r.Strokes[std::size_t(h)];
            QString text = s == TKarte::Unplayed ? QStringLiteral("\u2013") : QString::number(s);
            // Only played holes add to par. With pars 2, 3 and 2 and the third hole open, the
            // comparison is against 5, not 7.
            if (s != TKarte::Unplayed)
                par += Card.Pars[std::size_t(h)];
            // FLiftedHoles counts holes from 1 while h starts at 0. An unplayed hole keeps its
            // dash without a star.
            if (s != TKarte::Unplayed && FLiftedHoles.count({h + 1, r.Name})) {
                text += '*';
                marked = true;
            }
            cell(row, h + 2, text, own, own);
        }
        cell(row, holes + 2, QString::number(r.Total()), true, own);
        cell(row, holes + 3, ToPar(r.Total() - par), own, own);
    }
    // The call without a column sets every column, so the stretch for the name column must follow
    // it.
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    OwnPlace->setText(ownPlace > 0 ? tr("Du bist auf Platz %1 von %2.").arg(ownPlace).arg(Card.Rows.size())
                                   : QString());
    OwnPlace->setVisible(ownPlace > 0);
    Legend->setVisible(marked);
}

// The table has to be filled first, as its counts give the wanted size. With 13 columns the width
// is 150 + 442 = 592; in a view 1000 wide the card starts at 204. In a narrow view it shrinks to
// leave 8 pixels on either side, and the last bound keeps a tiny view from giving a negative size.
void TScorekarte::PlaceIn(QSize Size) {
    const int columns = Table->columnCount();
    const int w = std::min(std::max(360, 150 + columns * 34), Size.width() - 16);
    const int rows = std::max(1, Table->rowCount());
    const int wanted = 130 + rows * Table->verticalHeader()->defaultSectionSize();
    const int h = std::min(wanted, Size.height() - 16);
    setGeometry((Size.width() - w) / 2, (Size.height() - h) / 2, std::max(0, w), std::max(0, h));
}

TKursfortschritt::TKursfortschritt(QWidget* Parent) : QProgressBar(Parent) {
    setAccessibleName(tr("Bahn wird geladen"));
    setFormat(tr("Bahn wird geladen … %p %"));
    setTextVisible(true);
    hide();
}

void TKursfortschritt::Follow(const TPuttpartie& Game, QSize Size, QRect At) {
    if (!Game.GetFetching()) {
        if (isVisible())
            hide();
        return;
    }
    // The upper bound is at least 1 because a range from 0 to 0 turns a QProgressBar into a busy
    // indicator; anything under 1024 bytes would shift down to that.
    const TKursabruf& d = Game.GetDownload();
    // Kilobytes keep the numbers inside an int for any course the client accepts.
    setRange(0, int(std::max<std::int64_t>(1, d.Expected() >> 10)));
    setValue(int(d.Received() >> 10));
    const int w = std::min(320, Size.width() - 32);
    setGeometry(At.isValid() ? At
                             : QRect((Size.width() - w) / 2, Size.height() / 2 - 14, std::max(0, w), 28));
    // Raised just when it appears, so later calls do not change the stacking order again.
    if (!isVisible()) {
        show();
        raise();
    }
}
