// The server's event loop without sockets: timers, deferred work, and the
// one descriptor that tells a toolkit when something is due.
#include "U_Schleife.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

bool ReadableWithin(int Fd, int Ms) {
    pollfd p{Fd, POLLIN, 0};
    return ::poll(&p, 1, Ms) == 1;
}

TEST(Schleife, TimersFireOnTheirScheduleUntilCancelled) {
    TSchleife loop;
    std::vector<char> fired;
    const auto every = loop.Every(10, [&] { fired.push_back('e'); });
    loop.After(25, [&] { fired.push_back('a'); });
    while (fired.size() < 4)
        loop.RunOnce(1000);
    loop.Cancel(every);
    const std::size_t seen = fired.size();
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 'a'), 1);
    EXPECT_GE(std::count(fired.begin(), fired.end(), 'e'), 2);
    EXPECT_FALSE(ReadableWithin(loop.Fd(), 60)) << "nothing is due after the cancel";
    loop.RunOnce(0);
    EXPECT_EQ(fired.size(), seen);
}

// What a window relies on: the loop's descriptor turns readable when a
// timer is due, and RunOnce(0) then runs it.
TEST(Schleife, DescriptorIsReadableWhenATimerIsDue) {
    TSchleife loop;
    bool fired = false;
    loop.After(20, [&] { fired = true; });
    EXPECT_FALSE(ReadableWithin(loop.Fd(), 0));
    EXPECT_TRUE(ReadableWithin(loop.Fd(), 2000));
    loop.RunOnce(0);
    EXPECT_TRUE(fired);
}

TEST(Schleife, DeferredWorkRunsAfterTheBatchAndQuitEndsRun) {
    TSchleife loop;
    std::vector<int> order;
    loop.After(0, [&] {
        loop.Defer([&] {
            order.push_back(2);
            loop.Quit();
        });
        order.push_back(1);
    });
    loop.Run();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Work that waits for everyone else: it wakes the loop (a window's toolkit
// sees the descriptor), runs after the timers and the deferred work of that
// wake-up, and what it asks for again goes to the next one.
TEST(Schleife, LastWorkRunsAtTheEndOfTheNextWakeupAndWakesTheLoop) {
    TSchleife loop;
    std::vector<char> order;
    int again = 2;
    std::function<void()> last = [&] {
        order.push_back('l');
        if (--again > 0)
            loop.Last(last);
    };
    loop.Last(last);
    loop.After(0, [&] {
        order.push_back('t');
        loop.Defer([&] { order.push_back('d'); });
    });
    EXPECT_TRUE(ReadableWithin(loop.Fd(), 2000));
    while (order.size() < 3)
        loop.RunOnce(1000);
    EXPECT_EQ(order, (std::vector<char>{'t', 'd', 'l'}));
    EXPECT_TRUE(ReadableWithin(loop.Fd(), 0)) << "asked again: the loop wakes for it";
    loop.RunOnce(0);
    EXPECT_EQ(order.size(), 4u);
    EXPECT_FALSE(ReadableWithin(loop.Fd(), 30)) << "nothing left";
}

} // namespace
