#pragma once
// A client session asked for its packet analyzer before it has one.
#include "Quarn/Ostrel/OstrelException.h"

namespace Tavo {

class NullPacketAnalyzerException : public OstrelException {
public:
    explicit NullPacketAnalyzerException(const ZelString& message = u"NullPacketAnalyzerException");
    NullPacketAnalyzerException(const NullPacketAnalyzerException&) = default;
    NullPacketAnalyzerException& operator=(const NullPacketAnalyzerException&) = default;
    ~NullPacketAnalyzerException() override;
};

} // namespace Tavo
