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

TSpielfeld::TSpielfeld() : FBitmap(std::make_shared<const TBitmap>()) {}

TSpielfeld::TSpielfeld(const TSpielfeld& Other)
    : FBitmap(Other.FBitmap), FStart(Other.FStart), FHasHole(Other.FHasHole) {
    Bind();
}

TSpielfeld& TSpielfeld::operator=(const TSpielfeld& Other) {
    FBitmap = Other.FBitmap;
    FStart = Other.FStart;
    FHasHole = Other.FHasHole;
    Bind();
    return *this;
}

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

void TSpielfeld::Take(TBitmap&& Bitmap) {
    FBitmap = std::make_shared<const TBitmap>(std::move(Bitmap));
    Bind();
    FindStart();
    FindHole();
}

void TSpielfeld::Bind() {
    FPixels = FBitmap->Pixels.data();
    FStride = std::size_t(FBitmap->Width);
    FWidth = FBitmap->IsNull() ? 0 : FBitmap->Width;
    FHeight = FBitmap->IsNull() ? 0 : FBitmap->Height;
}

void TSpielfeld::FindHole() {
    FHasHole = false;
    if (FBitmap->IsNull() || WallColor() == Magenta)
        return;
    for (int y = 0; y < FHeight && !FHasHole; ++y) {
        const auto* row = FBitmap->Row(y);
        FHasHole = std::any_of(row, row + FWidth,
                               [](std::uint32_t Pixel) { return (Pixel & 0xFFFFFFu) == Magenta; });
    }
}

// The start is the last black pixel in column-major order: the rightmost
// column that has one, and there the lowest. One pass in memory order finds
// the same pixel: a row's last black pixel wins when its column is not left
// of the best so far, since later rows are lower, so each row is read only
// from the best column on. Without a black pixel the start stays where it was.
namespace {

// The last pure black pixel of Line in [From, Width), or -1. Blocks of eight
// pixels without black are passed over with one test.
int LastBlack(const std::uint32_t* Line, int From, int Width) {
    int last = -1;
    int x = From;
    for (; x + 8 <= Width; x += 8) {
        unsigned black = 0;
        for (int j = 0; j < 8; ++j)
            black |= (Line[x + j] & 0xFFFFFFu) == 0 ? 1u : 0u;
        if (black)
            for (int j = 0; j < 8; ++j)
                if ((Line[x + j] & 0xFFFFFFu) == 0)
                    last = x + j;
    }
    for (; x < Width; ++x)
        if ((Line[x] & 0xFFFFFFu) == 0)
            last = x;
    return last;
}

} // namespace

void TSpielfeld::FindStart() {
    int bestX = -1, bestY = -1;
    for (int y = 0; y < FHeight; ++y) {
        const auto* line = FBitmap->Row(y);
        const int last = LastBlack(line, std::max(bestX, 0), FWidth);
        if (last >= 0) {
            bestX = last;
            bestY = y;
        }
    }
    if (bestX >= 0)
        FStart = TBallPos{double(bestX), double(bestY)};
}
