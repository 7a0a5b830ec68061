#pragma once
// One-shot timers whose callbacks run, one after another, on a thread of the queue's own. A
// due time can be moved while the timer has not fired; deleting can wait for a running callback.
#include "ZelFoundation/ZelTypes.h"

#include <chrono>
#include <condition_variable>
#include <map>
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

    void loop();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _callbackDone;
    std::map<Timer, Entry> _timers;
    std::set<std::pair<Clock::time_point, Timer>> _schedule;
    Timer _nextTimer = 1;
    bool _stopping = false;
    std::thread _thread;
    std::thread::id _threadId;
};

} // namespace Tavo
