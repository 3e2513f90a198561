// Numbers on the wire: written and read the same on every machine, never
// through the process locale.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace Protokoll {

// Value truncated toward zero, in decimal, without converting to an integer
// type (which a huge value would overflow); never "-0".
inline void AppendWhole(std::string& Out, double Value) {
    double whole = std::trunc(Value);
    if (whole == 0.0 || std::isnan(whole))
        whole = 0.0;
    if (std::fabs(whole) < 1e15) { // every position on a course: exact as an integer, and faster
        char small[24];
        const auto [end, ec] = std::to_chars(small, small + sizeof small, static_cast<long long>(whole));
        (void)ec;
        Out.append(small, end);
        return;
    }
    char buf[400]; // room for the largest finite double
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    if (ec == std::errc())
        Out.append(buf, ptr);
    else
        Out.push_back('0');
}

} // namespace Protokoll
