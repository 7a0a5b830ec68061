// kestrom-test: threaded
#include "ZelFoundation/ZelThread.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelCrashReporter.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelInvocation.h"
#include "ZelFoundation/ZelNotificationCenter.h"
#include "ZelFoundation/ZelThreadManager.h"
#include "support/ThreadWaits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tavo;
using namespace std::chrono_literals;

#if defined(__SANITIZE_THREAD__)
// Built only under the thread sanitizer, which provides this entry point.
extern "C" void __tsan_ignore_thread_begin();
#endif

namespace {

// Under the thread sanitizer, stops race reports for the calling thread's accesses from here on;
// in other builds it does nothing.
void ignoreThisThreadsRaces()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_begin();
#endif
}

// Polls every millisecond until the predicate holds, and returns false once bound (20 s by
// default) has passed, so a stuck test fails instead of hanging.
template <class Predicate> bool waitFor(Predicate predicate, std::chrono::milliseconds bound = 20s)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Counts crash report files whose name contains ".name." and ends in ".dmz"; the error_code
// overload yields an empty range instead of throwing when the folder is absent, which gives 0.
int reportsNamed(const std::string& name)
{
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(crashReportFolder(), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.find("." + name + ".") != std::string::npos && file.ends_with(".dmz"))
            ++count;
    }
    return count;
}

// A one-shot gate between threads.
class Gate {
public:
    // Stores before notifying so a woken waiter sees true; once opened the gate stays open, and
    // later waits return at once.
    void open()
    {
        _open.store(true);
        _open.notify_all();
    }
    // Blocks only while the value is still false.
    void wait() const { _open.wait(false); }

private:
    std::atomic<bool> _open {false};
};

class TestThread : public ZelThread {
public:
    using ZelThread::handle;
    using ZelThread::hasHandle;
    using ZelThread::pendingRequests;
    using ZelThread::ZelThread;

    // The hooks let each test inject behaviour, including throws, into the lifecycle callbacks;
    // the counters are atomic because the worker writes them while the test thread reads them.
    std::function<void()> startingHook;
    std::function<void()> startedHook;
    std::function<void()> body;
    std::function<void()> terminatedHook;
    std::atomic<bool> stop {false};
    std::atomic<int> startedCalls {0};
    std::atomic<u32> startedOn {0};
    // Stays -1 unless run is entered, because run stores the current state here on entry.
    std::atomic<i32> stateSeenByRun {-1};
    std::atomic<int> stopRequests {0};
    std::atomic<int> terminatedCalls {0};
    std::atomic<int> exceptions {0};
    // Stays -1 until onException runs; it then holds the crash report count at that moment.
    std::atomic<int> reportsWhenHandled {-1};

protected:
    void onStarting() override
    {
        if (startingHook)
            startingHook();
    }
    void onStarted() override
    {
        // Records the kernel id of the thread running onStarted, which is compared with threadId()
        // to show it runs on the new thread.
        startedOn.store(static_cast<u32>(gettid()));
        ++startedCalls;
        if (startedHook)
            startedHook();
    }
    void run() override
    {
        // Records the state as seen from inside run; without a body, run loops until
        // onStopRequested sets stop.
        stateSeenByRun.store(state());
        if (body) {
            body();
            return;
        }
        while (!stop.load())
            std::this_thread::sleep_for(1ms);
    }
    void onStopRequested() override
    {
        ++stopRequests;
        // Sets the flag that the default run loop polls, so requestStop ends the thread.
        stop.store(true);
    }
    void onTerminated() override
    {
        if (terminatedHook)
            terminatedHook();
        ++terminatedCalls;
    }
    void onException(ZelException&) override
    {
        reportsWhenHandled.store(reportsNamed("ZelThread"));
        ++exceptions;
    }
};

