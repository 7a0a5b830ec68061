/*
 * Keeps the failed allocation's size in its own field and points the base exception's data at that
 * field, which toString reads when data is set.
 */
#include "ZelFoundation/ZelBadAllocException.h"

namespace Tavo {

ZelBadAllocException::ZelBadAllocException(const ZelString& message, u32 allocSize)
    : ZelException(message)
    , _allocSize(allocSize)
{
    _data = &_allocSize;
}

ZelBadAllocException::ZelBadAllocException(const ZelBadAllocException& other)
    : ZelException(other)
    , _allocSize(other._allocSize)
{
    // A copy points at its own field and never at the source's, so its data stays valid after the
    // source is destroyed; a null data stays null.
    _data = other._data ? &_allocSize : nullptr;
}

ZelBadAllocException& ZelBadAllocException::operator=(const ZelBadAllocException& other)
{
    ZelException::operator=(other);
    _allocSize = other._allocSize;
    _data = other._data ? &_allocSize : nullptr;
    return *this;
}

ZelBadAllocException::~ZelBadAllocException() { }

ZelString ZelBadAllocException::toString() const
{
    if (_data == nullptr)
        return ZelException::toString();
    return ZelString::formatted(u"\"%@\", allocSize=%u", _message, *static_cast<const u32*>(_data));
}

} // namespace Tavo
