#include "U_Kurspaket.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <zlib.h>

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

std::string Pack(std::string_view Bytes) {
    std::string out(compressBound(uLong(Bytes.size())), '\0');
    uLongf size = uLongf(out.size());
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Bytes.data()),
                  uLong(Bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::string> Unpack(std::string_view Packed, std::size_t MaxBytes) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    std::string out;
    char buf[65536];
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
    auto decoded = QByteArray::fromBase64Encoding(View(Text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Only the one spelling ToBase64 writes, so that a line means one thing.
    if (decoded.decoded.toBase64() != View(Text))
        return std::nullopt;
    return decoded.decoded.toStdString();
}

} // namespace Kurspaket
