// One run of the load generator: opens every connection, lets each session
// talk to the server, measures the reply latency of every request sent in the
// measurement window and stops by itself. One thread, non-blocking sockets
// and epoll, so that the generator adds little beside the server's own cost.
//
// Phases: setup (connect, join; checked but not measured) until every session
// is ready (a wrong reply or a lost connection ends the run there), then
// Duration seconds of measurement, then a grace period in which outstanding
// replies may still come while nothing new is sent.
#pragma once

#include "U_Latenz.h"
#include "U_Optionen.h"
#include "U_Prozess.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TLoadResult {
    bool Ready = false;            // every connection got ready within the setup time
    std::int64_t Requests = 0;     // replies to requests sent in the measurement window
    std::int64_t Wrong = 0;        // replies of the wrong form, or without a request
    std::int64_t Late = 0;         // replies later than the limit, and requests left unanswered
    std::int64_t Unanswered = 0;   // requests without a reply at the end of the grace period
    std::int64_t Lost = 0;         // connections that failed or that the server closed
    std::int64_t SkippedTicks = 0; // pipelined: ticks not sent while too many were unanswered
    std::int64_t Writes = 0;       // writes that carried requests, in the measurement window
    double Seconds = 0.0;          // length of the measurement window
    double WindowWall = 0.0;       // its start on the wall clock, seconds since 1970, for scripts
    TLatencies Latency;
    std::vector<std::string> Complaints; // the first few wrong replies and lost connections
    double OwnCpuSeconds = 0.0;          // the generator's CPU time in the window
    std::int64_t Pushed = 0;             // lines the server sent unasked in the window
    std::int64_t Refreshes = 0;          // of them "39 REFRESH": the server left lines out for a slow reader
    std::int64_t BytesIn = 0;            // received in the window, all connections
    std::int64_t BytesOut = 0;           // sent in the window, all connections
    // The watched process at the start and the end of the window, and its highest sampled RSS.
    std::optional<TProcessSample> WatchStart, WatchEnd;
    long WatchMaxRssKb = 0;
    // Subscribe mode, per table: the time between two motion steps as the
    // table's first subscriber got its position lines (a gap of n steps counts n times 1/n).
    std::vector<TLatencies> StepIntervals;
    // Subscribe mode, per table, as its first subscriber saw it: how far the
    // server's step number went in the window against the wall clock (any
    // pushed line that carries a step), and how far its balls rolled in that
    // time (position lines). At 20 steps a second balls roll in real time.
    struct TStepCount {
        std::int64_t Steps = 0; // the last step number seen minus the first
        std::int64_t Ns = 0;    // between the lines that carried them
        double Pixels = 0.0;    // all balls together, from one position line to the next
        std::int64_t Lines = 0; // position lines in the window: fewer than Steps when some were left out
        // Time between position lines, once for every ball that moved in it:
        // Pixels over it is how fast a rolling ball goes in real time.
        std::int64_t RollingNs = 0;
        double StepsPerSecond() const { return Ns > 0 ? double(Steps) * 1e9 / double(Ns) : 0.0; }
        double PixelsPerSecond() const { return Ns > 0 ? Pixels * 1e9 / double(Ns) : 0.0; }
    };
    std::vector<TStepCount> StepCounts;

    bool Failed() const { return !Ready || Wrong > 0 || Lost > 0; }
};

// Runs the whole load as Options say; blocks until done.
TLoadResult RunLoad(const TLoadOptions& Options);
