#pragma once
// How a facade builds a packet with a session's analyzer and queues it.
#include "Quarn/Ostrel/CommonFacade.h"
#include "Quarn/Ostrel/CommonSession.h"
#include "Quarn/Ostrel/UnsupportedPacketTypeException.h"
#include "ZelFoundation/ZelMutexGuard.h"

namespace Tavo {

// Thread-safe: any thread; _workMutex guards the shared work packet from the build to the queue.
template <class Analyzer, class Build>
void CommonFacade::sendBuilt(i32 handle, const char16_t* operation, i32 selector, Build build)
{
    const SendTarget target = sendTargetOf(handle);
    auto* analyzer = dynamic_cast<Analyzer*>(target.session->packetAnalyzer());
    if (analyzer == nullptr)
        throw UnsupportedPacketTypeException(operation);
    ZelMutexGuard work(&_workMutex);
    if (!build(*analyzer, static_cast<Packet&>(_workPacket)))
        throw UnsupportedPacketTypeException(operation);
    // The handle may have ended while the work packet was awaited or built: the binding looked
    // up with it keeps the packet off whatever connection came next.
    CommonSession::sendPacketOn(target.context, target.binding, _workPacket, selector, 0, true);
}

} // namespace Tavo
