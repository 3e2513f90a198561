// The 50 ms motion tick of the server, the one place both the window and the
// headless mode take it from: a precise timer that runs one motion step of
// the server it drives.
#pragma once

#include "U_Regeln.h"

#include <QTimer>

class TPuttzentrale;

class TTakt {
public:
    static constexpr int IntervalMs = int(Protokoll::StepMs);

    TTakt();

    // Moves Server's balls every IntervalMs until Stop; Server must outlive the run.
    void Start(TPuttzentrale& Server);
    // No motion step runs after Stop returns.
    void Stop();
    bool Running() const { return FTimer.isActive(); }

    // For the window, whose form shows the timer as a component.
    QTimer& Timer() { return FTimer; }

private:
    QTimer FTimer;
    TPuttzentrale* FServer = nullptr;
};
