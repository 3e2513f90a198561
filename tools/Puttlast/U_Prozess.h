// What the operating system accounts for a process: CPU time and memory,
// read from /proc.
#pragma once

#include <optional>

struct TProcessSample {
    double CpuSeconds = 0.0; // user and system time
    long RssKb = 0;          // resident now
    long PeakKb = 0;         // highest resident size so far (VmHWM)
};

// None when the process is gone or /proc does not read.
std::optional<TProcessSample> SampleProcess(int Pid);

// CPU seconds (user and system) of this process.
double OwnCpuSeconds();
