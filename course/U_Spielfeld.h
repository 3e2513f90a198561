// The course: one raster image that is both the picture and the collision map.
// The colour of pixel (0, 0) is the wall colour; the last pure black pixel in
// column-major scan order is the start point; every pure magenta pixel is
// hole, unless magenta is the wall colour.
#pragma once

#include "U_Bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// A position or vector in course pixels: x to the right, y downwards.
struct TBallPos {
    double X = 0.0;
    double Y = 0.0;
};

// 0x00RRGGBB; NoColor is never the colour of a pixel.
using TColor = std::uint32_t;

// A course file that cannot be loaded; the message names the file and the reason.
class TCourseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // Turns a marked German reason into the user's language. The windows set
    // it; the library is shared with the headless server, which stays German.
    using TTranslate = std::function<std::string(const char* German)>;
    static void SetTranslate(TTranslate Translate);
};

class TSpielfeld {
public:
    static constexpr TColor NoColor = 0xFF000000u;
    static constexpr TColor Black = 0x000000u;
    static constexpr TColor Magenta = 0xFF00FFu;

    TSpielfeld();
    // A copy shares its source's pixels, which never change after a load
    // (there are no moves: a moved-from course would read pixels it no
    // longer holds).
    TSpielfeld(const TSpielfeld& Other);
    TSpielfeld& operator=(const TSpielfeld& Other);

    // Loads a Windows bitmap file; the name is used unchanged. Throws
    // TCourseError and changes nothing when the file cannot be read or is no
    // complete bitmap. A zero-byte file is refused too: a course without a
    // pixel would start a game nobody can play.
    void LoadCourse(const std::string& FileName);
    // The same for the file's bytes, already read; FileName is for messages.
    void LoadCourseBytes(std::string_view Bytes, const std::string& FileName);

    // Takes a bitmap that is already decoded, then finds the start point.
    // Pixels are made opaque; a pixel count other than Width x Height throws
    // std::invalid_argument.
    void LoadBitmap(TBitmap Bitmap);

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

private:
    // Loads opaque pixels.
    void Take(TBitmap&& Bitmap);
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
