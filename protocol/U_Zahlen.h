// Numbers on the wire: written and read the same on every machine, never
// through the process locale.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Protokoll {

// Value in decimal.
inline void AppendInteger(std::string& Out, std::int64_t Value) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, Value);
    (void)ec;
    Out.append(buf, end);
}

// Value truncated toward zero, in decimal, without converting to an integer
// type (which a huge value would overflow); never "-0".
inline void AppendWhole(std::string& Out, double Value) {
    double whole = std::trunc(Value);
    if (whole == 0.0 || std::isnan(whole))
        whole = 0.0;
    if (std::fabs(whole) < 1e15) { // every position on a course: exact as an integer, and faster
        AppendInteger(Out, static_cast<std::int64_t>(whole));
        return;
    }
    char buf[400]; // room for the largest finite double
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    if (ec == std::errc())
        Out.append(buf, ptr);
    else
        Out.push_back('0');
}

// Value rounded to two decimals ("12.50", "-0.25"); values no course holds
// (beyond 1e12 or no number) are written whole, as AppendWhole does.
inline void AppendCents(std::string& Out, double Value) {
    const double cents = std::round(Value * 100.0);
    if (!(std::fabs(cents) < 1e14)) {
        AppendWhole(Out, Value);
        return;
    }
    long long c = static_cast<long long>(cents);
    if (c < 0) {
        Out.push_back('-');
        c = -c;
    }
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, c / 100);
    (void)ec;
    Out.append(buf, end);
    Out.push_back('.');
    Out.push_back(char('0' + (c % 100) / 10));
    Out.push_back(char('0' + c % 10));
}

// A finite decimal number, '.' as separator, the whole text and nothing else
// (no sign '+', no spaces, no "inf" or "nan"). Format fixed also refuses an exponent.
inline std::optional<double> ReadDecimal(std::string_view Text,
                                         std::chars_format Format = std::chars_format::general) {
    double value = 0.0;
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, value, Format);
    if (Text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A whole decimal number that fits in T, the whole text and nothing else
// (no sign '+', no spaces).
template <class T = std::int32_t> std::optional<T> ReadWhole(std::string_view Text) {
    T value = 0;
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
    if (Text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// The code of a reply: exactly two decimal digits at the start. "+1", " 1"
// or "ERROR-" are no code.
inline std::optional<int> ReplyCode(std::string_view Line) {
    if (Line.size() < 2 || Line[0] < '0' || Line[0] > '9' || Line[1] < '0' || Line[1] > '9')
        return std::nullopt;
    return (Line[0] - '0') * 10 + (Line[1] - '0');
}

} // namespace Protokoll
