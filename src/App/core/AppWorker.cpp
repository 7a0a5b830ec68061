/*
 * Runs each body on its own thread with a private stop_source, and marks the run done under its
 * doneLock, notifying doneChanged, once the body returns. _slotLock serialises every operation on
 * the slot. A stop requests the stop, then waits up to the timeout: it either joins the thread or
 * moves the run to _leftBehind, where joinAll joins it later. The slot and the thread share each
 * run, so abandoning one never frees state its thread still uses.
 */
#include "App/core/AppWorker.h"

namespace Tavo::Kestrom {

AppWorker::~AppWorker()
{
    // May block until every body, including abandoned ones, has noticed its stop request and
    // returned.
    joinAll();
}

void AppWorker::start(std::function<void(std::stop_token)> body)
{
    std::lock_guard slot(_slotLock);
    if (_current)
        stopLocked(std::chrono::milliseconds(1000));
    startLocked(std::move(body));
}

bool AppWorker::startIfStopped(std::function<void(std::stop_token)> body)
{
    std::lock_guard slot(_slotLock);
    if (_current) {
        std::lock_guard done(_current->doneLock);
        // A run whose body has returned counts as stopped even before it is joined.
        if (!_current->done)
            return false;
    }
    if (_current)
        stopLocked(std::chrono::milliseconds(0));
    startLocked(std::move(body));
    return true;
}

void AppWorker::startLocked(std::function<void(std::stop_token)> body)
{
    auto run = std::make_shared<Run>();
    // The thread keeps its own reference, so a run left behind stays valid until it ends.
    run->thread = std::thread([run, body = std::move(body)]() {
        body(run->stop.get_token());
        std::lock_guard done(run->doneLock);
        run->done = true;
        run->doneChanged.notify_all();
    });
    _current = std::move(run);
}

bool AppWorker::running() const
{
    std::lock_guard slot(_slotLock);
    if (!_current)
        return false;
    std::lock_guard done(_current->doneLock);
    return !_current->done;
}

bool AppWorker::stop(std::chrono::milliseconds timeout)
{
    std::lock_guard slot(_slotLock);
    return stopLocked(timeout);
}

bool AppWorker::stopLocked(std::chrono::milliseconds timeout)
{
    if (!_current)
        return true;
    _current->stop.request_stop();
    bool ended = false;
    {
        std::unique_lock done(_current->doneLock);
        // The predicate covers a done set before the wait began and spurious wakeups.
        ended = _current->doneChanged.wait_for(done, timeout, [&] { return _current->done; });
    }
    if (ended)
        _current->thread.join();
    else
        _leftBehind.push_back(_current);
    _current.reset();
    return ended;
}

void AppWorker::joinAll()
{
    std::vector<std::shared_ptr<Run>> runs;
    {
        std::lock_guard slot(_slotLock);
        // Runs are collected under the lock but joined outside it, so other threads' calls on this
        // slot do not wait behind the joins.
        runs.swap(_leftBehind);
        if (_current)
            runs.push_back(std::move(_current));
        _current.reset();
    }
    for (auto& run : runs) {
        run->stop.request_stop();
        if (run->thread.joinable())
            run->thread.join();
    }
}

bool AppWorker::sleepFor(std::stop_token token, std::chrono::milliseconds duration)
{
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock guard(lock);
    // The predicate is never true, so the wait ends only at the timeout or when the token's stop
    // is requested.
    wake.wait_for(guard, token, duration, [] { return false; });
    // The result depends only on the stop request, not on why the wait ended.
    return !token.stop_requested();
}

} // namespace Tavo::Kestrom
