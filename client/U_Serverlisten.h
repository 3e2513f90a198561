// A list of servers on the login window: a caption, one row a server, and
// (for the servers played last) a button that removes the selected one.
// It only shows rows and reports clicks; the window decides what they do.
#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

class TServerliste : public QFrame {
    Q_OBJECT

public:
    struct TZeile {
        QString Text;
        QString Detail; // the row's tooltip
    };

    // Removable: with the Entfernen button.
    TServerliste(const QString& Caption, const QString& Empty, bool Removable, QWidget* Parent = nullptr);

    void SetRows(const std::vector<TZeile>& Rows);
    // What the list says while it has no row (shown at the next SetRows).
    void SetEmptyText(const QString& Text) { FEmpty = Text; }
    int Count() const;

    // A click selects (Index), a double click or Enter opens.
    std::function<void(int Index)> OnSelect;
    std::function<void(int Index)> OnOpen;
    std::function<void(int Index)> OnRemove;

    QLabel* L_Titel;
    QListWidget* L_Server;
    QPushButton* B_Entfernen; // null unless removable

private:
    QString FEmpty;
    bool FHasRows = false;
};
