/*
 * Drives many client connections against one server, each thread with its own epoll loop, and
 * returns the merged measurements. RunLoad divides the connections into ranges, one TRun for each
 * thread; the runs coordinate through the atomics of TShared. Within a run, Loop opens
 * connections, moves the phase on, runs due ticks and hands socket events to OnEvent. Replies
 * travel from Read through OnReply to Advance, requests from Advance through Queue to Write, and
 * Pending pairs a reply with the oldest unanswered request. A thread begins to measure when the
 * shared count says that all are ready, and Merge joins the results once the threads have ended.
 */
#include "U_Lastlauf.h"

#include "U_LineBuffer.h"
#include "U_Muster.h"
#include "U_Protokoll.h"
#include "U_Zahlen.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The limit handed to each connection's line buffer, 65536; a reply line that overflows it costs
// the connection (see Read).
constexpr std::size_t MaxReply = 1 << 16;
constexpr std::size_t MaxComplaints = 10;
// Connections on their way at once, all threads': from the connect to the
// first reply (the kernel completes a connect the server has not taken yet).
// Thousands at one moment overflow the server's listen queue, which no real
// crowd of clients does.
constexpr int MaxConnecting = 64;

// The steady clock, so that a change of the system time can neither distort a latency nor move a
// deadline.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SecondsToNs(double Seconds) {
    return std::int64_t(Seconds * 1e9);
}

// A request on its way: when it was sent, whether inside the measured
// window, and the tick it belongs to.
struct TSent {
    std::int64_t At;
    // Noted at sending, because the reply may come in a later phase: a request of the setup
    // answered in the window stays out of the statistics, one of the window answered in the grace
    // period still counts.
    bool InWindow;
    std::uint64_t Tick;
};

struct TConnection {
    int Fd = -1;
    bool Connecting = true;
    bool Closed = false;
    // Advance runs after every reply, so this keeps a ready session from being counted twice in
    // FReadyCount.
    bool ReadyCounted = false;
    bool Answered = false; // the first reply came (or the connection is lost): no longer on its way
    // Mirrors whether EPOLLOUT is registered for the socket. It must agree with epoll's own state,
    // since WantWrite skips the system call when nothing seems to change.
    bool WantWrite = false;
    bool TickChain = false;    // pipelined: the ticks reschedule themselves
    std::deque<TSent> Pending; // unanswered requests, oldest first
    std::uint64_t Ticks = 0;   // ticks begun
    // The start of the latest tick, -1 before the first one; the next tick of an unpipelined
    // connection is reckoned from it.
    std::int64_t TickStart = -1;
    std::int64_t TickNs = 0;
    std::unique_ptr<TSession> Session;
    std::int64_t LastStep = -1; // the step of the last position line, for TimesTable
    std::int64_t LastStepNs = 0;
    std::int64_t FirstStep = -1; // the first step seen in the window, for TimesTable
    std::int64_t FirstStepNs = 0;
    std::vector<std::pair<double, double>> Places; // the balls of the last position line
    std::int64_t RollingNs = 0;                    // before the window: not counted
    TLineBuffer Buffer{MaxReply};
    std::string Out; // bytes the socket did not take yet
};

sockaddr_in Resolve(const std::string& Host, std::uint16_t Port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port);
    // A dotted IPv4 address is taken as it stands; only other names go through getaddrinfo, of
    // which the first IPv4 result is used. Just the address is copied from it, because the port is
    // already set.
    if (inet_pton(AF_INET, Host.c_str(), &address.sin_addr) == 1)
        return address;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(Host.c_str(), nullptr, &hints, &found) != 0 || !found)
        throw std::runtime_error("Rechner " + Host + " nicht gefunden");
    address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return address;
}

// What the threads of one run share: how many are ready to measure.
struct TShared {
    int Threads = 1;
    // Each run adds one, once, when all its connections are ready. Measuring starts when this
    // equals Threads, so every run has to signal or the others wait until their deadline or Abort.
    std::atomic<int> Ready{0};
    // Set by a run that fails in setup or ends with an exception. It is looked at only during
    // setup; a run that already measures finishes its window.
    std::atomic<bool> Abort{false};
    std::atomic<int> Connecting{0}; // connections between connect and first reply
};

