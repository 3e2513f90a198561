#include "U_Bmp.h"

#include "U_Kurstext.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <vector>

namespace {

constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiAlphaBitfields = 6;

constexpr std::uint64_t FileHeaderSize = 14;
constexpr std::uint64_t CoreHeaderSize = 12;
constexpr std::uint64_t InfoHeaderSize = 40;

// Thrown inside the decoder only; DecodeBmp turns it into its Error text.
struct TBmpReject {
    std::string Reason;
};

[[noreturn]] void Reject(std::string Reason) {
    throw TBmpReject{std::move(Reason)};
}

constexpr std::uint32_t Opaque = TBitmap::Opaque;

constexpr std::uint32_t Rgb(std::uint32_t Red, std::uint32_t Green, std::uint32_t Blue) {
    return Opaque | (Red & 0xFF) << 16 | (Green & 0xFF) << 8 | (Blue & 0xFF);
}

const char* const TooShort = QT_TRANSLATE_NOOP("Kurs", "Datei kürzer als die Bitmap-Köpfe");

// Little-endian reads; every offset is checked against the file size first.
class TBytes {
public:
    explicit TBytes(std::string_view Bytes) : FBytes(Bytes) {}

    std::uint64_t Size() const { return FBytes.size(); }
    bool Has(std::uint64_t Offset, std::uint64_t Count) const {
        return Offset <= Size() && Count <= Size() - Offset;
    }
    std::uint8_t U8(std::uint64_t Offset) const { return static_cast<std::uint8_t>(FBytes[Offset]); }
    std::uint16_t U16(std::uint64_t Offset) const {
        return static_cast<std::uint16_t>(U8(Offset) | (U8(Offset + 1) << 8));
    }
    std::uint32_t U32(std::uint64_t Offset) const {
        return std::uint32_t(U16(Offset)) | (std::uint32_t(U16(Offset + 2)) << 16);
    }
    std::int32_t I32(std::uint64_t Offset) const { return static_cast<std::int32_t>(U32(Offset)); }
    // Where a checked range begins.
    const std::uint8_t* At(std::uint64_t Offset) const {
        return reinterpret_cast<const std::uint8_t*>(FBytes.data()) + Offset;
    }

private:
    std::string_view FBytes;
};

// One colour channel of a 16 or 32 bit pixel, scaled to 0..255.
class TChannel {
public:
    explicit TChannel(std::uint32_t Mask = 0)
        : FMask(Mask), FShift(Mask ? std::countr_zero(Mask) : 0), FMax(Mask ? Mask >> FShift : 0) {}

    std::uint32_t Value(std::uint32_t Pixel) const {
        if (FMax == 0)
            return 0;
        const std::uint64_t v = (Pixel & FMask) >> FShift;
        return static_cast<std::uint32_t>((v * 255 + FMax / 2) / FMax);
    }

private:
    std::uint32_t FMask;
    int FShift;
    std::uint32_t FMax;
};

struct THeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0; // always positive; TopDown keeps the sign
    bool TopDown = false;
    unsigned Bpp = 0;
    std::uint32_t Compression = BiRgb;
    std::uint32_t Masks[3] = {0, 0, 0};
    std::uint64_t PaletteOffset = 0;
    std::uint64_t PaletteEntrySize = 4;
    std::uint64_t PaletteCount = 0;
    std::uint64_t DataOffset = 0;
};

bool IsKnownHeaderSize(std::uint32_t Size) {
    return Size == 12 || Size == 40 || Size == 52 || Size == 56 || Size == 108 || Size == 124;
}

void CheckSignature(const TBytes& B, std::string_view Bytes) {
    const std::string_view sig = Bytes.substr(0, 2);
    if (sig != std::string_view("BM").substr(0, sig.size()))
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "keine Bitmap-Datei (Kennung „BM“ fehlt)")));
    if (!B.Has(0, FileHeaderSize + 4))
        Reject(Kurstext::Text(TooShort));
}

void ReadCoreHeader(const TBytes& B, THeader& H) {
    H.Width = B.U16(18);
    H.Height = B.U16(20);
    H.Bpp = B.U16(24);
    H.PaletteEntrySize = 3;
    H.PaletteOffset = FileHeaderSize + CoreHeaderSize;
    if (H.Bpp != 1 && H.Bpp != 4 && H.Bpp != 8 && H.Bpp != 24)
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Farbtiefe %1 Bit wird nicht unterstützt"),
                              {std::to_string(H.Bpp)}));
}

