/*
 * Runs one-shot timers on a worker thread that the first createTimer starts. The public members
 * and the worker loop share a State under its mutex, which holds each timer's entry in timers by
 * id and its (due, id) key in schedule. The loop sleeps until the earliest key is due, removes it,
 * and runs the callback with the mutex released. It then erases the entry and signals
 * callbackDone. The destructor stops the loop and joins the worker, which holds its own reference
 * to the state.
 */
#include "ZelFoundation/ZelTimerQueue.h"

#include <pthread.h>
#include <system_error>

namespace Tavo {

ZelTimerQueue::ZelTimerQueue()
    : _state(std::make_shared<State>())
{
}

ZelTimerQueue::~ZelTimerQueue()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(_state->mutex);
        _state->stopping = true;
        _state->schedule.clear();
        _state->wake.notify_all();
        thread = std::move(_thread);
    }
    // The join happens outside the lock: the worker needs the mutex to see stopping and to finish
    // a running callback.
    if (!thread.joinable())
        return;
    // From a callback: the thread holds the state and ends by itself when the callback returns.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

bool ZelTimerQueue::isQueueThread() const
{
    std::lock_guard<std::mutex> guard(_state->mutex);
    return _state->threadId == std::this_thread::get_id();
}

ZelTimerQueue::Timer ZelTimerQueue::createTimer(Callback callback, void* parameter, u32 dueTimeMs)
{
    State& s = *_state;
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.stopping)
        return 0;
    if (!_thread.joinable()) {
        // The thread is started by the first timer: most queues never arm one.
        try {
            // The worker gets its own copy of the shared pointer; std::thread throws system_error
            // when it cannot start a thread.
            _thread = std::thread(&ZelTimerQueue::loop, _state);
        } catch (const std::system_error&) {
            return 0;
        }
        s.threadId = _thread.get_id();
    }
    const Timer timer = s.nextTimer++;
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(dueTimeMs);
    s.timers.emplace(timer, Entry {callback, parameter, due});
    // Keys are (due, id), so timers due at the same instant fire in creation order.
    s.schedule.emplace(due, timer);
    s.wake.notify_all();
    return timer;
}

bool ZelTimerQueue::changeTimer(Timer timer, u32 dueTimeMs)
{
    State& s = *_state;
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.timers.find(timer);
    if (it == s.timers.end() || it->second.running)
        return false;
    // The old key must be erased before due changes, because schedule is keyed by it.
    s.schedule.erase({it->second.due, timer});
    it->second.due = Clock::now() + std::chrono::milliseconds(dueTimeMs);
    s.schedule.emplace(it->second.due, timer);
    s.wake.notify_all();
    return true;
}

bool ZelTimerQueue::deleteTimer(Timer timer, bool wait)
{
    State& s = *_state;
    std::unique_lock<std::mutex> guard(s.mutex);
    auto it = s.timers.find(timer);
    if (it == s.timers.end())
        return true;
    if (!it->second.running) {
        s.schedule.erase({it->second.due, timer});
        s.timers.erase(it);
        return true;
    }
    // A running callback cannot be cancelled; its entry stays until the loop erases it. On the
    // queue's own thread the wait would never end.
    if (wait && s.threadId != std::this_thread::get_id())
        s.callbackDone.wait(guard, [&] { return s.timers.find(timer) == s.timers.end(); });
    return true;
}

void ZelTimerQueue::loop(std::shared_ptr<State> state)
{
    pthread_setname_np(pthread_self(), "ZelTimerQueue");
    State& s = *state;
    std::unique_lock<std::mutex> guard(s.mutex);
    while (!s.stopping) {
        if (s.schedule.empty()) {
            s.wake.wait(guard);
            continue;
        }
        const auto [due, timer] = *s.schedule.begin();
        if (Clock::now() < due) {
            s.wake.wait_until(guard, due);
            continue;
        }
        s.schedule.erase(s.schedule.begin());
        Entry& entry = s.timers.at(timer);
        entry.running = true;
        const Callback callback = entry.callback;
        void* const parameter = entry.parameter;
        guard.unlock();
        callback(parameter, timer);
        guard.lock();
        // Every timer fires once; it is gone after its callback.
        s.timers.erase(timer);
        s.callbackDone.notify_all();
    }
}

} // namespace Tavo
