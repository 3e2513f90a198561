/*
 * Polls a condition between short turns of the event loop until it holds or time runs out; Settle
 * polls one that never holds.
 */
#include "TestWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > TimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Plain processEvents can leave deleteLater objects waiting, so they are deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    }
    return true;
}

void Settle(int Ms) {
    WaitUntil([] { return false; }, Ms);
}
