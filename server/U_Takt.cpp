#include "U_Takt.h"

#include "U_Puttzentrale.h"

TTakt::TTakt() {
    FTimer.setInterval(IntervalMs);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
        if (FServer)
            FServer->MoveBalls();
    });
}

void TTakt::Start(TPuttzentrale& Server) {
    FServer = &Server;
    FTimer.start();
}

void TTakt::Stop() {
    FTimer.stop();
    FServer = nullptr;
}
