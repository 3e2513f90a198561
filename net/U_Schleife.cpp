/*
 * Waits on one epoll set and hands each batch out in a fixed order: sources and due timers as
 * epoll lists them, then deferred work, then the callbacks given to Last, then whatever those
 * deferred. Timers share one timerfd, which is set again whenever the earliest due time changes.
 * Callbacks run on the caller's stack inside RunOnce and may add or cancel timers or queue more
 * work, so the lists are swapped out or searched afresh before a callback runs.
 */
#include "U_Schleife.h"

#include "U_Uhr.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>

TSchleife::TSchleife() {
    FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (FEpoll < 0)
        throw std::system_error(errno, std::generic_category(), "epoll_create1");
    FTimerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    FLastFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    // The addresses of the two descriptor members serve as tags: RunOnce compares data.ptr with
    // them before it treats the pointer as a TQuelle.
    ev.data.ptr = &FTimerFd;
    epoll_event last{};
    last.events = EPOLLIN;
    last.data.ptr = &FLastFd;
    if (FTimerFd < 0 || FLastFd < 0 || ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, FTimerFd, &ev) != 0 ||
        ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, FLastFd, &last) != 0) {
        // Kept before the close calls, which may overwrite errno.
        const int error = errno;
        if (FTimerFd >= 0)
            ::close(FTimerFd);
        if (FLastFd >= 0)
            ::close(FLastFd);
        ::close(FEpoll);
        throw std::system_error(error, std::generic_category(), "timerfd");
    }
}

TSchleife::~TSchleife() {
    ::close(FLastFd);
    ::close(FTimerFd);
    ::close(FEpoll);
}

bool TSchleife::Add(int Fd, unsigned Events, TQuelle* Source) {
    epoll_event ev{};
    ev.events = Events;
    ev.data.ptr = Source;
    return ::epoll_ctl(FEpoll, EPOLL_CTL_ADD, Fd, &ev) == 0;
}

void TSchleife::Modify(int Fd, unsigned Events, TQuelle* Source) {
    epoll_event ev{};
    ev.events = Events;
    ev.data.ptr = Source;
    ::epoll_ctl(FEpoll, EPOLL_CTL_MOD, Fd, &ev);
}

// Events already fetched into RunOnce's array are not withdrawn: the source may still be called
// later in the same batch.
void TSchleife::Remove(int Fd) {
    ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, Fd, nullptr);
}

TSchleife::TTimerId TSchleife::Every(std::int64_t Ms, std::function<void()> Fn) {
    // At least 1, since an interval of 0 marks a timer that runs once.
    const std::int64_t interval = std::max<std::int64_t>(Ms, 1);
    FTimers.push_back({FNextTimer, Protokoll::SteadyMs() + interval, interval, std::move(Fn)});
    Arm();
    return FNextTimer++;
}

TSchleife::TTimerId TSchleife::After(std::int64_t Ms, std::function<void()> Fn) {
    FTimers.push_back({FNextTimer, Protokoll::SteadyMs() + std::max<std::int64_t>(Ms, 0), 0, std::move(Fn)});
    Arm();
    return FNextTimer++;
}

void TSchleife::Cancel(TTimerId Timer) {
    std::erase_if(FTimers, [Timer](const TTimer& t) { return t.Id == Timer; });
    Arm();
}

void TSchleife::Defer(std::function<void()> Fn) {
    FDeferred.push_back(std::move(Fn));
}

// The eventfd and not the deferred list: a window's toolkit only calls
// RunOnce when Fd() is readable.
void TSchleife::Last(std::function<void()> Fn) {
    // One write per filling of the list is enough: the descriptor stays readable until RunOnce
    // reads it, and that same pass takes the whole list.
    if (FLast.empty()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(FLastFd, &one, sizeof one);
    }
    FLast.push_back(std::move(Fn));
}

