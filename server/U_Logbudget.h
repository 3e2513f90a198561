// A bound on the log's events, whatever peers send: at most Burst lines at
// once and Rate lines a second on average go to the sink; beyond, lines are
// counted, and one line says how many were left out once lines pass again
// (or at the latest a second later, through Due). Polls (the "all" level)
// are not counted: that level is for looking at a few clients closely.
//
// So with the defaults an events log takes at most 500 lines at once and
// 100 lines a second, plus one count a second; each line holds at most
// MaxLogText bytes and a cut mark (U_Log.h), so well under 120 KB a second.
#pragma once

#include "U_Grenzen.h"
#include "U_Log.h"

#include <cstdint>
#include <functional>

class TLogBudget : public TLog {
public:
    static constexpr double DefaultRate = 100.0; // lines a second
    static constexpr double DefaultBurst = 500.0;
    using TClock = std::function<std::int64_t()>; // milliseconds

    // Sink's level is taken as it is now; set the level before.
    TLogBudget(TLog& Sink, TClock Clock, double Rate = DefaultRate, double Burst = DefaultBurst);

    using TLog::Add;
    void Add(std::string_view Line) override;
    void Report(std::string_view Line, TPriority Priority) override;
    // Writes the count of lines left out once a second has passed since the first of them.
    void Due();

protected:
    void AddOfKind(std::string_view Line, TKind Kind) override;

private:
    bool Pass();

    TLog& FSink;
    TClock FClock;
    double FRate;
    double FBurst;
    Grenzen::TBucket FBucket;
    std::uint64_t FDropped = 0;     // since the last count written
    std::int64_t FDroppedSince = 0; // clock time of the first of them
};
