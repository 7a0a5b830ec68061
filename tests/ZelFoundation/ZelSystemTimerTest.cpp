// kestrom-test: threaded
#include "ZelFoundation/ZelSystemTimer.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTickCount.h"
#include "support/ThreadWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto bound = 20s;

// Owner of the timers under test: records every call and lets a test act inside the callback.
class Owner {
public:
    struct Call {
        u32 slot;
        Clock::time_point at;
        std::thread::id thread;
    };

    static void callback(Owner* owner, u32 slot, std::atomic<bool>* active) { owner->fired(slot, active); }
    void member(u32 slot, std::atomic<bool>* active) { fired(slot, active); }

    // Waits until at least n calls were made.
    bool waitForCalls(std::size_t n)
    {
        std::unique_lock<std::mutex> guard(_mutex);
        return _changed.wait_for(guard, bound, [&] { return _calls.size() >= n; });
    }
    std::vector<Call> calls()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        return _calls;
    }

    std::function<void(u32, std::atomic<bool>*)> inside;

private:
    void fired(u32 slot, std::atomic<bool>* active)
    {
        if (inside)
            inside(slot, active);
        std::lock_guard<std::mutex> guard(_mutex);
        _calls.push_back({slot, Clock::now(), std::this_thread::get_id()});
        _changed.notify_all();
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Call> _calls;
};

// A one-shot flag between threads.
class Flag {
public:
    void set()
    {
        _value.store(true);
        _value.notify_all();
    }
    bool isSet() const { return _value.load(); }
    void wait() const { _value.wait(false); }

private:
    std::atomic<bool> _value {false};
};

TEST(ZelSystemTimerTest, InitCountZeroMeansOneSlot)
{
    Owner owner;
    ZelSystemTimer<Owner> timer;
    ASSERT_TRUE(timer.init(&owner, &Owner::callback, 0));
    EXPECT_EQ(timer.slotCount(), 1u);
    ZelSystemTimer<Owner> three;
    ASSERT_TRUE(three.init(&owner, &Owner::callback, 3));
    EXPECT_EQ(three.slotCount(), 3u);
}

TEST(ZelSystemTimerTest, SlotFiresOnceWithItsNumberOnAnotherThread)
{
    Owner owner;
    ZelSystemTimer<Owner> timer;
    ASSERT_TRUE(timer.init(&owner, &Owner::member, 4));
    const auto armed = Clock::now();
    ASSERT_TRUE(timer.start(2, 30, true));
    ASSERT_TRUE(owner.waitForCalls(1));
    const auto calls = owner.calls();
    EXPECT_EQ(calls[0].slot, 2u);
    EXPECT_GE(calls[0].at - armed, 30ms);
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());
    // A fired slot is unarmed: cancelling it has nothing to delete, and it can be armed again.
    EXPECT_TRUE(timer.cancel(2, true));
    ASSERT_TRUE(timer.start(2, 0, false));
    ASSERT_TRUE(owner.waitForCalls(2));
}

TEST(ZelSystemTimerTest, OutOfRangeIndexes)
{
    Owner owner;
    ZelSystemTimer<Owner> unset;
    EXPECT_FALSE(unset.start(0, 10, false));
    EXPECT_FALSE(unset.cancel(0, true));
    unset.cancelAll(true);

    ZelSystemTimer<Owner> timer;
    ASSERT_TRUE(timer.init(&owner, &Owner::callback, 2));
    EXPECT_TRUE(timer.cancel(1, true)); // never armed
    EXPECT_FALSE(timer.cancel(2, true));
    EXPECT_FALSE(timer.start(2, 10, false));
    EXPECT_FALSE(timer.start(0xFFFFFFFFu, 10, false));
}

// Waits, within the bound, until a cancel clears the flag of the running callback.
void holdUntilCancelled(std::atomic<bool>* active)
{
    const auto end = Clock::now() + bound;
    while (active->load() && Clock::now() < end)
        std::this_thread::sleep_for(1ms);
}