// The connections First to First + Count - 1, on one thread. Thread 0 also
// watches the process and its own CPU time.
class TRun {
public:
    // A Seed of 0 takes the clock instead. Adding First gives each thread its own random sequence,
    // and a fixed seed with the same division into threads gives the same generators again. Only
    // the first range starts at 0, so exactly one run is the watcher.
    TRun(const TLoadOptions& Options, int First, int Count, TShared& Shared)
        : FOptions(Options),
          FRandom((Options.Seed ? Options.Seed : std::uint64_t(NowNs())) + std::uint64_t(First)),
          FLateNs(SecondsToNs(Options.LateMs / 1000.0)), FFirst(First), FCount(Count), FShared(Shared),
          FWatcher(First == 0) {
        if (Options.Mode == TLoadOptions::TMode::Subscribe) {
            FResult.StepIntervals.resize(std::size_t(Options.Tables));
            FResult.StepCounts.resize(std::size_t(Options.Tables));
        }
    }

    // Lose sets Fd to -1 after closing, so only sockets that are still open are closed here.
    ~TRun() {
        for (auto& c : FConnections)
            if (c.Fd >= 0)
                ::close(c.Fd);
        if (FEpoll >= 0)
            ::close(FEpoll);
    }

    // Meant to be called once, as it moves the result out. The connections are created in full
    // before the loop: epoll events and ticks refer to them by index, and the methods hold
    // references into the vector, which must not grow later.
    TLoadResult Run() {
        FEpoll = epoll_create1(EPOLL_CLOEXEC);
        if (FEpoll < 0)
            throw std::runtime_error(std::string("epoll: ") + std::strerror(errno));
        const sockaddr_in address = Resolve(FOptions.Host, FOptions.Port);
        FConnections.resize(std::size_t(FCount));
        std::uniform_int_distribution<int> tick(FOptions.MinTickMs, FOptions.MaxTickMs);
        for (int i = 0; i < FCount; ++i) {
            TConnection& c = FConnections[std::size_t(i)];
            c.Session = MakeSession(FOptions, FFirst + i, FRandom);
            // Each connection draws one tick length, both limits included, and keeps it for the
            // whole run. The distribution requires that MinTickMs is not above MaxTickMs.
            c.TickNs = std::int64_t(tick(FRandom)) * 1000000;
        }
        FAddress = address;
        // The setup time starts only here, so resolving the host and making the sessions do not
        // use it up.
        FDeadline = NowNs() + SecondsToNs(FOptions.SetupSeconds);
        Loop();
        return std::move(FResult);
    }

private:
    enum class TPhase { Setup, Measure, Drain, Done };

    void Open(int Index, const sockaddr_in& Address) {
        TConnection& c = FConnections[std::size_t(Index)];
        c.Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (c.Fd < 0) {
            Lose(Index, std::string("socket: ") + std::strerror(errno));
            return;
        }
        const int rc = ::connect(c.Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address);
        // A non-blocking connect normally reports EINPROGRESS. Whether it succeeds or is still
        // under way, the outcome is picked up in OnEvent when the socket becomes writable.
        if (rc != 0 && errno != EINPROGRESS) {
            Lose(Index, std::string("connect: ") + std::strerror(errno));
            return;
        }
        epoll_event event{};
        event.events = EPOLLOUT;
        event.data.u32 = std::uint32_t(Index);
        epoll_ctl(FEpoll, EPOLL_CTL_ADD, c.Fd, &event);
        // Matches the EPOLLOUT registered just above. Were it left false, the WantWrite(Index,
        // false) after the connect would return early and EPOLLIN would never be registered.
        c.WantWrite = true;
    }

