// The game view: the course scaled into whatever room the window gives it,
// the balls and the aim, repainted only where a frame changed something.
// Pointer positions leave it in course pixels.
#pragma once

#include "U_Spielansicht.h"

#include <QWidget>

#include <functional>

class TSpielflaeche : public QWidget {
    Q_OBJECT

public:
    explicit TSpielflaeche(QWidget* Parent = nullptr);

    // The course drawn from now on; null draws the wall colour only.
    void SetCourse(const TSpielfeld* Course);
    // The next frame: only the rectangles where it differs from the last are repainted.
    void ShowFrame(TTisch Table, const Spielansicht::TAimLine& Aim, const QString& Notice);
    // Where the course lies in the view now.
    Spielansicht::TFit Fit() const;
    // The view as painted now, at its logical size.
    QImage Picture();
    // Rectangles repainted by the last ShowFrame, for tests and the benchmark.
    const QRegion& LastDirty() const { return FLastDirty; }

    // The pointer moved to, or pressed on, this course pixel.
    std::function<void(TBallPos At)> OnPointer;
    std::function<void(Qt::MouseButton Button, bool Double)> OnPress;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    Spielansicht::TScene Scene() const;

    const TSpielfeld* FCourse = nullptr;
    TTisch FTable;
    Spielansicht::TAimLine FAim;
    QString FNotice;
    Spielansicht::TSpriteCache FCache;
    QRegion FLastDirty;
};