TEST(ZelSystemTimerTest, StartingAnArmedSlotMovesItsDeadline)
{
    // Slot 1's first callback holds the queue's thread, so slot 0 cannot fire before it is moved,
    // however slowly this thread runs.
    Owner owner;
    Flag entered;
    Flag release;
    owner.inside = [&](u32 slot, std::atomic<bool>*) {
        if (slot == 1 && !entered.isSet()) {
            entered.set();
            release.wait();
        }
    };
    ZelSystemTimer<Owner> timer;
    ASSERT_TRUE(timer.init(&owner, &Owner::callback, 2));
    ASSERT_TRUE(timer.start(1, 0, false));
    entered.wait();
    ASSERT_TRUE(timer.start(0, 0, false));
    const auto moved = Clock::now();
    ASSERT_TRUE(timer.start(0, 400, false));
    release.set();
    // A second timer armed beside the first would fire at once and be the second call.
    ASSERT_TRUE(owner.waitForCalls(2));
    EXPECT_EQ(owner.calls()[1].slot, 0u);
    EXPECT_GE(owner.calls()[1].at - moved, 400ms);

    // And earlier: an hour becomes at once.
    ASSERT_TRUE(timer.start(0, 3600000, false));
    ASSERT_TRUE(timer.start(0, 0, false));
    ASSERT_TRUE(owner.waitForCalls(3));
    EXPECT_EQ(owner.calls().size(), 3u);
}

TEST(ZelSystemTimerTest, CancelledSlotNeverCalls)
{
    // Slot 2's first callback holds the queue's thread until slot 2 itself is cancelled: slots 0
    // and 1 fall due meanwhile, and only their cancellation keeps them from firing.
    Owner owner;
    Flag entered;
    owner.inside = [&](u32 slot, std::atomic<bool>* active) {
        if (slot == 2 && !entered.isSet()) {
            entered.set();
            holdUntilCancelled(active);
        }
    };
    ZelSystemTimer<Owner> timer;
    ASSERT_TRUE(timer.init(&owner, &Owner::callback, 3));
    ASSERT_TRUE(timer.start(2, 0, false));
    entered.wait();
    ASSERT_TRUE(timer.start(0, 0, false));
    ASSERT_TRUE(timer.start(1, 0, true));
    EXPECT_TRUE(timer.cancel(0, false));
    // Slot 1 by the number it was armed with, then slot 2, waiting for its callback.
    timer.cancelAll(true);
    EXPECT_EQ(owner.calls().size(), 1u);
    // Slots 0 and 1 fell due before this arming: had they survived, they would fire first.
    ASSERT_TRUE(timer.start(2, 0, false));
    ASSERT_TRUE(owner.waitForCalls(2));
    const auto calls = owner.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].slot, 2u);
    EXPECT_EQ(calls[1].slot, 2u);
}

TEST(ZelSystemTimerTest, DestroyingWithArmedSlotsNeverCalls)
{
    // As above, slot 2 holds the queue's thread until the destructor cancels it.
    Owner owner;
    Flag entered;
    owner.inside = [&](u32 slot, std::atomic<bool>* active) {
        if (slot == 2) {
            entered.set();
            holdUntilCancelled(active);
        }
    };
    {
        ZelSystemTimer<Owner> timer;
        ASSERT_TRUE(timer.init(&owner, &Owner::callback, 3));
        ASSERT_TRUE(timer.start(2, 0, false));
        entered.wait();
        ASSERT_TRUE(timer.start(0, 0, false));
        ASSERT_TRUE(timer.start(1, 0, true));
    }
    // The destructor waited for slot 2's callback, and slots 0 and 1 never fired.
    const auto calls = owner.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, 2u);
}

