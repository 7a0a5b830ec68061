/*
 * Runs the admin client's callback server. start builds the packet analyzer, network info and
 * identity copy before listening, and stop closes the server before freeing them. queueEvent
 * stores each event record in a bounded ring under its own lock, then tells the owner the record's
 * site through one callback per kind. Readers drain the ring with queuedCount and popEvent from
 * any thread.
 */
#include "DeviceClient/Marlix_CallbackServerFacade.h"

#include "DeviceModel/ZelProductInfo.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "ZelFoundation/ZelMutexGuard.h"

namespace Tavo {

Marlix_CallbackServerFacade::Marlix_CallbackServerFacade(
    CallbackServerOwner* owner, i32 maxChannels, i32 port, i32 idleTimeout)
    : CallbackDispatcherOwner(maxChannels)
    , CallbackServerFacade(maxChannels, port, &_callbackDispatcher, idleTimeout)
    , _owner(owner)
{
    _queue.clear();
}

Marlix_CallbackServerFacade::~Marlix_CallbackServerFacade()
{
    // Sessions call back into the members; none may run once they go.
    stop();
    ZelMutexGuard guard(&_queueMutex);
    _queue.clear();
}

bool Marlix_CallbackServerFacade::start(i32 port, i32, const ZelProductInfo* productInfo, u32 bindAddress)
{
    _analyzer = nullptr;
    _ownedAnalyzer = std::make_unique<CallbackServerPacketAnalyzer>();
    _networkInfo = std::make_unique<ServerNetworkInfo>();
    _productInfo.reset(productInfo != nullptr ? productInfo->copy() : nullptr);
    // The raw pointer is published only after the objects it depends on are in place;
    // packetAnalyzer reads it atomically.
    _analyzer = _ownedAnalyzer.get();
    const bool started = ServerFacade::start(port, 0, bindAddress);
    // _open turns true even when listening fails; only the return value carries the failure.
    _open = true;
    return started;
}

void Marlix_CallbackServerFacade::stop()
{
    ServerFacade::close();
    // Cleared before the owned analyzer is destroyed, so packetAnalyzer never hands out a freed
    // object.
    _analyzer = nullptr;
    _ownedAnalyzer.reset();
    _networkInfo.reset();
    _productInfo.reset();
    _open = false;
}

ServerSessionAnalyzer* Marlix_CallbackServerFacade::packetAnalyzer()
{
    return _analyzer.load();
}

const ZelProductInfo* Marlix_CallbackServerFacade::ownProductInfo()
{
    return _productInfo.get();
}

const ServerNetworkInfo* Marlix_CallbackServerFacade::serverNetworkInfo()
{
    return _networkInfo.get();
}

i32 Marlix_CallbackServerFacade::siteOfHandle(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    const i32 channel = _handleMap.channel(handle);
    // An unknown handle maps to -1 instead of the map's invalid marker.
    return channel == ChannelHandleMap::INVALID_HANDLE ? -1 : channel;
}

void Marlix_CallbackServerFacade::queueEvent(i32 handle, const EVENT_INFO_COMMON* record)
{
    // Kinds above 2 have no owner callback, so they are never queued.
    if (record == nullptr || record->kind > 2)
        return;
    // The site is looked up before the queue lock is taken, so _mutex and _queueMutex are never
    // held together here.
    const i32 site = siteOfHandle(handle);
    bool queued = false;
    {
        ZelMutexGuard guard(&_queueMutex);
        queued = _queue.push(*record);
    }
    // A dropped record is not announced: there would be nothing to read for it.
    if (!queued || _owner == nullptr)
        return;
    switch (record->kind) {
    case 0:
        _owner->onCallbackEvent0(site);
        break;
    case 1:
        _owner->onCallbackEvent1(site);
        break;
    default:
        _owner->onCallbackEvent2(site);
        break;
    }
}

u32 Marlix_CallbackServerFacade::queuedCount()
{
    ZelMutexGuard guard(&_queueMutex);
    return _queue.size();
}

bool Marlix_CallbackServerFacade::popEvent(EVENT_INFO_COMMON& out)
{
    ZelMutexGuard guard(&_queueMutex);
    const EVENT_INFO_COMMON* record = _queue.pop();
    if (record == nullptr)
        return false;
    out = *record;
    return true;
}

} // namespace Tavo
