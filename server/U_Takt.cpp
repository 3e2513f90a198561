#include "U_Takt.h"

#include "U_Puttzentrale.h"

void TTakt::Start(TPuttzentrale& Server) {
    Stop();
    FServer = &Server;
    FLast = {};
    FTimer = Server.Transport().Loop().Every(IntervalMs, [this] { Step(); });
}

void TTakt::Step() {
    const auto now = std::chrono::steady_clock::now();
    if (FLast != std::chrono::steady_clock::time_point{} &&
        now - FLast > std::chrono::milliseconds(2 * IntervalMs))
        ++FLate;
    FLast = now;
    ++FSteps;
    FServer->MoveBalls();
}

void TTakt::Stop() {
    if (FServer)
        FServer->Transport().Loop().Cancel(FTimer);
    FServer = nullptr;
    FTimer = 0;
}