    void Loop() {
        std::vector<epoll_event> events(512);
        while (FPhase != TPhase::Done) {
            // The slot is reserved before it is tested, so threads cannot take the same one. If 64
            // are on their way, fetch_add returns 64, the loop ends and the count stands at 65
            // until the line below gives the extra one back. With all connections opened the left
            // condition fails first and nothing is reserved.
            while (FOpened < FCount && FShared.Connecting.fetch_add(1) < MaxConnecting)
                Open(FOpened++, FAddress);
            if (FOpened < FCount)
                --FShared.Connecting; // the one that did not fit
            // The phase moves before the ticks run, so that no tick is handled under a phase whose
            // time is up. After a change the loop starts over with a fresh time, as FDeadline now
            // means the end of the new phase.
            const std::int64_t now = NowNs();
            if (AdvancePhase(now))
                continue;
            RunDueTicks(now);
            // The wait lasts until the earliest thing this thread must do by itself. Changes made
            // by other threads do not wake epoll, hence the short polls of 0.2 ms and 2 ms below.
            std::int64_t wake = FDeadline;
            if (!FTicks.empty())
                wake = std::min(wake, FTicks.top().first);
            if (FPhase == TPhase::Measure)
                wake = std::min(wake, FNextWatch);
            if (FSignalled && FPhase == TPhase::Setup)
                wake = std::min(wake, now + 200000); // the other threads may get ready any moment
            if (FOpened < FCount)
                wake = std::min(wake, now + 2000000); // another thread's connection may make room
            // Overdue work gives a wait of 0, which only collects events that are already there.
            // epoll_pwait2 takes nanoseconds, where epoll_wait would round tick times to
            // milliseconds. After EINTR n is -1 and the event loop below does nothing.
            const std::int64_t wait = std::max<std::int64_t>(0, wake - NowNs());
            timespec timeout{time_t(wait / 1000000000), long(wait % 1000000000)};
            const int n = epoll_pwait2(FEpoll, events.data(), int(events.size()), &timeout, nullptr);
            if (n < 0 && errno != EINTR)
                throw std::runtime_error(std::string("epoll_pwait2: ") + std::strerror(errno));
            for (int i = 0; i < n; ++i)
                OnEvent(int(events[std::size_t(i)].data.u32), events[std::size_t(i)].events);
        }
    }

    // Moves on when the phase's time is up or its work is done; true when it did.
    bool AdvancePhase(std::int64_t Now) {
        switch (FPhase) {
        case TPhase::Setup:
            if (FReadyCount == FCount && !FSignalled) {
                FSignalled = true;
                ++FShared.Ready;
            }
            if (FShared.Ready == FShared.Threads) {
                BeginMeasure(Now);
                return true;
            }
            // A wrong reply or a lost connection has failed the run already; no need to wait.
            if (Now >= FDeadline || FResult.Lost > 0 || FResult.Wrong > 0 || FShared.Abort) {
                // exchange lets only the first run to give up report the timeout, so that one
                // cause does not bring a complaint from each thread. Done is reached without
                // BeginMeasure, so Ready stays false and the result counts as failed.
                if (!FShared.Abort.exchange(true) && Now >= FDeadline)
                    Complain("nicht alle Verbindungen wurden rechtzeitig bereit");
                FPhase = TPhase::Done;
                return true;
            }
            return false;
        case TPhase::Measure:
            if (Now >= FNextWatch)
                Watch(Now);
            if (Now >= FDeadline) {
                EndMeasure(Now);
                return true;
            }
            return false;
        case TPhase::Drain:
            // What is still open at the end counts both as unanswered and as late. Requests of
            // lost connections are not among them, since Lose has already taken them out of
            // FOutstanding.
            if (FOutstanding == 0 || Now >= FDeadline) {
                FResult.Unanswered = FOutstanding;
                FResult.Late += FOutstanding;
                FPhase = TPhase::Done;
                return true;
            }
            return false;
        case TPhase::Done:
            return false;
        }
        return false;
    }

