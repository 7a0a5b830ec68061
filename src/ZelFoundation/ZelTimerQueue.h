#pragma once
// One-shot timers whose callbacks run, one after another, on a thread of the queue's own. A
// due time can be moved while the timer has not fired; deleting can wait for a running callback.
// Threads: any thread, a callback included, may call every member and destroy the queue; the
// queue's thread shares the state (guarded by its mutex) and keeps it alive until it has ended.
#include "ZelFoundation/ZelTypes.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace Tavo {

class ZelTimerQueue {
public:
    using Timer = u64; // 0 = none
    using Callback = void (*)(void* parameter, Timer timer);

    ZelTimerQueue();
    ZelTimerQueue(const ZelTimerQueue&) = delete;
    ZelTimerQueue& operator=(const ZelTimerQueue&) = delete;
    // Forgets every pending timer, waits for a running callback and ends the queue's thread.
    // From a callback it does not wait: the thread ends once the callback returns.
    ~ZelTimerQueue();

    // Calls callback(parameter, timer) once, dueTimeMs from now. 0 when the queue's thread
    // cannot be started.
    Timer createTimer(Callback callback, void* parameter, u32 dueTimeMs);
    // Moves the due time of a timer that has not fired yet; false once it fired or was deleted.
    bool changeTimer(Timer timer, u32 dueTimeMs);
    // Forgets the timer; a callback that has not started never starts. With wait, returns only
    // after a running callback of the timer has returned, except on the queue's own thread (a
    // callback waiting for itself). True also for a timer that has already fired and ended.
    bool deleteTimer(Timer timer, bool wait);

    // The calling thread is the queue's thread (inside a callback).
    bool isQueueThread() const;

private:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        Callback callback;
        void* parameter;
        Clock::time_point due;
        bool running = false;
    };

    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable callbackDone;
        std::map<Timer, Entry> timers;
        std::set<std::pair<Clock::time_point, Timer>> schedule;
        Timer nextTimer = 1;
        bool stopping = false;
        std::thread::id threadId;
    };

    static void loop(std::shared_ptr<State> state);

    std::shared_ptr<State> _state;
    std::thread _thread; // under _state->mutex
};

} // namespace Tavo
