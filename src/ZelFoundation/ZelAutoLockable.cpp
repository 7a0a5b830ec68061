/*
 * Holds the out-of-line virtual destructor of the lockable interface.
 */
#include "ZelFoundation/ZelAutoLockable.h"

namespace Tavo {

ZelAutoLockable::~ZelAutoLockable() = default;

} // namespace Tavo