// Records the thread notifications about one thread and one manager, in order.
class Recorder : public ZelObject {
public:
    Recorder(ZelObject* thread, ZelObject* manager)
        : _thread(thread)
        , _manager(manager)
    {
        // Observes all six lifecycle notifications with no object filter; record then keeps only
        // those posted by the given thread or manager.
        for (const ZelString* name : {&ZelThreadStartingNotification, &ZelThreadStartedNotification,
                 &ZelThreadFinishedNotification, &ZelThreadTerminatedNotification,
                 &ZelThreadRegisteredNotification, &ZelThreadUnregisteredNotification})
            ZelNotificationCenter::defaultCenter()->addObserver(this, &Recorder::record, *name, nullptr);
    }
    // Unregisters so the centre holds no pointer to a destroyed recorder.
    ~Recorder() override { ZelNotificationCenter::defaultCenter()->removeObserver(this); }

    std::function<void(const ZelNotification&)> extra;

    std::vector<std::string> names() const
    {
        std::lock_guard<std::mutex> guard(_mutex);
        return _names;
    }
    std::vector<intptr_t> infos() const
    {
        std::lock_guard<std::mutex> guard(_mutex);
        return _infos;
    }

private:
    void record(const ZelNotification& n)
    {
        if (n.object() != _thread && n.object() != _manager)
            return;
        {
            std::lock_guard<std::mutex> guard(_mutex);
            std::string name = n.name().toUtf8();
            // Strips the 9-character prefix and the 12-character suffix:
            // "ZelThreadStartedNotification" has 28 characters, so substr(9, 7) gives "Started".
            _names.push_back(name.substr(9, name.size() - 9 - 12)); // between "ZelThread" and "Notification"
            _infos.push_back(n.info());
        }
        // Runs outside the lock because _mutex is not recursive, so extra may call names() without
        // deadlocking.
        if (extra)
            extra(n);
    }

    ZelObject* _thread;
    ZelObject* _manager;
    mutable std::mutex _mutex;
    std::vector<std::string> _names;
    std::vector<intptr_t> _infos;
};

using Names = std::vector<std::string>;

TEST(ZelThreadTest, StartWaitingReturnsOnceRunningAndTheSequenceIsComplete)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    Recorder recorder(&thread, &manager);

    // start(true) returns only after onStarted, so startedCalls is already 1 and the state is
    // Running.
    ASSERT_TRUE(thread.start(true));
    EXPECT_EQ(thread.startedCalls.load(), 1);
    EXPECT_EQ(thread.state(), ZelThread::Running);
    EXPECT_TRUE(thread.isRunning());
    EXPECT_NE(thread.threadId(), 0u);
    // threadId is the worker's kernel id, not the test thread's.
    EXPECT_NE(thread.threadId(), static_cast<u32>(gettid()));
    EXPECT_EQ(thread.startedOn.load(), thread.threadId());
    EXPECT_TRUE(thread.hasHandle());
    EXPECT_EQ(manager.threads(), std::vector<ZelThread*> {&thread});

    thread.requestStop();
    thread.waitUntilFinished();
    EXPECT_EQ(thread.stopRequests.load(), 1);
    EXPECT_EQ(thread.stateSeenByRun.load(), ZelThread::Running);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.state(), ZelThread::Idle);
    EXPECT_EQ(thread.threadId(), 0u);
    EXPECT_FALSE(thread.hasHandle());
    EXPECT_EQ(thread.handle(), pthread_t {});
    EXPECT_EQ(thread.terminatedCalls.load(), 1);
    EXPECT_TRUE(manager.threads().empty());
    // Starting comes before registration and Started after it; Finished follows the return from
    // run, and Terminated comes last, after unregistering.
    EXPECT_EQ(recorder.names(),
        (Names {"Starting", "Registered", "Started", "Finished", "Unregistered", "Terminated"}));
    const intptr_t self = reinterpret_cast<intptr_t>(&thread);
    // Registered and Unregistered carry the thread's address as info; the other four carry 0.
    EXPECT_EQ(recorder.infos(), (std::vector<intptr_t> {0, self, 0, 0, self, 0}));
}

TEST(ZelThreadTest, StartWithoutWaitingMayReturnWhileStarting)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    Gate gate;
    // onStarted blocks on the gate, so start(false) returns while the state is still Starting,
    // which already counts as running.
    thread.startedHook = [&] { gate.wait(); };
    thread.body = [] {};

    ASSERT_TRUE(thread.start(false));
    EXPECT_EQ(thread.state(), ZelThread::Starting);
    EXPECT_TRUE(thread.isRunning());
    gate.open();
    thread.waitUntilFinished();
    // run still sees Running once the gate opens and onStarted returns.
    EXPECT_EQ(thread.stateSeenByRun.load(), ZelThread::Running);
    EXPECT_FALSE(thread.isRunning());
}

