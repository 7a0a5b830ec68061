// kestrom-test: threaded
#include "ZelFoundation/ZelMutex.h"
#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelLock.h"
#include "ZelFoundation/ZelLockGuard.h"
#include "ZelFoundation/ZelMutexGuard.h"
#include "ZelFoundation/ZelStringConversionLock.h"
#include "support/ThreadWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Tavo;
using namespace std::chrono_literals;

namespace {

// Reports in the crash folder whose name part is exactly `name`.
int reportsNamed(const std::string& name)
{
    // Counts files whose names contain ".name." and end in ".dmz"; the error_code overload makes a
    // missing folder count as zero.
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(crashReportFolder(), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.find("." + name + ".") != std::string::npos && file.ends_with(".dmz"))
            ++count;
    }
    return count;
}

template <class Predicate> bool waitFor(Predicate predicate, std::chrono::milliseconds bound = 20s)
{
    // Polls every 5 ms until the predicate holds or the bound passes; after a final sleep the
    // predicate is checked once more.
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Runs lockUnlock on another thread; true when it completes within the bound (the lock was free).
bool completesOnAnotherThread(std::function<void()> lockUnlock)
{
    // The flag is shared and lockUnlock is captured by value, so a detached thread can still use
    // both after this function returns.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([lockUnlock, done] {
        lockUnlock();
        done->store(true);
    });
    const bool ok = waitFor([&] { return done->load(); }, 10s);
    // A thread stuck on a held lock cannot be joined without hanging the test, so it is detached
    // and reported as not completed.
    if (ok)
        t.join();
    else
        t.detach();
    return ok;
}

class ZelMutexTest : public ::testing::Test {
protected:
    // A 100 ms slice makes the watched kind report quickly; TearDown sets a 30-minute slice so
    // later tests produce no reports.
    void SetUp() override { ZelMutex::setWatchdogSlice(100ms); }
    void TearDown() override { ZelMutex::setWatchdogSlice(30min); }
};

TEST_F(ZelMutexTest, WatchedWaiterReportsEverySliceAndStillGetsTheLock)
{
    ZelMutex mutex(true);
    mutex.lock();

    std::atomic<int> waiterTid {0};
    std::atomic<bool> acquired {false};
    std::thread waiter([&] {
        waiterTid.store(static_cast<int>(gettid()));
        mutex.lock();
        acquired.store(true);
        mutex.unlock();
    });
    ASSERT_TRUE(waitFor([&] { return waiterTid.load() != 0; }));
    // The report name carries the waiter's kernel thread id, which is why the thread publishes
    // gettid().
    const std::string name = "ZelMutex(" + std::to_string(waiterTid.load()) + ")";

    // Two reports prove the waiter reported again at each new slice while the lock was still held.
    ASSERT_TRUE(waitFor([&] { return reportsNamed(name) >= 2; }));
    EXPECT_FALSE(acquired.load());
    mutex.unlock();
    waiter.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_GE(reportsNamed(name), 2);
}

TEST_F(ZelMutexTest, LightKindNeverReports)
{
    ZelMutex mutex(false);
    mutex.lock();
    std::atomic<int> waiterTid {0};
    std::thread waiter([&] {
        waiterTid.store(static_cast<int>(gettid()));
        mutex.lock();
        mutex.unlock();
    });
    ASSERT_TRUE(waitFor([&] { return waiterTid.load() != 0; }));
    // Waits five slices, long enough that the watched kind would have reported.
    std::this_thread::sleep_for(5 * 100ms);
    mutex.unlock();
    waiter.join();
    EXPECT_EQ(reportsNamed("ZelMutex(" + std::to_string(waiterTid.load()) + ")"), 0);
}

