/*
 * Draws the score panel beside a running game and fills the result frame for a finished round.
 * SetTable turns a table into rows without its free slots, UpdateScrollBar fits the scroll bar to
 * them, and paintEvent asks Shown which rows to draw, the own one included even when scrolled out.
 * The result frame takes its order from Ranking, rebuilds its table only on a change and brings
 * the own row into view, if need be once the layout has given it room.
 */
#include "U_Punktetafel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Spielansicht;

namespace {

constexpr int DotX = 6;
constexpr int DotSize = 9;
constexpr int NameX = 20;
constexpr int ShotsWidth = 40;
constexpr int TotalWidth = 44;

} // namespace

// Picks the rows for Fit places from First on, and gives the last place to the own row if it lies
// outside. With Count 10, Fit 4 and First 2, Own 3 yields 2, 3, 4, 5, while Own 8 yields 2, 3, 4
// and the pinned 8. Own below 0 pins nothing; with Fit 1 a pinned row stands alone.
std::vector<TPunktetafel::TShown> TPunktetafel::ShownRows(int Count, int Own, int Fit, int First) {
    std::vector<TShown> shown;
    if (Count <= 0 || Fit <= 0)
        return shown;
    if (Count <= Fit) {
        for (int i = 0; i < Count; ++i)
            shown.push_back({i, false});
        return shown;
    }
    // The last start that still fills every place: for 10 rows and 4 places a First of 9 becomes
    // 6. The difference is positive here, as the short list has returned above.
    First = std::clamp(First, 0, Count - Fit);
    const bool ownOut = Own >= 0 && Own < Count && (Own < First || Own >= First + Fit);
    const int rows = ownOut ? Fit - 1 : Fit;
    for (int i = First; i < First + rows; ++i)
        shown.push_back({i, false});
    if (ownOut)
        shown.push_back({Own, true});
    return shown;
}

TPunktetafel::TPunktetafel(QWidget* Parent) : QWidget(Parent), FScroll(new QScrollBar(Qt::Vertical, this)) {
    setAccessibleName(tr("Spielstand"));
    // Qt then no longer clears the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FScroll->setAccessibleName(tr("Spielstand blättern"));
    FScroll->hide();
    connect(FScroll, &QScrollBar::valueChanged, this, [this] { update(); });
}

int TPunktetafel::RowHeight() const {
    return QFontMetrics(font()).height() + 4;
}

int TPunktetafel::FitRows() const {
    // One row's height goes to the header: 100 pixels at 20 a row leave 4. At least one row is
    // reported, so even a tiny panel asks for something to draw.
    return std::max(1, height() / RowHeight() - 1);
}

std::vector<TPunktetafel::TShown> TPunktetafel::Shown() const {
    // A hidden scroll bar may still hold a value, so the list then starts at 0.
    return ShownRows(int(FRows.size()), FOwn, FitRows(), FScroll->isVisible() ? FScroll->value() : 0);
}

void TPunktetafel::SetTable(const TTisch& Table) {
    std::vector<TRow> rows;
    rows.reserve(Table.Players.size());
    bool totals = false;
    for (std::size_t i = 0; i < Table.Players.size(); ++i) {
        const TMitspieler& p = Table.Players[i];
        // The pattern and the holed state below go by the slot i and not by the row, so a ball
        // keeps its look when a slot before it becomes free.
        if (p.Name == Protokoll::FreeName)
            continue;
        // The own index counts every entry; the panel leaves free slots out.
        rows.push_back({Latin1(p.Name), QRgb(p.Color), p.Shots, p.Total, Table.IsHoled(i), BallPattern(i)});
        // The totals column appears as soon as one player has a total; the others' cells stay
        // empty.
        totals = totals || p.Total.has_value();
    }
    int own = -1;
    if (Table.Own >= 0 && std::size_t(Table.Own) < Table.Players.size()) {
        // Counts the taken slots before the own one. With the slots A, free, B and Own 2 the
        // result is 1, B's row in the panel.
        own = 0;
        for (int i = 0; i < Table.Own; ++i)
            own += Table.Players[std::size_t(i)].Name != Protokoll::FreeName;
    }
    // An unchanged table ends here, without a repaint or a new scroll range.
    if (rows == FRows && own == FOwn && totals == FTotals)
        return;
    FRows = std::move(rows);
    FOwn = own;
    FTotals = totals;
    UpdateScrollBar();
    update();
}

// Must run after each change of the row count or the height, since both decide how many rows are
// left over. The range ends at count - fit, the same limit that ShownRows clamps to, and the bar
// starts below the header row.
void TPunktetafel::UpdateScrollBar() {
    const int fit = FitRows();
    const int count = int(FRows.size());
    const bool need = count > fit;
    FScroll->setRange(0, std::max(0, count - fit));
    FScroll->setPageStep(fit);
    FScroll->setVisible(need);
    const int w = FScroll->sizeHint().width();
    FScroll->setGeometry(width() - w, RowHeight(), w, height() - RowHeight());
}

