#pragma once
// One worker slot of the main window: a thread with a stop request of its own. A stop waits a
// bounded time; a thread that has not ended by then keeps running until it notices the request
// and is joined later, never killed.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace Tavo::Kestrom {

// Thread-safe: start, stop, running and joinAll from any thread but the worker's own; _slotLock
// guards every field.
class AppWorker {
public:
    AppWorker() = default;
    AppWorker(const AppWorker&) = delete;
    AppWorker& operator=(const AppWorker&) = delete;
    ~AppWorker();

    // Stops a running thread first (bounded), then starts body on a new one.
    void start(std::function<void(std::stop_token)> body);
    // Starts body only when no thread of this slot is running; true when it started one.
    bool startIfStopped(std::function<void(std::stop_token)> body);
    bool running() const;
    // Requests the stop and waits up to timeout for the body to return; true when it did.
    bool stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
    // Requests every stop and joins every thread this slot ever started.
    void joinAll();

    // Sleeps up to duration; false when the stop was requested.
    static bool sleepFor(std::stop_token token, std::chrono::milliseconds duration);

private:
    struct Run {
        std::thread thread;
        std::stop_source stop;
        std::mutex doneLock;
        std::condition_variable doneChanged;
        bool done = false;
    };
    void startLocked(std::function<void(std::stop_token)> body);
    bool stopLocked(std::chrono::milliseconds timeout);

    mutable std::mutex _slotLock;
    // guarded by _slotLock:
    std::shared_ptr<Run> _current;
    std::vector<std::shared_ptr<Run>> _leftBehind;
};

} // namespace Tavo::Kestrom