    void BeginMeasure(std::int64_t Now) {
        FResult.Ready = true;
        FPhase = TPhase::Measure;
        FStart = Now;
        // The wall clock serves only this value; all durations come from the steady clock.
        FResult.WindowWall = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count()) /
                             1e6;
        FDeadline = Now + SecondsToNs(FOptions.Duration);
        if (!FWatcher)
            return;
        FOwnCpu = OwnCpuSeconds();
        if (FOptions.WatchPid > 0) {
            FResult.WatchStart = SampleProcess(FOptions.WatchPid);
            FNextWatch = Now;
        } else {
            FNextWatch = INT64_MAX;
        }
    }

    void EndMeasure(std::int64_t Now) {
        // Taken from the real times, not from Duration, because the loop may notice the deadline a
        // little after it passed.
        FResult.Seconds = double(Now - FStart) / 1e9;
        FPhase = TPhase::Drain;
        // The grace period is one second longer than the late limit, so a reply that is only
        // somewhat late still gets its latency recorded. With LateMs 500 it lasts at most 1.5
        // seconds.
        FDeadline = Now + SecondsToNs(FOptions.LateMs / 1000.0 + 1.0);
        if (!FWatcher)
            return;
        FResult.OwnCpuSeconds = OwnCpuSeconds() - FOwnCpu;
        if (FOptions.WatchPid > 0) {
            FResult.WatchEnd = SampleProcess(FOptions.WatchPid);
            if (FResult.WatchEnd)
                FResult.WatchMaxRssKb = std::max(FResult.WatchMaxRssKb, FResult.WatchEnd->RssKb);
        }
    }

    void Watch(std::int64_t Now) {
        if (const auto sample = SampleProcess(FOptions.WatchPid))
            FResult.WatchMaxRssKb = std::max(FResult.WatchMaxRssKb, sample->RssKb);
        // Counted from now, so a delayed loop does not catch up on missed samples.
        FNextWatch = Now + 1000000000;
    }

    void RunDueTicks(std::int64_t Now) {
        while (!FTicks.empty() && FTicks.top().first <= Now) {
            const auto [due, index] = FTicks.top();
            FTicks.pop();
            TConnection& c = FConnections[std::size_t(index)];
            // Lose leaves a connection's entries in the queue; they are dropped here, which also
            // ends its pipelined chain.
            if (c.Closed)
                continue;
            if (FOptions.Pipeline > 0) {
                // Every tick on time, as the client's timer; a tick is skipped
                // while Pipeline ticks wait for their replies.
                std::int64_t next = due + c.TickNs;
                // With a tick of 50 ms due at 1000, a loop that arrives at 1030 sets the next to
                // 1050 and keeps the rhythm. Arriving at 1070 it sets 1120, so missed ticks are
                // not made up in a burst.
                if (next <= Now)
                    next = Now + c.TickNs;
                FTicks.push({next, index});
                // Counts the ticks from that of the oldest unanswered request to the latest begun:
                // with Ticks 7 and the oldest request from tick 5 it is 3, and a Pipeline of 3
                // skips this tick. The next one is queued already, so a skip does not break the
                // chain.
                const std::uint64_t inFlight = c.Pending.empty() ? 0 : c.Ticks - c.Pending.front().Tick + 1;
                if (inFlight >= std::uint64_t(FOptions.Pipeline)) {
                    if (FPhase == TPhase::Measure)
                        ++FResult.SkippedTicks;
                    continue;
                }
            } else if (!c.Pending.empty()) {
                continue;
            }
            // Raised before Advance, because Queue stamps the requests of this tick with the
            // number.
            ++c.Ticks;
            c.TickStart = Now;
            c.Session->Tick();
            Advance(index);
        }
    }

    void OnEvent(int Index, std::uint32_t Events) {
        TConnection& c = FConnections[std::size_t(Index)];
        if (c.Closed)
            return;
        if (c.Connecting) {
            // Writability only says that the connect has ended; SO_ERROR tells how. If epoll
            // reports a failure without an error code, the complaint names ECONNREFUSED.
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(c.Fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0 || (Events & (EPOLLERR | EPOLLHUP))) {
                Lose(Index, std::string("Verbindungsaufbau: ") + std::strerror(error ? error : ECONNREFUSED));
                return;
            }
            c.Connecting = false;
            const int one = 1;
            // Without TCP_NODELAY the kernel could hold back a small request until earlier data is
            // acknowledged, and that delay would show up as server latency.
            setsockopt(c.Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            WantWrite(Index, false);
            Advance(Index);
            return;
        }
        if (Events & EPOLLIN)
            Read(Index);
        if (!c.Closed && (Events & EPOLLOUT))
            Write(Index);
        // When there is data as well as a hangup, Read goes first so that replies already received
        // still count; a later recv then returns 0 or an error and loses the connection there.
        if (!c.Closed && (Events & (EPOLLERR | EPOLLHUP)) && !(Events & EPOLLIN))
            Lose(Index, "Verbindung abgebrochen");
    }

    void Read(int Index) {
        TConnection& c = FConnections[std::size_t(Index)];
        // One recv for each event is enough: epoll is level-triggered and reports the socket again
        // while data remains, so one busy connection does not hold up the others.
        const ssize_t n = ::recv(c.Fd, FReadBuf, sizeof FReadBuf, 0);
        if (n == 0) {
            Lose(Index, "Server hat die Verbindung geschlossen");
            return;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                Lose(Index, std::string("recv: ") + std::strerror(errno));
            return;
        }
        if (FPhase == TPhase::Measure)
            FResult.BytesIn += n;
        // FReadBuf is shared by all connections, so an unfinished line has to stay in the
        // connection's own Buffer. A callback may lose the connection, which closes the socket but
        // leaves the TConnection and its Buffer in place.
        const bool ok = c.Buffer.Feed(std::string_view(FReadBuf, std::size_t(n)), [&](std::string_view line) {
            OnReply(Index, line);
            return !c.Closed;
        });
        if (!ok && c.Buffer.Overflowed())
            Lose(Index, "Antwortzeile zu lang");
    }

    // A pushed line of the table this connection times that carries the step
    // just made: a position line "30 <step> <x>,<y> ..." or a rest, holed or
    // lifted line "4x <step> ..." (a shot's line tells the step before).
    void TimeStep(TConnection& C, int Table, std::string_view Line) {
        using namespace Protokoll;
        const auto code = ReplyCode(Line);
        const bool positions = code == CodePushPositions;
        // Two digits and a space come before the step, so a shorter line has none to read.
        if (!code || Line.size() < 4 || !(positions || (*code >= CodePushRest && *code <= CodePushLifted)))
            return;
        std::string_view rest = Line.substr(3);
        std::int64_t step = 0;
        const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), step);
        if (ec != std::errc())
            return;
        rest.remove_prefix(std::size_t(ptr - rest.data()));
        const std::int64_t now = NowNs();
        if (FPhase == TPhase::Measure) {
            const auto t = std::size_t(Table);
            if (FResult.StepIntervals.size() <= t)
                FResult.StepIntervals.resize(t + 1);
            if (FResult.StepCounts.size() <= t)
                FResult.StepCounts.resize(t + 1);
            if (positions && C.LastStep >= 0 && step > C.LastStep) {
                const std::int64_t gap = step - C.LastStep;
                // A gap of several steps is spread evenly: 3 steps in 150 ms add three intervals
                // of 50 ms. At most 100 are added, so a huge jump in the step number cannot stall
                // the loop.
                const std::int64_t each = (now - C.LastStepNs) / gap;
                for (std::int64_t i = 0; i < gap && i < 100; ++i)
                    FResult.StepIntervals[t].Add(each);
            }
            TLoadResult::TStepCount& count = FResult.StepCounts[t];
            if (C.FirstStep < 0) {
                C.FirstStep = step;
                C.FirstStepNs = now;
            } else if (step >= C.FirstStep + count.Steps) {
                count.Steps = step - C.FirstStep;
                count.Ns = now - C.FirstStepNs;
            }
            if (positions && C.LastStep >= 0 && step > C.LastStep) {
                count.Pixels += Moved(C, rest, step - C.LastStep, now - C.LastStepNs, count.RollingNs);
                ++count.Lines;
            }
        }
        if (!positions)
            return;
        // Outside the window the places are still kept, so that the first position line in the
        // window has something to be compared with.
        if (FPhase != TPhase::Measure)
            Moved(C, rest, 0, 0, C.RollingNs);
        C.LastStep = step;
        C.LastStepNs = now;
    }

    // The pixels the balls of C rolled since its last position line, Steps
    // steps and Ns ago (0: only keeps Places), and to Rolling that time for
    // each ball that moved. A ball that jumps further than any roll in that
    // time was placed anew (a new hole or round) and counts nothing.
    static double Moved(TConnection& C, std::string_view Places, std::int64_t Steps, std::int64_t Ns,
                        std::int64_t& Rolling) {
        constexpr double MaxPerStep = 25.0; // the generator's hardest shot starts at 20 a step
        std::vector<std::pair<double, double>> now;
        now.reserve(C.Places.size());
        while (!Places.empty()) {
            if (Places.front() == ' ') {
                Places.remove_prefix(1);
                continue;
            }
            double x = 0.0, y = 0.0;
            const char* end = Places.data() + Places.size();
            auto [p, e] = std::from_chars(Places.data(), end, x);
            if (e != std::errc() || p == end || *p != ',')
                break;
            auto [q, f] = std::from_chars(p + 1, end, y);
            if (f != std::errc())
                break;
            now.emplace_back(x, y);
            Places.remove_prefix(std::size_t(q - Places.data()));
        }
        double moved = 0.0;
        // Balls are matched by their position in the line, so a different number of balls allows
        // no comparison and only the new places are kept.
        if (Steps > 0 && now.size() == C.Places.size())
            for (std::size_t i = 0; i < now.size(); ++i) {
                const double d =
                    std::hypot(now[i].first - C.Places[i].first, now[i].second - C.Places[i].second);
                // The limit grows with the gap: over 2 steps a ball may have moved up to 50
                // pixels, so 30 are counted and 60 are taken as a new placement.
                if (d > 0.0 && d <= MaxPerStep * double(Steps)) {
                    moved += d;
                    Rolling += Ns;
                }
            }
        C.Places = std::move(now);
        return moved;
    }

    void OnReply(int Index, std::string_view Line) {
        TConnection& c = FConnections[std::size_t(Index)];
        // Any first line frees the place among the connecting ones, a pushed line too.
        if (!c.Answered) {
            c.Answered = true;
            Connected();
        }
        // Pushed lines are sorted out before Pending is touched. Otherwise one would be taken for
        // the reply to the oldest request and every later reply would be matched one request too
        // early.
        if (c.Session->Pushed(Line)) {
            if (FPhase == TPhase::Measure) {
                ++FResult.Pushed;
                if (Line == Protokoll::PushRefresh)
                    ++FResult.Refreshes;
            }
            if (const int table = c.Session->TimesTable(); table >= 0)
                TimeStep(c, table, Line);
            Advance(Index);
            return;
        }
        const std::int64_t now = NowNs();
        if (c.Pending.empty()) {
            ++FResult.Wrong;
            Complain("Antwort ohne Anfrage: \"" + std::string(Line) + "\"");
            return;
        }
        const TSent sent = c.Pending.front();
        c.Pending.pop_front();
        --FOutstanding;
        // Measured from Queue, so time that a request spent in Out waiting for the socket is
        // included. The late limit applies to replies in every phase, while Requests and Latency
        // take only those sent in the window.
        const std::int64_t latency = now - sent.At;
        if (latency > FLateNs)
            ++FResult.Late;
        if (sent.InWindow) {
            ++FResult.Requests;
            FResult.Latency.Add(latency);
        }
        if (!c.Session->Check(Line, FComplaint)) {
            ++FResult.Wrong;
            Complain(FComplaint);
        }
        Advance(Index);
    }

    // Sends the session's next request, or waits for its next tick.
    void Advance(int Index) {
        TConnection& c = FConnections[std::size_t(Index)];
        // Stands before the early returns, because a session may be ready while requests are still
        // unanswered.
        if (!c.ReadyCounted && c.Session->Ready()) {
            c.ReadyCounted = true;
            ++FReadyCount;
        }
        const bool pipelined = FOptions.Pipeline > 0;
        // An unpipelined connection has at most one request under way. From the grace period on
        // nothing new is sent, which lets FOutstanding run down to 0.
        if (c.Closed || (!pipelined && !c.Pending.empty()) || FPhase == TPhase::Drain ||
            FPhase == TPhase::Done)
            return;
        // Pipelined, everything the session has goes out in one write.
        bool queued = false;
        while (const auto line = c.Session->Next()) {
            Queue(c, *line);
            queued = true;
            if (!pipelined)
                break;
        }
        if (queued) {
            if (FPhase == TPhase::Measure)
                ++FResult.Writes;
            Write(Index);
        } else if (c.Session->Ticking() && !c.TickChain) {
            const std::int64_t now = NowNs();
            std::int64_t due = c.TickStart >= 0 ? c.TickStart + c.TickNs : now + c.TickNs;
            // Clients start at their own moments: the pipelined ticks begin at a random phase.
            if (pipelined)
                due = now + std::uniform_int_distribution<std::int64_t>(0, c.TickNs)(FRandom);
            // For an unpipelined tick of 50 ms begun at 0, a reply at 20 puts the next at 50, and
            // a reply at 70 makes it due at once. Pipelined, TickChain stays set after this first
            // entry and RunDueTicks queues the following ones; a second entry here would double
            // the rate.
            FTicks.push({std::max(due, now), Index});
            c.TickChain = pipelined;
        }
    }

    // Only appends; the caller has to call Write afterwards. Pending and FOutstanding change
    // together here, in OnReply and in Lose, and the end of the grace period depends on their
    // agreement.
    void Queue(TConnection& C, std::string_view Line) {
        C.Out.append(Line);
        C.Out.append(Protokoll::LineEnd);
        C.Pending.push_back({NowNs(), FPhase == TPhase::Measure, C.Ticks});
        ++FOutstanding;
    }

    void Write(int Index) {
        TConnection& c = FConnections[std::size_t(Index)];
        if (c.Out.empty()) {
            WantWrite(Index, false);
            return;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error for Lose; without it
        // SIGPIPE would by default end the whole process.
        const ssize_t n = ::send(c.Fd, c.Out.data(), c.Out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                WantWrite(Index, true);
            else
                Lose(Index, std::string("send: ") + std::strerror(errno));
            return;
        }
        if (FPhase == TPhase::Measure)
            FResult.BytesOut += n;
        c.Out.erase(0, std::size_t(n));
        // send may take only a part. The rest stays in Out, and EPOLLOUT brings the loop back to
        // Write when there is room.
        WantWrite(Index, !c.Out.empty());
    }

    void WantWrite(int Index, bool Want) {
        TConnection& c = FConnections[std::size_t(Index)];
        // EPOLLOUT is asked for only while bytes are waiting: a socket with room is always
        // writable, and the loop would never sleep.
        if (c.WantWrite == Want)
            return;
        c.WantWrite = Want;
        epoll_event event{};
        event.events = EPOLLIN | (Want ? EPOLLOUT : 0u);
        event.data.u32 = std::uint32_t(Index);
        epoll_ctl(FEpoll, EPOLL_CTL_MOD, c.Fd, &event);
    }

    // One connection less on its way: the loop starts the next.
    void Connected() { --FShared.Connecting; }

    void Lose(int Index, const std::string& Why) {
        TConnection& c = FConnections[std::size_t(Index)];
        if (c.Closed)
            return;
        c.Closed = true;
        // A connection lost before its first line still holds a connecting place. It must be given
        // back exactly once, or the connections not yet opened could run out of places.
        if (!c.Answered) {
            c.Answered = true;
            Connected();
        }
        FOutstanding -= std::int64_t(c.Pending.size());
        c.Pending.clear();
        if (c.Fd >= 0) {
            epoll_ctl(FEpoll, EPOLL_CTL_DEL, c.Fd, nullptr);
            ::close(c.Fd);
            c.Fd = -1;
        }
        ++FResult.Lost;
        Complain("Verbindung " + std::to_string(FFirst + Index + 1) + ": " + Why);
    }

    void Complain(const std::string& Text) {
        if (FResult.Complaints.size() < MaxComplaints)
            FResult.Complaints.push_back(Text);
    }

    using TDue = std::pair<std::int64_t, int>;

    // Kept by reference, as is FShared; both must outlive the run, which holds since RunLoad joins
    // the threads before it returns.
    const TLoadOptions& FOptions;
    std::mt19937_64 FRandom;
    std::int64_t FLateNs;
    int FFirst;
    int FCount;
    TShared& FShared;
    bool FWatcher;
    bool FSignalled = false;
    int FEpoll = -1;
    std::vector<TConnection> FConnections;
    sockaddr_in FAddress{};
    int FOpened = 0; // connections begun
    std::priority_queue<TDue, std::vector<TDue>, std::greater<>> FTicks;
    TPhase FPhase = TPhase::Setup;
    // The end of the current phase; each change of phase that still has to wait sets it anew.
    std::int64_t FDeadline = 0;
    std::int64_t FStart = 0;
    std::int64_t FNextWatch = INT64_MAX;
    double FOwnCpu = 0.0;
    int FReadyCount = 0;
    std::int64_t FOutstanding = 0;
    TLoadResult FResult;
    std::string FComplaint;
    char FReadBuf[1 << 16];
};

