/*
 * Passes the message unchanged to OstrelException; the destructor is defaulted out of line.
 */
#include "Quarn/Ostrel/NullPacketAnalyzerException.h"

namespace Tavo {

NullPacketAnalyzerException::NullPacketAnalyzerException(const ZelString& message)
    : OstrelException(message)
{
}

NullPacketAnalyzerException::~NullPacketAnalyzerException() = default;

} // namespace Tavo
