#include "U_Takt.h"

#include "U_Puttzentrale.h"

void TTakt::Start(TPuttzentrale& Server) {
    Stop();
    FServer = &Server;
    FLast = {};
    FSlice = 0;
    FTimer = Server.Transport().Loop().Every(IntervalMs / TPuttzentrale::StepSlices, [this] { Step(); });
}

void TTakt::Step() {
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
