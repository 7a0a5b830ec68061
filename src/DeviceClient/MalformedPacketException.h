#pragma once
// A packet whose payload does not hold what its layout or its own counts say: too short, a count
// past the bytes present, a reassembly past its cap. The session that read it ends.
#include "Quarn/Ostrel/OstrelException.h"

namespace Tavo {

class MalformedPacketException : public OstrelException {
public:
    explicit MalformedPacketException(const ZelString& operation);
    MalformedPacketException(const MalformedPacketException&) = default;
    MalformedPacketException& operator=(const MalformedPacketException&) = default;
    ~MalformedPacketException() override;
};

} // namespace Tavo
