/*
 * Cuts complete lines off the front of a buffer, without their end mark, and leaves an unfinished
 * rest there for later bytes to complete.
 */
#include "TestLines.h"

std::optional<std::string> TakeLine(std::string& Buffer, std::string_view End) {
    const std::size_t end = Buffer.find(End);
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = Buffer.substr(0, end);
    Buffer.erase(0, end + End.size());
    return line;
}

std::vector<std::string> SplitLines(std::string& Buffer, std::string_view End) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = Buffer.find(End, at)) != std::string::npos; at = end + End.size())
        lines.push_back(Buffer.substr(at, end - at));
    // Erases all taken lines in one go; with no complete line, at is 0 and nothing goes.
    Buffer.erase(0, at);
    return lines;
}
