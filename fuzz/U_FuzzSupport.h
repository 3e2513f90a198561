// Helpers shared by the fuzz targets: reading an input as a script, a Qt
// application for the sockets' event machinery, and a small course file.
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Reads an input byte by byte; past its end every read gives zeros, so a
// script never fails to decode.
class TFuzzReader {
public:
    TFuzzReader(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}

    bool Empty() const { return FPos >= FSize; }
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    // Up to N bytes; fewer at the end of the input.
    std::string_view Bytes(std::size_t N) {
        const std::size_t n = N < FSize - FPos ? N : FSize - FPos;
        const std::string_view out(reinterpret_cast<const char*>(FData + FPos), n);
        FPos += n;
        return out;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// An invariant broke: say which, then crash so that libFuzzer keeps the input.
[[noreturn]] inline void FuzzFail(const char* What) {
    std::fprintf(stderr, "invariant violated: %s\n", What);
    std::abort();
}

#define FUZZ_CHECK(Cond)                                                                                     \
    do {                                                                                                     \
        if (!(Cond))                                                                                         \
            FuzzFail(#Cond);                                                                                 \
    } while (0)

// One application per process; sockets and timers need it.
inline void FuzzInitQt() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A directory that lives as long as the process.
inline const std::string& FuzzTempDir() {
    static QTemporaryDir dir;
    static const std::string path = dir.path().toStdString();
    return path;
}

// Writes a 24-bit bottom-up bitmap; Color(x, y) gives 0x00RRGGBB.
inline void WriteBmp24(const std::string& Path, int Width, int Height,
                       const std::function<std::uint32_t(int, int)>& Color) {
    const int stride = (Width * 3 + 3) & ~3;
    const std::uint32_t dataSize = std::uint32_t(stride * Height);
    std::string out;
    auto u16 = [&](std::uint32_t v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(14 + 40 + dataSize);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(std::uint32_t(Width));
    u32(std::uint32_t(Height));
    u16(1);
    u16(24);
    u32(0);
    u32(dataSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = Height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t c = Color(x, y);
            row.push_back(char(c & 0xFF));
            row.push_back(char((c >> 8) & 0xFF));
            row.push_back(char((c >> 16) & 0xFF));
        }
        row.resize(std::size_t(stride), '\0');
        out += row;
    }
    std::ofstream(Path, std::ios::binary).write(out.data(), std::streamsize(out.size()));
}

// A small playable course: a wall frame in the colour of pixel (0, 0), one
// obstacle, open ground and the black start pixel at (5, 5).
inline std::uint32_t SmallCourseColor(int X, int Y) {
    constexpr int w = 48, h = 32;
    if (X == 0 || Y == 0 || X == w - 1 || Y == h - 1 || (X >= 20 && X <= 23 && Y >= 10 && Y <= 20))
        return 0x804000;
    if (X == 5 && Y == 5)
        return 0x000000;
    return 0x00A000;
}

inline std::string WriteSmallCourse(const std::string& Name) {
    const std::string path = FuzzTempDir() + "/" + Name;
    WriteBmp24(path, 48, 32, SmallCourseColor);
    return path;
}
