// Puttlast: load generator for line-based servers; see Usage().
#include "U_Lastlauf.h"
#include "U_Optionen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port that was free a moment ago, for scripts that start a server.
int PrintFreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed sin_port stays 0, so bind lets the kernel choose an unused port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The order of the tests matters: getsockname runs only after bind has succeeded, and it
    // overwrites address with the port the kernel chose.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("Puttlast: freier Port");
        return 1;
    }
    // The port comes back in network byte order, hence ntohs. The socket holds the port only until
    // the close below; from then on another process can take it before the script's server does.
    std::printf("%d\n", ntohs(address.sin_port));
    ::close(fd);
    return 0;
}

// Nanoseconds to milliseconds: 2500000 gives 2.5.
double Ms(std::int64_t Ns) {
    return double(Ns) / 1e6;
}

// Complaints go to stderr and figures to stdout, one label to a line, so a script can read the
// figures alone. Some lines appear only for certain modes or when there is data, so a reader
// should look for the label, not count lines.
void Report(const TLoadOptions& Options, const TLoadResult& R) {
    for (const auto& c : R.Complaints)
        std::fprintf(stderr, "Puttlast: %s\n", c.c_str());
    std::printf("connections: %d\n", Options.Connections);
    std::printf("seconds: %.3f\n", R.Seconds);
    if (R.WindowWall > 0.0)
        std::printf("window wall: %.3f %.3f\n", R.WindowWall, R.WindowWall + R.Seconds);
    std::printf("requests: %lld\n", static_cast<long long>(R.Requests));
    std::printf("wrong: %lld\n", static_cast<long long>(R.Wrong));
    std::printf("late: %lld (unanswered %lld)\n", static_cast<long long>(R.Late),
                static_cast<long long>(R.Unanswered));
    std::printf("lost connections: %lld\n", static_cast<long long>(R.Lost));
    if (Options.Pipeline > 0)
        std::printf("skipped ticks: %lld\n", static_cast<long long>(R.SkippedTicks));
    std::printf("writes: %lld\n", static_cast<long long>(R.Writes));
    // CPU seconds over measured seconds, so several threads can exceed 100: 15 over 10 gives 150.
    if (R.Seconds > 0.0)
        std::printf("generator cpu: %.1f %%\n", 100.0 * R.OwnCpuSeconds / R.Seconds);
    // CPU time is a running total, so both samples are needed to take the difference.
    if (R.WatchStart && R.WatchEnd && R.Seconds > 0.0) {
        std::printf("watched cpu: %.2f %%\n",
                    100.0 * (R.WatchEnd->CpuSeconds - R.WatchStart->CpuSeconds) / R.Seconds);
        std::printf("watched rss kB: %ld start, %ld end, %ld highest\n", R.WatchStart->RssKb,
                    R.WatchEnd->RssKb, R.WatchMaxRssKb);
        // The highest size up to the end sample, which may date from before the measurement.
        std::printf("watched peak kB: %ld\n", R.WatchEnd->PeakKb);
    }
    std::printf("req/s: %.1f\n", R.Seconds > 0.0 ? double(R.Requests) / R.Seconds : 0.0);
    if (R.Seconds > 0.0) {
        // Connection-seconds: 10 seconds with 100 connections make 1000, so 5000000 bytes print as
        // 5000.
        const double perConnection = R.Seconds * Options.Connections;
        std::printf("pushed/s: %.1f\n", double(R.Pushed) / R.Seconds);
        if (Options.Mode == TLoadOptions::TMode::Subscribe)
            std::printf("refreshes: %lld\n", static_cast<long long>(R.Refreshes));
        std::printf("bytes in/s per connection: %.0f\n", double(R.BytesIn) / perConnection);
        std::printf("bytes out/s per connection: %.0f\n", double(R.BytesOut) / perConnection);
    }
    std::printf("p50: %.3f ms\n", Ms(R.Latency.Percentile(0.50)));
    std::printf("p99: %.3f ms\n", Ms(R.Latency.Percentile(0.99)));
    std::printf("max: %.3f ms\n", Ms(R.Latency.Max()));
    // The worst figure is the largest of the tables' own p99 values, not the p99 of all intervals
    // together; one slow table is not hidden by the others.
    if (!R.StepIntervals.empty()) {
        std::int64_t worst = 0;
        std::printf("step p99 ms per table:");
        for (const TLatencies& t : R.StepIntervals) {
            std::printf(" %.1f", Ms(t.Percentile(0.99)));
            worst = std::max(worst, t.Percentile(0.99));
        }
        std::printf("\nstep p99 worst: %.3f ms\n", Ms(worst));
    }
    // Steps a second from the step numbers: below 20 balls roll slower than in real time.
    if (!R.StepCounts.empty() && R.Seconds > 0.0) {
        // pixels adds up the tables' rates, while allPixels further down adds up raw distances;
        // the two need different divisors.
        double lowest = 0.0, sum = 0.0, pixels = 0.0;
        std::int64_t steps = 0, lines = 0, rolling = 0;
        double allPixels = 0.0;
        std::printf("steps/s per table:");
        for (std::size_t t = 0; t < R.StepCounts.size(); ++t) {
            const double rate = R.StepCounts[t].StepsPerSecond();
            std::printf(" %.2f", rate);
            // The first table sets the value, since the initial 0.0 would win every min.
            lowest = t == 0 ? rate : std::min(lowest, rate);
            sum += rate;
            pixels += R.StepCounts[t].PixelsPerSecond();
            steps += R.StepCounts[t].Steps;
            lines += R.StepCounts[t].Lines;
            rolling += R.StepCounts[t].RollingNs;
            allPixels += R.StepCounts[t].Pixels;
        }
        const double tables = double(R.StepCounts.size());
        std::printf("\nsteps/s lowest: %.3f\n", lowest);
        std::printf("steps/s mean: %.3f\n", sum / tables);
        if (pixels > 0.0) {
            std::printf("ball px/s per table: %.1f\n", pixels / tables);
            std::printf("position lines per step: %.3f\n", steps > 0 ? double(lines) / double(steps) : 0.0);
            // Total distance over total rolling time, so tables with more rolling time weigh more:
            // 600 pixels in 2e9 ns give 300.
            std::printf("rolling ball px/s: %.2f\n", rolling > 0 ? allPixels * 1e9 / double(rolling) : 0.0);
        }
    }
}

} // namespace

// Exit status: 0 for a good run, 1 for a run that counts as failed or when no free port was found,
// 2 for unreadable options or an exception.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the sole argument; in any other combination it goes to ParseOptions.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--free-port")
        return PrintFreePort();
    std::string error;
    const auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "Puttlast: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    try {
        const TLoadResult result = RunLoad(*options);
        // Reported before the status is decided, so a failed run still prints its figures.
        Report(*options, result);
        return result.Failed() ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Puttlast: %s\n", e.what());
        return 2;
    }
}
