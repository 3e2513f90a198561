// The chat over the course: the last lines and a box to type in; Enter
// sends. It only shows and forwards: the session keeps the lines.
#pragma once

#include "U_Puttpartie.h"

#include <QFrame>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

class TChatfeld : public QFrame {
    Q_OBJECT

public:
    // The box's height where the window has the room.
    static constexpr int UsualHeight = 170;

    explicit TChatfeld(QWidget* Parent = nullptr);
    // Two lines of chat and the box to type in.
    int MinimumHeight() const;

    // Shows Lines, newest last; a line without a name is the client's own note.
    void Show(const std::deque<TPuttpartie::TChatLine>& Lines);
    // A line the server refused goes back into the box, unless something new is typed there.
    void OfferAgain(const QString& Text);
    // Enter in the box: true when the text went out, and the box is emptied.
    std::function<bool(const QString& Text)> OnSend;
    // The context menu of a line: hide its writer's lines (Hide true), or
    // show a hidden writer's again; names in wire bytes.
    std::function<void(const std::string& Name, bool Hide)> OnHide;
    // The writers hidden now, offered to be shown again.
    std::function<std::vector<std::string>()> HiddenNames;
    // The menu Show would open for a press on line Index (tests).
    void FillMenu(class QMenu& Menu, int Index) const;

    QPlainTextEdit* M_Chat;
    QLineEdit* T_Chat;

private:
    std::vector<std::string> FNames; // the writer of each line shown; empty for own notes
};
