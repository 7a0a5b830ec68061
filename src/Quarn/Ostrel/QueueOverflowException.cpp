/*
 * Passes the message unchanged to OstrelException; the destructor is defaulted here.
 */
#include "Quarn/Ostrel/QueueOverflowException.h"

namespace Tavo {

QueueOverflowException::QueueOverflowException(const ZelString& message)
    : OstrelException(message)
{
}

QueueOverflowException::~QueueOverflowException() = default;

} // namespace Tavo
