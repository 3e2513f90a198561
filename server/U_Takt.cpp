#include "U_Takt.h"

#include "U_Puttzentrale.h"

#include <string>

int TSchrittplan::Due(std::int64_t Now) {
    if (!FStarted) {
        FStarted = true;
        FNext = Now + FInterval;
        return 1;
    }
    if (Now < FNext - FEarly)
        return 0;
    const std::int64_t due = (Now - (FNext - FEarly)) / FInterval + 1;
    const std::int64_t run = due < FMaxCatchUp ? due : FMaxCatchUp;
    if (due > 1)
        ++FCaughtUp;
    FSkipped += std::uint64_t(due - run);
    FNext += due * FInterval;
    return int(run);
}

void TTakt::Start(TPuttzentrale& Server) {
    Stop();
    FServer = &Server;
    FLast = {};
    FSlice = 0;
    FPlan = TSchrittplan(IntervalMs / TPuttzentrale::StepSlices,
                         TSchrittplan::DefaultCatchUp * TPuttzentrale::StepSlices);
    FReportAt = Server.Now() + ReportMs;
    FTimer = Server.Transport().Loop().Every(IntervalMs / TPuttzentrale::StepSlices, [this] { Step(); });
}

void TTakt::Step() {
    TPuttzentrale& server = *FServer;
    const std::int64_t at = server.Now();
    // Slices a late wake-up missed run now, so that balls keep their real speed.
    const int due = FPlan.Due(at);
    // Their lines leave together, one write a subscriber instead of one a
    // step: the writes are most of a step's cost, so a server that fell
    // behind catches up for less.
    if (due > 1)
        server.Transport().Cork();
    for (int n = due; n > 0 && FServer; --n)
        Slice();
    if (due > 1)
        server.Transport().Uncork();
    if (!FServer || at < FReportAt)
        return;
    // Summarised: one line at most every ReportMs, and only when steps were late.
    FReportAt = at + ReportMs;
    const std::uint64_t caught = FPlan.CaughtUp() - FCaughtUpTold;
    // Whole steps of all skipped so far, so that parts of steps add up over the reports.
    const std::uint64_t slices = FPlan.Skipped() - FSkippedTold;
    const std::uint64_t skipped =
        FPlan.Skipped() / TPuttzentrale::StepSlices - FSkippedTold / TPuttzentrale::StepSlices;
    FCaughtUpTold = FPlan.CaughtUp();
    FSkippedTold = FPlan.Skipped();
    if (caught + slices > 0)
        server.Notice(
            LogText(QT_TRANSLATE_NOOP("Log", "Bewegung kam nicht nach: %1-mal verpasste Schritte "
                                             "nachgeholt, %2 Schritte ausgelassen (in %3 s)"),
                    {std::to_string(caught), std::to_string(skipped), std::to_string(ReportMs / 1000)}));
}

void TTakt::Slice() {
    const bool begins = FSlice == 0;
    FSlice = (FSlice + 1) % TPuttzentrale::StepSlices;
    FServer->MoveSlice();
    if (!begins)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (FLast != std::chrono::steady_clock::time_point{} &&
        now - FLast > std::chrono::milliseconds(2 * IntervalMs))
        ++FLate;
    FLast = now;
    ++FSteps;
}

void TTakt::Stop() {
    if (FServer)
        FServer->Transport().Loop().Cancel(FTimer);
    FServer = nullptr;
    FTimer = 0;
}
