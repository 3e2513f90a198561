// The score panel beside the course and the result table over it at the
// round's end. Both fit any number of players: the panel keeps the own row
// in view, the table scrolls and names the own place.
#pragma once

#include "U_Spielansicht.h"

#include <QFrame>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;
class QTableWidget;

class TPunktetafel : public QWidget {
    Q_OBJECT

public:
    static constexpr int PanelWidth = 200;

    // A row shown, top to bottom; Pinned: the own row held at the bottom
    // while the list above it shows other rows.
    struct TShown {
        int Index;
        bool Pinned;
        bool operator==(const TShown&) const = default;
    };
    // Which of Count rows a panel with room for Fit rows shows from row First on.
    static std::vector<TShown> ShownRows(int Count, int Own, int Fit, int First);

    explicit TPunktetafel(QWidget* Parent = nullptr);
    // Repaints only when a row shown in it changed.
    void SetTable(const TTisch& Table);
    int RowHeight() const;
    // Rows the panel has room for below its header.
    int FitRows() const;
    std::vector<TShown> Shown() const;
    QScrollBar* ScrollBar() const { return FScroll; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    struct TRow {
        QString Name;
        QRgb Color = 0;
        std::int32_t Shots = 0;
        std::optional<std::int32_t> Total;
        bool Holed = false;
        int Pattern = 0; // the ball's mark (Spielansicht::BallPattern)
        bool operator==(const TRow&) const = default;
    };
    void UpdateScrollBar();

    std::vector<TRow> FRows;
    int FOwn = -1;
    bool FTotals = false;
    QScrollBar* FScroll;
};

// "Runde beendet": every player by place, the own row marked and its place
// named under the list, the own result above it and the button for the next round.
class TErgebnistafel : public QFrame {
    Q_OBJECT

public:
    explicit TErgebnistafel(QPushButton* NextRound, QWidget* Parent = nullptr);
    // Fills the table when the result changed; the own row is scrolled into view then.
    void SetResult(const TTisch& Table, const QString& OwnResult);
    // Centred in a view of Size, never larger than it.
    void PlaceIn(QSize Size);

    QLabel* Title;
    QLabel* OwnResult;
    QTableWidget* Table;
    QLabel* OwnPlace;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ScrollToOwn();

    std::vector<Spielansicht::TRank> FRanks;
    int FOwn = -2;
    int FOwnRow = -1;
    bool FScrollPending = false; // the list has no size yet to scroll in
};
