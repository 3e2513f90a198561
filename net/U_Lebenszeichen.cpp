/*
 * Sets the keepalive options by setsockopt, one by one, and reports whether all were accepted.
 */
#include "U_Lebenszeichen.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace Lebenszeichen {

bool Enable(int Fd) {
    const auto set = [Fd](int Level, int Name, int Value) {
        return ::setsockopt(Fd, Level, Name, &Value, sizeof Value) == 0;
    };
    bool ok = set(SOL_SOCKET, SO_KEEPALIVE, 1);
#ifdef TCP_KEEPIDLE
    // The call stands left of && so that one refused option does not keep the next from being
    // tried.
    ok = set(IPPROTO_TCP, TCP_KEEPIDLE, IdleSeconds) && ok;
    ok = set(IPPROTO_TCP, TCP_KEEPINTVL, IntervalSeconds) && ok;
    ok = set(IPPROTO_TCP, TCP_KEEPCNT, Probes) && ok;
#endif
    return ok;
}

} // namespace Lebenszeichen
