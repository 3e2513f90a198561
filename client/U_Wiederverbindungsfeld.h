// The box over the window while a lost connection is tried again: when the
// next attempt goes, how long the seat is still kept, and Abbrechen.
#pragma once

#include <QFrame>

#include <cstdint>

class QLabel;
class QPushButton;

class TWiederverbindungsfeld : public QFrame {
    Q_OBJECT

public:
    explicit TWiederverbindungsfeld(QWidget* Parent = nullptr);

    // NextInMs 0: an attempt is under way.
    void Show(std::int64_t NextInMs, std::int64_t LeftMs);
    // Centred in the parent, over everything else.
    void Place();

    QLabel* L_Text;
    QPushButton* B_Abbrechen;
};
