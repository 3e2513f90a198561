/*
 * Fills a dialog with two four-column tables, the rounds on one course and the player's own. The
 * constructor builds the widgets once; Show then rewrites both tables, the title between them and
 * the note below, so an open dialog can take newer data. Rows appear in the order they are given,
 * without sorting. IsPersonalBest needs no dialog and searches the same kind of rows.
 */
#include "U_Bestenlistenfenster.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Names come as Latin-1 wire bytes, as everywhere in the client.
QString Wire(const std::string& Bytes) {
    return QString::fromLatin1(Bytes.data(), qsizetype(Bytes.size()));
}

// Setting the row count first drops the rows a longer list left behind. With Marked, each row
// whose name equals Own byte for byte is coloured, so several rows may be.
void Fill(QTableWidget* Table, const std::vector<TRangPlatz>& Rows, bool Marked, const std::string& Own) {
    Table->setRowCount(int(Rows.size()));
    for (int r = 0; r < int(Rows.size()); ++r) {
        const TRangPlatz& e = Rows[std::size_t(r)];
        const QStringList cells{QString::number(e.Rank), Wire(e.Name), QString::number(e.Strokes),
                                QString::fromStdString(e.Date)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            if (Marked && e.Name == Own)
                item->setBackground(QColor(255, 236, 160));
            // The table takes ownership of item and deletes the one that stood in this cell
            // before.
            Table->setItem(r, c, item);
        }
    }
}

QTableWidget* MakeTable(QWidget* Parent, const QString& NameHeader) {
    auto* t = new QTableWidget(0, 4, Parent);
    t->setHorizontalHeaderLabels({TBestenlistenfenster::tr("Platz"), NameHeader,
                                  TBestenlistenfenster::tr("Schläge"), TBestenlistenfenster::tr("Datum")});
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    t->setMinimumWidth(380);
    return t;
}

} // namespace

TBestenlistenfenster::TBestenlistenfenster(QWidget* Parent) : QDialog(Parent) {
    setWindowTitle(tr("Bestenliste"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Die zehn besten Runden auf dem Kurs dieses Tisches"), this));
    L_Board = MakeTable(this, tr("Name"));
    layout->addWidget(L_Board);
    OwnTitle = new QLabel(this);
    layout->addWidget(OwnTitle);
    // Here the rows' Name holds a course, hence the other header and no marking in Show.
    L_Own = MakeTable(this, tr("Kurs"));
    layout->addWidget(L_Own);
    Note = new QLabel(tr("Namen sind Spitznamen, keine Konten: wer denselben Namen wählt, zählt mit."), this);
    Note->setWordWrap(true);
    layout->addWidget(Note);
    auto* close = new QPushButton(tr("Schließen"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
}

void TBestenlistenfenster::Show(const std::vector<TRangPlatz>& Board, const std::vector<TRangPlatz>& OwnBest,
                                const std::string& Nickname, bool Unknown) {
    OwnTitle->setText(tr("Deine besten Runden (%1)").arg(Wire(Nickname)));
    Fill(L_Board, Board, true, Nickname);
    Fill(L_Own, OwnBest, false, Nickname);
    // Each branch sets the note, since an earlier call may have left another text. Unknown goes
    // before the empty board.
    if (Unknown)
        Note->setText(tr("Dieser Server führt keine Bestenliste."));
    else if (Board.empty())
        Note->setText(tr("Noch keine ganze Runde auf diesem Kurs."));
    else
        Note->setText(tr("Namen sind Spitznamen, keine Konten: wer denselben Namen wählt, zählt mit."));
}

// Strokes and date must match in the same row; an empty Own gives false. Dates are compared as
// text, so Today must be written the way the rows write it.
bool IsPersonalBest(const std::vector<TRangPlatz>& Own, int Strokes, const std::string& Today) {
    for (const TRangPlatz& e : Own)
        if (e.Strokes == Strokes && e.Date == Today)
            return true;
    return false;
}
