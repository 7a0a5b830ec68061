#include "ZelFoundation/ZelTimerQueue.h"

#include <pthread.h>
#include <system_error>

namespace Tavo {

ZelTimerQueue::ZelTimerQueue() = default;

ZelTimerQueue::~ZelTimerQueue()
{
    std::thread thread;
    {
        std::unique_lock<std::mutex> guard(_mutex);
        _stopping = true;
        _schedule.clear();
        _wake.notify_all();
        thread = std::move(_thread);
    }
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

bool ZelTimerQueue::isQueueThread() const
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _threadId == std::this_thread::get_id();
}

ZelTimerQueue::Timer ZelTimerQueue::createTimer(Callback callback, void* parameter, u32 dueTimeMs)
{
    std::lock_guard<std::mutex> guard(_mutex);
    if (_stopping)
        return 0;
    if (!_thread.joinable()) {
        // The thread is started by the first timer: most queues never arm one.
        try {
            _thread = std::thread(&ZelTimerQueue::loop, this);
        } catch (const std::system_error&) {
            return 0;
        }
        _threadId = _thread.get_id();
    }
    const Timer timer = _nextTimer++;
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(dueTimeMs);
    _timers.emplace(timer, Entry {callback, parameter, due});
    _schedule.emplace(due, timer);
    _wake.notify_all();
    return timer;
}

bool ZelTimerQueue::changeTimer(Timer timer, u32 dueTimeMs)
{
    std::lock_guard<std::mutex> guard(_mutex);
    auto it = _timers.find(timer);
    if (it == _timers.end() || it->second.running)
        return false;
    _schedule.erase({it->second.due, timer});
    it->second.due = Clock::now() + std::chrono::milliseconds(dueTimeMs);
    _schedule.emplace(it->second.due, timer);
    _wake.notify_all();
    return true;
}

bool ZelTimerQueue::deleteTimer(Timer timer, bool wait)
{
    std::unique_lock<std::mutex> guard(_mutex);
    auto it = _timers.find(timer);
    if (it == _timers.end())
        return true;
    if (!it->second.running) {
        _schedule.erase({it->second.due, timer});
        _timers.erase(it);
        return true;
    }
    if (wait && _threadId != std::this_thread::get_id())
        _callbackDone.wait(guard, [&] { return _timers.find(timer) == _timers.end(); });
    return true;
}

void ZelTimerQueue::loop()
{
    pthread_setname_np(pthread_self(), "ZelTimerQueue");
    std::unique_lock<std::mutex> guard(_mutex);
    while (!_stopping) {
        if (_schedule.empty()) {
            _wake.wait(guard);
            continue;
        }
        const auto [due, timer] = *_schedule.begin();
        if (Clock::now() < due) {
            _wake.wait_until(guard, due);
            continue;
        }
        _schedule.erase(_schedule.begin());
        Entry& entry = _timers.at(timer);
        entry.running = true;
        const Callback callback = entry.callback;
        void* const parameter = entry.parameter;
        guard.unlock();
        callback(parameter, timer);
        guard.lock();
        // Every timer fires once; it is gone after its callback.
        _timers.erase(timer);
        _callbackDone.notify_all();
    }
}

} // namespace Tavo
