// The lobby: the server's tables with Beitreten, Zuschauen and Neuer Tisch,
// and the dialog that names a new table. Both only show and forward; the
// session decides what goes out.
#pragma once

#include "U_Tischliste.h"

#include <QDialog>
#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TLobby : public QFrame {
    Q_OBJECT

public:
    enum TColumn { ColName, ColPlayers, ColHole, ColLock, ColumnCount };

    explicit TLobby(QWidget* Parent = nullptr);

    // Shows Tables in their order; the selected table stays selected while it is listed.
    void Show(const std::vector<TTischEintrag>& Tables);
    // The selected table's name ("name@host:port" for another server's of
    // the fleet); none while nothing is selected.
    std::optional<std::string> Selected() const;
    void Select(const std::string& Name);

    // Beitreten (Watch false) or Zuschauen on the selected table; a double click joins.
    std::function<void(const std::string& Table, bool Watch)> OnEnter;
    std::function<void()> OnCreate;
    std::function<void()> OnBoard;

    QTreeWidget* L_Tische;
    QPushButton* B_Beitreten;
    QPushButton* B_TischZuschauen;
    QPushButton* B_NeuerTisch;
    QPushButton* B_Bestenliste;

private:
    void Enter(bool Watch);
    void UpdateButtons();
};

// Asks for a new table's name, course set and optional password without a
// nested event loop: open(), then OnGiven once the name is usable.
class TNeuerTischDialog : public QDialog {
    Q_OBJECT

public:
    // CourseSets: the server's, the first its default; empty: the field is left out.
    TNeuerTischDialog(const std::vector<std::string>& CourseSets, QWidget* Parent);
    // The sets read after the dialog opened (COURSES answers after TABLES); the choice is kept.
    void SetCourseSets(const std::vector<std::string>& CourseSets);

    // CourseSet empty for the server's first; Password in wire bytes, empty for an open table.
    std::function<void(const std::string& Name, const std::string& CourseSet, const std::string& Password)>
        OnGiven;

    QLineEdit* E_Name;
    QComboBox* CB_Bahnen;
    QLineEdit* E_Passwort;
    QLabel* L_Fehler;

    void done(int Result) override;

private:
    QFormLayout* FForm;
};
