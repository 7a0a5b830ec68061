/*
 * Hands out session handles from one process-wide counter under its mutex, and lets a facade skip
 * handles its channel map still holds.
 */
#include "Quarn/Ostrel/SessionHandleCounter.h"

#include "Quarn/Ostrel/ChannelHandleMap.h"
#include "ZelFoundation/ZelMutex.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <limits>

namespace Tavo {

namespace {

struct Counter {
    ZelMutex mutex {true};
    i32 value = SessionHandleCounter::FIRST_HANDLE;
};

Counter& counter()
{
    static Counter* const instance = new Counter; // never destroyed: sessions may end during exit
    return *instance;
}

} // namespace

i32 SessionHandleCounter::next()
{
    Counter& c = counter();
    ZelMutexGuard guard(&c.mutex);
    // At the i32 maximum the counter starts again at 1000, so handle + 1 never overflows: a stored
    // 0x7FFFFFFF returns 1000 and leaves 1001.
    const i32 handle = c.value == std::numeric_limits<i32>::max() ? FIRST_HANDLE : c.value;
    c.value = handle + 1;
    return handle;
}

i32 SessionHandleCounter::allocate(const ChannelHandleMap& map)
{
    // A map holds at most maxCount handles, so this ends.
    i32 handle = next();
    // Each call to next takes the mutex on its own, so another thread may take handles between two
    // tries.
    while (map.channel(handle) != ChannelHandleMap::INVALID_HANDLE)
        handle = next();
    return handle;
}

void SessionHandleCounter::setCounterForTesting(i32 value)
{
    Counter& c = counter();
    ZelMutexGuard guard(&c.mutex);
    c.value = value;
}

} // namespace Tavo
