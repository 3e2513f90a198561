// Fuzzes the course loader on arbitrary files.
//
// DecodeBmp either fails with a reason and a null image, or gives an image
// whose every pixel reads as a colour and whose reads outside give none.
// LoadCourse on the same bytes agrees with the decoder; when it fails, the
// course loaded before is left exactly as it was.
//
// The same bytes also go to the set's list reader (every entry it accepts is
// well-formed) and to the download's unpacker and base64 reader (bounded,
// and what they accept reads back to itself), to the reader of a saved table
// state and to the mutes file's reader (what they accept is written and
// read back the same) and to the --database address reader (it answers an
// address or a reason).
#include "U_FuzzSupport.h"

#include "U_Bmp.h"
#include "U_Datenbankadresse.h"
#include "U_Kurspaket.h"
#include "U_Kurssatz.h"
#include "U_Spielfeld.h"
#include "U_Stummliste.h"
#include "U_Tischstand.h"

#include <QByteArray>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>

namespace {

std::string GoodPath;
std::string InputPath;

void CheckReads(const TSpielfeld& Course) {
    const int w = Course.Width();
    const int h = Course.Height();
    bool black = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor c = Course.Pixel(x, y);
            FUZZ_CHECK(c <= 0xFFFFFFu);
            black = black || c == TSpielfeld::Black;
        }
    const int xs[] = {INT_MIN, -1, 0, w - 1, w, INT_MAX};
    const int ys[] = {INT_MIN, -1, 0, h - 1, h, INT_MAX};
    for (const int x : xs)
        for (const int y : ys) {
            const bool inside = x >= 0 && y >= 0 && x < w && y < h;
            FUZZ_CHECK(inside == (Course.Pixel(x, y) != TSpielfeld::NoColor));
        }
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double ds[] = {-inf, -1e300, -1.0, -0.5, double(w) - 0.001, double(w), 1e300, inf, std::nan("")};
    for (const double x : ds)
        for (const double y : ds) {
            const TColor c = Course.PixelAt(x, y);
            (void)c;
            (void)Course.IsWallAt(x, y);
            (void)Course.IsWallAt(y, x);
        }
    FUZZ_CHECK(Course.PixelAt(std::nan(""), 0.0) == TSpielfeld::NoColor);
    FUZZ_CHECK(Course.PixelAt(0.0, inf) == TSpielfeld::NoColor);
    FUZZ_CHECK(!Course.IsWallAt(-1.0, 0.0));
    // The start point is a black pixel whenever the image has one.
    if (black) {
        const TBallPos s = Course.GetStartPos();
        FUZZ_CHECK(s.X >= 0 && s.Y >= 0 && s.X < w && s.Y < h);
        FUZZ_CHECK(Course.Pixel(int(s.X), int(s.Y)) == TSpielfeld::Black);
    }
}

bool SameCourse(const TSpielfeld& A, const TSpielfeld& B) {
    return A.GetBitmap() == B.GetBitmap() && A.GetStartPos().X == B.GetStartPos().X &&
           A.GetStartPos().Y == B.GetStartPos().Y;
}

void CheckList(std::string_view Bytes) {
    try {
        const auto entries = TKurssatz::ParseList(Bytes, "bahnen.txt");
        FUZZ_CHECK(!entries.empty() && int(entries.size()) <= TKurssatz::MaxHoles);
        for (const TBahnEintrag& e : entries) {
            FUZZ_CHECK(TKurssatz::SafeFileName(e.File));
            FUZZ_CHECK(e.Par >= 1 && e.Par <= TKurssatz::MaxPar);
            FUZZ_CHECK(e.Name.find('\n') == std::string::npos);
        }
    } catch (const TCourseError& e) {
        FUZZ_CHECK(std::string_view(e.what()).find("bahnen.txt") != std::string_view::npos);
        // Only the list's name, a line number and our reason: no text of the list, whatever it holds.
        FUZZ_CHECK(std::string_view(e.what()).size() < 300);
    }
}

