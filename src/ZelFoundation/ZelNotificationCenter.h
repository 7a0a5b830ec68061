#pragma once
// A synchronous dispatcher: posting calls, on the posting thread and before the post returns,
// every observer registered for the notification's name and for its object or for any object.
// Threads: any thread may call every member; _lock guards the observer lists and the busy
// counts, and is not held while an observer runs.
#include "ZelFoundation/ZelLock.h"
#include "ZelFoundation/ZelNotification.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

namespace Tavo {

class ZelNotificationCenter : public ZelObject {
public:
    using Handler = std::function<void(const ZelNotification&)>;

    ZelNotificationCenter();
    ZelNotificationCenter(const ZelNotificationCenter&) = delete;
    ZelNotificationCenter& operator=(const ZelNotificationCenter&) = delete;
    ~ZelNotificationCenter() override;

    // The process-wide centre, created on first use and never destroyed:
    // threads may still post while the process exits.
    static ZelNotificationCenter* defaultCenter();

    // Handlers run without the centre's lock and may post again. A handler that throws ends the
    // delivery and the exception reaches the poster.
    void postNotification(const ZelNotification& notification);

    // Nothing in the libraries observes; these serve tests and diagnostics. object null matches
    // every object.
    void addObserver(ZelObject* target, Handler handler, const ZelString& name, ZelObject* object);
    template <class T>
    void addObserver(
        T* target, void (T::*handler)(const ZelNotification&), const ZelString& name, ZelObject* object)
    {
        addObserver(target, Handler([target, handler](const ZelNotification& n) { (target->*handler)(n); }),
            name, object);
    }
    // Removes every registration of target, then waits until no delivery to it is under way on
    // another thread (deliveries of the calling thread's own posts are not waited for).
    void removeObserver(ZelObject* target);

    // Deliveries to target collected and not yet completed.
    i32 busyCount(const ZelObject* target) const;
    // Targets with a delivery under way.
    std::size_t busyTargetCount() const;

    // ["name":filter] = { [target], ... }, ...
    ZelString toString() const override;

private:
    struct Key {
        ZelString name;
        ZelObject* object;
        bool operator<(const Key& other) const;
    };
    struct Observer {
        ZelObject* target;
        Handler handler;
    };

    // With _lock held.
    void finishDelivery(ZelObject* target);

    std::map<Key, std::vector<Observer>> _observers;
    mutable ZelLock _lock;
    std::map<ZelObject*, i32> _busy;
    std::condition_variable_any _idle;
};

} // namespace Tavo
