/*
 * Shows chat lines in a read-only view and passes typed text and menu choices on through
 * callbacks. Show replaces the whole text and records each line's writer in FNames; FillMenu later
 * uses a line's number in the view as its index there, so the two must stay in step.
 */
#include "U_Chatfeld.h"

#include "U_Text.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

TChatfeld::TChatfeld(QWidget* Parent) : QFrame(Parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    M_Chat = new QPlainTextEdit(this);
    M_Chat->setReadOnly(true);
    M_Chat->setFocusPolicy(Qt::NoFocus);
    // Beyond this count the view drops blocks from the top, which would shift the line numbers
    // FillMenu looks up in FNames.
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
    // On the chat, not the score panel: spectators write too and have no row there.
    M_Chat->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(M_Chat, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        QMenu menu;
        // For a scroll area Qt gives At in viewport coordinates, which cursorForPosition expects
        // and the mapping below starts from.
        FillMenu(menu, M_Chat->cursorForPosition(At).blockNumber());
        if (!menu.isEmpty())
            menu.exec(M_Chat->viewport()->mapToGlobal(At));
    });
}

void TChatfeld::FillMenu(QMenu& Menu, int Index) const {
    if (!OnHide)
        return;
    if (Index >= 0 && std::size_t(Index) < FNames.size() && !FNames[std::size_t(Index)].empty()) {
        // A copy for the action: Show may refill FNames while the menu is open.
        const std::string name = FNames[std::size_t(Index)];
        Menu.addAction(tr("Zeilen von „%1“ ausblenden").arg(Protokoll::FromWire(name)),
                       [this, name] { OnHide(name, true); });
    }
    // Offered for an index out of range or an own note too, so hidden writers can be brought back
    // from there.
    const std::vector<std::string> hidden = HiddenNames ? HiddenNames() : std::vector<std::string>{};
    if (!hidden.empty() && !Menu.isEmpty())
        Menu.addSeparator();
    for (const std::string& name : hidden)
        Menu.addAction(tr("„%1“ wieder einblenden").arg(Protokoll::FromWire(name)),
                       [this, name] { OnHide(name, false); });
}

void TChatfeld::Show(const std::deque<TPuttpartie::TChatLine>& Lines) {
    QStringList text;
    FNames.clear();
    for (const auto& line : Lines) {
        FNames.push_back(line.Name);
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

// With a line spacing of 15, a frame of 1 and a document margin of 4, two lines take 2 * 15 + 2 *
// (1 + 4) = 40; the layout's margins and spacing and the input box come on top.
int TChatfeld::MinimumHeight() const {
    const int lines = 2 * M_Chat->fontMetrics().lineSpacing() +
                      2 * (M_Chat->frameWidth() + int(M_Chat->document()->documentMargin()));
    const QMargins m = layout()->contentsMargins();
    return m.top() + lines + layout()->spacing() + T_Chat->sizeHint().height() + m.bottom();
}

void TChatfeld::OfferAgain(const QString& Text) {
    if (T_Chat->text().isEmpty())
        T_Chat->setText(Text);
}
