// Lines of text as tests read them off a connection or a program's output.
// A line ends at End: CR LF on the wire (a bare LF is no line end there),
// LF on standard output.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Takes the first complete line off the front of Buffer, without its end;
// nothing while no line is complete.
std::optional<std::string> TakeLine(std::string& Buffer, std::string_view End = "\r\n");

// Takes every complete line off Buffer; what stays is the unfinished rest.
std::vector<std::string> SplitLines(std::string& Buffer, std::string_view End = "\r\n");
