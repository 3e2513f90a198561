/*
 * Tells the player, in a raised panel over the parent widget, when the next connection attempt
 * comes and how long the place is kept. The panel starts hidden; Show only sets the text and Place
 * only sizes, centres and raises it, so neither makes it visible.
 */
#include "U_Wiederverbindungsfeld.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Whole seconds, rounded up: "in 0 s" would be a lie until the attempt goes.
qint64 Seconds(std::int64_t Ms) {
    // 1 and 1000 ms both give 1, 1001 gives 2, and 0 stays 0.
    return (Ms + 999) / 1000;
}

} // namespace

TWiederverbindungsfeld::TWiederverbindungsfeld(QWidget* Parent) : QFrame(Parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    setAccessibleName(tr("Verbindung verloren"));
    auto* layout = new QVBoxLayout(this);
    L_Text = new QLabel(this);
    L_Text->setWordWrap(true);
    L_Text->setAlignment(Qt::AlignCenter);
    layout->addWidget(L_Text);
    B_Abbrechen = new QPushButton(tr("Abbrechen"), this);
    B_Abbrechen->setAccessibleName(tr("Wiederverbinden abbrechen"));
    layout->addWidget(B_Abbrechen, 0, Qt::AlignCenter);
    hide();
}

void TWiederverbindungsfeld::Show(std::int64_t NextInMs, std::int64_t LeftMs) {
    const QString text =
        NextInMs > 0 ? tr("Verbindung verloren. Neuer Versuch in %1 s, dein Platz ist noch %2 s frei.")
                           .arg(Seconds(NextInMs))
                           .arg(Seconds(LeftMs))
                     : tr("Verbindung verloren. Verbinde neu \u2026 (dein Platz ist noch %1 s frei)")
                           .arg(Seconds(LeftMs));
    // Calls within the same second leave the label untouched.
    if (L_Text->text() != text)
        L_Text->setText(text);
}

void TWiederverbindungsfeld::Place() {
    if (!parentWidget())
        return;
    const QSize room = parentWidget()->size();
    // A parent 200 wide gives 184, one of 600 gives 260.
    const int width = std::min(260, std::max(120, room.width() - 16));
    // The wrapped text makes the height depend on the width; sizeHint serves when the layout
    // reports none.
    resize(width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    move((room.width() - this->width()) / 2, (room.height() - height()) / 2);
    raise();
}
