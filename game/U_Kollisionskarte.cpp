#include "U_Kollisionskarte.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

TKollisionskarte::TKollisionskarte() : FBitmap(std::make_shared<const TBitmap>()) {}

TKollisionskarte::TKollisionskarte(TBitmap Bitmap) : TKollisionskarte() {
    if (Bitmap.Width < 0 || Bitmap.Height < 0 ||
        Bitmap.Pixels.size() != std::size_t(Bitmap.Width) * std::size_t(Bitmap.Height))
        throw std::invalid_argument("TKollisionskarte: pixel count does not match the size");
    for (auto& pixel : Bitmap.Pixels)
        pixel |= TBitmap::Opaque;
    Take(std::move(Bitmap));
}

TKollisionskarte::TKollisionskarte(const TKollisionskarte& Other)
    : FBitmap(Other.FBitmap), FStart(Other.FStart), FHasHole(Other.FHasHole) {
    Bind();
}

TKollisionskarte& TKollisionskarte::operator=(const TKollisionskarte& Other) {
    FBitmap = Other.FBitmap;
    FStart = Other.FStart;
    FHasHole = Other.FHasHole;
    Bind();
    return *this;
}

void TKollisionskarte::Take(TBitmap&& Bitmap) {
    FBitmap = std::make_shared<const TBitmap>(std::move(Bitmap));
    Bind();
    FindStart();
    FindHole();
}

void TKollisionskarte::Bind() {
    FPixels = FBitmap->Pixels.data();
    FStride = std::size_t(FBitmap->Width);
    FWidth = FBitmap->IsNull() ? 0 : FBitmap->Width;
    FHeight = FBitmap->IsNull() ? 0 : FBitmap->Height;
}

void TKollisionskarte::FindHole() {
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

void TKollisionskarte::FindStart() {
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
