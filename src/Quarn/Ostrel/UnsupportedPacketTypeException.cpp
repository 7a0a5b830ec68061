/*
 * Hands its message to OstrelException; the default message is the exception's own type name.
 */
#include "Quarn/Ostrel/UnsupportedPacketTypeException.h"

namespace Tavo {

UnsupportedPacketTypeException::UnsupportedPacketTypeException(const ZelString& message)
    : OstrelException(message)
{
}

UnsupportedPacketTypeException::~UnsupportedPacketTypeException() = default;

} // namespace Tavo
