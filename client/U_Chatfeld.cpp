#include "U_Chatfeld.h"

#include "U_Text.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

TChatfeld::TChatfeld(QWidget* Parent) : QFrame(Parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    M_Chat = new QPlainTextEdit(this);
    M_Chat->setReadOnly(true);
    M_Chat->setFocusPolicy(Qt::NoFocus);
    M_Chat->setMaximumBlockCount(int(TPuttpartie::ChatKept));
    T_Chat = new QLineEdit(this);
    T_Chat->setMaxLength(int(Protokoll::MaxChatBytes)); // Latin-1: a character is a byte
    T_Chat->setPlaceholderText(tr("Nachricht, Enter sendet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(M_Chat);
    layout->addWidget(T_Chat);
    connect(T_Chat, &QLineEdit::returnPressed, this, [this] {
        if (OnSend && OnSend(T_Chat->text()))
            T_Chat->clear();
    });
}

void TChatfeld::Show(const std::deque<TPuttpartie::TChatLine>& Lines) {
    QStringList text;
    for (const auto& line : Lines) {
        if (line.Name.empty())
            text << QStringLiteral("\u2013 ") +
                        QCoreApplication::translate("Meldung", line.Text.c_str()); // our own note, UTF-8
        else
            text << Protokoll::FromWire(line.Name) + (line.Spectator ? tr(" (Zuschauer)") : QString()) +
                        QStringLiteral(": ") + Protokoll::FromWire(line.Text);
    }
    M_Chat->setPlainText(text.join('\n'));
    M_Chat->moveCursor(QTextCursor::End);
    M_Chat->ensureCursorVisible();
}

int TChatfeld::MinimumHeight() const {
    const int lines = 2 * M_Chat->fontMetrics().lineSpacing() +
                      2 * (M_Chat->frameWidth() + int(M_Chat->document()->documentMargin()));
    const QMargins m = layout()->contentsMargins();
    return m.top() + lines + layout()->spacing() + T_Chat->sizeHint().height() + m.bottom();
}
