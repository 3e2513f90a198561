#include "U_Spielfeld.h"

#include "U_Bmp.h"
#include "U_Datei.h"
#include "U_Kurstext.h"

#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

// Enough for the largest image the decoder accepts, with room for headers.
constexpr qint64 MaxCourseFileSize = BmpMaxPixels * 4 + 64 * 1024;

[[noreturn]] void Fail(const std::string& FileName, const std::string& Reason) {
    throw TCourseError(Kurstext::Text(
        QT_TRANSLATE_NOOP("Kurs", "Spielfeld „%1“ kann nicht geladen werden: %2"), {FileName, Reason}));
}

} // namespace

void TSpielfeld::LoadCourse(const std::string& FileName) {
    std::string refusal;
    const int fd = OpenRegularFile(FileName, refusal);
    if (fd < 0)
        Fail(FileName, refusal);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Fail(FileName, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei kann nicht geöffnet werden")));
    }
    // Bounded read: a huge file must not fill the memory. Its size is checked
    // first, so the buffer is only as big as the file.
    if (!file.isSequential() && file.size() > MaxCourseFileSize)
        Fail(FileName, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei zu groß")));
    const QByteArray data = ReadBmpBytes(file, MaxCourseFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        Fail(FileName, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei kann nicht gelesen werden")));
    if (data.size() > MaxCourseFileSize)
        Fail(FileName, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Datei zu groß")));
    LoadCourseBytes(std::string_view(data.constData(), std::size_t(data.size())), FileName);
}

void TSpielfeld::LoadCourseBytes(std::string_view Bytes, const std::string& FileName) {
    if (Bytes.empty())
        Fail(FileName, Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "leere Datei, kein Bild")));
    std::string error;
    TBitmap image = DecodeBmp(Bytes, error);
    if (image.IsNull())
        Fail(FileName, error);
    Take(std::move(image)); // the decoder's pixels are opaque already
}

void TSpielfeld::LoadBitmap(TBitmap Bitmap) {
    if (Bitmap.Width < 0 || Bitmap.Height < 0 ||
        Bitmap.Pixels.size() != std::size_t(Bitmap.Width) * std::size_t(Bitmap.Height))
        throw std::invalid_argument("TSpielfeld::LoadBitmap: pixel count does not match the size");
    for (auto& pixel : Bitmap.Pixels)
        pixel |= TBitmap::Opaque;
    Take(std::move(Bitmap));
}
