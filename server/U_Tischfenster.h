// The server window's list of tables: each table with its players,
// spectators, hole and access; the players of the selected one with their
// addresses; Tisch schließen for a table other than the default one; for the
// selected player Hinauswerfen, Sperren and Stummschalten (for the minutes
// given, 0: until lifted, with the reason given). It reads the running
// server every RefreshMs and holds nothing of its own.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TPuttzentrale;

class TTischfenster : public QWidget {
    Q_OBJECT

public:
    static constexpr int RefreshMs = 500;
    // The server it shows; null while stopped.
    using TServerSource = std::function<TPuttzentrale*()>;

    explicit TTischfenster(TServerSource Server, QWidget* Parent = nullptr);

    QTreeWidget* T_Tische;  // one row a table
    QTreeWidget* T_Spieler; // the selected table's players
    QLabel* L_Stand;        // tables and players in all
    QPushButton* B_Schliessen;
    QLineEdit* E_Grund;  // the reason a kicked or banned player is told
    QSpinBox* E_Minuten; // how long a ban or mute holds; 0: until lifted
    QPushButton* B_Hinauswerfen;
    QPushButton* B_Sperren;
    QPushButton* B_Stummschalten;

    // Reads the server again; the selection stays on the same table.
    void Refresh();
    void B_SchliessenClick();
    void B_HinauswerfenClick();
    void B_SperrenClick();
    void B_StummschaltenClick();

private:
    // Chosen: the player to select again, by name.
    void ShowPlayers(const QString& Chosen = {});
    void EnableModeration();
    // The selected player's table and slot; false when none is selected.
    bool SelectedPlayer(TPuttzentrale*& Server, const class TSpieltisch*& Table, int& Slot) const;

    TServerSource FServer;
    QTimer FRefresh;
};
