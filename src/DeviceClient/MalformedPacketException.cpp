/*
 * Passes the operation name on to OstrelException and adds no state of its own.
 */
#include "DeviceClient/MalformedPacketException.h"

namespace Tavo {

MalformedPacketException::MalformedPacketException(const ZelString& operation)
    : OstrelException(operation)
{
}

MalformedPacketException::~MalformedPacketException() = default;

} // namespace Tavo
