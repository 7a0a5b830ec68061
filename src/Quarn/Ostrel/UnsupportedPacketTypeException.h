#pragma once
// The session's packet analyzer cannot build the packet asked for.
#include "Quarn/Ostrel/OstrelException.h"

namespace Tavo {

class UnsupportedPacketTypeException : public OstrelException {
public:
    explicit UnsupportedPacketTypeException(const ZelString& message = u"UnsupportedPacketTypeException");
    UnsupportedPacketTypeException(const UnsupportedPacketTypeException&) = default;
    UnsupportedPacketTypeException& operator=(const UnsupportedPacketTypeException&) = default;
    ~UnsupportedPacketTypeException() override;
};

} // namespace Tavo
