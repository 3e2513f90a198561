/*
 * A socket notifier on the epoll descriptor turns each activation into one RunOnce(0), which never
 * waits for events.
 */
#include "U_QtSchleife.h"

#include <QSocketNotifier>

struct TQtSchleife::TNotifier {
    explicit TNotifier(TSchleife& Loop) : Note(qintptr(Loop.Fd()), QSocketNotifier::Read) {
        QObject::connect(&Note, &QSocketNotifier::activated, &Note, [&Loop] { Loop.RunOnce(0); });
    }
    QSocketNotifier Note;
};

TQtSchleife::TQtSchleife(TSchleife& Loop) : FNotifier(std::make_unique<TNotifier>(Loop)) {}

// Defined here because unique_ptr can only delete TNotifier where the type is complete.
TQtSchleife::~TQtSchleife() = default;
