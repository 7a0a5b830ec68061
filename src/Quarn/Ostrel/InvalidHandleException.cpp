/*
 * Passes the message unchanged to OstrelException.
 */
#include "Quarn/Ostrel/InvalidHandleException.h"

namespace Tavo {

InvalidHandleException::InvalidHandleException(const ZelString& message)
    : OstrelException(message)
{
}

InvalidHandleException::~InvalidHandleException() = default;

} // namespace Tavo