TEST(ZelThreadTest, FailingStartingHookCreatesNoThread)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    Recorder recorder(&thread, &manager);
    // A throw from onStarting makes start return false with no handle and no notifications, after
    // onException has been called.
    thread.startingHook = [] { throw ZelException(u"onStarting", 4); };
    const int reportsBefore = reportsNamed("ZelThread");

    EXPECT_FALSE(thread.start(true));
    EXPECT_EQ(thread.exceptions.load(), 1);
    // The crash report is already written when onException runs, so the count is one more than
    // before.
    EXPECT_EQ(thread.reportsWhenHandled.load(), reportsBefore + 1);
    EXPECT_EQ(thread.state(), ZelThread::Idle);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(thread.hasHandle());
    EXPECT_EQ(thread.startedCalls.load(), 0);
    EXPECT_TRUE(recorder.names().empty());
    // Must return at once because no thread exists.
    thread.waitUntilFinished();
}

TEST(ZelThreadTest, ThrowingRunStillRunsTheCleanUp)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    Recorder recorder(&thread, &manager);
    // A throw from run skips Finished, but Unregistered and Terminated still follow.
    thread.body = [] { throw ZelException(u"run", 1); };

    ASSERT_TRUE(thread.start(true));
    thread.waitUntilFinished();
    EXPECT_EQ(thread.exceptions.load(), 1);
    EXPECT_EQ(thread.terminatedCalls.load(), 1);
    EXPECT_EQ(thread.state(), ZelThread::Idle);
    EXPECT_TRUE(manager.threads().empty());
    EXPECT_EQ(recorder.names(), (Names {"Starting", "Registered", "Started", "Unregistered", "Terminated"}));
}

TEST(ZelThreadTest, FailingPrologueSkipsTheMainStep)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    Recorder recorder(&thread, &manager);
    // Throwing from the Registered observer fails the prologue before onStarted, so run is never
    // entered (stateSeenByRun stays -1) and no Started is posted.
    recorder.extra = [](const ZelNotification& n) {
        if (n.name() == ZelThreadRegisteredNotification)
            throw ZelException(u"observer", 2);
    };

    // start waits until the clean-up step has set the state back to idle.
    ASSERT_TRUE(thread.start(true));
    EXPECT_EQ(thread.startedCalls.load(), 0);
    thread.waitUntilFinished();
    EXPECT_EQ(thread.exceptions.load(), 1);
    EXPECT_EQ(thread.stateSeenByRun.load(), -1);
    EXPECT_TRUE(manager.threads().empty());
    EXPECT_EQ(recorder.names(), (Names {"Starting", "Registered", "Unregistered", "Terminated"}));
}

TEST(ZelThreadTest, WaitOnANeverStartedThreadReturnsAtOnce)
{
    // A null manager falls back to the default manager.
    TestThread thread(u"idle", nullptr);
    thread.waitUntilFinished();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(thread.hasHandle());
    EXPECT_EQ(thread.manager(), ZelThreadManager::defaultManager());
}

TEST(ZelThreadTest, RequestStopOnAnIdleThreadDoesNothing)
{
    TestThread thread(u"idle", nullptr);
    // On an idle thread onStopRequested is not called.
    thread.requestStop();
    EXPECT_EQ(thread.stopRequests.load(), 0);
}

TEST(ZelThreadTest, StoppedThreadStartsAgain)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    thread.body = [] {};
    ASSERT_TRUE(thread.start(true));
    // Not waited for: the next start reclaims the ended thread itself.
    ASSERT_TRUE(waitFor([&] { return !thread.isRunning(); }));
    // The second start on the same object succeeds and repeats the whole hook sequence.
    ASSERT_TRUE(thread.start(true));
    thread.waitUntilFinished();
    EXPECT_EQ(thread.startedCalls.load(), 2);
    EXPECT_EQ(thread.terminatedCalls.load(), 2);
}