void ReadInfoHeader(const TBytes& B, std::uint32_t HeaderSize, THeader& H) {
    H.Width = B.I32(18);
    const std::int64_t height = B.I32(22); // INT_MIN negates safely in 64 bits
    H.TopDown = height < 0;
    H.Height = height < 0 ? -height : height;
    H.Bpp = B.U16(28);
    H.Compression = B.U32(30);
    H.PaletteOffset = FileHeaderSize + HeaderSize;

    const bool bitfields = H.Compression == BiBitfields || H.Compression == BiAlphaBitfields;
    if (bitfields) {
        // A plain info header carries its masks right after itself.
        std::uint64_t at = FileHeaderSize + InfoHeaderSize;
        if (HeaderSize == InfoHeaderSize) {
            const std::uint64_t maskBytes = H.Compression == BiAlphaBitfields ? 16 : 12;
            if (!B.Has(at, maskBytes))
                Reject(Kurstext::Text(TooShort));
            H.PaletteOffset += maskBytes;
        }
        for (auto& mask : H.Masks) {
            mask = B.U32(at);
            at += 4;
        }
    }

    const unsigned bpp = H.Bpp;
    bool fits = false;
    switch (H.Compression) {
    case BiRgb:
        fits = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
        break;
    case BiRle8:
        fits = bpp == 8;
        break;
    case BiRle4:
        fits = bpp == 4;
        break;
    case BiBitfields:
    case BiAlphaBitfields:
        fits = bpp == 16 || bpp == 32;
        break;
    default:
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Kompressionsart %1 wird nicht unterstützt"),
                              {std::to_string(H.Compression)}));
    }
    if (!fits)
        Reject(Kurstext::Text(
            QT_TRANSLATE_NOOP("Kurs", "Farbtiefe %1 Bit wird mit Kompressionsart %2 nicht unterstützt"),
            {std::to_string(bpp), std::to_string(H.Compression)}));

    if (!bitfields && bpp == 16) {
        H.Masks[0] = 0x7C00;
        H.Masks[1] = 0x03E0;
        H.Masks[2] = 0x001F;
    } else if (!bitfields && bpp == 32) {
        H.Masks[0] = 0x00FF0000;
        H.Masks[1] = 0x0000FF00;
        H.Masks[2] = 0x000000FF;
    }

    if (bpp <= 8) {
        const std::uint32_t used = B.U32(46);
        if (used != 0 && used < (1u << bpp))
            H.PaletteCount = used;
    }
}

THeader ReadHeader(const TBytes& B, std::string_view Bytes) {
    CheckSignature(B, Bytes);
    const std::uint32_t headerSize = B.U32(FileHeaderSize);
    if (!IsKnownHeaderSize(headerSize))
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Bitmap-Kopf mit %1 Bytes wird nicht unterstützt"),
                              {std::to_string(headerSize)}));
    if (!B.Has(0, FileHeaderSize + headerSize))
        Reject(Kurstext::Text(TooShort));

    THeader h;
    if (headerSize == CoreHeaderSize)
        ReadCoreHeader(B, h);
    else
        ReadInfoHeader(B, headerSize, h);
    if (h.Bpp <= 8 && h.PaletteCount == 0)
        h.PaletteCount = std::uint64_t(1) << h.Bpp;

    if (h.Width <= 0 || h.Height <= 0)
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "ungültige Bildgröße %1 × %2"),
                              {std::to_string(h.Width), std::to_string(h.Height)}));
    if (h.Width > BmpMaxSide || h.Height > BmpMaxSide || h.Width * h.Height > BmpMaxPixels)
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Bild zu groß (%1 × %2 Pixel)"),
                              {std::to_string(h.Width), std::to_string(h.Height)}));
    if (h.TopDown && (h.Compression == BiRle8 || h.Compression == BiRle4))
        Reject(Kurstext::Text(
            QT_TRANSLATE_NOOP("Kurs", "RLE-Bitmap mit Zeilen von oben nach unten ist ungültig")));

    h.DataOffset = B.U32(10);
    if (h.DataOffset < h.PaletteOffset)
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Beginn der Bilddaten liegt in den Bitmap-Köpfen")));
    // A colour table ends where the pixel data begins, whatever the header claims.
    if (h.Bpp <= 8) {
        h.PaletteCount = std::min(h.PaletteCount, (h.DataOffset - h.PaletteOffset) / h.PaletteEntrySize);
        if (h.PaletteCount == 0)
            Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Farbtabelle fehlt")));
    }
    return h;
}

