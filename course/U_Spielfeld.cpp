#include "U_Spielfeld.h"

TSpielfeld::TSpielfeld() : FBitmap() {}

void TSpielfeld::LoadImage(const QImage& Image) {
    FBitmap = Image.format() == QImage::Format_RGB32 ? Image : Image.convertToFormat(QImage::Format_RGB32);
    FindStart();
}

void TSpielfeld::FindStart() {
    for (int x = 0; x < FBitmap.width(); ++x)
        for (int y = 0; y < FBitmap.height(); ++y)
            if (Pixel(x, y) == Black)
                FStart = TBallPos{double(x), double(y)};
}
