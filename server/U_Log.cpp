#include "U_Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

constexpr char Hex[] = "0123456789abcdef";

void AppendHex(std::string& Out, std::uint32_t Value, int Digits) {
    for (int d = Digits - 1; d >= 0; --d)
        Out.push_back(Hex[(Value >> (4 * d)) & 0xF]);
}

// Characters that draw nothing but change how the text around them reads:
// bidi controls, zero-width characters, line and paragraph separators.
bool Invisible(std::uint32_t C) {
    return (C >= 0x200B && C <= 0x200F) || (C >= 0x2028 && C <= 0x202E) || (C >= 0x2060 && C <= 0x206F) ||
           C == 0xFEFF;
}

// The length of the valid UTF-8 sequence at the start of Text and its code
// point; 0 when the first byte starts none (overlong forms, surrogates and
// code points beyond U+10FFFF are not valid).
std::size_t Utf8At(std::string_view Text, std::uint32_t& C) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char first = b(0);
    std::size_t n = 0;
    std::uint32_t min = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        n = 2;
        C = first & 0x1F;
        min = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        n = 3;
        C = first & 0x0F;
        min = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        n = 4;
        C = first & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (Text.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return 0;
        C = (C << 6) | (b(i) & 0x3F);
    }
    if (C < min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

TLog::TLevel LogLevel(std::string_view Word) {
    return Word == "events" ? TLog::TLevel::Events : TLog::TLevel::All;
}

void AppendWire(std::string& Line, std::string_view Wire) {
    std::size_t ascii = 0;
    while (ascii < Wire.size() && static_cast<unsigned char>(Wire[ascii]) < 0x80)
        ++ascii;
    Line.append(Wire.substr(0, ascii));
    for (const char ch : Wire.substr(ascii)) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            Line.push_back(ch);
        } else {
            Line.push_back(static_cast<char>(0xC0 | (b >> 6)));
            Line.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
}

void AppendLogText(std::string& Out, std::string_view Line) {
    // Nearly every line is short plain ASCII: one copy, no bookkeeping.
    if (Line.size() <= MaxLogText) {
        bool plain = true;
        for (const char ch : Line) {
            const auto b = static_cast<unsigned char>(ch);
            plain &= b >= 0x20 && b < 0x7F && b != '\\';
        }
        if (plain) {
            Out.append(Line);
            return;
        }
    }
    std::string text;
    text.reserve(Line.size());
    // Where each character begins, in Line and in text: a cut falls only there.
    std::vector<std::pair<std::size_t, std::size_t>> starts;
    std::size_t i = 0;
    while (i < Line.size()) {
        starts.emplace_back(i, text.size());
        const auto b = static_cast<unsigned char>(Line[i]);
        std::size_t used = 1;
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            text.push_back(Line[i]);
        } else if (b == '\\') {
            text.append("\\\\");
        } else if (b < 0x80) {
            text.append("\\x");
            AppendHex(text, b, 2);
        } else {
            std::uint32_t c = 0;
            used = Utf8At(Line.substr(i), c);
            if (used == 0) {
                used = 1;
                text.append("\\x");
                AppendHex(text, b, 2);
            } else if (c < 0xA0) {
                text.append("\\x"); // C1 controls: the Latin-1 byte they came from
                AppendHex(text, c, 2);
            } else if (Invisible(c)) {
                text.append("\\u");
                AppendHex(text, c, 4);
            } else {
                text.append(Line.substr(i, used));
            }
        }
        i += used;
    }
    if (text.size() <= MaxLogText) {
        Out.append(text);
        return;
    }
    starts.emplace_back(Line.size(), text.size());
    // The head: the last character start that leaves room for the tail.
    std::size_t head = 0;
    while (head + 1 < starts.size() && starts[head + 1].second <= MaxLogText - MaxLogTail)
        ++head;
    // The tail: the first character start within MaxLogTail of the end.
    std::size_t tail = starts.size() - 1;
    while (tail > head && text.size() - starts[tail - 1].second <= MaxLogTail)
        --tail;
    Out.append(text, 0, starts[head].second);
    Out.append(LogText(QT_TRANSLATE_NOOP("Log", "… [%1 Bytes gekürzt] …"),
                       {std::to_string(starts[tail].first - starts[head].first)}));
    Out.append(text, starts[tail].second);
}

std::string_view PriorityPrefix(TLog::TPriority Priority) {
    return Priority == TLog::TPriority::Error ? "<3>" : "<4>";
}

bool IsJournalStream(int Fd) {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream)
        return false;
    unsigned long long device = 0, inode = 0;
    char tail = 0;
    if (std::sscanf(stream, "%llu:%llu%c", &device, &inode, &tail) != 2)
        return false;
    struct stat st = {};
    return ::fstat(Fd, &st) == 0 && device == st.st_dev && inode == st.st_ino;
}