void TPunktetafel::resizeEvent(QResizeEvent* Event) {
    UpdateScrollBar();
    QWidget::resizeEvent(Event);
}

void TPunktetafel::wheelEvent(QWheelEvent* Event) {
    // A usual wheel notch is 120 units, so it moves three rows. Turning up gives a positive delta
    // and lowers the value; setValue keeps it within the range.
    if (FScroll->isVisible())
        FScroll->setValue(FScroll->value() - Event->angleDelta().y() / 40);
    // Accepted even without a scroll bar, so the wheel over the panel does not move a widget
    // behind it.
    Event->accept();
}

void TPunktetafel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const int h = RowHeight();
    QFont bold(font());
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    // The columns as wide as their bold headers.
    const int shotsWidth = std::max(ShotsWidth, boldMetrics.horizontalAdvance(tr("Schläge")) + 4);
    const int totalWidth = std::max(TotalWidth, boldMetrics.horizontalAdvance(tr("Gesamt")) + 6);
    // The columns are laid out from the right edge inwards and the name gets the rest. At width
    // 200 without a scroll bar and with the minimum widths, right is 196, shotsRight 152 with
    // totals, and nameRight 108, which leaves 88 pixels from NameX.
    const int right = width() - (FScroll->isVisible() ? FScroll->width() : 0) - 4;
    const int shotsRight = FTotals ? right - totalWidth : right;
    const int nameRight = shotsRight - shotsWidth - 4;
    const auto texts = [&](int Top, const QString& Name, const QString& Shots, const QString& Total,
                           const QColor& Ink) {
        p.setPen(Ink);
        // Measured with the painter's current font, so the caller sets bold or plain before
        // calling; otherwise a bold name would be cut at the wrong place.
        const QFontMetrics m(p.font());
        p.drawText(QRect(NameX, Top, nameRight - NameX, h), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(Name, Qt::ElideRight, nameRight - NameX));
        p.drawText(QRect(shotsRight - shotsWidth, Top, shotsWidth, h), Qt::AlignRight | Qt::AlignVCenter,
                   Shots);
        if (FTotals)
            p.drawText(QRect(right - totalWidth, Top, totalWidth, h), Qt::AlignRight | Qt::AlignVCenter,
                       Total);
    };
    p.setFont(bold);
    texts(0, tr("Name"), tr("Schläge"), tr("Gesamt"), palette().text().color());
    p.setPen(palette().mid().color());
    p.drawLine(0, h - 1, width(), h - 1);
    int top = h;
    for (const TShown& s : Shown()) {
        const TRow& row = FRows[std::size_t(s.Index)];
        const bool own = s.Index == FOwn;
        if (s.Pinned) {
            p.setPen(palette().mid().color());
            p.drawLine(0, top, right, top);
        }
        // Starts one pixel lower to spare the line above a pinned row, and adds the 4 pixels of
        // margin back to reach the edge or the scroll bar. Painted before the dot and the texts,
        // which it would cover.
        if (own)
            p.fillRect(QRect(0, top + 1, right + 4, h - 1), palette().highlight().color().lighter(170));
        p.setPen(Qt::black);
        p.setBrush(QColor(row.Color));
        // A holed ball shrinks from 9 to 5 pixels and stays centred in its column: its left edge
        // moves from 6 to 8.
        const int dot = row.Holed ? DotSize - 4 : DotSize;
        const QRect box(DotX + (DotSize - dot) / 2, top + (h - dot) / 2, dot, dot);
        p.drawEllipse(box);
        // The outline of an integer rectangle reaches one pixel further right and down, so the
        // pattern's area grows by that pixel.
        PaintBallPattern(p, QRectF(box).adjusted(0, 0, 1, 1), row.Color, row.Pattern);
        p.setFont(own ? bold : font());
        const QString name = row.Holed ? row.Name + QStringLiteral(" \u2713") : row.Name;
        texts(top, name, QString::number(row.Shots), row.Total ? QString::number(*row.Total) : QString(),
              row.Holed ? palette().placeholderText().color() : palette().text().color());
        top += h;
    }
}

