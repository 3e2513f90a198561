#include "U_Kurspaket.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <zlib.h>

#include <array>
#include <cstdint>

namespace Kurspaket {

namespace {

QByteArray View(std::string_view Bytes) {
    return QByteArray::fromRawData(Bytes.data(), qsizetype(Bytes.size()));
}

} // namespace

std::string Digest(std::string_view Bytes) {
    return QCryptographicHash::hash(View(Bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

bool IsDigest(std::string_view Text) {
    if (Text.size() != 64)
        return false;
    for (const char c : Text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The fastest level: a 4096 x 4096 course packs in about 0.2 s instead of
// 1.4 s (the server answers only once its holes are packed) for 14 % more bytes.
std::string Pack(std::string_view Bytes) {
    std::string out(compressBound(uLong(Bytes.size())), '\0');
    uLongf size = uLongf(out.size());
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Bytes.data()),
                  uLong(Bytes.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::string> Unpack(std::string_view Packed, std::size_t MaxBytes) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    std::string out;
    // Room for exactly what may come: growing by doubling would hold up to
    // three times MaxBytes for a moment, and a bomb would make it. Pages
    // reserved but never written cost no memory.
    out.reserve(MaxBytes);
    char buf[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Packed.data()));
    z.avail_in = uInt(Packed.size());
    int rc = Z_OK;
    // Inflated piece by piece so that a small bomb stops at MaxBytes.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = sizeof buf - z.avail_out;
        if (out.size() + got > MaxBytes) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.append(buf, got);
    }
    // Z_BUF_ERROR here means a truncated stream: it wants more than there is.
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole)
        return std::nullopt;
    return out;
}

std::string ToBase64(std::string_view Bytes) {
    return View(Bytes).toBase64().toStdString();
}

std::optional<std::string> FromBase64(std::string_view Text) {
    // Decoded by hand: checking the spelling by encoding the result again cost as much as the decoding.
    // Only the one spelling ToBase64 writes is read, so that a line means one thing.
    static constexpr auto table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[std::size_t(static_cast<unsigned char>(alphabet[i]))] = static_cast<signed char>(i);
        return t;
    }();
    if (Text.size() % 4 != 0)
        return std::nullopt;
    std::size_t pad = 0;
    if (!Text.empty() && Text.back() == '=')
        pad = Text[Text.size() - 2] == '=' ? 2 : 1;
    const std::size_t symbols = Text.size() - pad;
    std::string out(Text.size() / 4 * 3 - pad, '\0');
    std::uint32_t bits = 0;
    std::size_t o = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        const int v = table[static_cast<unsigned char>(Text[i])];
        if (v < 0)
            return std::nullopt;
        bits = bits << 6 | std::uint32_t(v);
        if (i % 4 == 3) {
            out[o++] = char(bits >> 16);
            out[o++] = char(bits >> 8);
            out[o++] = char(bits);
            bits = 0;
        }
    }
    // The last group: its unused low bits must be zero, or two spellings would mean the same bytes.
    if (pad == 2) {
        if (bits & 0xf)
            return std::nullopt;
        out[o] = char(bits >> 4);
    } else if (pad == 1) {
        if (bits & 0x3)
            return std::nullopt;
        out[o++] = char(bits >> 10);
        out[o] = char(bits >> 2);
    }
    return out;
}

} // namespace Kurspaket