// The timerfd is set to the earliest due time, absolute, and only when that changed.
void TSchleife::Arm() {
    std::int64_t due = 0;
    for (const TTimer& t : FTimers)
        if (due == 0 || t.Due < due)
            due = t.Due;
    if (due == FArmedFor)
        return;
    FArmedFor = due;
    itimerspec when{};
    if (due > 0) {
        // 0 would disarm: a due time already past fires at once.
        const std::int64_t ms = std::max<std::int64_t>(due, 1);
        // A due time of 1500 ms becomes 1 s and 500000000 ns.
        when.it_value.tv_sec = time_t(ms / 1000);
        when.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    }
    ::timerfd_settime(FTimerFd, TFD_TIMER_ABSTIME, &when, nullptr);
}

void TSchleife::RunTimers() {
    std::uint64_t expirations;
    [[maybe_unused]] const ssize_t n = ::read(FTimerFd, &expirations, sizeof expirations);
    FArmedFor = 0; // the timerfd fired and is disarmed
    const std::int64_t now = Protokoll::SteadyMs();
    // Ids and not iterators, because a callback that adds or cancels a timer can move the vector's
    // elements.
    std::vector<TTimerId> due;
    for (const TTimer& t : FTimers)
        if (t.Due <= now)
            due.push_back(t.Id);
    // A timer may cancel or add timers: each is looked up afresh.
    for (const TTimerId id : due) {
        const auto it =
            std::find_if(FTimers.begin(), FTimers.end(), [id](const TTimer& t) { return t.Id == id; });
        if (it == FTimers.end())
            continue;
        // The callback runs from this local, so it may cancel its own timer or make the vector
        // grow without destroying itself.
        std::function<void()> fn;
        if (it->Interval > 0) {
            // With an interval of 100 and a due time of 1000, a wake-up at 1050 keeps the beat at
            // 1100; one at 1350 finds 1100 past too and goes on from 1450.
            it->Due += it->Interval;
            if (it->Due <= now)
                it->Due = now + it->Interval;
            fn = it->Fn;
        } else {
            fn = std::move(it->Fn);
            FTimers.erase(it);
        }
        fn();
    }
    Arm();
}

void TSchleife::RunOnce(int TimeoutMs) {
    epoll_event events[256];
    int n;
    // Deferred work left from outside a batch must not sit through the wait, so the timeout drops
    // to 0. An interrupted wait is repeated unless the caller asked not to wait; n is then -1 and
    // only deferred work runs.
    do
        n = ::epoll_wait(FEpoll, events, 256, FDeferred.empty() ? TimeoutMs : 0);
    while (n < 0 && errno == EINTR && TimeoutMs != 0);
    ++FWakeups;
    FDispatching = true;
    bool last = false;
    for (int i = 0; i < n; ++i) {
        if (events[i].data.ptr == &FTimerFd) {
            RunTimers();
        } else if (events[i].data.ptr == &FLastFd) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t r = ::read(FLastFd, &count, sizeof count);
            last = true;
        } else {
            static_cast<TQuelle*>(events[i].data.ptr)->Ready(events[i].events);
        }
    }
    RunDeferred();
    if (last) {
        // What these ask for again goes to the next wake-up.
        std::vector<std::function<void()>> fns;
        // Swapped out first: a callback that calls Last again finds the list empty, writes the
        // eventfd and so gets the next wake-up.
        fns.swap(FLast);
        for (auto& fn : fns)
            fn();
        RunDeferred();
    }
    FDispatching = false;
}

void TSchleife::RunDeferred() {
    // Repeats until nothing is left, so work deferred by deferred work still runs in this batch; a
    // callback that defers itself each time would keep the loop here.
    while (!FDeferred.empty()) {
        std::vector<std::function<void()>> deferred;
        deferred.swap(FDeferred);
        for (auto& fn : deferred)
            fn();
    }
}

void TSchleife::Run() {
    FQuit = false;
    while (!FQuit)
        RunOnce(-1);
}
