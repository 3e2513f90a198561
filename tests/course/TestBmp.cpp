/*
 * Tests DecodeBmp with bitmap files built in memory and with seed files from disk. A table of
 * formats drives the main check: each case becomes a fixture, WriteBmp turns it into bytes, and
 * the decoded picture is compared, as rows of hex text, with one computed from the same case.
 * Run-length streams are written by hand and compared with rows of palette digits. Broken files
 * come from patching or cutting valid ones and must give a null image and a fitting reason. Random
 * mutations and a comparison with Qt's own reader complete the set.
 */
#include "BmpWriter.h"

#include "U_Bmp.h"
#include "U_Kursbild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <random>
#include <tuple>
#include <utility>

namespace {

using TValues = std::vector<std::pair<std::uint32_t, QRgb>>; // raw pixel value, colour it means

struct TFormatCase {
    const char* Name;
    std::uint32_t HeaderSize;
    std::uint16_t Bpp;
    std::uint32_t Compression;
    std::vector<std::uint32_t> Masks;
    int Width; // odd widths leave padding at the end of each row
    bool TopDown;
    TValues Values; // for 1, 4 and 8 bits the raw value is the colour table index
};

constexpr int FormatHeight = 3;

// The values repeat along a row, and each row starts three further on: with five values, pixel (2,
// 1) takes number 5 % 5 = 0. ColourAt must use the same index, or raw values and expected colours
// drift apart.
std::uint32_t RawAt(const TFormatCase& C, int X, int Y) {
    return C.Values[std::size_t(X + 3 * Y) % C.Values.size()].first;
}

QRgb ColourAt(const TFormatCase& C, int X, int Y) {
    return C.Values[std::size_t(X + 3 * Y) % C.Values.size()].second;
}

TBmpFixture FormatFixture(const TFormatCase& C) {
    TBmpFixture f;
    f.HeaderSize = C.HeaderSize;
    f.Width = C.Width;
    // Rows are listed top first either way; the sign alone makes PackRows choose the stored order.
    f.Height = C.TopDown ? -FormatHeight : FormatHeight;
    f.Bpp = C.Bpp;
    f.Compression = C.Compression;
    f.Masks = C.Masks;
    if (C.Bpp <= 8) {
        // Unused entries get a filler colour, so a wrong index shows.
        for (const auto& [raw, colour] : C.Values) {
            // Indexed cases list the last index of their depth (1, 15 or 255), so the palette
            // grows to its full 2, 16 or 256 entries. That fits ColoursUsed staying 0, which in a
            // BMP header means a full table.
            if (f.Palette.size() <= raw)
                f.Palette.resize(raw + 1, qRgb(0x77, 0x77, 0x77));
            f.Palette[raw] = colour;
        }
    }
    for (int y = 0; y < FormatHeight; ++y) {
        f.Rows.emplace_back();
        for (int x = 0; x < C.Width; ++x)
            f.Rows.back().push_back(RawAt(C, x, y));
    }
    return f;
}

// Rows of hex colours, so that a failure shows the whole picture.
std::vector<std::string> Picture(const TBitmap& Image) {
    // The top byte is masked off, so expected colours can be written without alpha, as 0x204060;
    // Opaque checks that byte separately.
    std::vector<std::string> rows;
    for (int y = 0; y < Image.Height; ++y) {
        std::string row;
        for (int x = 0; x < Image.Width; ++x)
            row += QString::asprintf("%06x ", Image.Row(y)[x] & 0xFFFFFFu).toStdString();
        rows.push_back(row);
    }
    return rows;
}

// Every pixel 0xFF in its top byte: the drawing side wraps the pixels as they are.
bool Opaque(const TBitmap& Image) {
    // An image without pixels passes as well, so the callers rule out a null image first.
    return std::all_of(Image.Pixels.begin(), Image.Pixels.end(),
                       [](std::uint32_t Pixel) { return (Pixel & TBitmap::Opaque) == TBitmap::Opaque; });
}

// Goes through TBitmap and Picture like the decoded image, so both sides share one text format.
std::vector<std::string> Expected(const TFormatCase& C) {
    TBitmap image(C.Width, FormatHeight);
    for (int y = 0; y < FormatHeight; ++y)
        for (int x = 0; x < C.Width; ++x)
            image.Row(y)[x] = ColourAt(C, x, y);
    return Picture(image);
}

const TValues TwoColours = {{0, 0x204060}, {1, 0xF0E0D0}};
const TValues SevenColours = {{0, 0x000000}, {1, 0xFFFFFF}, {2, 0xFF0000}, {3, 0x00FF00},
                              {4, 0x0000FF}, {5, 0x123456}, {15, 0xFEDCBA}};
const TValues SparseIndices = {{0, 0x010203}, {7, 0x00FF80}, {200, 0x808080}, {255, 0xABCDEF}};
// 0x123456 has three different bytes, so swapped colour channels show up.
const TValues TrueColours = {{0x000000, 0x000000},
                             {0xFFFFFF, 0xFFFFFF},
                             {0x123456, 0x123456},
                             {0xFF0001, 0xFF0001},
                             {0x00FE00, 0x00FE00}};
const std::vector<std::uint32_t> Masks565 = {0xF800, 0x07E0, 0x001F};

// Narrow channels are scaled to 0..255 and rounded. In 5-5-5, 0x4210 holds 16 of 31 in each
// channel: 16 * 255 / 31 = 131.6, so 132 or 0x84. In 5-6-5, the green of 0x8410 is 32 of 63, which
// gives 129.5 and so 0x82. With ten bits, 0x200 of 1023 gives 0x80. Bits outside the masks must
// not matter: 0x8000 is black in 5-5-5.
const std::vector<TFormatCase> Formats = {
    {"core 1 bit", 12, 1, 0, {}, 11, false, TwoColours},
    {"info 1 bit top-down", 40, 1, 0, {}, 33, true, TwoColours},
    {"core 4 bit", 12, 4, 0, {}, 5, false, SevenColours},
    {"info 4 bit", 40, 4, 0, {}, 7, false, SevenColours},
    {"info 8 bit", 40, 8, 0, {}, 3, false, SparseIndices},
    {"info 8 bit top-down", 40, 8, 0, {}, 5, true, SparseIndices},
    {"V5 8 bit", 124, 8, 0, {}, 6, false, SparseIndices},
    {"info 16 bit 5-5-5",
     40,
     16,
     0,
     {},
     3,
     false,
     {{0x7C00, 0xFF0000},
      {0x03E0, 0x00FF00},
      {0x001F, 0x0000FF},
      {0x4210, 0x848484},
      {0x8000, 0x000000},
      {0x7FFF, 0xFFFFFF}}},
    {"info 16 bit 5-6-5 bitfields",
     40,
     16,
     3,
     Masks565,
     5,
     false,
     {{0xF800, 0xFF0000}, {0x07E0, 0x00FF00}, {0x001F, 0x0000FF}, {0x8410, 0x848284}, {0xFFFF, 0xFFFFFF}}},
    {"V4 16 bit 5-6-5 top-down", 108, 16, 3, Masks565, 1, true, {{0xF800, 0xFF0000}, {0x0821, 0x080408}}},
    {"V5 16 bit 4-4-4 bitfields",
     124,
     16,
     3,
     {0x0F00, 0x00F0, 0x000F},
     3,
     false,
     {{0x0F00, 0xFF0000}, {0x0880, 0x888800}, {0xF00F, 0x0000FF}}},
    {"core 24 bit", 12, 24, 0, {}, 3, false, TrueColours},
    {"info 24 bit", 40, 24, 0, {}, 5, false, TrueColours},
    {"info 24 bit top-down", 40, 24, 0, {}, 1, true, TrueColours},
    {"V5 24 bit", 124, 24, 0, {}, 2, false, TrueColours},
    {"info 32 bit ignores the top byte",
     40,
     32,
     0,
     {},
     3,
     false,
     {{0x7F123456, 0x123456}, {0xFF000000, 0x000000}, {0x00FFFFFF, 0xFFFFFF}}},
    {"info 32 bit bitfields, blue on top",
     40,
     32,
     3,
     {0x0000FF00, 0x00FF0000, 0xFF000000},
     3,
     true,
     {{0x56341200, 0x123456}, {0x000000FF, 0x000000}}},
    {"52-byte header 32 bit bitfields",
     52,
     32,
     3,
     {0x00FF0000, 0x0000FF00, 0x000000FF},
     2,
     false,
     {{0x00ABCDEF, 0xABCDEF}, {0xFF000001, 0x000001}}},
    {"56-byte header 32 bit 10-10-10",
     56,
     32,
     3,
     {0x3FF00000, 0x000FFC00, 0x000003FF},
     3,
     false,
     {{0x3FF00000, 0xFF0000}, {(0x200u << 20) | (0x100u << 10) | 0x001u, 0x804000}}},
};

TEST(DecodeBmp, FormatsDecodeToExactColours) {
    for (const auto& c : Formats) {
        SCOPED_TRACE(c.Name);
        std::string error;
        const TBitmap image = DecodeBmp(WriteBmp(FormatFixture(c)), error);
        ASSERT_FALSE(image.IsNull()) << error;
        EXPECT_TRUE(Opaque(image));
        EXPECT_EQ(Picture(image), Expected(c));
    }
}

// The sizes are checked before anything is read: no prefix of a complete file decodes.
TEST(DecodeBmp, EveryPrefixOfAFileIsRejected) {
    for (const auto& c : Formats) {
        SCOPED_TRACE(c.Name);
        const std::string file = WriteBmp(FormatFixture(c));
        // Stops one byte short of the whole file, which does decode. Row padding counts as data: a
        // 24-bit row of 5 pixels has 15 bytes and 1 of padding, and losing just that last byte
        // must fail.
        for (std::size_t n = 0; n < file.size(); ++n) {
            std::string error;
            EXPECT_TRUE(DecodeBmp(std::string_view(file).substr(0, n), error).IsNull()) << n << " bytes";
            EXPECT_FALSE(error.empty()) << n << " bytes";
        }
    }
}

// The depth follows from the compression: 1 is RLE8, 2 is RLE4. The palette has eight entries, so
// the indices 0x09 and 0xFF in the streams below lie outside it. Stream must not be empty, or
// WriteBmp would pack the empty Rows instead.
TBmpFixture RleFixture(std::uint32_t Compression, int Width, int Height, std::string Stream) {
    TBmpFixture f;
    f.Width = Width;
    f.Height = Height;
    f.Bpp = Compression == 1 ? 8 : 4;
    f.Compression = Compression;
    f.Palette = {0x101010, 0x110000, 0x220000, 0x330000, 0x440000, 0x550000, 0x660000, 0x770000};
    f.Data = std::move(Stream);
    return f;
}

std::vector<std::string> Indices(const std::vector<std::string>& Rows) {
    // Rows of palette indices written as digits; index i is the colour 0xii0000 (0 is 0x101010).
    std::vector<std::string> picture;
    for (const auto& row : Rows) {
        // The digit 3 becomes 3 * 0x11 = 0x33 and so "330000 ", with the trailing space that
        // Picture writes too.
        std::string line;
        for (char d : row)
            line += d == '0' ? std::string("101010 ")
                             : QString::asprintf("%02x0000 ", (d - '0') * 0x11).toStdString();
        picture.push_back(line);
    }
    return picture;
}

TEST(DecodeBmp, RunLengthStreams) {
    struct TCase {
        const char* Name;
        TBmpFixture Fixture;
        std::vector<std::string> Rows;
    };
    using namespace std::string_literals;
    // Expected rows are listed top first, while the streams start at the bottom. In the RLE4 case,
    // 05 12 alternates 1 and 2 for five pixels, giving 12121; then 00 03 34 50 sets 3, 4, 5 and 02
    // 67 adds 6, 7, giving 34567. Pixels a stream skips keep index 0. The s suffix is needed
    // because the streams contain zero bytes, at which a plain C string would end.
    const std::vector<TCase> cases = {
        {"RLE8: run, odd absolute run, end of line, delta, early end",
         RleFixture(1, 5, 3,
                    "\x02\x01"s
                    "\x00\x03\x02\x03\x02\x00"s
                    "\x00\x00"s // bottom row
                    "\x00\x02\x03\x00"s
                    "\x02\x03"s
                    "\x00\x00"s // delta to x 3
                    "\x01\x02"s
                    "\x00\x01"s), // end of bitmap
         {"20000", "00033", "11232"}},
        {"RLE4: alternating run, absolute nibbles",
         RleFixture(2, 5, 2,
                    "\x05\x12"s
                    "\x00\x00"s
                    "\x00\x03\x34\x50"s
                    "\x02\x67"s
                    "\x00\x01"s),
         {"34567", "12121"}},
        {"RLE8: a run past the row end is clipped", RleFixture(1, 2, 1, "\x05\x04\x00\x01"s), {"44"}},
        // Runs, absolute runs and deltas that reach past the row or the image
        // move the position without touching pixels; indices that fall
        // outside are not looked up.
        {"run of 255 past the row, the next row starts at 0",
         RleFixture(1, 3, 2, "\xFF\x02\x00\x00\x02\x03\x00\x01"s),
         {"330", "222"}},
        {"absolute run past the row: the bytes outside are never looked up",
         RleFixture(1, 2, 1, "\x00\x04\x01\x02\x09\xFF\x00\x01"s),
         {"12"}},
        {"RLE4 absolute run past the row", RleFixture(2, 3, 1, "\x00\x05\x12\x3F\xF0\x00\x00\x01"s), {"123"}},
        {"delta past the row end, then a run that is clipped whole",
         RleFixture(1, 2, 2, "\x00\x02\xFF\x00\x05\x04\x00\x00\x02\x01\x00\x01"s),
         {"11", "00"}},
        {"delta past the top of the image ends the picture",
         RleFixture(1, 2, 2, "\x01\x03\x00\x02\x00\xFF\x09\x09"s),
         {"00", "30"}},
        {"just enough stream for the size it claims",
         RleFixture(1, 255, 1, "\xFF\x01\x00\x01"s),
         {std::string(255, '1')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        const TBitmap image = DecodeBmp(WriteBmp(c.Fixture), error);
        ASSERT_FALSE(image.IsNull()) << error;
        EXPECT_EQ(Picture(image), Indices(c.Rows));
    }
}

// A stream cannot make the decoder allocate or walk more than its bytes can
// describe: 255 pixels per 2 bytes at most, four bytes a pixel read at most.
TEST(DecodeBmp, RleSizeFaults) {
    using namespace std::string_literals;
    // A hundred deltas of 0, 0 make 400 bytes that move nothing, far more than a single pixel can
    // use.
    std::string noOps;
    for (int i = 0; i < 100; ++i)
        noOps += "\x00\x02\x00\x00"s;
    // Both bounds are tried. Two bytes describe at most 255 pixels, so 4 bytes reach 510 and a
    // width of 511 is refused. In the last case 6 bytes could describe 765 pixels, enough for 300,
    // so the size check lets it through and the missing end is found only while decoding.
    const std::vector<std::tuple<const char*, TBmpFixture, std::string>> cases = {
        {"1 KB claims 4096 x 4096", RleFixture(1, 4096, 4096, std::string(1024, '\0')),
         "RLE-Daten zu kurz für ein Bild von 4096 × 4096 Pixeln"},
        {"RLE4, 4 bytes claim 20000 x 800", RleFixture(2, 20000, 800, "\x00\x00\x00\x01"s),
         "RLE-Daten zu kurz"},
        {"one pixel more than 4 bytes describe", RleFixture(1, 511, 1, "\xFF\x01\x00\x01"s),
         "RLE-Daten zu kurz"},
        {"no-op deltas beyond what the image can use", RleFixture(1, 1, 1, noOps + "\x00\x01"s),
         "RLE-Daten zu lang für ein Bild von 1 × 1 Pixeln"},
        {"runs past the row without end of line, then the data ends",
         RleFixture(1, 300, 1, "\xFF\x01\xFF\x01\xFF\x01"s), "Bilddaten abgeschnitten"},
    };
    for (const auto& [name, fixture, reason] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_TRUE(DecodeBmp(WriteBmp(fixture), error).IsNull());
        // The reason is only a fragment of the message, so it is searched for, not compared.
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// A valid file of 78 bytes: 14 + 40 of headers and two rows of 9 bytes, each padded to 12.
TBmpFixture Small24() {
    TBmpFixture f;
    f.Width = 3;
    f.Height = 2;
    f.Rows = {{0x010101, 0x020202, 0x030303}, {0x040404, 0x050505, 0x060606}};
    return f;
}

// At is an offset in the whole file. The offsets used below are 10 for the pixel offset, 14 for
// the header size, 18 and 22 for width and height, and 30 for the compression.
std::string Patched(std::size_t At, std::uint32_t Value, TBmpFixture F = Small24()) {
    std::string file = WriteBmp(F);
    Patch32(file, At, Value);
    return file;
}

std::string Cut(std::size_t Length, const TBmpFixture& F = Small24()) {
    return WriteBmp(F).substr(0, Length);
}

// One pixel whose index may lie outside the table on purpose; callers change ColoursUsed
// afterwards when it should differ from the entries present.
TBmpFixture Paletted(std::vector<QRgb> Palette, std::uint32_t Index) {
    TBmpFixture f;
    f.Width = 1;
    f.Height = 1;
    f.Bpp = 8;
    f.Palette = std::move(Palette);
    f.ColoursUsed = std::uint32_t(f.Palette.size());
    f.Rows = {{Index}};
    return f;
}

// The pixel values are not adapted to the new depth; the cases built this way are to be refused
// for their headers.
TBmpFixture WithBpp(std::uint16_t Bpp, std::uint32_t Compression, TBmpFixture F = Small24()) {
    F.Bpp = Bpp;
    F.Compression = Compression;
    F.Masks = Compression == 3 ? Masks565 : std::vector<std::uint32_t>{};
    return F;
}

TEST(DecodeBmp, RejectsBrokenFilesWithAReason) {
    using namespace std::string_literals;
    const std::string full = WriteBmp(Small24());
    // Where a file has several faults, the entry also fixes which one is reported. A height of
    // INT_MIN counts as too large, not as invalid, because negative heights are legal and its
    // magnitude does not fit an int. Cutting the 5-6-5 file at 60 bytes splits the second mask,
    // which occupies bytes 58 to 61.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PK\x03\x04 not a bitmap at all"s, "keine Bitmap-Datei"},
        {"B", "kürzer als die Bitmap-Köpfe"},
        {full.substr(0, 14), "kürzer als die Bitmap-Köpfe"},
        {full.substr(0, 30), "kürzer als die Bitmap-Köpfe"},
        {full.substr(0, full.size() - 1), "Bilddaten abgeschnitten"},
        {Patched(10, 0xFFFFFFF0u), "Bilddaten abgeschnitten"},
        {Patched(10, 20), "liegt in den Bitmap-Köpfen"},
        {Patched(14, 64), "Bitmap-Kopf mit 64 Bytes"},
        {Patched(14, 0xFFFFFFFFu), "Bitmap-Kopf mit 4294967295 Bytes"},
        {Patched(30, 4), "Kompressionsart 4"},
        {WriteBmp(WithBpp(2, 0)), "Farbtiefe 2 Bit"},
        {WriteBmp(WithBpp(24, 3)), "Farbtiefe 24 Bit"},
        {WriteBmp(WithBpp(4, 1)), "Farbtiefe 4 Bit"},
        {Cut(60, WithBpp(16, 3)), "kürzer als die Bitmap-Köpfe"},
        {Patched(18, 0), "ungültige Bildgröße"},
        {Patched(22, 0), "ungültige Bildgröße"},
        {Patched(18, std::uint32_t(-5)), "ungültige Bildgröße"},
        {Patched(22, std::uint32_t(INT_MIN)), "Bild zu groß"},
        {Patched(18, 20001), "Bild zu groß"},
        {Patched(18, 4097,
                 [] {
                     // 4097 x 4097 tests the limit on the total, since each side alone is far
                     // below the 20001 refused above. The 4096 x 4096 claim in RleSizeFaults gets
                     // past this check and fails for its short data.
                     auto f = Small24();
                     f.Height = 4097;
                     return f;
                 }()),
         "Bild zu groß"},
        {WriteBmp(Paletted({0x112233, 0x445566}, 2)), "Farbindex 2 außerhalb der Farbtabelle"},
        {WriteBmp([] {
             auto f = Paletted({1, 2, 3, 4}, 2);
             // Four entries are in the file but the header claims two, so index 2 must be refused
             // although bytes for it exist.
             f.ColoursUsed = 2;
             return f;
         }()),
         "Farbindex 2 außerhalb der Farbtabelle mit 2"},
        {WriteBmp(Paletted({}, 0)), "Farbtabelle fehlt"},
        {Patched(10, 14 + 40, WithBpp(16, 3)), "liegt in den Bitmap-Köpfen"},
        {Cut(14 + 40 + 100,
             [] {
                 auto f = Paletted(std::vector<QRgb>(256), 0);
                 // With 0 the table has all 256 entries, 1024 bytes from offset 54; the cut at 154
                 // leaves 25 of them.
                 f.ColoursUsed = 0;
                 return f;
             }()),
         "Farbtabelle abgeschnitten"},
        {WriteBmp(RleFixture(1, 2, 2, "\x02\x01\x00\x00\x02\x01"s)), "Bilddaten abgeschnitten"},
        {WriteBmp(RleFixture(1, 8, 1, "\x00\x05\x01\x02"s)), "Bilddaten abgeschnitten"},
        {WriteBmp(RleFixture(1, 2, -1, "\x00\x01"s)), "oben nach unten"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        std::string error;
        EXPECT_TRUE(DecodeBmp(bytes, error).IsNull());
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

// Mutated files must decode or fail cleanly; run under the sanitizers this catches
// reads outside the file or the colour table.
TEST(DecodeBmp, SurvivesMutatedFiles) {
    // A fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::vector<std::string> seeds;
    for (const auto& c : Formats)
        seeds.push_back(WriteBmp(FormatFixture(c)));
    // The explicit lengths, 14 here and 10 below, keep the zero bytes; without them each stream
    // would end at its first one.
    seeds.push_back(WriteBmp(
        RleFixture(1, 5, 3, std::string("\x02\x01\x00\x03\x02\x03\x02\x00\x00\x02\x03\x00\x00\x01", 14))));
    seeds.push_back(
        WriteBmp(RleFixture(2, 5, 2, std::string("\x05\x12\x00\x00\x00\x03\x34\x50\x00\x01", 10))));
    for (int i = 0; i < 20000; ++i) {
        std::string file = seeds[random() % seeds.size()];
        const int flips = 1 + int(random() % 4);
        // Overwrites one to four bytes, perhaps the same one twice or with its old value, so some
        // files stay valid.
        for (int k = 0; k < flips; ++k)
            file[random() % file.size()] = char(random() % 256);
        // A quarter of the files are also shortened; the + 1 lets the new length run from 0, an
        // empty file, up to the full size.
        if (random() % 4 == 0)
            file.resize(random() % (file.size() + 1));
        std::string error;
        const TBitmap image = DecodeBmp(file, error);
        // The contract callers depend on: a null image comes with a reason, and a decoded one
        // leaves the error empty.
        EXPECT_EQ(image.IsNull(), !error.empty());
        if (!image.IsNull()) {
            EXPECT_EQ(image.Pixels.size(), std::size_t(image.Width) * std::size_t(image.Height));
            EXPECT_TRUE(Opaque(image));
        }
    }
}

} // namespace

namespace {

// The fuzzing seeds are valid files and decode. Where Qt's reader, an independent
// decoder, shares our conventions, it must see exactly the same colours. It does
// not for 16 bits (it shifts 5 bits up instead of scaling to 0..255), for RLE
// (skipped pixels turn black, which would make start points) and it cannot read
// 12, 52 or 56-byte headers.
TEST(DecodeBmp, SeedFilesDecodeLikeQtsReader) {
    const QDir dir(PUTT_CORPUS_DIR);
    const QStringList files = dir.entryList({"*.bmp"}, QDir::Files);
    // Without this, a wrong or empty directory would let the test pass with no file checked.
    EXPECT_GE(files.size(), 10);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::string error;
        // The view does not copy, so bytes has to stay alive during the call.
        const TBitmap image =
            DecodeBmp(std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
        ASSERT_FALSE(image.IsNull()) << error;
        // The file name decides whether a seed is compared, so a new or renamed seed must keep the
        // prefixes and the 16bit and rle marks.
        const bool qtReadsHeader =
            !name.startsWith("core") && !name.startsWith("52-") && !name.startsWith("56-");
        // Skips only the comparison; that the seed decodes has been checked by now.
        if (name.contains("16bit") || name.contains("rle") || !qtReadsHeader)
            continue;
        EXPECT_EQ(Picture(image), Picture(ToBitmap(QImage::fromData(bytes, "BMP"))));
    }
}

} // namespace
