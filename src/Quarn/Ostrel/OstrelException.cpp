/*
 * Forwards the message to ZelException with code 0 and null data.
 */
#include "Quarn/Ostrel/OstrelException.h"

namespace Tavo {

OstrelException::OstrelException(const ZelString& message)
    : ZelException(message, 0, nullptr)
{
}

OstrelException::~OstrelException() = default;

} // namespace Tavo