// The owner saw the thread end (isRunning false) and destroys it at once: by then the last
// hook and notification have returned, so nothing races with the destruction.
TEST(ZelThreadTest, DestroyingAThreadThatStoppedRunningIsSafe)
{
    ZelThreadManager manager(u"M");
    auto* thread = new TestThread(u"worker", &manager);
    thread->body = [] {};
    std::atomic<bool> runningInLastHook {false};
    // The hook sleeps to widen the window, then records isRunning from inside the last hook; that
    // value is expected to be true because isRunning turns false only after the hook returns.
    thread->terminatedHook = [&] {
        std::this_thread::sleep_for(20ms); // widen the window the owner must not slip into
        runningInLastHook.store(thread->isRunning());
    };
    Recorder recorder(thread, &manager);
    ASSERT_TRUE(thread->start(true));
    ASSERT_TRUE(waitFor([&] { return !thread->isRunning(); }));
    EXPECT_TRUE(runningInLastHook.load());
    EXPECT_EQ(recorder.names().back(), "Terminated");
    // Deleting is allowed here because isRunning was false, so Terminated had already been posted.
    delete thread;
}

// Destroying the object while its thread can still touch it fails loudly, wherever the thread
// is; the assertion handler here reports and ends the child process.
TEST(ZelThreadTest, DestroyingARunningThreadFailsAnAssertion)
{
    // The threadsafe style re-runs the test binary for the child, which is needed because the
    // child starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    enum Where { InRun, InLastHook };
    // Both cases delete the object while its thread is held, either inside run or inside
    // onTerminated.
    for (const Where where : {InRun, InLastHook}) {
        SCOPED_TRACE(where == InRun ? "in run" : "in the last hook");
        EXPECT_EXIT(
            {
                *assertionHook() = [](const ZelString&, const ZelString& message, const ZelString&,
                                       const ZelString&, int) {
                    std::fprintf(stderr, "assertion: %s\n", message.toUtf8().c_str());
                    // _Exit skips destructors and atexit handlers, so nothing more runs in the
                    // child after the report.
                    std::_Exit(3);
                };
                ZelThreadManager manager(u"M");
                auto* thread = new TestThread(u"worker", &manager);
                Gate inside;
                std::atomic<bool> release {false};
                if (where == InLastHook) {
                    // An empty body makes run return at once, so the thread is inside onTerminated
                    // when the gate opens.
                    thread->body = [] {};
                    thread->terminatedHook = [&] {
                        inside.open();
                        // Bounded, so that a destructor that waits here does not hang the test.
                        waitFor([&] { return release.load(); }, 5s);
                    };
                } else {
                    // The thread holds in run until release is set, which happens only after
                    // delete returns; the wait is bounded at 5 s.
                    thread->body = [&] {
                        inside.open();
                        waitFor([&] { return release.load(); }, 5s);
                    };
                }
                thread->start(false);
                inside.wait();
                // The destruction races with the thread by construction (the fault under test);
                // the race detector is to let the assertion speak.
                ignoreThisThreadsRaces();
                delete thread;
                release.store(true);
                std::fprintf(stderr, "destroyed\n");
                std::_Exit(0);
            },
            testing::ExitedWithCode(3), "assertion: a running thread must be stopped and waited for");
    }
}

// A thread still at work while the process exits keeps using the default centre and manager:
// they are never destroyed, so exit runs cleanly (a sanitizer would end the child otherwise).
class PostCounter : public ZelObject {
public:
    // Counts posts of "N"; the counter is atomic because posts arrive on the detached thread.
    std::atomic<int> seen {0};
    void count(const ZelNotification&) { ++seen; }
};
// Never deleted, so it is still registered as an observer when the process ends.
PostCounter* exitingCounter = nullptr;

// Registered before the singletons exist, so it runs after anything destroyed at exit: the
// thread must go on posting then.
void watchPostsAfterTheExitDestructors()
{
    // Waits up to 2 s for 100 more posts; at exit time this needs the detached thread to keep
    // posting through the centre and manager after the other exit-time destruction.
    const int before = exitingCounter->seen.load();
    waitFor([&] { return exitingCounter->seen.load() > before + 100; }, 2s);
}