// One result from the threads' results; the first thread's window, CPU and watch stand for all.
TLoadResult Merge(std::vector<TLoadResult> Results) {
    // Needs at least one result. The watch samples, the CPU time and WindowWall exist usefully
    // only in the first, so they are taken over and not merged below.
    TLoadResult all = std::move(Results.front());
    double rate = all.Seconds > 0.0 ? double(all.Requests) / all.Seconds : 0.0;
    for (std::size_t i = 1; i < Results.size(); ++i) {
        const TLoadResult& r = Results[i];
        all.Ready = all.Ready && r.Ready;
        all.Requests += r.Requests;
        all.Wrong += r.Wrong;
        all.Late += r.Late;
        all.Unanswered += r.Unanswered;
        all.Lost += r.Lost;
        all.Pushed += r.Pushed;
        all.Refreshes += r.Refreshes;
        all.BytesIn += r.BytesIn;
        all.BytesOut += r.BytesOut;
        all.SkippedTicks += r.SkippedTicks;
        all.Writes += r.Writes;
        all.Latency.Merge(r.Latency);
        if (all.StepIntervals.size() < r.StepIntervals.size())
            all.StepIntervals.resize(r.StepIntervals.size());
        for (std::size_t t = 0; t < r.StepIntervals.size(); ++t)
            all.StepIntervals[t].Merge(r.StepIntervals[t]);
        // Each table is timed by one connection, so on one thread: the others have nothing for it.
        if (all.StepCounts.size() < r.StepCounts.size())
            all.StepCounts.resize(r.StepCounts.size());
        for (std::size_t t = 0; t < r.StepCounts.size(); ++t)
            if (r.StepCounts[t].Ns > all.StepCounts[t].Ns)
                all.StepCounts[t] = r.StepCounts[t];
        if (r.Seconds > 0.0)
            rate += double(r.Requests) / r.Seconds;
        for (const auto& c : r.Complaints)
            if (all.Complaints.size() < MaxComplaints)
                all.Complaints.push_back(c);
    }
    // Windows of the threads differ by microseconds; keep requests over seconds the summed rate.
    if (rate > 0.0)
        all.Seconds = double(all.Requests) / rate;
    return all;
}

} // namespace