TErgebnistafel::TErgebnistafel(QPushButton* NextRound, QWidget* Parent)
    : QFrame(Parent), Title(new QLabel(this)), OwnResult(new QLabel(this)), Table(new QTableWidget(this)),
      OwnPlace(new QLabel(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    setAccessibleName(tr("Ergebnis"));
    QFont title(font());
    title.setBold(true);
    title.setPixelSize(std::max(1, font().pixelSize()) + 3);
    Title->setFont(title);
    Title->setText(tr("Runde beendet"));
    Title->setAlignment(Qt::AlignCenter);
    OwnResult->setAlignment(Qt::AlignCenter);
    OwnPlace->setAlignment(Qt::AlignCenter);
    Table->setColumnCount(3);
    Table->setHorizontalHeaderLabels({tr("Platz"), tr("Name"), tr("Schläge")});
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionMode(QAbstractItemView::NoSelection);
    Table->setFocusPolicy(Qt::NoFocus);
    Table->setAccessibleName(tr("Ergebnisliste"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(Title);
    layout->addWidget(OwnResult);
    layout->addWidget(Table, 1);
    layout->addWidget(OwnPlace);
    // The button comes from the caller, but from here on belongs to this frame and is deleted with
    // it.
    NextRound->setParent(this);
    layout->addWidget(NextRound, 0, Qt::AlignHCenter);
    // The viewport's resize shows that the layout has given the table its height; eventFilter
    // waits for it to repeat a scroll that came too early.
    Table->viewport()->installEventFilter(this);
}

bool TErgebnistafel::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Table->viewport() && Event->type() == QEvent::Resize && FScrollPending)
        ScrollToOwn();
    // The event is passed on in either case, so the table still handles its own resize.
    return QFrame::eventFilter(Watched, Event);
}

void TErgebnistafel::ScrollToOwn() {
    // Scrolling has no lasting effect while the table is hidden or without height. The flag makes
    // the next resize try again, and is cleared by the first call that finds the table visible
    // with some height.
    FScrollPending = Table->viewport()->height() <= 0 || !Table->isVisible();
    if (FOwnRow >= 0 && FOwnRow < Table->rowCount())
        Table->scrollToItem(Table->item(FOwnRow, 0), QAbstractItemView::PositionAtCenter);
}

// Centres the frame in an area of the given size with 8 pixels free on each side. In 400 by 300
// with 5 rows of 30 pixels, wanted is 300, h is cut to 284, and the frame stands at 50, 8 with a
// width of 300. An area under 16 pixels gives a size of 0 instead of a negative one.
void TErgebnistafel::PlaceIn(QSize Size) {
    const int w = std::min(300, Size.width() - 16);
    const int rows = std::max(1, Table->rowCount());
    const int wanted = 150 + rows * Table->verticalHeader()->defaultSectionSize();
    const int h = std::min(wanted, Size.height() - 16);
    setGeometry((Size.width() - w) / 2, (Size.height() - h) / 2, std::max(0, w), std::max(0, h));
}

void TErgebnistafel::SetResult(const TTisch& Table_, const QString& Result) {
    // Set before the comparison below, since the text can change while the ranking stays the same.
    OwnResult->setText(Result);
    OwnResult->setVisible(!Result.isEmpty());
    std::vector<TRank> ranks = Ranking(Table_.Players, Table_.Holed, Table_.Lifted);
    const bool same =
        ranks.size() == FRanks.size() && FOwn == Table_.Own &&
        std::equal(ranks.begin(), ranks.end(), FRanks.begin(), [](const TRank& A, const TRank& B) {
            return A.Place == B.Place && A.Name == B.Name && A.Shots == B.Shots && A.Index == B.Index &&
                   A.Lifted == B.Lifted;
        });
    // Leaving an equal table alone also keeps the position the user has scrolled to.
    if (same)
        return;
    FRanks = std::move(ranks);
    FOwn = Table_.Own;
    Table->setRowCount(int(FRanks.size()));
    QFont bold(font());
    bold.setBold(true);
    int ownRow = -1;
    for (int r = 0; r < int(FRanks.size()); ++r) {
        const TRank& rank = FRanks[std::size_t(r)];
        // Index is the player's slot at the table, not the row, so the own row has to be found by
        // comparing.
        const bool own = rank.Index == FOwn;
        const QString cells[] = {
            rank.Place > 0 ? QString::number(rank.Place) + '.' : QStringLiteral("\u2013"),
            rank.Lifted ? tr("%1 (aufgenommen)").arg(Latin1(rank.Name)) : Latin1(rank.Name),
            QString::number(rank.Shots)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter
                                          : Qt::AlignRight | Qt::AlignVCenter);
            if (own) {
                item->setFont(bold);
                item->setBackground(palette().highlight().color().lighter(170));
            }
            // The table takes ownership of the item and deletes the one it replaces.
            Table->setItem(r, c, item);
        }
        if (own)
            ownRow = r;
    }
    if (ownRow >= 0) {
        const TRank& rank = FRanks[std::size_t(ownRow)];
        // The second number counts all ranked entries, also those without a place: second among
        // five reads "2 von 5".
        OwnPlace->setText(rank.Place > 0 ? tr("Dein Platz: %1 von %2").arg(rank.Place).arg(FRanks.size())
                                         : tr("Du hast nicht eingelocht."));
    } else {
        OwnPlace->clear();
    }
    OwnPlace->setVisible(ownRow >= 0);
    // Only now, because the height depends on the new number of rows.
    if (parentWidget())
        PlaceIn(parentWidget()->size());
    // PlaceIn may resize the viewport and so run ScrollToOwn with the earlier row. The range check
    // there covers a list that has become shorter, and the call below then goes to the new row.
    FOwnRow = ownRow;
    ScrollToOwn();
}
