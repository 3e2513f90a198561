/*
 * Keeps the last frame's table, aim and notice and builds a TScene from them, both to compare
 * frames and to paint. ShowFrame stores a new frame and queues its changed region; paintEvent
 * later draws from the stored members alone. Mouse events leave through two callbacks, either of
 * which may be unset.
 */
#include "U_Spielflaeche.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

using namespace Spielansicht;

TSpielflaeche::TSpielflaeche(QWidget* Parent) : QWidget(Parent) {
    setMouseTracking(true);
    // Every pixel is painted here: Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Spielfeld"));
}

// Only the pointer is kept, so the course must outlive its use here. The whole view is repainted,
// as Changed compares frames of one course only.
void TSpielflaeche::SetCourse(const TSpielfeld* Course) {
    FCourse = Course;
    update();
}

TFit TSpielflaeche::Fit() const {
    const QSize course = FCourse ? Spielansicht::CourseSize(*FCourse) : QSize();
    return FitCourse(course, size(), devicePixelRatioF());
}

TScene TSpielflaeche::Scene() const {
    TScene scene;
    scene.Course = FCourse;
    scene.Fit = Fit();
    scene.Table = &FTable;
    scene.Aim = FAim;
    scene.Notice = FNotice;
    scene.Font = font();
    return scene;
}

void TSpielflaeche::ShowFrame(TTisch Table, const TAimLine& Aim, const QString& Notice) {
    TScene before = Scene();
    TScene after = before;
    after.Table = &Table;
    after.Aim = Aim;
    after.Notice = Notice;
    // The scenes only point to their tables, before to FTable and after to the parameter, so this
    // must run before the move.
    FLastDirty = Changed(before, after, size());
    FTable = std::move(Table);
    FAim = Aim;
    FNotice = Notice;
    if (!FLastDirty.isEmpty())
        update(FLastDirty);
}

QImage TSpielflaeche::Picture() {
    return grab().toImage();
}

void TSpielflaeche::paintEvent(QPaintEvent* Event) {
    QPainter p(this);
    const TScene scene = Scene();
    if (!FCourse) {
        p.fillRect(Event->rect(), palette().window());
        return;
    }
    PaintGame(p, scene, Event->region(), FCache);
}

void TSpielflaeche::mouseMoveEvent(QMouseEvent* Event) {
    if (OnPointer)
        OnPointer(Fit().ToCourse(Event->position()));
    QWidget::mouseMoveEvent(Event);
}

void TSpielflaeche::mousePressEvent(QMouseEvent* Event) {
    // The position goes out before the button, so OnPress finds it current even without a
    // preceding move.
    if (OnPointer)
        OnPointer(Fit().ToCourse(Event->position()));
    if (OnPress)
        OnPress(Event->button(), false);
    Event->accept();
}

// Qt sends the second press of a double click here instead of to mousePressEvent.
void TSpielflaeche::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (OnPointer)
        OnPointer(Fit().ToCourse(Event->position()));
    if (OnPress)
        OnPress(Event->button(), true);
    Event->accept();
}