TEST(ZelThreadTest, DefaultCentreAndManagerOutliveTheExit)
{
    // Uses the threadsafe style because the child starts a thread that is still running at exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(watchPostsAfterTheExitDestructors);
            exitingCounter = new PostCounter; // still observing when the process ends
            ZelNotificationCenter::defaultCenter()->addObserver(
                exitingCounter, &PostCounter::count, ZelString(u"N"), nullptr);
            std::thread([] {
                // Loops forever over registering, posting and unregistering, so both singletons
                // are in use whenever exit begins.
                const ZelString name(u"N");
                auto* self = reinterpret_cast<ZelThread*>(exitingCounter);
                for (;;) {
                    ZelThreadManager::defaultManager()->registerThread(self);
                    ZelNotificationCenter::defaultCenter()->postNotification(
                        ZelNotification(name, nullptr, 0));
                    ZelThreadManager::defaultManager()->unregisterThread(self);
                }
            }).detach();
            waitFor([] { return exitingCounter->seen.load() > 100; });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Two owners waiting for the same thread: neither returns before it has ended.
TEST(ZelThreadTest, EveryWaiterReturnsOnlyAfterTheEnd)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    std::atomic<bool> release {false};
    // run holds until release is set, so the waiters stay blocked until then.
    thread.body = [&] { waitFor([&] { return release.load(); }); };
    ASSERT_TRUE(thread.start(true));
    std::atomic<int> returnedWhileRunning {0};
    struct Waiter {
        std::atomic<pid_t> tid {0};
        std::atomic<bool> returned {false};
    } waiters[2];
    // Each waiter records its kernel id and, once waitUntilFinished returns, counts it if the
    // thread was still running.
    auto wait = [&](Waiter& w) {
        w.tid.store(gettid());
        thread.waitUntilFinished();
        if (thread.isRunning())
            ++returnedWhileRunning;
        w.returned.store(true);
    };
    std::thread a(wait, std::ref(waiters[0]));
    std::thread b(wait, std::ref(waiters[1]));
    // Each has either returned or sleeps in its wait before the thread may end.
    for (Waiter& w : waiters) {
        ASSERT_TRUE(waitFor([&] {
            const pid_t tid = w.tid.load();
            // Each waiter must have returned or be reported in state 'S', sleeping, before
            // release, so both are really blocked in the wait when the thread ends.
            return w.returned.load() || (tid != 0 && test::threadState(tid) == 'S');
        }));
    }
    release.store(true);
    a.join();
    b.join();
    // Zero means neither waiter returned before the thread ended.
    EXPECT_EQ(returnedWhileRunning.load(), 0);
}

// Two owners racing to start the same object: one thread, one run.
TEST(ZelThreadTest, ConcurrentStartsStartOneThread)
{
    ZelThreadManager manager(u"M");
    // Runs fifty rounds because each round only samples the race.
    for (int round = 0; round < 50; ++round) {
        TestThread thread(u"worker", &manager);
        std::atomic<int> ready {0};
        std::atomic<int> started {0};
        auto starter = [&] {
            ++ready;
            // Spins until both starters are ready, so the two start calls overlap as closely as
            // possible.
            while (ready.load() < 2) { }
            if (thread.start(true))
                ++started;
        };
        std::thread a(starter);
        std::thread b(starter);
        a.join();
        b.join();
        // Exactly one start wins and the other is refused.
        EXPECT_EQ(started.load(), 1);
        thread.requestStop();
        thread.waitUntilFinished();
        EXPECT_EQ(thread.startedCalls.load(), 1);
        EXPECT_EQ(thread.terminatedCalls.load(), 1);
    }
}

TEST(ZelThreadTest, StartWhileRunningIsRefused)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    ASSERT_TRUE(thread.start(true));
    // A second start on a running thread returns false.
    EXPECT_FALSE(thread.start(true));
    thread.requestStop();
    thread.waitUntilFinished();
    EXPECT_EQ(thread.startedCalls.load(), 1);
}

