// Texts for the user from libraries that have no translator of their own.
// A library marks its German texts QT_TRANSLATE_NOOP("Context", "…") (lupdate
// finds them by that name) and turns them into the user's language through a
// TTranslate that a program with a window sets; without one they stay German
// (the headless server, the tools, the plain tests).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Protokoll {

using TTranslate = std::function<std::string(const char* German)>;

// %1… in Pattern filled in one pass, so that a value holding "%2" stays as it is.
inline std::string FillIn(std::string_view Pattern, std::initializer_list<std::string> Args) {
    std::string out;
    out.reserve(Pattern.size());
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        const char c = Pattern[i];
        if (c == '%' && i + 1 < Pattern.size() && Pattern[i + 1] >= '1' && Pattern[i + 1] <= '9' &&
            std::size_t(Pattern[i + 1] - '1') < Args.size()) {
            out += *(Args.begin() + (Pattern[i + 1] - '1'));
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// German (a marked text) through Translate when one is set, then filled.
inline std::string Translated(const TTranslate& Translate, const char* German,
                              std::initializer_list<std::string> Args = {}) {
    return Translate ? FillIn(Translate(German), Args) : FillIn(German, Args);
}

} // namespace Protokoll
