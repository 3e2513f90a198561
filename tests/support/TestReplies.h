// What a server answers in a scripted one-player game, for client tests that
// answer for the server themselves.
#pragma once

#include <map>
#include <string>

// "Anna" joins to the course "test.bmp", may shoot, her ball at (100, 100).
inline constexpr const char* AnnaToken = "AnnaAnnaAnnaAnnaAnnaAnnaAnna2025";
inline std::string AnnaReply(const std::string& Line) {
    static const std::map<std::string, std::string> replies = {
        {"HELLO 1.0", "00 OK"}, {"JOIN Anna", "01 clRed test.bmp"}, {"ISSTARTED", "55 NO"},
        {"START", "00 OK"},     {"GETPLAYERS", "04 Anna"},          {"GETCOLORS", "03 clRed"},
        {"CANSHOOT", "06 YES"}, {"GETPOSITIONS", "05 100,100"},     {"GETSHOTS", "07 0"},
    };
    const auto it = replies.find(Line);
    if (it != replies.end())
        return it->second;
    if (Line == "GETTOKEN")
        return std::string("12 ") + AnnaToken;
    if (Line == std::string("JOIN Anna ") + AnnaToken)
        return "01 clRed test.bmp";
    return Line.rfind("SHOT ", 0) == 0 ? "00 OK" : "98 UNKNOWN-COMMAND";
}