std::vector<std::uint32_t> ReadPalette(const TBytes& B, const THeader& H) {
    std::vector<std::uint32_t> palette;
    if (H.Bpp > 8)
        return palette;
    if (!B.Has(H.PaletteOffset, H.PaletteCount * H.PaletteEntrySize))
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "Farbtabelle abgeschnitten")));
    palette.reserve(H.PaletteCount);
    for (std::uint64_t i = 0; i < H.PaletteCount; ++i) {
        const std::uint64_t at = H.PaletteOffset + i * H.PaletteEntrySize;
        palette.push_back(Rgb(B.U8(at + 2), B.U8(at + 1), B.U8(at)));
    }
    return palette;
}

std::uint32_t PaletteColour(const std::vector<std::uint32_t>& Palette, unsigned Index) {
    if (Index >= Palette.size())
        Reject(Kurstext::Text(
            QT_TRANSLATE_NOOP("Kurs", "Farbindex %1 außerhalb der Farbtabelle mit %2 Einträgen"),
            {std::to_string(Index), std::to_string(Palette.size())}));
    return Palette[Index];
}

std::uint64_t RowSize(const THeader& H) {
    return (std::uint64_t(H.Width) * H.Bpp + 31) / 32 * 4;
}

// Before the image is allocated: a short file must not cost the memory of a huge one.
void CheckPixelData(const TBytes& B, const THeader& H) {
    const std::uint64_t need = RowSize(H) * std::uint64_t(H.Height);
    if (!B.Has(H.DataOffset, need))
        Reject(Kurstext::Text(
            QT_TRANSLATE_NOOP("Kurs", "Bilddaten abgeschnitten (%1 Bytes erwartet, %2 vorhanden)"),
            {std::to_string(need), std::to_string(H.DataOffset < B.Size() ? B.Size() - H.DataOffset : 0)}));
}

// Colour table lookups for every byte value; entries beyond the table are 0,
// which no table colour is (they are all opaque), so a whole row is checked
// with one AND.
struct TLookup {
    std::array<std::uint32_t, 256> Colour{};
    explicit TLookup(const std::vector<std::uint32_t>& Palette) {
        std::copy_n(Palette.begin(), std::min<std::size_t>(Palette.size(), 256), Colour.begin());
    }
};

// Rejects the row when one of its colours was looked up outside the table.
void CheckRow(const std::uint32_t* Line, std::int64_t Width, std::uint32_t All,
              const std::vector<std::uint32_t>& Palette, const THeader& H, const std::uint8_t* Row) {
    if ((All & Opaque) == Opaque)
        return;
    const unsigned perByte = H.Bpp < 8 ? 8 / H.Bpp : 1;
    const unsigned mask = (1u << H.Bpp) - 1;
    for (std::int64_t x = 0; x < Width; ++x)
        if ((Line[x] & Opaque) != Opaque) {
            const unsigned shift = (perByte - 1 - unsigned(x % perByte)) * H.Bpp;
            PaletteColour(Palette, (Row[std::uint64_t(x) / perByte] >> shift) & mask);
        }
}

void DecodeIndexedRow(const std::uint8_t* Row, std::uint32_t* Line, const THeader& H, const TLookup& Lookup,
                      const std::vector<std::uint32_t>& Palette) {
    std::uint32_t all = ~0u;
    if (H.Bpp == 8) {
        for (std::int64_t x = 0; x < H.Width; ++x) {
            const std::uint32_t c = Lookup.Colour[Row[x]];
            Line[x] = c;
            all &= c;
        }
    } else {
        // Leftmost pixel in the highest bits of its byte.
        const unsigned perByte = 8 / H.Bpp;
        const unsigned mask = (1u << H.Bpp) - 1;
        for (std::int64_t x = 0; x < H.Width; ++x) {
            const unsigned shift = (perByte - 1 - unsigned(x % perByte)) * H.Bpp;
            const std::uint32_t c = Lookup.Colour[(Row[std::uint64_t(x) / perByte] >> shift) & mask];
            Line[x] = c;
            all &= c;
        }
    }
    CheckRow(Line, H.Width, all, Palette, H, Row);
}

