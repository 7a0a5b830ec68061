/*
 * Keeps observers in a map from name and filter object to lists of target and handler, and
 * dispatches a post by scanning every key for an equal name and a null or equal object. Each post
 * copies the matching observers and raises a per-target busy count under the lock, then runs the
 * handlers unlocked; finishDelivery lowers the count and wakes removeObserver, which waits on
 * those counts. A thread-local stack records the poster's unfinished deliveries so that removing
 * an observer from inside a handler does not wait for itself.
 */
#include "ZelFoundation/ZelNotificationCenter.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace Tavo {

namespace {

struct PendingDelivery {
    const ZelNotificationCenter* centre;
    ZelObject* target; // null once delivered
};

// Deliveries collected by the posts running on this thread (nested posts stack up here).
std::vector<PendingDelivery>& pendingOfThisThread()
{
    thread_local std::vector<PendingDelivery> pending;
    return pending;
}

} // namespace

// Orders by name, then by object address; std::less gives a total order even on unrelated
// pointers.
bool ZelNotificationCenter::Key::operator<(const Key& other) const
{
    if (name != other.name)
        return name < other.name;
    return std::less<ZelObject*>()(object, other.object);
}

ZelNotificationCenter::ZelNotificationCenter() = default;

ZelNotificationCenter::~ZelNotificationCenter() = default;

ZelNotificationCenter* ZelNotificationCenter::defaultCenter()
{
    // Never destroyed: a thread may still post while the process exits.
    static ZelNotificationCenter* const centre = new ZelNotificationCenter;
    return centre;
}

void ZelNotificationCenter::finishDelivery(ZelObject* target)
{
    auto it = _busy.find(target);
    // A target matched twice in one post is counted twice and erased only when its last delivery
    // ends.
    if (it != _busy.end() && --it->second <= 0)
        _busy.erase(it);
    _idle.notify_all();
}

void ZelNotificationCenter::postNotification(const ZelNotification& notification)
{
    std::vector<Observer> delivery;
    std::unique_lock<ZelLock> guard(_lock);
    // Every key is scanned because a null key object matches any object.
    for (const auto& [key, list] : _observers) {
        if (key.name != notification.name())
            continue;
        if (key.object != nullptr && key.object != notification.object())
            continue;
        for (const Observer& observer : list) {
            delivery.push_back(observer);
            ++_busy[observer.target];
        }
    }
    if (delivery.empty())
        return;

    std::vector<PendingDelivery>& pending = pendingOfThisThread();
    // Entries above base belong to this post; nested posts push above them and truncate back to
    // their own base.
    const std::size_t base = pending.size();
    for (const Observer& observer : delivery)
        pending.push_back({this, observer.target});

    std::size_t i = 0;
    try {
        for (; i < delivery.size(); ++i) {
            // Unlocked so the handler may post, add or remove observers on this centre.
            guard.unlock();
            delivery[i].handler(notification);
            guard.lock();
            finishDelivery(delivery[i].target);
            // Cleared only after the handler returns, so a removeObserver inside the handler still
            // counts this delivery as its own.
            pending[base + i].target = nullptr;
        }
    } catch (...) {
        // The counts of the abandoned deliveries are given back, so that a later removal of
        // their targets does not wait for deliveries that will never end.
        if (!guard.owns_lock())
            guard.lock();
        // Starts at the delivery that threw, whose count was not yet given back.
        for (; i < delivery.size(); ++i)
            finishDelivery(delivery[i].target);
        pending.resize(base);
        throw;
    }
    pending.resize(base);
}

void ZelNotificationCenter::addObserver(
    ZelObject* target, Handler handler, const ZelString& name, ZelObject* object)
{
    std::lock_guard<ZelLock> guard(_lock);
    _observers[Key {name, object}].push_back(Observer {target, std::move(handler)});
}

void ZelNotificationCenter::removeObserver(ZelObject* target)
{
    std::unique_lock<ZelLock> guard(_lock);
    for (auto it = _observers.begin(); it != _observers.end();) {
        std::erase_if(it->second, [target](const Observer& o) { return o.target == target; });
        if (it->second.empty())
            it = _observers.erase(it);
        else
            ++it;
    }
    const auto& pending = pendingOfThisThread();
    // Returns once only this thread's own pending deliveries remain: with busy 2 and one of them
    // pending here, it waits until busy falls to 1.
    _idle.wait(guard, [&] {
        auto it = _busy.find(target);
        if (it == _busy.end())
            return true;
        const auto own = std::count_if(pending.begin(), pending.end(),
            [&](const PendingDelivery& p) { return p.centre == this && p.target == target; });
        return it->second <= own;
    });
}

i32 ZelNotificationCenter::busyCount(const ZelObject* target) const
{
    std::lock_guard<ZelLock> guard(_lock);
    // The map key type is non-const; the lookup does not modify the target.
    auto it = _busy.find(const_cast<ZelObject*>(target));
    return it == _busy.end() ? 0 : it->second;
}

std::size_t ZelNotificationCenter::busyTargetCount() const
{
    std::lock_guard<ZelLock> guard(_lock);
    return _busy.size();
}

ZelString ZelNotificationCenter::toString() const
{
    ZelString text;
    std::lock_guard<ZelLock> guard(_lock);
    bool firstEntry = true;
    for (const auto& [key, list] : _observers) {
        if (!firstEntry)
            text += ZelString(u", ");
        firstEntry = false;
        text.appendFormat(u"[\"%@\":%@] = { ", key.name, key.object);
        for (std::size_t j = 0; j < list.size(); ++j) {
            if (j != 0)
                text += ZelString(u", ");
            text.appendFormat(u"[%@]", list[j].target);
        }
        text += ZelString(u" }");
    }
    return text;
}

} // namespace Tavo
