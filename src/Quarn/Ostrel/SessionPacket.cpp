/*
 * Passes allocate true, so construction makes an owned buffer of the requested capacity.
 */
#include "Quarn/Ostrel/SessionPacket.h"

namespace Tavo {

SessionPacket::SessionPacket(u32 initialCapacity)
    : Packet(true, initialCapacity)
{
}

SessionPacket::~SessionPacket() = default;

} // namespace Tavo
