// The process-wide session-handle counter: start, wrap, skipping handles still held, and
// distinct handles across threads.
// kestrom-test: threaded
#include "Quarn/Ostrel/SessionHandleCounter.h"
#include "Quarn/Ostrel/ChannelHandleMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace Tavo;

namespace {

// Must stay the first test of this program: nothing has drawn a handle yet.
TEST(SessionHandleCounterTest, FirstHandlesOfTheProcessAre1000And1001)
{
    // next() draws from one counter shared by the whole process and the first draw is 1000, so any
    // earlier test that drew a handle would shift both expected values.
    EXPECT_EQ(SessionHandleCounter::next(), 1000);
    EXPECT_EQ(SessionHandleCounter::next(), 1001);
}

TEST(SessionHandleCounterTest, WrapsFromTheLargestHandleBackTo1000)
{
    // Each case seeds the counter, then lists the handles next() must return in order. Seeded at
    // 0x7FFFFFFD it yields 0x7FFFFFFD, then 0x7FFFFFFE, then wraps to 1000, so 0x7FFFFFFF itself
    // is never handed out.
    const struct {
        i32 counter;
        std::vector<i32> handles;
    } cases[] = {
        {0x7FFFFFFD, {0x7FFFFFFD, 0x7FFFFFFE, 1000, 1001}},
        {0x7FFFFFFF, {1000, 1001, 1002}},
    };
    for (const auto& c : cases) {
        SessionHandleCounter::setCounterForTesting(c.counter);
        for (i32 expected : c.handles)
            EXPECT_EQ(SessionHandleCounter::next(), expected);
    }
}

TEST(SessionHandleCounterTest, AllocationSkipsHandlesTheMapStillHolds)
{
    // Slots 0, 3 and 1 hold 1000, 1001 and 1003, leaving 1002 as the first free handle after the
    // wrap.
    ChannelHandleMap map(4);
    map.add(0, 1000);
    map.add(3, 1001);
    map.add(1, 1003);
    // Seeded at the top, the next draw wraps to 1000. allocate passes over 1000 and 1001, which
    // the map holds, and returns 1002. The following call skips the held 1003 and returns 1004.
    SessionHandleCounter::setCounterForTesting(0x7FFFFFFF);
    EXPECT_EQ(SessionHandleCounter::allocate(map), 1002);
    EXPECT_EQ(SessionHandleCounter::allocate(map), 1004);
    // Removing slot 0 frees 1000, so a counter reseeded at 1000 hands it out straight away.
    map.remove(0);
    SessionHandleCounter::setCounterForTesting(1000);
    EXPECT_EQ(SessionHandleCounter::allocate(map), 1000);
}

TEST(SessionHandleCounterTest, ThreadsDrawDistinctHandles)
{
    // The 4000 draws cross the wrap: 500 handles from 0x7FFFFFFF-500 up to 0x7FFFFFFE, then 3500
    // from 1000 up to 4499.
    SessionHandleCounter::setCounterForTesting(0x7FFFFFFF - 500);
    constexpr int threads = 4;
    constexpr int perThread = 1000;
    std::vector<std::vector<i32>> drawn(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Each thread appends only to its own drawn[t], so the vectors need no lock. next() is the
        // only shared state.
        workers.emplace_back([&drawn, t] {
            for (int i = 0; i < perThread; ++i)
                drawn[t].push_back(SessionHandleCounter::next());
        });
    }
    for (std::thread& w : workers)
        w.join();
    std::vector<i32> all;
    for (const auto& d : drawn)
        all.insert(all.end(), d.begin(), d.end());
    std::sort(all.begin(), all.end());
    // Once sorted, any duplicate sits next to its twin, so adjacent_find returns end only if every
    // handle is distinct.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.front(), 1000);
    EXPECT_EQ(all.back(), 0x7FFFFFFE);
    EXPECT_EQ(std::count(all.begin(), all.end(), 0x7FFFFFFF), 0);
}

} // namespace