void DecodeMaskedRow(const std::uint8_t* Row, std::uint32_t* Line, const THeader& H) {
    const TChannel red(H.Masks[0]), green(H.Masks[1]), blue(H.Masks[2]);
    const bool plain32 =
        H.Bpp == 32 && H.Masks[0] == 0x00FF0000 && H.Masks[1] == 0x0000FF00 && H.Masks[2] == 0x000000FF;
    for (std::int64_t x = 0; x < H.Width; ++x) {
        const std::uint8_t* p = Row + (H.Bpp == 16 ? 2 : 4) * std::uint64_t(x);
        const std::uint32_t v = H.Bpp == 16 ? std::uint32_t(p[0] | (p[1] << 8))
                                            : std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                                  (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
        Line[x] = plain32 ? (Opaque | (v & 0xFFFFFF)) : Rgb(red.Value(v), green.Value(v), blue.Value(v));
    }
}

// Every row lies inside the file (CheckPixelData), so rows are read through plain pointers.
void DecodeRows(const TBytes& B, const THeader& H, const std::vector<std::uint32_t>& Palette,
                TBitmap& Image) {
    const std::uint64_t rowSize = RowSize(H);
    const TLookup lookup(Palette);
    for (std::int64_t r = 0; r < H.Height; ++r) {
        const std::uint8_t* row = B.At(H.DataOffset + std::uint64_t(r) * rowSize);
        const int y = static_cast<int>(H.TopDown ? r : H.Height - 1 - r);
        auto* line = Image.Row(y);
        if (H.Bpp <= 8) {
            DecodeIndexedRow(row, line, H, lookup, Palette);
        } else if (H.Bpp == 24) {
            for (std::int64_t x = 0; x < H.Width; ++x) {
                const std::uint8_t* p = row + 3 * std::uint64_t(x);
                line[x] = Opaque | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            }
        } else {
            DecodeMaskedRow(row, line, H);
        }
    }
}

// The most stream bytes an image can use: more than any encoder writes
// (2 bytes a pixel in the worst run or absolute mode, 4 for a delta per
// pixel, an end-of-line per row). Bytes beyond are not read, so a long
// stream of runs past the row end or empty deltas cannot cost time.
std::uint64_t MaxRleStream(const THeader& H) {
    return 4 * std::uint64_t(H.Width) * std::uint64_t(H.Height) + 4 * std::uint64_t(H.Height) + 2;
}

// Before the image is allocated: an encoded run paints at most 255 pixels
// with 2 bytes, so a stream shorter than that allows cannot describe the
// image it claims; a tiny file must not cost the memory of a huge image.
void CheckRleSize(const TBytes& B, const THeader& H) {
    const std::uint64_t stream = H.DataOffset < B.Size() ? B.Size() - H.DataOffset : 0;
    const std::uint64_t pixels = std::uint64_t(H.Width) * std::uint64_t(H.Height);
    if (pixels > stream / 2 * 255)
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "RLE-Daten zu kurz für ein Bild von %1 × %2 Pixeln "
                                                        "(%3 Bytes beschreiben höchstens %4 Pixel)"),
                              {std::to_string(H.Width), std::to_string(H.Height), std::to_string(stream),
                               std::to_string(stream / 2 * 255)}));
}

[[noreturn]] void RleEnds(const TBytes& B, const THeader& H, std::uint64_t End) {
    if (End < B.Size())
        Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "RLE-Daten zu lang für ein Bild von %1 × %2 Pixeln"),
                              {std::to_string(H.Width), std::to_string(H.Height)}));
    Reject(Kurstext::Text(
        QT_TRANSLATE_NOOP("Kurs", "Bilddaten abgeschnitten (RLE-Daten enden vor dem Bildende)")));
}

// The pixels of a run of Count from X that lie inside a row of Width.
unsigned Inside(std::int64_t X, std::int64_t Width, unsigned Count) {
    return X < Width ? unsigned(std::min<std::int64_t>(Count, Width - X)) : 0;
}