TEST(ZelThreadTest, PriorityMapping)
{
    struct Row {
        u32 level;
        i32 priorityClass;
        int expected;
    };
    // The rows probe boundaries: with class 0, level 0 gives -2, levels 1 to 49 give -1, 50 to 98
    // give 0, and 99 and up give 1; with class 1 these become 0, 1, 2 and 15; classes 2 and -1
    // give 0 at level 75.
    const Row rows[] = {
        {0, 0, -2},
        {0, 1, 0},
        {1, 0, -1},
        {49, 0, -1},
        {49, 1, 1},
        {50, 0, 0},
        {75, 0, 0},
        {98, 0, 0},
        {50, 1, 2},
        {98, 1, 2},
        {99, 0, 1},
        {100, 0, 1},
        {99, 1, 15},
        {0xFFFFFFFFu, 1, 15},
        {75, 2, 0},
        {75, -1, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ZelThread::relativePriority(row.level, row.priorityClass), row.expected)
            << row.level << ", " << row.priorityClass;
    }
}

TEST(ZelThreadTest, PriorityIsStoredOnlyWithAThreadAndAppliedWhileRunning)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    // Before start the call is not stored: the level stays at its default 50 and the class at 0.
    thread.setPriority(0, 0);
    EXPECT_EQ(thread.priorityLevel(), 50u);
    EXPECT_EQ(thread.priorityClass(), 0);

    errno = 0;
    // errno is cleared first because getpriority can legitimately return -1.
    const int normal = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    ASSERT_EQ(errno, 0);
    ASSERT_TRUE(thread.start(true));
    EXPECT_EQ(thread.priorityLevel(), 50u);
    // With PRIO_PROCESS and a thread id, getpriority reads that one thread's nice value on Linux;
    // an untouched worker has the process value.
    EXPECT_EQ(getpriority(PRIO_PROCESS, thread.threadId()), normal);

    // Lowering needs no privilege, so it is always applied.
    thread.setPriority(0, 0);
    EXPECT_EQ(thread.priorityLevel(), 0u);
    // Level 0 with class 0 is expected to raise the nice value by 10, capped at 19.
    EXPECT_EQ(getpriority(PRIO_PROCESS, thread.threadId()), std::min(normal + 10, 19));
    thread.requestStop();
    thread.waitUntilFinished();
}

TEST(ZelThreadTest, AffinityNeedsARunningThread)
{
    ZelThreadManager manager(u"M");
    TestThread thread(u"worker", &manager);
    // Refused before start because there is no thread to pin.
    EXPECT_FALSE(thread.setAffinityMask(1));

    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    // Finds the first CPU this process may use among the lowest 32, because the mask is built with
    // 1u << cpu.
    while (cpu < 32 && !CPU_ISSET(cpu, &allowed))
        ++cpu;
    ASSERT_LT(cpu, 32);

    ASSERT_TRUE(thread.start(true));
    EXPECT_TRUE(thread.setAffinityMask(1u << cpu));
    cpu_set_t applied;
    ASSERT_EQ(sched_getaffinity(static_cast<pid_t>(thread.threadId()), sizeof applied, &applied), 0);
    // Exactly that one CPU must be set.
    EXPECT_EQ(CPU_COUNT(&applied), 1);
    EXPECT_TRUE(CPU_ISSET(cpu, &applied));
    // An empty mask is refused.
    EXPECT_FALSE(thread.setAffinityMask(0));
    thread.requestStop();
    thread.waitUntilFinished();
    // Refused again after the thread has ended.
    EXPECT_FALSE(thread.setAffinityMask(1u << cpu));
}

TEST(ZelThreadTest, SystemNameIsCutTo15BytesOnACharacterBoundary)
{
    struct Row {
        const char* name;
        const char* expected;
    };
    // Linux thread names hold 15 bytes plus the terminator, and the cut backs off to the last
    // whole UTF-8 character: 14 ASCII bytes plus the two-byte U+00E9 make 16, so the accent is
    // dropped, while 11 bytes plus the four-byte sequence make exactly 15 and fit.
    const Row rows[] = {
        {"Admin client", "Admin client"},
        {"callback_server_dispatcher", "callback_server"},
        {"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"},
        // U+1F600 is one four-byte sequence: bytes 13 to 16 do not fit, and nothing of it is kept.
        {"abcdefghijkl\xF0\x9F\x98\x80", "abcdefghijkl"},
        {"abcdefghijk\xF0\x9F\x98\x80", "abcdefghijk\xF0\x9F\x98\x80"},
    };
    ZelThreadManager manager(u"M");
    for (const Row& row : rows) {
        TestThread thread(ZelString(row.name), &manager);
        std::string seen;
        // Reads the name from inside the thread, where the system name has already been applied.
        thread.body = [&] {
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            seen = buffer;
        };
        ASSERT_TRUE(thread.start(true));
        thread.waitUntilFinished();
        EXPECT_EQ(seen, row.expected);
    }
}

