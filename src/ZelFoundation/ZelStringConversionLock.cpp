#include "ZelFoundation/ZelStringConversionLock.h"

namespace Tavo {

ZelMutex& stringConversionLock()
{
    static ZelMutex* const lock = new ZelMutex(false); // never destroyed: used until the very end
    return *lock;
}

namespace {
// Created during static initialisation, before a second thread can exist.
[[maybe_unused]] ZelMutex& createdEarly = stringConversionLock();
} // namespace

} // namespace Tavo