TEST(ZelSystemTimerTest, CancelWithWaitReturnsAfterTheRunningCallback)
{
    Owner owner;
    Flag entered;
    Flag release;
    std::atomic<bool> ended {false};
    owner.inside = [&](u32, std::atomic<bool>*) {
        entered.set();
        release.wait();
        ended.store(true);
    };
    ZelSystemTimer<Owner> timer;
    ASSERT_TRUE(timer.init(&owner, &Owner::callback, 1));
    ASSERT_TRUE(timer.start(0, 0, false));
    entered.wait();

    std::atomic<bool> endedWhenCancelled {false};
    std::atomic<pid_t> cancellerTid {0};
    Flag cancelled;
    std::thread canceller([&] {
        cancellerTid.store(gettid());
        EXPECT_TRUE(timer.cancel(0, true));
        endedWhenCancelled.store(ended.load());
        cancelled.set();
    });
    // The canceller is blocked in its wait, not merely slow to start.
    ASSERT_TRUE(Tavo::test::waitUntil([&] { return cancellerTid.load() != 0; }, bound));
    EXPECT_TRUE(Tavo::test::waitUntilAsleep(cancellerTid.load(), bound));
    EXPECT_FALSE(cancelled.isSet());
    release.set();
    canceller.join();
    EXPECT_TRUE(endedWhenCancelled.load());
}

TEST(ZelSystemTimerTest, CancelClearsTheActiveFlagOfARunningCallback)
{
    Owner owner;
    Flag entered;
    std::atomic<bool> sawCancel {false};
    owner.inside = [&](u32, std::atomic<bool>* active) {
        EXPECT_TRUE(active->load());
        entered.set();
        const auto end = Clock::now() + bound;
        while (active->load() && Clock::now() < end)
            std::this_thread::sleep_for(1ms);
        sawCancel.store(!active->load());
    };
    ZelSystemTimer<Owner> timer;
    ASSERT_TRUE(timer.init(&owner, &Owner::callback, 1));
    ASSERT_TRUE(timer.start(0, 0, false));
    entered.wait();
    EXPECT_TRUE(timer.cancel(0, false));
    ASSERT_TRUE(owner.waitForCalls(1));
    EXPECT_TRUE(sawCancel.load());
}

TEST(ZelSystemTimerTest, CallbackMayCancelWithWaitAndRearmItsOwnSlot)
{
    Owner owner;
    ZelSystemTimer<Owner> timer;
    std::atomic<int> round {0};
    owner.inside = [&](u32 slot, std::atomic<bool>*) {
        const int r = ++round;
        // Waiting for itself would never end.
        EXPECT_TRUE(timer.cancel(slot, true));
        timer.cancelAll(true);
        if (r == 1) {
            EXPECT_TRUE(timer.start(slot, 10, true));
        }
    };
    ASSERT_TRUE(timer.init(&owner, &Owner::callback, 2));
    ASSERT_TRUE(timer.start(1, 0, true));
    ASSERT_TRUE(owner.waitForCalls(2));
    EXPECT_EQ(owner.calls()[1].slot, 1u);
    // The re-armed timer belonged to the slot: a cancel afterwards has nothing left to stop.
    EXPECT_TRUE(timer.cancel(1, true));
    EXPECT_EQ(round.load(), 2);
}

