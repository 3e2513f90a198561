// The course as the motion step sees it: one raster image that is both the
// picture and the collision map. The colour of pixel (0, 0) is the wall
// colour; the last pure black pixel in column-major scan order is the start
// point; every pure magenta pixel is hole, unless magenta is the wall colour.
//
// No files and no Qt: the web client builds it from pixels it decoded itself.
#pragma once

#include "U_Bitmap.h"

#include <cstdint>
#include <memory>

// A position or vector in course pixels: x to the right, y downwards.
struct TBallPos {
    double X = 0.0;
    double Y = 0.0;
};

// 0x00RRGGBB; NoColor is never the colour of a pixel.
using TColor = std::uint32_t;

class TKollisionskarte {
public:
    static constexpr TColor NoColor = 0xFF000000u;
    static constexpr TColor Black = 0x000000u;
    static constexpr TColor Magenta = 0xFF00FFu;

    TKollisionskarte();
    // Takes decoded pixels (made opaque) and finds the start point and the
    // hole. A pixel count other than Width x Height throws std::invalid_argument.
    explicit TKollisionskarte(TBitmap Bitmap);
    // A copy shares its source's pixels, which never change after a load
    // (there are no moves: a moved-from course would read pixels it no
    // longer holds).
    TKollisionskarte(const TKollisionskarte& Other);
    TKollisionskarte& operator=(const TKollisionskarte& Other);

    // The course's pixels themselves, not a copy.
    const TBitmap& GetBitmap() const { return *FBitmap; }
    // The same pixels, shared: the drawing side keeps them alive while it
    // shows them, and a new load gives a new pointer.
    const std::shared_ptr<const TBitmap>& SharedBitmap() const { return FBitmap; }
    TBallPos GetStartPos() const { return FStart; }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // The colour of pixel (X, Y); NoColor outside the image.
    TColor Pixel(int X, int Y) const {
        if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
            return NoColor;
        return FPixels[std::size_t(Y) * FStride + std::size_t(X)] & 0xFFFFFFu;
    }

    // The pixel that holds the point (X, Y), each coordinate truncated toward
    // zero; NoColor outside the image or for a coordinate that is not finite.
    TColor PixelAt(double X, double Y) const {
        // Range test before the conversion: truncating a huge double to int is undefined.
        if (!(X > -1.0 && X < FWidth && Y > -1.0 && Y < FHeight))
            return NoColor;
        return Pixel(static_cast<int>(X), static_cast<int>(Y));
    }

    TColor WallColor() const { return Pixel(0, 0); }

    // Wall pixels have exactly the colour of pixel (0, 0); outside the image is never wall.
    bool IsWallAt(double X, double Y) const {
        const TColor c = PixelAt(X, Y);
        return c != NoColor && c == WallColor();
    }

    // A course without a hole pixel has no hole: nobody ever holes out on it.
    bool HasHole() const { return FHasHole; }
    // Whether pixel (X, Y) is hole; false outside the image.
    bool IsHole(int X, int Y) const { return FHasHole && Pixel(X, Y) == Magenta; }
    // The pixel that holds the point (X, Y), truncated as PixelAt does.
    bool IsHoleAt(double X, double Y) const { return FHasHole && PixelAt(X, Y) == Magenta; }

protected:
    // Loads pixels that are opaque already; the start point stays where it
    // was when the image has no black pixel.
    void Take(TBitmap&& Bitmap);

private:
    void FindStart();
    // Whether the image has a hole pixel, once per load.
    void FindHole();

    // Sets what Pixel reads from FBitmap, after every change of it.
    void Bind();

    std::shared_ptr<const TBitmap> FBitmap; // never null
    // FBitmap's pixels and size kept at hand: the motion step reads several
    // pixels for every ball in every step.
    const std::uint32_t* FPixels = nullptr;
    std::size_t FStride = 0; // pixels a row
    int FWidth = 0;
    int FHeight = 0;
    TBallPos FStart;
    bool FHasHole = false; // the image holds magenta and its walls are not magenta
};
