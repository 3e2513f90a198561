/*
 * Passes log lines to another sink within a rate limit and counts the events it drops. Add, Report
 * and AddOfKind ask Pass, which lets Due report the dropped count ahead of a line that passes.
 */
#include "U_Logbudget.h"

#include "U_Log.h"

#include <string>
#include <utility>

TLogBudget::TLogBudget(TLog& Sink, TClock Clock, double Rate, double Burst)
    : FSink(Sink), FClock(std::move(Clock)), FRate(Rate), FBurst(Burst) {
    SetLevel(Sink.Wants(TKind::Poll) ? TLevel::All : TLevel::Events);
}

bool TLogBudget::Pass() {
    // A rate of zero or less turns the limit off.
    if (FRate <= 0.0)
        return true;
    const std::int64_t now = FClock();
    if (Grenzen::Take(FBucket, FRate, FBurst, now)) {
        Due();
        return true;
    }
    if (FDropped++ == 0)
        FDroppedSince = now;
    return false;
}

void TLogBudget::Due() {
    if (FDropped == 0 || FClock() - FDroppedSince < 1000)
        return;
    // Goes straight to FSink, so the notice itself takes nothing from the budget.
    FSink.Report(
        LogText(QT_TRANSLATE_NOOP("Log", "Log: %1 Zeilen ausgelassen (höchstens %2 Zeilen in der Sekunde)"),
                {std::to_string(FDropped), std::to_string(int(FRate))}),
        TPriority::Warning);
    FDropped = 0;
}

void TLogBudget::Add(std::string_view Line) {
    if (Pass())
        FSink.Add(Line);
}

void TLogBudget::Report(std::string_view Line, TPriority Priority) {
    if (Pass())
        FSink.Report(Line, Priority);
}

void TLogBudget::AddOfKind(std::string_view Line, TKind Kind) {
    // Polls skip Pass, so they neither use up the events' budget nor count as dropped.
    if (Kind == TKind::Poll) {
        if (FSink.Wants(Kind))
            FSink.Add(Line, Kind);
        return;
    }
    if (Pass())
        FSink.Add(Line, Kind);
}
