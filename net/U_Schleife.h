// The server's event loop: one epoll set for every descriptor and a
// timerfd for the timers, so that the one descriptor Fd() is readable
// whenever anything is due. The headless server waits in Run itself; a
// window hands Fd() to its toolkit and calls RunOnce(0) when it is readable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TSchleife {
public:
    // What a descriptor's readiness is reported to.
    class TQuelle {
    public:
        // Events are epoll's (EPOLLIN, EPOLLOUT, EPOLLHUP, ...).
        virtual void Ready(unsigned Events) = 0;

    protected:
        ~TQuelle() = default;
    };
    using TTimerId = std::uint64_t;

    // Throws std::system_error when the kernel grants no epoll set or timerfd.
    TSchleife();
    ~TSchleife();
    TSchleife(const TSchleife&) = delete;
    TSchleife& operator=(const TSchleife&) = delete;

    int Fd() const { return FEpoll; }

    // Watches Fd for Events; false (errno set) when epoll refuses. Source
    // must stay valid until Remove or until the descriptor is closed.
    bool Add(int Fd, unsigned Events, TQuelle* Source);
    void Modify(int Fd, unsigned Events, TQuelle* Source);
    void Remove(int Fd);

    // Fn every Ms milliseconds, first after Ms; a late wake-up skips ticks
    // instead of running them in a burst.
    TTimerId Every(std::int64_t Ms, std::function<void()> Fn);
    // Fn once, after Ms.
    TTimerId After(std::int64_t Ms, std::function<void()> Fn);
    void Cancel(TTimerId Timer);

    // Fn once the current batch of events is handled (or after the next one).
    void Defer(std::function<void()> Fn);
    // Fn in the next wake-up, after every source and everything deferred in
    // it: work that may wait for everyone else's. The loop wakes for it at
    // once, so Fn can hand out one piece and ask again.
    void Last(std::function<void()> Fn);

    // Handles what is ready, waiting at most TimeoutMs for it (-1: until
    // something is; 0: not at all).
    void RunOnce(int TimeoutMs);
    // RunOnce until Quit.
    void Run();
    // From a handler or timer: Run returns after the current batch.
    void Quit() { FQuit = true; }

    // Batches handled so far: a source takes one turn in each.
    std::uint64_t Wakeups() const { return FWakeups; }
    // True while RunOnce hands out a batch: a source may still be called.
    bool Dispatching() const { return FDispatching; }

private:
    struct TTimer {
        TTimerId Id;
        std::int64_t Due;      // steady clock, ms
        std::int64_t Interval; // 0: once
        std::function<void()> Fn;
    };
    void RunTimers();
    void RunDeferred();
    void Arm();

    int FEpoll = -1;
    int FTimerFd = -1;
    int FLastFd = -1;           // an eventfd, readable while FLast holds something
    std::int64_t FArmedFor = 0; // the due time the timerfd is set to, 0 for none
    std::vector<TTimer> FTimers;
    std::vector<std::function<void()>> FDeferred;
    std::vector<std::function<void()>> FLast;
    TTimerId FNextTimer = 1;
    std::uint64_t FWakeups = 0;
    bool FQuit = false;
    bool FDispatching = false;
};
