/*
 * Keeps a named list of thread pointers it does not own. registerThread appends and
 * unregisterThread removes each copy, each under _lock, and each posts a notification to the
 * default centre whose integer argument is the thread pointer. threads() answers a copy taken
 * under the lock.
 */
#include "ZelFoundation/ZelThreadManager.h"

#include "ZelFoundation/ZelNotificationCenter.h"
#include "ZelFoundation/ZelThread.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace Tavo {

ZelThreadManager::ZelThreadManager(const ZelString& name)
    : _name(name)
{
}

ZelThreadManager::~ZelThreadManager() = default;

ZelThreadManager* ZelThreadManager::defaultManager()
{
    // Never destroyed, nor is the centre it posts to: threads may still end while the
    // process exits.
    static ZelThreadManager* const manager = new ZelThreadManager(u"DefaultManager");
    return manager;
}

void ZelThreadManager::registerThread(ZelThread* thread)
{
    std::lock_guard<ZelLock> guard(_lock);
    // Duplicates are kept; one unregisterThread call removes them all.
    _threads.push_back(thread);
    ZelNotificationCenter::defaultCenter()->postNotification(
        ZelNotification(ZelThreadRegisteredNotification, this, reinterpret_cast<intptr_t>(thread)));
}

void ZelThreadManager::unregisterThread(ZelThread* thread)
{
    std::lock_guard<ZelLock> guard(_lock);
    std::erase(_threads, thread);
    ZelNotificationCenter::defaultCenter()->postNotification(
        ZelNotification(ZelThreadUnregisteredNotification, this, reinterpret_cast<intptr_t>(thread)));
}

std::vector<ZelThread*> ZelThreadManager::threads() const
{
    std::lock_guard<ZelLock> guard(_lock);
    // Returned by value, so callers iterate a snapshot without holding the lock.
    return _threads;
}

ZelString ZelThreadManager::toString() const
{
    // The name is formatted before locking, since _lock guards only _threads. With no threads the
    // result is "name"={  }, with two spaces.
    ZelString text = ZelString::formatted(u"\"%@\"={ ", _name);
    std::lock_guard<ZelLock> guard(_lock);
    for (std::size_t i = 0; i < _threads.size(); ++i) {
        if (i != 0)
            text += ZelString(u", ");
        text.appendFormat(u"[%@]", _threads[i]);
    }
    text += ZelString(u" }");
    return text;
}

} // namespace Tavo
