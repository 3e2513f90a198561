#include "U_Kursbild.h"

#include <cstring>
#include <memory>

namespace {

void Release(void* Info) {
    delete static_cast<std::shared_ptr<const TBitmap>*>(Info);
}

} // namespace

QImage CourseImage(const TSpielfeld& Course) {
    const std::shared_ptr<const TBitmap>& bitmap = Course.SharedBitmap();
    if (bitmap->IsNull())
        return {};
    // The const constructor makes a read-only image; the handle it is given
    // is released when the last copy of the image goes.
    return QImage(reinterpret_cast<const uchar*>(bitmap->Pixels.data()), bitmap->Width, bitmap->Height,
                  qsizetype(bitmap->Width) * qsizetype(sizeof(std::uint32_t)), QImage::Format_RGB32, Release,
                  new std::shared_ptr<const TBitmap>(bitmap));
}

TBitmap ToBitmap(const QImage& Image) {
    if (Image.isNull())
        return {};
    const QImage rgb =
        Image.format() == QImage::Format_RGB32 ? Image : Image.convertToFormat(QImage::Format_RGB32);
    TBitmap bitmap(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bitmap.Row(y), rgb.constScanLine(y), std::size_t(rgb.width()) * sizeof(std::uint32_t));
    return bitmap;
}

void LoadImage(TSpielfeld& Course, const QImage& Image) {
    Course.LoadBitmap(ToBitmap(Image));
}
