#pragma once
// A named object that owns one operating-system thread at a time and runs the subclass's run()
// on it between a fixed sequence of hooks and notifications, each step as a protected call.
// Stopping is cooperative: no thread is ever killed.
// Threads: any thread may call the public members; start, waitUntilFinished and the destructor
// meet under _threadMutex (guards _thread); the rest are atomics or under their own lock. The
// object must outlive its thread: owners stop and wait in their own destructor.
#include "ZelFoundation/ZelInvocation.h"
#include "ZelFoundation/ZelLock.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace Tavo {

class ZelThreadManager;

// Posted to the default notification centre with the thread as object and info 0. The names
// are never destroyed: threads may post them while the process exits.
extern const ZelString& ZelThreadStartingNotification;
extern const ZelString& ZelThreadStartedNotification;
extern const ZelString& ZelThreadFinishedNotification;
extern const ZelString& ZelThreadTerminatedNotification;
// Posted by a thread manager with the manager as object and the thread's address as info.
extern const ZelString& ZelThreadRegisteredNotification;
extern const ZelString& ZelThreadUnregisteredNotification;

class ZelThread : public ZelObject {
public:
    enum State : i32 { Idle = 0, Starting = 1, Running = 2, Finished = 5 };

    // A null manager means the default manager.
    explicit ZelThread(const ZelString& name, ZelThreadManager* manager = nullptr);
    ZelThread(const ZelThread&) = delete;
    ZelThread& operator=(const ZelThread&) = delete;
    // Destroying the object while its thread still runs (its last hook included) is a caller
    // error and fails an assertion: the owner calls requestStop and waitUntilFinished in its
    // own destructor, before its part of the object is gone.
    ~ZelThread() override;

    // Runs onStarting on the caller, then creates the thread. With waitRunning, returns once the
    // thread has run onStarted and is running (or has already ended). False when onStarting
    // failed, the thread could not be created, or the thread is still running; of concurrent
    // calls only one starts a thread.
    bool start(bool waitRunning);
    // Calls onStopRequested on the caller while the thread is running; run must notice it.
    void requestStop();
    // Returns once the thread has ended, hooks and notifications included, and forgets it, for
    // every caller at once. At once when no thread was started or when called from the thread
    // itself.
    void waitUntilFinished();
    // From start until the thread's last hook and notification have returned.
    bool isRunning() const;

    // level 0 to 100, priorityClass 1 for the raised scale. Only while a thread is recorded:
    // stores the values and applies them to a running thread (best effort: raising a priority
    // needs privileges).
    void setPriority(u32 level, i32 priorityClass);
    // Bits 0 to 31 are processors 0 to 31. False without a running thread or when refused.
    bool setAffinityMask(u32 mask);

    // The relative priority of (level, class) on the scale -2 lowest, -1 below normal, 0 normal,
    // 1 above normal, 2 highest, 15 time critical.
    static int relativePriority(u32 level, i32 priorityClass);

    const ZelString& name() const { return _name; }
    u32 threadId() const { return _threadId.load(); }
    i32 state() const { return _state.load(); }
    u32 priorityLevel() const { return _priorityLevel.load(); }
    i32 priorityClass() const { return _priorityClass.load(); }
    ZelThreadManager* manager() const { return _manager; }

    // Stores a copy of the request for the subclass instead of performing it; a request with the
    // same id replaces the stored one.
    void invokeWithResult(
        u32 requestId, const ZelInvocation& invocation, ZelInvocationReceiver* receiver) override;

    // "name"(thread id)
    ZelString toString() const override;

protected:
    struct PendingRequest {
        u32 requestId = 0;
        ZelInvocation invocation;
        ZelInvocationReceiver* receiver = nullptr;
    };

    // Hooks; all but run do nothing by default. onStarting runs on the caller of start,
    // onStopRequested on the caller of requestStop, the others on the thread.
    virtual void onStarting();
    virtual void onStarted();
    virtual void run() = 0;
    virtual void onStopRequested();
    virtual void onFinished();
    virtual void onTerminated();

    // The recorded thread (0 before the first start and after waitUntilFinished).
    pthread_t handle() const { return _handle.load(); }
    bool hasHandle() const { return _hasHandle.load(); }

    // Copies of the stored requests.
    std::map<u32, PendingRequest> pendingRequests() const;

private:
    void setState(State state);
    void entry();
    // The steps, each run as a protected call.
    void startingStep();
    void prologue();
    void mainStep();
    void cleanupStep();
    void post(const ZelString& notification);

    std::atomic<u32> _threadId {0};
    std::atomic<bool> _hasHandle {false};
    std::atomic<pthread_t> _handle {0};
    std::thread _thread;
    std::mutex _threadMutex; // guards _thread
    std::atomic<bool> _handleRecorded {false};
    // Set by the start that wins, cleared by the thread as its very last access to the object.
    std::atomic<bool> _active {false};
    ZelString _name;
    std::atomic<u32> _priorityLevel {50};
    std::atomic<i32> _priorityClass {0};
    ZelThreadManager* _manager;
    std::atomic<i32> _state {Idle};
    ZelLock _stateLock;
    std::map<u32, PendingRequest> _pending;
    mutable ZelLock _pendingLock;
};

} // namespace Tavo
