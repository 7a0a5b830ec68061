// kestrom-test: threaded
// Worker slots: bounded stops, a stop request per thread, and joins that leave nothing behind.
#include "App/core/AppWorker.h"
#include <gtest/gtest.h>
#include <semaphore>

using namespace Tavo::Kestrom;
using namespace std::chrono_literals;

// A stop that times out returns false and running() turns false, yet the thread keeps going until
// it finishes on its own. joinAll still waits for that thread.
TEST(AppWorkerTest, AStopThatTimesOutLeavesTheThreadToEndOnItsOwn)
{
    std::binary_semaphore release(0);
    std::atomic<bool> firstSawStop {false};
    std::atomic<bool> secondStartedStopped {true};
    AppWorker worker;
    worker.start([&](std::stop_token token) {
        release.acquire();
        firstSawStop = token.stop_requested();
    });
    EXPECT_TRUE(worker.running());
    // The first thread is blocked on release, so it cannot end within 20 ms. stop therefore
    // returns false.
    EXPECT_FALSE(worker.stop(20ms));
    EXPECT_FALSE(worker.running());

    // The next thread of the slot does not inherit the old one's stop request.
    std::binary_semaphore started(0);
    worker.start([&](std::stop_token token) {
        secondStartedStopped = token.stop_requested();
        started.release();
        // sleepFor returns true after a full sleep and false once a stop is requested, so this
        // loop ends only on a stop.
        while (AppWorker::sleepFor(token, 10s)) { }
    });
    started.acquire();
    EXPECT_FALSE(secondStartedStopped);
    EXPECT_TRUE(worker.running());

    release.release();
    // Releasing the abandoned first thread lets it finish. joinAll then waits for it as well as
    // the second thread. firstSawStop being true shows the old thread kept its own stop request.
    worker.joinAll();
    EXPECT_TRUE(firstSawStop);
    EXPECT_FALSE(worker.running());
}

TEST(AppWorkerTest, StartIfStoppedStartsOnlyWhenNothingRuns)
{
    AppWorker worker;
    std::atomic<int> runs {0};
    std::binary_semaphore done(0);
    EXPECT_TRUE(worker.startIfStopped([&](std::stop_token token) {
        ++runs;
        while (AppWorker::sleepFor(token, 10s)) { }
    }));
    EXPECT_FALSE(worker.startIfStopped([&](std::stop_token) { ++runs; }));
    // The running thread sleeps in sleepFor, which returns false on the stop request. The stop
    // with no argument therefore succeeds.
    EXPECT_TRUE(worker.stop());
    EXPECT_TRUE(worker.startIfStopped([&](std::stop_token) {
        ++runs;
        done.release();
    }));
    done.acquire();
    worker.joinAll();
    // Two runs, because the second startIfStopped was refused while the first thread ran.
    EXPECT_EQ(runs, 2);
}

TEST(AppWorkerTest, ASleepEndsWhenTheStopIsRequested)
{
    std::stop_source source;
    std::thread stopper([&] { source.request_stop(); });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(AppWorker::sleepFor(source.get_token(), 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s);
    stopper.join();
    // A default token has no stop state, so the sleep runs its whole 1 ms and returns true.
    EXPECT_TRUE(AppWorker::sleepFor(std::stop_token {}, 1ms));
}