// True once the thread tid has ended (the kernel removes its task entry when it exits).
bool threadEnds(pid_t tid)
{
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    const auto end = Clock::now() + bound;
    while (std::filesystem::exists(task)) {
        if (Clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A queue destroyed from its own callback: its thread still ends cleanly after the callback
// (the sanitizer would catch it locking freed memory).
TEST(ZelTimerQueueTest, DestroyedFromItsOwnCallback)
{
    struct Context {
        ZelTimerQueue* queue;
        std::atomic<pid_t> tid {0};
    } context {new ZelTimerQueue};
    ASSERT_NE(context.queue->createTimer(
                  [](void* parameter, ZelTimerQueue::Timer) {
                      auto* c = static_cast<Context*>(parameter);
                      delete c->queue;
                      c->tid.store(gettid());
                      c->tid.notify_all();
                  },
                  &context, 0),
        0u);
    context.tid.wait(0);
    EXPECT_TRUE(threadEnds(context.tid.load()));
}

// The same for a timer destroyed, or re-initialised, from one of its callbacks.
TEST(ZelSystemTimerTest, DestroyedOrReinitialisedFromItsOwnCallback)
{
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "re-initialised");
        Owner owner;
        auto* timer = new ZelSystemTimer<Owner>;
        std::atomic<pid_t> tid {0};
        owner.inside = [&](u32 slot, std::atomic<bool>*) {
            if (slot != 0)
                return;
            if (destroy)
                delete timer;
            else
                EXPECT_TRUE(timer->init(&owner, &Owner::callback, 2));
            tid.store(gettid());
        };
        ASSERT_TRUE(timer->init(&owner, &Owner::callback, 1));
        ASSERT_TRUE(timer->start(0, 0, false));
        ASSERT_TRUE(owner.waitForCalls(1));
        EXPECT_TRUE(threadEnds(tid.load()));
        if (!destroy) {
            // The new slots work on a thread of their own.
            ASSERT_TRUE(timer->start(1, 0, false));
            ASSERT_TRUE(owner.waitForCalls(2));
            EXPECT_EQ(owner.calls()[1].slot, 1u);
            delete timer;
        }
    }
}

TEST(ZelSystemTimerTest, CallbackWithoutOwnerGoesToTheAssertionHook)
{
    static std::mutex mutex;
    static std::condition_variable changed;
    static std::optional<std::pair<std::string, std::string>> seen;
    static std::atomic<int> calls {0};
    const ZelAssertionHandler previous = *assertionHook();
    *assertionHook()
        = [](const ZelString& expression, const ZelString& message, const ZelString&, const ZelString&, int) {
              std::lock_guard<std::mutex> guard(mutex);
              seen.emplace(expression.toUtf8(), message.toUtf8());
              changed.notify_all();
          };
    {
        ZelSystemTimer<Owner> timer;
        ASSERT_TRUE(timer.init(
            nullptr, [](Owner*, u32, std::atomic<bool>*) { ++calls; }, 1));
        ASSERT_TRUE(timer.start(0, 0, false));
        std::unique_lock<std::mutex> guard(mutex);
        EXPECT_TRUE(changed.wait_for(guard, bound, [] { return seen.has_value(); }));
    }
    *assertionHook() = previous;
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->first, "owner != NULL && pfunc != NULL");
    EXPECT_EQ(seen->second, "member function pointer is not valid");
}

TEST(ZelSystemTimerTest, ManySlotsFireInDeadlineOrder)
{
    Owner owner;
    ZelSystemTimer<Owner> timer;
    ASSERT_TRUE(timer.init(&owner, &Owner::callback, 5));
    // Deadlines 200 ms apart: arming them all may take that long before the order could change.
    const u32 due[] = {600, 200, 800, 0, 400};
    for (u32 i = 0; i < 5; ++i)
        ASSERT_TRUE(timer.start(i, due[i], false));
    ASSERT_TRUE(owner.waitForCalls(5));
    std::vector<u32> order;
    for (const auto& call : owner.calls())
        order.push_back(call.slot);
    EXPECT_EQ(order, (std::vector<u32> {3, 1, 4, 0, 2}));
}

u32 fixedTicks()
{
    return 0xFFFFFFF0u;
}

TEST(ZelTickCountTest, MonotonicMillisecondsTruncatedAndInjectable)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const u32 expected
        = static_cast<u32>(static_cast<u64>(now.tv_sec) * 1000u + static_cast<u64>(now.tv_nsec) / 1000000u);
    const u32 ticks = tickCount();
    EXPECT_LE(static_cast<u32>(ticks - expected), 1000u);

    setTickSource(&fixedTicks);
    EXPECT_EQ(tickCount(), 0xFFFFFFF0u);
    setTickSource(nullptr);
    EXPECT_LE(static_cast<u32>(tickCount() - expected), 1000u);
}

} // namespace