void CheckPacked(std::string_view Bytes) {
    constexpr std::size_t cap = 1u << 20;
    if (const auto unpacked = Kurspaket::Unpack(Bytes, cap)) {
        FUZZ_CHECK(unpacked->size() <= cap);
        FUZZ_CHECK(Kurspaket::Unpack(Kurspaket::Pack(*unpacked), cap) == unpacked);
    }
    const auto decoded = Kurspaket::FromBase64(Bytes);
    if (decoded)
        FUZZ_CHECK(Kurspaket::ToBase64(*decoded) == Bytes);
    // The hand-made reader takes exactly what Qt's decoder with the spelling checked by encoding again takes.
    const QByteArray text = QByteArray::fromRawData(Bytes.data(), qsizetype(Bytes.size()));
    auto qt = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    const bool qtTakes = qt && qt.decoded.toBase64() == text;
    FUZZ_CHECK(qtTakes == decoded.has_value());
    if (qtTakes)
        FUZZ_CHECK(qt.decoded.toStdString() == *decoded);
}

void CheckTableState(std::string_view Bytes) {
    std::string error;
    const auto state = TTischstand::Decode(Bytes, error);
    if (!state) {
        FUZZ_CHECK(!error.empty());
    } else {
        FUZZ_CHECK(state->Hole >= 0 && state->Hole < state->Holes && state->Holes <= TTischstand::MaxHoles);
        for (const auto& card : state->Cards)
            FUZZ_CHECK(int(card.Strokes.size()) == state->Holes);
        const std::string text = state->Encode();
        const auto again = TTischstand::Decode(text, error);
        FUZZ_CHECK(again && *again == *state && again->Encode() == text);
    }
    int skipped = 0;
    const auto mutes = Stummliste::Decode(Bytes, &skipped);
    FUZZ_CHECK(skipped >= 0);
    for (const TStumm& m : mutes)
        FUZZ_CHECK(Stummliste::Valid(m) && m.Made == 0);
    const std::string muted = Stummliste::Encode(mutes);
    int again = -1;
    FUZZ_CHECK(Stummliste::Decode(muted, &again) == mutes && again == 0);
    const auto address = ParseDatabaseAddress(Bytes);
    FUZZ_CHECK(address.Address.has_value() != !address.Error.empty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitQt();
    GoodPath = WriteSmallCourse("good.bmp");
    InputPath = FuzzTempDir() + "/input.bmp";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    CheckList(bytes);
    CheckPacked(bytes);
    CheckTableState(bytes);

    std::string error;
    const TBitmap image = DecodeBmp(bytes, error);
    if (image.IsNull()) {
        FUZZ_CHECK(!error.empty());
    } else {
        FUZZ_CHECK(image.Width > 0 && image.Height > 0);
        FUZZ_CHECK(image.Width <= BmpMaxSide && image.Height <= BmpMaxSide);
        FUZZ_CHECK(image.Pixels.size() == std::size_t(image.Width) * std::size_t(image.Height));
        FUZZ_CHECK(std::int64_t(image.Width) * image.Height <= BmpMaxPixels);
        for (const std::uint32_t pixel : image.Pixels)
            FUZZ_CHECK((pixel & TBitmap::Opaque) == TBitmap::Opaque);
        TSpielfeld decoded;
        decoded.LoadBitmap(image);
        CheckReads(decoded);
    }

    // The same bytes through the file loader, over a course that is already
    // loaded. A file load costs far more than a decode, so only every fourth
    // input length takes this path.
    if (Size % 4 != 0)
        return 0;
    static TSpielfeld good;
    static bool goodLoaded = false;
    if (!goodLoaded) {
        good.LoadCourse(GoodPath);
        goodLoaded = true;
    }
    TSpielfeld course = good;
    std::ofstream(InputPath, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(Size));
    try {
        course.LoadCourse(InputPath);
    } catch (const TCourseError& e) {
        FUZZ_CHECK(image.IsNull()); // zero bytes too: no pixel, no course
        FUZZ_CHECK(std::string_view(e.what()).find(InputPath) != std::string_view::npos);
        FUZZ_CHECK(SameCourse(course, good));
        return 0;
    }
    FUZZ_CHECK(Size > 0 && !image.IsNull());
    FUZZ_CHECK(course.GetBitmap() == image);
    CheckReads(course);
    return 0;
}
