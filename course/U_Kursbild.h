// The course as Qt draws it: only the programs and tools that draw link this.
#pragma once

#include "U_Spielfeld.h"

#include <QImage>

// The course's pixels as a Format_RGB32 image, without a copy: the image
// shares them (and keeps them alive) until something paints on it, which
// detaches it. A course without pixels gives a null image.
QImage CourseImage(const TSpielfeld& Course);

// Any image's pixels in the course's own form.
TBitmap ToBitmap(const QImage& Image);

// Loads a decoded image as the course (tests and tools make courses this way).
void LoadImage(TSpielfeld& Course, const QImage& Image);