// RLE streams run from the bottom row up. Pixels the stream skips keep
// colour table entry 0; data that ends before the end-of-bitmap mark while
// rows are still missing is cut short. Runs, absolute runs and deltas that
// reach past the row or the image move the position arithmetically: only
// pixels inside the image are touched.
void DecodeRle(const TBytes& B, const THeader& H, const std::vector<std::uint32_t>& Palette, TBitmap& Image) {
    std::fill(Image.Pixels.begin(), Image.Pixels.end(), Palette[0]);
    const bool four = H.Compression == BiRle4;
    const std::uint64_t end = std::min(B.Size(), H.DataOffset + MaxRleStream(H));
    const std::uint8_t* const data = B.At(0);
    std::uint32_t* const bottom = Image.Row(int(H.Height - 1));
    const std::int64_t stride = Image.Width;
    std::uint64_t at = H.DataOffset;
    std::int64_t x = 0, row = 0;
    std::uint32_t* line = bottom;

    while (row < H.Height) {
        if (at > end || end - at < 2) // the data may begin past the file's end
            RleEnds(B, H, end);
        const unsigned count = data[at], code = data[at + 1];
        at += 2;
        if (count > 0) {
            if (const unsigned n = Inside(x, H.Width, count); n > 0) {
                const std::uint32_t hi = PaletteColour(Palette, four ? code >> 4 : code);
                const std::uint32_t lo = four && n > 1 ? PaletteColour(Palette, code & 0xF) : hi;
                for (unsigned i = 0; i < n; ++i)
                    line[x + i] = i % 2 == 0 ? hi : lo;
            }
            x += count;
        } else if (code == 0) {
            x = 0;
            ++row;
            if (row < H.Height)
                line = bottom - row * stride;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            if (end - at < 2)
                RleEnds(B, H, end);
            x += data[at];
            row += data[at + 1];
            at += 2;
            if (row < H.Height)
                line = bottom - row * stride;
        } else {
            const std::uint64_t bytes = four ? (code + 1) / 2 : code;
            const std::uint64_t padded = (bytes + 1) / 2 * 2;
            if (end - at < padded)
                RleEnds(B, H, end);
            const unsigned n = Inside(x, H.Width, code);
            for (unsigned i = 0; i < n; ++i) {
                const unsigned byte = data[at + (four ? i / 2 : i)];
                line[x + i] = PaletteColour(Palette, four ? (i % 2 == 0 ? byte >> 4 : byte & 0xF) : byte);
            }
            x += code;
            at += padded;
        }
    }
}

} // namespace

QByteArray ReadBmpBytes(QIODevice& File, std::int64_t Max) {
    constexpr std::int64_t HeadBytes = 64 * 1024; // every header, whatever its kind
    QByteArray data = File.read(std::min(Max, HeadBytes));
    std::uint64_t used = std::uint64_t(data.size());
    try {
        const TBytes b(std::string_view(data.constData(), std::size_t(data.size())));
        const THeader h = ReadHeader(b, std::string_view(data.constData(), std::size_t(data.size())));
        const bool rle = h.Compression == BiRle8 || h.Compression == BiRle4;
        used = h.DataOffset + (rle ? MaxRleStream(h) : RowSize(h) * std::uint64_t(h.Height));
    } catch (const TBmpReject&) {
        return data; // the decoder names the reason from these bytes
    }
    const std::int64_t want = std::int64_t(std::min<std::uint64_t>(used, std::uint64_t(Max)));
    if (want > data.size()) {
        // Read in place: appending a second buffer would hold the data twice.
        const qsizetype have = data.size();
        data.resize(qsizetype(want));
        const qint64 got = File.read(data.data() + have, want - have);
        data.resize(have + qsizetype(std::max<qint64>(got, 0)));
    }
    return data;
}

TBitmap DecodeBmp(std::string_view Bytes, std::string& Error) {
    try {
        const TBytes b(Bytes);
        const THeader h = ReadHeader(b, Bytes);
        const std::vector<std::uint32_t> palette = ReadPalette(b, h);
        const bool rle = h.Compression == BiRle8 || h.Compression == BiRle4;
        if (rle)
            CheckRleSize(b, h);
        else
            CheckPixelData(b, h);
        TBitmap image;
        try {
            image = TBitmap(int(h.Width), int(h.Height));
        } catch (const std::bad_alloc&) {
            Reject(Kurstext::Text(QT_TRANSLATE_NOOP("Kurs", "nicht genug Speicher für das Bild")));
        }
        if (rle)
            DecodeRle(b, h, palette, image);
        else
            DecodeRows(b, h, palette, image);
        Error.clear();
        return image;
    } catch (const TBmpReject& e) {
        Error = e.Reason;
        return {};
    }
}
