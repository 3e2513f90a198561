/*
 * Shows a server's tables and players and lets the operator act on them. Refresh, run by a timer,
 * rebuilds the table list and then has ShowPlayers fill in the selected table's players;
 * EnableModeration sets the buttons last. Between events no pointer to a server, table or player
 * is kept: rows carry names and slots, and each handler asks FServer again and finds the table by
 * name. Every click ends in Refresh, whether or not its action could be carried out.
 */
#include "U_Tischfenster.h"

#include "U_Puttzentrale.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Names are taken as Latin-1, one byte a character, so the toLatin1() calls below turn a row's
// text back into the very bytes FindTable is asked for.
QString Latin1(const std::string& Text) {
    return QString::fromLatin1(Text.data(), qsizetype(Text.size()));
}

// Column 0 holds the name in both trees and serves as the row's key across rebuilds; empty means
// that no row is current.
QString SelectedName(const QTreeWidget& Tree) {
    const QTreeWidgetItem* item = Tree.currentItem();
    return item ? item->text(0) : QString();
}

// The operator, as the log names who did it.
constexpr std::string_view Operator = "Betreiber";

} // namespace

TTischfenster::TTischfenster(TServerSource Server, QWidget* Parent)
    : QWidget(Parent, Qt::Window), T_Tische(new QTreeWidget(this)), T_Spieler(new QTreeWidget(this)),
      L_Stand(new QLabel(this)), B_Schliessen(new QPushButton(tr("Tisch schließen"), this)),
      E_Grund(new QLineEdit(this)), E_Minuten(new QSpinBox(this)),
      B_Hinauswerfen(new QPushButton(tr("Hinauswerfen"), this)),
      B_Sperren(new QPushButton(tr("Sperren"), this)),
      B_Stummschalten(new QPushButton(tr("Stummschalten"), this)), FServer(std::move(Server)) {
    setWindowTitle(tr("Puttzentrale \u2014 Tische"));
    T_Tische->setHeaderLabels({tr("Tisch"), tr("Spieler"), tr("Zuschauer"), tr("Bahn"), tr("Zugang")});
    T_Tische->setRootIsDecorated(false);
    T_Tische->setAccessibleName(tr("Tische"));
    T_Spieler->setHeaderLabels({tr("Spieler"), tr("Adresse"), tr("Chat")});
    T_Spieler->setRootIsDecorated(false);
    T_Spieler->setAccessibleName(tr("Spieler am gewählten Tisch"));
    for (QTreeWidget* tree : {T_Tische, T_Spieler})
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    B_Schliessen->setAccessibleName(tr("Gewählten Tisch schließen"));
    B_Schliessen->setToolTip(tr("Alle am Tisch kommen an den Haupttisch zurück, ohne Spieler und Zuschauen"));

    // The limit counts characters, but the reason is sent as Latin-1 with one byte each, so it
    // bounds the bytes too.
    E_Grund->setMaxLength(int(Protokoll::MaxChatBytes));
    E_Grund->setPlaceholderText(tr("wird dem Spieler angezeigt"));
    E_Grund->setAccessibleName(tr("Grund"));
    E_Minuten->setRange(0, int(Protokoll::MaxModerationMinutes));
    // Qt shows this text in place of the minimum, here 0, the value that stands for no time limit.
    E_Minuten->setSpecialValueText(tr("bis aufgehoben"));
    E_Minuten->setSuffix(tr(" min"));
    E_Minuten->setAccessibleName(tr("Dauer in Minuten"));
    B_Hinauswerfen->setToolTip(tr("Trennt den Spieler; Kugel und Schläge werden nicht aufgehoben"));
    B_Sperren->setToolTip(tr("Wirft den Spieler hinaus und weist seine Adresse ab (IPv6: ihr /64)"));
    B_Stummschalten->setToolTip(tr("Der Spieler kann nicht mehr chatten; noch einmal: wieder erlaubt"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(T_Tische, 3);
    layout->addWidget(T_Spieler, 2);
    auto* form = new QFormLayout;
    form->addRow(tr("Grund:"), E_Grund);
    form->addRow(tr("Dauer:"), E_Minuten);
    layout->addLayout(form);
    auto* actions = new QHBoxLayout;
    actions->addWidget(B_Hinauswerfen);
    actions->addWidget(B_Sperren);
    actions->addWidget(B_Stummschalten);
    actions->addStretch(1);
    layout->addLayout(actions);
    auto* row = new QHBoxLayout;
    row->addWidget(L_Stand, 1);
    row->addWidget(B_Schliessen);
    layout->addLayout(row);
    resize(480, 460);

    // The lambda drops the signal's two items, so ShowPlayers runs with an empty Chosen and tries
    // to keep the current player.
    connect(T_Tische, &QTreeWidget::currentItemChanged, this, [this] { ShowPlayers(); });
    connect(B_Schliessen, &QPushButton::clicked, this, &TTischfenster::B_SchliessenClick);
    connect(T_Spieler, &QTreeWidget::currentItemChanged, this, [this] { EnableModeration(); });
    connect(B_Hinauswerfen, &QPushButton::clicked, this, &TTischfenster::B_HinauswerfenClick);
    connect(B_Sperren, &QPushButton::clicked, this, &TTischfenster::B_SperrenClick);
    connect(B_Stummschalten, &QPushButton::clicked, this, &TTischfenster::B_StummschaltenClick);
    connect(&FRefresh, &QTimer::timeout, this, &TTischfenster::Refresh);
    FRefresh.start(RefreshMs);
    // Fills the lists at once instead of leaving them empty until the first timeout. It comes
    // after the connects, so that the selection it makes already reaches their handlers.
    Refresh();
}

void TTischfenster::Refresh() {
    const QString selected = SelectedName(*T_Tische);
    const QString player = SelectedName(*T_Spieler); // the rebuilt table list clears it on the way
    // Asked anew on each run, since the server may have been stopped or replaced since the last
    // one.
    const TPuttzentrale* server = FServer ? FServer() : nullptr;
    T_Tische->clear();
    int players = 0;
    if (server) {
        for (const TSpieltisch* t : server->Tables()) {
            auto* item = new QTreeWidgetItem(T_Tische);
            item->setText(0, Latin1(t->Name()));
            item->setText(1, QString::number(t->Seated()));
            item->setText(2, QString::number(t->Spectators()));
            // HoleIndex counts from 0: index 0 on a set of 18 shows as "1/18".
            item->setText(3, QStringLiteral("%1/%2").arg(t->HoleIndex() + 1).arg(t->Set().Count()));
            item->setText(4, t->Private() ? tr("privat") : tr("offen"));
            for (int c = 1; c <= 3; ++c)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            // Selecting a row fires currentItemChanged and so ShowPlayers in the middle of the
            // loop; the call at the end settles the player list.
            if (item->text(0) == selected)
                T_Tische->setCurrentItem(item);
            players += t->Seated();
        }
        L_Stand->setText(tr("Tische: %1 \u00B7 Spieler: %2").arg(server->Tables().size()).arg(players));
    } else {
        L_Stand->setText(tr("Der Server läuft nicht"));
    }
    // No row matched, as on the first run or when the selected table is gone: the first table
    // takes over, so a list with rows has a selection.
    if (!T_Tische->currentItem() && T_Tische->topLevelItemCount() > 0)
        T_Tische->setCurrentItem(T_Tische->topLevelItem(0));
    // Also needed with no server or no tables: it then empties the player list and disables the
    // buttons.
    ShowPlayers(player);
}

void TTischfenster::ShowPlayers(const QString& Chosen) {
    // Must be read before clear(), which removes the row the name comes from.
    const QString chosen = Chosen.isEmpty() ? SelectedName(*T_Spieler) : Chosen;
    T_Spieler->clear();
    const TPuttzentrale* server = FServer ? FServer() : nullptr;
    const QString name = SelectedName(*T_Tische);
    const TSpieltisch* table =
        server && !name.isEmpty() ? server->FindTable(name.toLatin1().toStdString()) : nullptr;
    // Disabled without a table as well as for the default one.
    B_Schliessen->setEnabled(table && !table->Default());
    if (table) {
        for (int s = 1; s <= Protokoll::MaxPlayers; ++s)
            if (const TPlayer& p = table->Player(s); p.Occupied()) {
                auto* item = new QTreeWidgetItem(T_Spieler);
                item->setText(0, Latin1(p.Name));
                item->setText(1, QString::fromStdString(p.Id));
                // An occupied seat need not have a connection; without one there is no address to
                // look up and the row shows no mute.
                const TPeerId peer = server->PeerAt(*table, s);
                const bool muted =
                    peer != NoPeer && server->Muted(*table, server->Transport().AddressKey(peer));
                if (muted)
                    item->setText(2, tr("stumm"));
                // The row number can't stand for the slot because free seats get no row: with
                // slots 1 and 3 taken, slot 3 is in row 1.
                item->setData(0, Qt::UserRole, s);
                if (item->text(0) == chosen)
                    T_Spieler->setCurrentItem(item);
            }
    }
    // Called directly because a player who has left leaves no row selected, and the buttons must
    // follow that too.
    EnableModeration();
}

// Works from the row alone: text in column 2 means muted, so the button offers to lift the mute.
void TTischfenster::EnableModeration() {
    const QTreeWidgetItem* item = T_Spieler->currentItem();
    for (QPushButton* b : {B_Hinauswerfen, B_Sperren, B_Stummschalten})
        b->setEnabled(item != nullptr);
    B_Stummschalten->setText(item && !item->text(2).isEmpty() ? tr("Stummschaltung aufheben")
                                                              : tr("Stummschalten"));
}

// The out parameters may be used only after true: on a failed slot check Table and Slot are
// already set.
bool TTischfenster::SelectedPlayer(TPuttzentrale*& Server, const TSpieltisch*& Table, int& Slot) const {
    Server = FServer ? FServer() : nullptr;
    const QTreeWidgetItem* item = T_Spieler->currentItem();
    const QString name = SelectedName(*T_Tische);
    Table = Server && item && !name.isEmpty() ? Server->FindTable(name.toLatin1().toStdString()) : nullptr;
    if (!Table)
        return false;
    // The slot ShowPlayers stored in the row.
    Slot = item->data(0, Qt::UserRole).toInt();
    // The list may be up to RefreshMs old: the slot must still hold that name.
    return Slot >= 1 && Slot <= Protokoll::MaxPlayers && Table->Player(Slot).Occupied() &&
           Latin1(Table->Player(Slot).Name) == item->text(0);
}

// A selection that no longer holds does nothing but refresh the lists, so that no one who has
// since taken the slot is thrown out under another name.
void TTischfenster::B_HinauswerfenClick() {
    TPuttzentrale* server = nullptr;
    const TSpieltisch* table = nullptr;
    int slot = 0;
    if (SelectedPlayer(server, table, slot))
        server->Kick(*table, slot, E_Grund->text().toLatin1().toStdString(), Operator);
    Refresh();
}

// Like the kick, but with the minutes: 30 bans for half an hour, 0 until lifted.
void TTischfenster::B_SperrenClick() {
    TPuttzentrale* server = nullptr;
    const TSpieltisch* table = nullptr;
    int slot = 0;
    if (SelectedPlayer(server, table, slot))
        server->Ban(*table, slot, E_Minuten->value(), E_Grund->text().toLatin1().toStdString(), Operator);
    Refresh();
}

void TTischfenster::B_StummschaltenClick() {
    TPuttzentrale* server = nullptr;
    const TSpieltisch* table = nullptr;
    int slot = 0;
    if (SelectedPlayer(server, table, slot)) {
        const std::string key = server->Transport().AddressKey(server->PeerAt(*table, slot));
        // The server decides the direction, not the button's text, which may be as old as the last
        // refresh. Lifting goes by address key, muting by table and slot, and the reason field
        // plays no part in either.
        if (server->Muted(*table, key))
            server->Unmute(key, Operator);
        else
            server->Mute(*table, slot, E_Minuten->value(), Operator);
    }
    Refresh();
}

// Needs just a table, no player, so it does without SelectedPlayer. With the server stopped or no
// row selected, only the refresh remains.
void TTischfenster::B_SchliessenClick() {
    TPuttzentrale* server = FServer ? FServer() : nullptr;
    const QString name = SelectedName(*T_Tische);
    if (server && !name.isEmpty())
        server->CloseTable(name.toLatin1().toStdString());
    Refresh();
}
