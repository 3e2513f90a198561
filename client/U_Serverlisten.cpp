/*
 * Shows a list of servers and passes selecting, opening and removing on by row index through three
 * optional callbacks. An empty list holds one placeholder item, so FHasRows, not the widget's item
 * count, tells whether a row is a server; the handlers and Count check it. SetRows replaces the
 * whole content and keeps the selected position if it still exists.
 */
#include "U_Serverlisten.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TServerliste::TServerliste(const QString& Caption, const QString& Empty, bool Removable, QWidget* Parent)
    : QFrame(Parent), B_Entfernen(nullptr), FEmpty(Empty) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(3);
    auto* top = new QHBoxLayout;
    L_Titel = new QLabel(Caption, this);
    top->addWidget(L_Titel, 1);
    if (Removable) {
        B_Entfernen = new QPushButton(tr("Entfernen"), this);
        B_Entfernen->setEnabled(false);
        B_Entfernen->setAccessibleName(tr("Server aus der Liste entfernen"));
        top->addWidget(B_Entfernen);
        // OnRemove is looked up at the click, so it can be assigned after construction.
        connect(B_Entfernen, &QPushButton::clicked, this, [this] {
            if (FHasRows && L_Server->currentRow() >= 0 && OnRemove)
                OnRemove(L_Server->currentRow());
        });
    }
    layout->addLayout(top);
    L_Server = new QListWidget(this);
    L_Server->setAccessibleName(Caption);
    // A long name is cut at the right, whole in its tooltip.
    L_Server->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    L_Server->setTextElideMode(Qt::ElideRight);
    L_Server->setResizeMode(QListView::Adjust);
    L_Titel->setBuddy(L_Server);
    layout->addWidget(L_Server, 1);
    connect(L_Server, &QListWidget::currentRowChanged, this, [this](int Row) {
        if (B_Entfernen)
            B_Entfernen->setEnabled(FHasRows && Row >= 0);
        if (FHasRows && Row >= 0 && OnSelect)
            OnSelect(Row);
    });
    connect(L_Server, &QListWidget::itemActivated, this, [this](QListWidgetItem* Item) {
        const int row = L_Server->row(Item);
        if (FHasRows && row >= 0 && OnOpen)
            OnOpen(row);
    });
    // Comes last because SetRows uses the list and the button; it puts the placeholder in from the
    // start.
    SetRows({});
}

void TServerliste::SetRows(const std::vector<TZeile>& Rows) {
    // With signals blocked the selection handler does not run either, so the button's state is set
    // by hand at the end.
    const QSignalBlocker quiet(L_Server); // refilling is not the user's selection
    const int kept = L_Server->currentRow();
    L_Server->clear();
    FHasRows = !Rows.empty();
    for (const TZeile& row : Rows) {
        auto* item = new QListWidgetItem(row.Text, L_Server);
        item->setToolTip(row.Detail.isEmpty() ? row.Text : row.Text + QLatin1Char('\n') + row.Detail);
    }
    if (!FHasRows) {
        auto* item = new QListWidgetItem(FEmpty, L_Server);
        // Without flags the placeholder can be neither selected nor activated.
        item->setFlags(Qt::NoItemFlags);
    } else if (kept >= 0 && kept < int(Rows.size())) {
        // The position is kept, not the server: after row 2 is removed, the one that moved up is
        // selected.
        L_Server->setCurrentRow(kept);
    }
    if (B_Entfernen)
        B_Entfernen->setEnabled(FHasRows && L_Server->currentRow() >= 0);
}

// The placeholder is an item too, so the widget would report 1 for an empty list.
int TServerliste::Count() const {
    return FHasRows ? L_Server->count() : 0;
}
