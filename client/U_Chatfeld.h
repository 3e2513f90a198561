// The chat over the course: the last lines and a box to type in; Enter
// sends. It only shows and forwards: the session keeps the lines.
#pragma once

#include "U_Puttpartie.h"

#include <QFrame>

#include <deque>
#include <functional>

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
    // Enter in the box: true when the text went out, and the box is emptied.
    std::function<bool(const QString& Text)> OnSend;

    QPlainTextEdit* M_Chat;
    QLineEdit* T_Chat;
};
