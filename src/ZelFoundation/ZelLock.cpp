/*
 * Forwards lock and unlock to a std::mutex, which is non-recursive.
 */
#include "ZelFoundation/ZelLock.h"

namespace Tavo {

ZelLock::~ZelLock() = default;

void ZelLock::lock()
{
    _mutex.lock();
}

void ZelLock::unlock()
{
    _mutex.unlock();
}

} // namespace Tavo
