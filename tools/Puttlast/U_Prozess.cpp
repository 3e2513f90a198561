/*
 * Samples a process's CPU time and memory from the text files under /proc, and this process's own
 * CPU time through getrusage. The CPU figures are running totals, so the load over a span is the
 * difference between two samples.
 */
#include "U_Prozess.h"

#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// utime and stime, fields 14 and 15; the command name in parentheses may hold spaces.
std::optional<double> CpuOf(int Pid) {
    std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return std::nullopt;
    // Searched from the right, since the name may itself contain a closing parenthesis.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // The text after the parenthesis begins with field 3, hence the start value.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    if (!fields)
        return std::nullopt;
    // Clock ticks to seconds: at 100 ticks per second, 250 ticks are 2.5.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

std::optional<TProcessSample> SampleProcess(int Pid) {
    TProcessSample sample;
    // stoull and stol throw on text that is no number; the caller gets none instead.
    try {
        const auto cpu = CpuOf(Pid);
        if (!cpu)
            return std::nullopt;
        sample.CpuSeconds = *cpu;
        std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            // rfind from position 0 is a prefix test. The label has six characters, and stol skips
            // the blanks after it and stops at the unit. A missing line leaves 0.
            if (line.rfind("VmRSS:", 0) == 0)
                sample.RssKb = std::stol(line.substr(6));
            else if (line.rfind("VmHWM:", 0) == 0)
                sample.PeakKb = std::stol(line.substr(6));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return sample;
}

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
