/*
 * Passes message, code and data straight to the base exception and adds nothing.
 */
#include "ZelFoundation/ZelBadCastException.h"

namespace Tavo {

ZelBadCastException::ZelBadCastException(const ZelString& message, i32 code, void* data)
    : ZelException(message, code, data)
{
}

ZelBadCastException::~ZelBadCastException() { }

} // namespace Tavo