// Three locks and two unlocks still exclude another thread; the third unlock frees the mutex.
TEST_F(ZelMutexTest, RecursiveLockNeedsAsManyUnlocks)
{
    // The same recursion rules are checked for both kinds.
    for (bool kernel : {true, false}) {
        SCOPED_TRACE(kernel ? "watched" : "light");
        ZelMutex mutex(kernel);
        mutex.lock();
        mutex.lock();
        mutex.lock();
        mutex.unlock();
        mutex.unlock();

        std::atomic<int> waiterTid {0};
        std::atomic<bool> acquired {false};
        std::thread waiter([&] {
            waiterTid.store(static_cast<int>(gettid()));
            mutex.lock();
            acquired.store(true);
            mutex.unlock();
        });
        ASSERT_TRUE(waitFor([&] { return waiterTid.load() != 0; }));
        if (kernel) {
            // A report proves the waiter waited a whole slice while one level was still held.
            ASSERT_TRUE(waitFor(
                [&] { return reportsNamed("ZelMutex(" + std::to_string(waiterTid.load()) + ")") >= 1; }));
        } else {
            // The waiter sleeps on the lock, not merely slow to reach it.
            EXPECT_TRUE(Tavo::test::waitUntilAsleep(waiterTid.load(), 20s));
        }
        EXPECT_FALSE(acquired.load());
        mutex.unlock();
        waiter.join();
        EXPECT_TRUE(acquired.load());
    }
}

// An owner that ends while holding the watched kind (twice) leaves it to the next waiter exactly
// once: one unlock frees it for everybody else.
TEST_F(ZelMutexTest, AbandonedWatchedMutexIsTakenOverOnce)
{
#if defined(__SANITIZE_THREAD__)
    // The test is skipped under the thread sanitizer because the owner below ends while still
    // holding the mutex.
    GTEST_SKIP() << "the thread sanitizer does not model a robust mutex changing owner";
#endif
    // The mutex is static so the lambdas can reach it without captures.
    static ZelMutex mutex(true);
    // The owner locks twice and ends without unlocking, leaving the mutex abandoned.
    std::thread owner([] {
        mutex.lock();
        mutex.lock();
    });
    owner.join();

    // The main thread takes the abandoned mutex over, and a single unlock frees it despite the
    // owner's two levels.
    mutex.lock();
    mutex.unlock();
    EXPECT_TRUE(completesOnAnotherThread([] {
        mutex.lock();
        mutex.unlock();
    }));
}

TEST_F(ZelMutexTest, GuardsReleaseWhenLeftByAnException)
{
    // These are static so the captureless lambdas below can lock them.
    static ZelMutex watched(true);
    static ZelMutex light(false);
    static ZelLock lock;

    // All three guards are destroyed during unwinding, and each must release its lock.
    EXPECT_THROW(
        {
            ZelMutexGuard a(&watched);
            ZelMutexGuard b(&light);
            ZelLockGuard c(&lock);
            throw ZelException(u"x");
        },
        ZelException);

    EXPECT_TRUE(completesOnAnotherThread([] {
        watched.lock();
        watched.unlock();
    }));
    EXPECT_TRUE(completesOnAnotherThread([] {
        light.lock();
        light.unlock();
    }));
    EXPECT_TRUE(completesOnAnotherThread([] {
        lock.lock();
        lock.unlock();
    }));
}

TEST_F(ZelMutexTest, LockGuardGoesThroughTheInterface)
{
    // Counts the virtual calls to prove that ZelLockGuard locks and unlocks only through the
    // interface.
    struct Counting : ZelAutoLockable {
        int locks = 0;
        int unlocks = 0;
        void lock() override { ++locks; }
        void unlock() override { ++unlocks; }
    } counting;
    {
        ZelLockGuard guard(&counting);
        EXPECT_EQ(counting.locks, 1);
        EXPECT_EQ(counting.unlocks, 0);
    }
    EXPECT_EQ(counting.unlocks, 1);
}

TEST_F(ZelMutexTest, LockExcludesOtherThreads)
{
    ZelLock lock;
    ZelMutex watched(true);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                ZelLockGuard g(&lock);
                ZelMutexGuard m(&watched);
                ++counter;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // 4 threads × 2000 increments = 8000; any lost increment would show that the locks failed to
    // exclude each other.
    EXPECT_EQ(counter, 8000);
}

TEST_F(ZelMutexTest, StringConversionLockIsALightRecursiveMutex)
{
    // Each call returns the same object, and the two nested guards on it succeed only because it
    // is recursive.
    ZelMutex& lock = stringConversionLock();
    EXPECT_FALSE(lock.isKernel());
    EXPECT_EQ(&lock, &stringConversionLock());
    ZelMutexGuard outer(&lock);
    ZelMutexGuard inner(&lock);
}

} // namespace
