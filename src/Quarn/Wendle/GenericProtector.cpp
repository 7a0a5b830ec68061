/*
 * Sets and reads the handed-out mark under its own lock; nothing here clears it, so once protected
 * an object stays protected.
 */
#include "Quarn/Wendle/GenericProtector.h"

#include "ZelFoundation/ZelMutexGuard.h"

namespace Tavo {

GenericProtector::GenericProtector() = default;

GenericProtector::~GenericProtector() = default;

void GenericProtector::protect()
{
    ZelMutexGuard guard(&_protectorLock);
    _protected = true;
}

bool GenericProtector::isProtected() const
{
    ZelMutexGuard guard(&_protectorLock);
    return _protected;
}

} // namespace Tavo
