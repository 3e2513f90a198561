// Where the server writes its log lines: the window's list or standard output.
#pragma once

#include <string_view>

class TLog {
public:
    virtual ~TLog() = default;
    virtual void Add(std::string_view Line) = 0;
};
