// Writes BMP fixtures byte by byte, so a test controls every header field.
#pragma once

#include <QColor>

#include <cstdint>
#include <string>
#include <vector>

// Fields are written as they are, without checking that they agree, so a test can build files that
// contradict themselves.
struct TBmpFixture {
    std::uint32_t HeaderSize = 40; // 12, 40, 52, 56, 108 or 124
    std::int32_t Width = 0;
    std::int32_t Height = 0; // negative: rows stored top-down
    std::uint16_t Bpp = 24;
    std::uint32_t Compression = 0;
    std::vector<std::uint32_t> Masks; // red, green, blue: in the header, or after a 40-byte one
    std::vector<QRgb> Palette;        // written as 3-byte entries after a 12-byte header
    std::uint32_t ColoursUsed = 0;
    std::vector<std::vector<std::uint32_t>> Rows; // raw pixel values, top row first
    std::string Data;                             // used instead of Rows when not empty (RLE streams)
};

// Little-endian, as BMP requires; bits above the low 16 are dropped.
inline void Put16(std::string& S, std::uint32_t V) {
    S += char(V & 0xFF);
    S += char((V >> 8) & 0xFF);
}

inline void Put32(std::string& S, std::uint32_t V) {
    Put16(S, V & 0xFFFF);
    Put16(S, V >> 16);
}

// Overwrites in place, so At + 4 must not exceed the size: past that the string would grow or
// replace() would throw.
inline void Patch32(std::string& S, std::size_t At, std::uint32_t V) {
    std::string b;
    Put32(b, V);
    S.replace(At, 4, b);
}

inline std::string PackRows(const TBmpFixture& F) {
    std::string out;
    const int height = int(F.Rows.size());
    for (int r = 0; r < height; ++r) {
        // A positive height stores the bottom row first: with three rows, r = 0 takes Rows[2]. The
        // count comes from Rows, not from Height, so the header may claim another size.
        const auto& row = F.Rows[std::size_t(F.Height < 0 ? r : height - 1 - r)];
        std::string line;
        std::uint32_t acc = 0;
        int bits = 0;
        for (std::uint32_t v : row) {
            // Pixels below 8 bits fill a byte from the top: at 4 bits, 1 and then 2 give 0x12.
            if (F.Bpp < 8) {
                acc = (acc << F.Bpp) | v;
                bits += F.Bpp;
                if (bits == 8) {
                    line += char(acc);
                    acc = 0;
                    bits = 0;
                }
            } else {
                for (int b = 0; b < F.Bpp / 8; ++b)
                    line += char((v >> (8 * b)) & 0xFF);
            }
        }
        // Moves a partly filled byte up to the high bits: 11 pixels of 1 bit leave 3 bits, shifted
        // by 5.
        if (bits > 0)
            line += char(acc << (8 - bits));
        while (line.size() % 4 != 0)
            line += '\0';
        out += line;
    }
    return out;
}

inline std::string WriteBmp(const TBmpFixture& F) {
    std::string header;
    Put32(header, F.HeaderSize);
    if (F.HeaderSize == 12) {
        Put16(header, std::uint32_t(F.Width));
        Put16(header, std::uint32_t(F.Height));
        Put16(header, 1);
        Put16(header, F.Bpp);
    } else {
        Put32(header, std::uint32_t(F.Width));
        Put32(header, std::uint32_t(F.Height));
        Put16(header, 1);
        Put16(header, F.Bpp);
        Put32(header, F.Compression);
        Put32(header, 0); // image size: may be 0 for uncompressed data
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, F.ColoursUsed);
        Put32(header, 0);
        // After a 40-byte header the masks occupy file bytes 54 to 65; in a longer header they are
        // its bytes 40 to 51, and zeros fill the rest.
        for (std::uint32_t m : F.Masks)
            Put32(header, m);
        while (header.size() < F.HeaderSize)
            header += '\0';
    }
    for (QRgb c : F.Palette) {
        header += char(qBlue(c));
        header += char(qGreen(c));
        header += char(qRed(c));
        if (F.HeaderSize != 12)
            header += '\0';
    }
    const std::string data = F.Data.empty() ? PackRows(F) : F.Data;
    std::string file = "BM";
    Put32(file, std::uint32_t(14 + header.size() + data.size()));
    Put32(file, 0);
    // The offset of the pixels counts masks and palette too, since both were appended to header;
    // it is 54 for plain 24-bit data.
    Put32(file, std::uint32_t(14 + header.size()));
    return file + header + data;
}
