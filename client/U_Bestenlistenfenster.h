// The best rounds: the ten best on the table's course set and the player's
// own best on each set. Only shows what the session read.
#pragma once

#include "U_Rangliste.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QTableWidget;

class TBestenlistenfenster : public QDialog {
    Q_OBJECT

public:
    explicit TBestenlistenfenster(QWidget* Parent = nullptr);
    // Nickname in wire bytes; Unknown: the server keeps no best rounds.
    void Show(const std::vector<TRangPlatz>& Board, const std::vector<TRangPlatz>& OwnBest,
              const std::string& Nickname, bool Unknown);

    QTableWidget* L_Board;
    QTableWidget* L_Own;
    QLabel* OwnTitle;
    QLabel* Note;
};

// True when Own (the player's best per set) holds a round of Strokes dated Today:
// the round just finished is a personal best.
bool IsPersonalBest(const std::vector<TRangPlatz>& Own, int Strokes, const std::string& Today);
