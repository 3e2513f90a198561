#include "U_Bmp.h"

#include "U_Spielfeld.h"

#include <QFile>

// Placeholder until the full decoder lands: Qt's reader, no size checks.
QImage DecodeBmp(std::string_view Bytes, std::string& Error) {
    QImage img;
    if (!img.loadFromData(reinterpret_cast<const uchar*>(Bytes.data()), int(Bytes.size()), "BMP")) {
        Error = "keine Bitmap-Datei";
        return {};
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

void TSpielfeld::LoadCourse(const std::string& FileName) {
    QFile f(QString::fromStdString(FileName));
    if (!f.open(QIODevice::ReadOnly))
        throw TCourseError(FileName + ": " + f.errorString().toStdString());
    const QByteArray data = f.readAll();
    if (data.isEmpty()) {
        FBitmap = QImage();
        return;
    }
    std::string error;
    QImage img = DecodeBmp(std::string_view(data.constData(), std::size_t(data.size())), error);
    if (img.isNull())
        throw TCourseError(FileName + ": " + error);
    LoadImage(img);
}
