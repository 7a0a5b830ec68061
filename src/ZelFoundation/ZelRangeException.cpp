/*
 * An exception that carries a ZelRange and keeps the base's _data pointing at its own _range,
 * which toString reads to print the value and bounds.
 */
#include "ZelFoundation/ZelRangeException.h"

namespace Tavo {

ZelRangeException::ZelRangeException(const ZelString& message, const ZelRange& range)
    : ZelException(message)
    , _range(range)
{
    _data = &_range;
}

ZelRangeException::ZelRangeException(const ZelRangeException& other)
    : ZelException(other)
    , _range(other._range)
{
    // Pointing at other._range would dangle once the source is gone; a source with null data gives
    // a copy with null data.
    _data = other._data ? &_range : nullptr;
}

ZelRangeException& ZelRangeException::operator=(const ZelRangeException& other)
{
    ZelException::operator=(other);
    _range = other._range;
    _data = other._data ? &_range : nullptr;
    return *this;
}

ZelRangeException::~ZelRangeException() { }

ZelString ZelRangeException::toString() const
{
    // With no data, only the base class's text is printed.
    if (_data == nullptr)
        return ZelException::toString();
    const ZelRange& r = *static_cast<const ZelRange*>(_data);
    return ZelString::formatted(u"\"%@\", %d in [%d, %d]", _message, r.value, r.low, r.high);
}

} // namespace Tavo
