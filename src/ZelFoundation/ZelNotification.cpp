/*
 * Holds a notification's name, object pointer and detail value, with a text form.
 */
#include "ZelFoundation/ZelNotification.h"

namespace Tavo {

ZelNotification::ZelNotification(const ZelString& name, ZelObject* object, intptr_t info)
    : _name(name)
    , _object(object)
    , _info(info)
{
}

ZelNotification::~ZelNotification() = default;

ZelString ZelNotification::toString() const
{
    // The info value is printed in hexadecimal.
    return ZelString::formatted(
        u"\"%@\":%@ (0x%llx)", _name, _object, static_cast<unsigned long long>(_info));
}

} // namespace Tavo
