// The server window's list of tables: each table with its players,
// spectators, hole and access; the players of the selected one with their
// addresses; Tisch schließen for a table other than the default one. It reads
// the running server every RefreshMs and holds nothing of its own.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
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

    // Reads the server again; the selection stays on the same table.
    void Refresh();
    void B_SchliessenClick();

private:
    void ShowPlayers();

    TServerSource FServer;
    QTimer FRefresh;
};