TLoadResult RunLoad(const TLoadOptions& Options) {
    // Never more threads than connections, so no run is left empty.
    const int threads = std::clamp(Options.Threads, 1, Options.Connections);
    TShared shared;
    shared.Threads = threads;
    std::vector<std::unique_ptr<TRun>> runs;
    for (int t = 0; t < threads; ++t) {
        // Multiplying before dividing spreads the remainder without gaps: 10 connections on 4
        // threads start at 0, 2, 5 and 7 and give 2, 3, 2 and 3.
        const int first = Options.Connections * t / threads;
        const int next = Options.Connections * (t + 1) / threads;
        runs.push_back(std::make_unique<TRun>(Options, first, next - first, shared));
    }
    std::vector<TLoadResult> results(static_cast<std::size_t>(threads));
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
    {
        // The jthreads join at the end of this block, so results and errors are complete before
        // they are read. Each thread writes only its own slot, which needs no lock.
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                try {
                    results[std::size_t(t)] = runs[std::size_t(t)]->Run();
                } catch (...) {
                    // An exception that left the thread would terminate the program. It is kept
                    // for the caller instead, and Abort stops runs that would wait in setup for
                    // this one.
                    errors[std::size_t(t)] = std::current_exception();
                    shared.Abort = true;
                }
            });
    }
    // The first error in thread order is passed on, and the measurements of the other threads are
    // then dropped.
    for (const auto& e : errors)
        if (e)
            std::rethrow_exception(e);
    return Merge(std::move(results));
}
