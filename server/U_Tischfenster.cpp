#include "U_Tischfenster.h"

#include "U_Puttzentrale.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Latin1(const std::string& Text) {
    return QString::fromLatin1(Text.data(), qsizetype(Text.size()));
}

QString SelectedName(const QTreeWidget& Tree) {
    const QTreeWidgetItem* item = Tree.currentItem();
    return item ? item->text(0) : QString();
}

} // namespace

TTischfenster::TTischfenster(TServerSource Server, QWidget* Parent)
    : QWidget(Parent, Qt::Window), T_Tische(new QTreeWidget(this)), T_Spieler(new QTreeWidget(this)),
      L_Stand(new QLabel(this)), B_Schliessen(new QPushButton(tr("Tisch schließen"), this)),
      FServer(std::move(Server)) {
    setWindowTitle(tr("Puttzentrale \u2014 Tische"));
    T_Tische->setHeaderLabels({tr("Tisch"), tr("Spieler"), tr("Zuschauer"), tr("Bahn"), tr("Zugang")});
    T_Tische->setRootIsDecorated(false);
    T_Tische->setAccessibleName(tr("Tische"));
    T_Spieler->setHeaderLabels({tr("Spieler"), tr("Adresse")});
    T_Spieler->setRootIsDecorated(false);
    T_Spieler->setAccessibleName(tr("Spieler am gewählten Tisch"));
    for (QTreeWidget* tree : {T_Tische, T_Spieler})
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    B_Schliessen->setAccessibleName(tr("Gewählten Tisch schließen"));
    B_Schliessen->setToolTip(tr("Alle am Tisch kommen an den Haupttisch zurück, ohne Spieler und Zuschauen"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(T_Tische, 3);
    layout->addWidget(T_Spieler, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(L_Stand, 1);
    row->addWidget(B_Schliessen);
    layout->addLayout(row);
    resize(460, 380);

    connect(T_Tische, &QTreeWidget::currentItemChanged, this, [this] { ShowPlayers(); });
    connect(B_Schliessen, &QPushButton::clicked, this, &TTischfenster::B_SchliessenClick);
    connect(&FRefresh, &QTimer::timeout, this, &TTischfenster::Refresh);
    FRefresh.start(RefreshMs);
    Refresh();
}

void TTischfenster::Refresh() {
    const QString selected = SelectedName(*T_Tische);
    const TPuttzentrale* server = FServer ? FServer() : nullptr;
    T_Tische->clear();
    int players = 0;
    if (server) {
        for (const TSpieltisch* t : server->Tables()) {
            auto* item = new QTreeWidgetItem(T_Tische);
            item->setText(0, Latin1(t->Name()));
            item->setText(1, QString::number(t->Seated()));
            item->setText(2, QString::number(t->Spectators()));
            item->setText(3, QStringLiteral("%1/%2").arg(t->HoleIndex() + 1).arg(t->Set().Count()));
            item->setText(4, t->Private() ? tr("privat") : tr("offen"));
            for (int c = 1; c <= 3; ++c)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            if (item->text(0) == selected)
                T_Tische->setCurrentItem(item);
            players += t->Seated();
        }
        L_Stand->setText(tr("Tische: %1 \u00B7 Spieler: %2").arg(server->Tables().size()).arg(players));
    } else {
        L_Stand->setText(tr("Der Server läuft nicht"));
    }
    if (!T_Tische->currentItem() && T_Tische->topLevelItemCount() > 0)
        T_Tische->setCurrentItem(T_Tische->topLevelItem(0));
    ShowPlayers();
}

void TTischfenster::ShowPlayers() {
    T_Spieler->clear();
    const TPuttzentrale* server = FServer ? FServer() : nullptr;
    const QString name = SelectedName(*T_Tische);
    const TSpieltisch* table =
        server && !name.isEmpty() ? server->FindTable(name.toLatin1().toStdString()) : nullptr;
    B_Schliessen->setEnabled(table && !table->Default());
    if (!table)
        return;
    for (int s = 1; s <= Protokoll::MaxPlayers; ++s)
        if (const TPlayer& p = table->Player(s); p.Occupied()) {
            auto* item = new QTreeWidgetItem(T_Spieler);
            item->setText(0, Latin1(p.Name));
            item->setText(1, QString::fromStdString(p.Id));
        }
}

void TTischfenster::B_SchliessenClick() {
    TPuttzentrale* server = FServer ? FServer() : nullptr;
    const QString name = SelectedName(*T_Tische);
    if (server && !name.isEmpty())
        server->CloseTable(name.toLatin1().toStdString());
    Refresh();
}
