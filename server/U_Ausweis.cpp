/*
 * Makes rejoin tokens, compares secrets, reads the table password and counts wrong guesses per
 * address. May only looks at an address's bucket and Wrong takes from it, so a caller asks May
 * before comparing and calls Wrong after a mismatch; a right guess costs nothing.
 */
#include "U_Ausweis.h"

#include "U_Datei.h"
#include "U_Protokoll.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <sys/random.h>
#include <unistd.h>

namespace Ausweis {

namespace {

constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

void RandomBytes(unsigned char* Out, std::size_t Size) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so it is called
    // until the buffer is full.
    while (Size > 0) {
        const ssize_t n = ::getrandom(Out, Size, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("keine Zufallszahlen vom System");
        }
        Out += n;
        Size -= std::size_t(n);
    }
}

} // namespace

std::string NewToken() {
    // 248 = 4 * 62: a byte below it maps to a character without bias.
    constexpr unsigned Fair = 4 * Alphabet.size();
    std::string token;
    token.reserve(Protokoll::TokenLength);
    unsigned char bytes[64];
    // Bytes 248 to 255 are skipped: modulo 62 they would give A to H an extra chance. New batches
    // are drawn until the token is complete.
    while (token.size() < Protokoll::TokenLength) {
        RandomBytes(bytes, sizeof bytes);
        for (const unsigned char b : bytes)
            if (b < Fair && token.size() < Protokoll::TokenLength)
                token.push_back(Alphabet[b % Alphabet.size()]);
    }
    return token;
}

bool SameSecret(std::string_view A, std::string_view B) {
    // Every byte is looked at whatever differs, so the time tells nothing of where.
    unsigned char diff = A.size() == B.size() ? 0 : 1;
    // With unequal lengths diff is already 1 and stays so; the loop only keeps to the bytes both
    // have.
    const std::size_t n = A.size() < B.size() ? A.size() : B.size();
    for (std::size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(A[i] ^ B[i]);
    return diff == 0;
}

std::string ReadPasswordFile(const std::string& Path) {
    // In the window's language (the server window shows it); the headless
    // server loads no translation.
    const auto fail = [&](const QString& Reason) {
        throw std::runtime_error(
            QCoreApplication::translate("Server", "Passwortdatei „%1“ kann nicht gelesen werden: %2")
                .arg(QString::fromStdString(Path), Reason)
                .toStdString());
    };
    std::string error;
    const int fd = OpenRegularFile(Path, error);
    if (fd < 0)
        fail(QString::fromStdString(error));
    constexpr std::size_t Max = 4096;
    // One byte more than allowed, so that a file that is too long shows itself by filling it. The
    // limit is for the whole file, not just its first line.
    std::string text(Max + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            fail(QCoreApplication::translate("Server", "Lesefehler"));
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got > Max)
        fail(QCoreApplication::translate("Server", "länger als %1 Bytes").arg(Max));
    text.resize(got);
    // Without a newline find gives npos, and the minimum keeps the whole text.
    text.resize(std::min(text.find('\n'), text.size()));
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (text.empty())
        fail(QCoreApplication::translate("Server", "die erste Zeile ist leer"));
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 umlauts, would be
    // negative and count as control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            fail(QCoreApplication::translate("Server", "die erste Zeile enthält Steuerzeichen"));
    return text;
}

bool TGuesses::May(const std::string& Address, std::int64_t Now) const {
    const auto it = FBuckets.find(Address);
    if (it == FBuckets.end())
        return true;
    // Taken from a copy, so asking uses up nothing.
    Grenzen::TBucket copy = it->second;
    return Grenzen::Take(copy, Rate, Burst, Now);
}

void TGuesses::Wrong(const std::string& Address, std::int64_t Now) {
    Grenzen::Take(FBuckets[Address], Rate, Burst, Now);
}

void TGuesses::Prune(std::int64_t Now) {
    // May allows an unknown address, so dropping a refilled bucket changes no answer and keeps the
    // map from growing.
    std::erase_if(FBuckets, [&](const auto& Entry) { return Grenzen::Full(Entry.second, Rate, Burst, Now); });
}

} // namespace Ausweis
