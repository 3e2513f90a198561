// TCP keepalive on a connected socket: a peer that vanished without closing
// (power cut, pulled cable, a dropped NAT entry) sends nothing, and a
// subscriber or spectator sends nothing either while it only listens. The
// kernel's probes find the dead peer; the socket then fails with ETIMEDOUT
// and is closed as any broken connection. Old peers need nothing for it:
// the probes are TCP's own and never reach the other program.
#pragma once

namespace Lebenszeichen {

// Quiet seconds before the first probe, seconds between probes, and probes
// unanswered before the connection counts as dead: found after a minute.
inline constexpr int IdleSeconds = 30;
inline constexpr int IntervalSeconds = 10;
inline constexpr int Probes = 3;

// Turns the probes on for Fd; false when the system refused one option.
bool Enable(int Fd);

} // namespace Lebenszeichen
