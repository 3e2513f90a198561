// Runs a TSchleife inside Qt's event loop: whenever the loop's descriptor
// is readable (a socket or a timer is due), Qt calls RunOnce(0). The window
// and the tests use it; the headless server runs its loop itself.
#pragma once

#include "U_Schleife.h"

#include <memory>

class TQtSchleife {
public:
    // Loop must outlive this object.
    explicit TQtSchleife(TSchleife& Loop);
    ~TQtSchleife();
    TQtSchleife(const TQtSchleife&) = delete;
    TQtSchleife& operator=(const TQtSchleife&) = delete;

private:
    struct TNotifier;
    std::unique_ptr<TNotifier> FNotifier;
};