TEST(ZelThreadTest, Texts)
{
    ZelThreadManager manager(u"M");
    TestThread idle(u"w", &manager);
    // The name is quoted and followed by the thread id in parentheses, which is 0 while not
    // running; an empty manager prints "={  }".
    EXPECT_EQ(idle.toString(), ZelString(u"\"w\"(0)"));
    EXPECT_EQ(manager.toString(), ZelString(u"\"M\"={  }"));
}

TEST(ZelThreadTest, DefaultManagerTextListsThreadsInOrderOfRegistration)
{
    TestThread a(u"A", nullptr);
    TestThread b(u"B", nullptr);
    // The default manager lists its threads in registration order, each one in brackets.
    ASSERT_TRUE(a.start(true));
    ASSERT_TRUE(b.start(true));
    const ZelString expected = ZelString::formatted(
        u"\"DefaultManager\"={ [\"A\"(%u)], [\"B\"(%u)] }", a.threadId(), b.threadId());
    EXPECT_EQ(ZelThreadManager::defaultManager()->toString(), expected);
    EXPECT_EQ(a.toString(), ZelString::formatted(u"\"A\"(%u)", a.threadId()));
    a.requestStop();
    b.requestStop();
    a.waitUntilFinished();
    b.waitUntilFinished();
    // Both threads were unregistered after the waits, so the list is empty again.
    EXPECT_EQ(ZelThreadManager::defaultManager()->toString(), ZelString(u"\"DefaultManager\"={  }"));
}

TEST(ZelThreadTest, ManagerRemovesEveryOccurrence)
{
    ZelThreadManager manager(u"M");
    TestThread a(u"A", &manager);
    TestThread b(u"B", &manager);
    manager.registerThread(&a);
    manager.registerThread(&b);
    // a is registered twice, and one unregister removes both entries.
    manager.registerThread(&a);
    manager.unregisterThread(&a);
    EXPECT_EQ(manager.threads(), std::vector<ZelThread*> {&b});
    manager.unregisterThread(&b);
}

TEST(ZelThreadTest, RequestsAreStoredNotPerformed)
{
    struct Receiver : ZelInvocationReceiver {
        int calls = 0;
        void onInvocationStatus(const ZelString&, u32, u32, ZelMemoryStream&) override { ++calls; }
    } receiver;
    TestThread thread(u"w", nullptr);
    ZelInvocation first;
    first.setTarget(u"T");
    first.setSelector(u"one");
    ZelInvocation second;
    second.setTarget(u"T");
    second.setSelector(u"two");
    second.arguments().writeInt32(1, 5);

    // Requests are keyed by id: the second call with id 7 replaces the first, leaving ids 7 and 9;
    // a null receiver is accepted.
    thread.invokeWithResult(7, first, &receiver);
    thread.invokeWithResult(9, first, nullptr);
    thread.invokeWithResult(7, second, &receiver);
    // Changed after storing; the stored request is expected to still read "T.two(5)".
    second.setSelector(u"changed");

    const auto pending = thread.pendingRequests();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending.at(7).requestId, 7u);
    EXPECT_EQ(pending.at(7).invocation.toString(), ZelString(u"T.two(5)"));
    EXPECT_EQ(pending.at(7).receiver, &receiver);
    EXPECT_EQ(pending.at(9).invocation.toString(), ZelString(u"T.one()"));
    EXPECT_EQ(pending.at(9).receiver, nullptr);
    // Nothing was performed, so the receiver was never called.
    EXPECT_EQ(receiver.calls, 0);
}

} // namespace
