// What the service manager is told (sd_notify): ready once the port is open
// and the database checked, a sign of life from the loop while the watchdog
// runs, stopping when a stop begins. Without systemd (or a build without
// libsystemd) every call does nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace Dienst {

void Ready();
void Stopping();
// A one-line status for "systemctl status".
void Status(std::string_view Text);
// How often the loop has to say it is alive (half the unit's WatchdogSec=); 0 without a watchdog.
std::int64_t WatchdogIntervalMs();
void Alive();

} // namespace Dienst
