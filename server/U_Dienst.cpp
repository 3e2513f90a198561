/*
 * Each call builds one KEY=value line for Notify, which drops it in a build without PUTT_SYSTEMD.
 */
#include "U_Dienst.h"

#include <string>

#ifdef PUTT_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace Dienst {

namespace {

void Notify(const std::string& State) {
#ifdef PUTT_SYSTEMD
    sd_notify(0, State.c_str());
#else
    (void)State;
#endif
}

} // namespace

void Ready() {
    Notify("READY=1");
}

void Stopping() {
    Notify("STOPPING=1");
}

void Status(std::string_view Text) {
    std::string line = "STATUS=";
    // A line break would start a new assignment in the message.
    for (const char c : Text)
        line += c == '\n' ? ' ' : c;
    Notify(line);
}

std::int64_t WatchdogIntervalMs() {
#ifdef PUTT_SYSTEMD
    std::uint64_t usec = 0;
    // From microseconds to half the time in milliseconds: 30000000 gives 15000.
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0)
        return std::int64_t(usec / 2000);
#endif
    return 0;
}

void Alive() {
    Notify("WATCHDOG=1");
}

} // namespace Dienst
