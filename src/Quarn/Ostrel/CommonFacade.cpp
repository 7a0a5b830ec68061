/*
 * Ties the handles given to users to the channels of sessions, with every lookup made under
 * _mutex. _handleMap maps handle to channel, and _reservedChannels holds channels claimed for a
 * connection but not yet mapped. Sessions report closes, packets and send completions here; each
 * report is turned into a handle and passed to an on-hook. The per-handle queries find the session
 * under the mutex and copy client data under that session's _peerLock. Sends resolve the context
 * and binding under the mutex and send outside it.
 */
#include "Quarn/Ostrel/CommonFacade.h"

#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "Quarn/Ostrel/ClientSession.h"
#include "Quarn/Ostrel/CommonSession.h"
#include "Quarn/Ostrel/DisconnectReason.h"
#include "Quarn/Ostrel/InvalidHandleException.h"
#include "Quarn/Ostrel/NullPacketAnalyzerException.h"
#include "Quarn/Ostrel/PacketAnalyzer.h"
#include "Quarn/Ostrel/QueueOverflowException.h"
#include "Quarn/Ostrel/SessionHandleCounter.h"
#include "Quarn/Wendle/SessionContext.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelMutexGuard.h"

namespace Tavo {

namespace {

i32 checkedChannels(i32 maxChannels)
{
    ZelASSERT(maxChannels > 0, "_maxChnnels must greater than 0");
    // If execution continues past the assert, a count that is not positive becomes 1.
    return maxChannels > 0 ? maxChannels : 1;
}

} // namespace

CommonFacade::CommonFacade(i32 maxChannels, Dispatcher* dispatcher, i32 idleTimeout)
    : _maxChannels(checkedChannels(maxChannels))
    , _dispatcher(dispatcher)
    , _idleTimeout(idleTimeout)
    , _handleMap(_maxChannels)
{
}

CommonFacade::~CommonFacade() = default;

void CommonFacade::close()
{
    // Drops every handle mapping and reservation; the sessions themselves are not closed here.
    ZelMutexGuard guard(&_mutex);
    _handleMap.clear();
    _reservedChannels.clear();
}

void CommonFacade::onEchoRequest(i32 handle, u32 value)
{
    // A full queue is ignored, because the peer sends its echo request again.
    try {
        sendEcho(handle, value);
    } catch (const QueueOverflowException&) {
        // The peer asks again; the session stays.
    }
}

void CommonFacade::onEchoReply(i32, u32) { }

void CommonFacade::onUnhandledPacket(i32, Packet&) { }

void CommonFacade::onSendCompleted(i32, i32, i32) { }

void CommonFacade::onReceiveObject(i32, ZelObject*) { }

void CommonFacade::onTimeSyncRequest(i32 handle, TimeSyncRecord& record)
{
    // The base timeSyncValue is -1, so field 9 carries 0xFFFFFFFF; a failed reply is dropped.
    record.field(9) = static_cast<u32>(timeSyncValue());
    try {
        sendTimeSyncReply(handle, record);
    } catch (const OstrelException&) {
    }
}

void CommonFacade::onTimeSyncStart(i32 handle)
{
    try {
        sendTimeSyncRequest(handle);
    } catch (const OstrelException&) {
    }
}

void CommonFacade::onTimeSyncReply(i32, const TimeSyncRecord&) { }

i32 CommonFacade::timeSyncValue()
{
    return -1;
}

bool CommonFacade::sessionClosed(CommonSession& session, i32 reason)
{
    i32 channel;
    i32 handle;
    {
        ZelMutexGuard guard(&_mutex);
        // The channel is turned into a handle under the mutex. With no handle, the result is
        // false, and the session cleans itself up.
        channel = session.channel();
        handle = _handleMap.handle(channel);
    }
    if (handle == ChannelHandleMap::INVALID_HANDLE)
        return false;
    // The hook runs with the facade's mutex not held.
    onSessionClosed(handle, reason, session.userData());
    // Release and the session's own reset happen together, so a connector never finds the
    // channel free while the session is still being cleaned.
    ZelMutexGuard guard(&_mutex);
    // The mapping is removed only if the channel still has the same handle, so a handle mapped to
    // the channel while the hook ran is kept.
    if (_handleMap.handle(channel) == handle)
        _handleMap.remove(channel);
    if (CommonSession* atChannel = sessionAt(channel))
        atChannel->release();
    return true;
}

i32 CommonFacade::handleOf(const CommonSession& session)
{
    ZelMutexGuard guard(&_mutex);
    return _handleMap.handle(session.channel());
}

CommonSession& CommonFacade::sessionByHandle(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    const i32 channel = _handleMap.channel(handle);
    CommonSession* session = channel == ChannelHandleMap::INVALID_HANDLE ? nullptr : sessionAt(channel);
    if (session == nullptr)
        throw InvalidHandleException(u"CommonFacade::sessionByHandle");
    return *session;
}

CommonFacade::SendTarget CommonFacade::sendTargetOf(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    // A session's context is reset only after its handle has gone: while the handle is here,
    // the binding read now is the one that serves it.
    CommonSession& session = sessionByHandle(handle);
    SessionContext* context = session.context();
    return {&session, context, context != nullptr ? context->binding() : 0};
}

SocketAddress CommonFacade::peerAddressOf(i32 handle)
{
    return sessionByHandle(handle).peerAddress();
}

void CommonFacade::sendPacket(i32 handle, Packet& packet, i32 selector, i32 tag, bool copy)
{
    const SendTarget target = sendTargetOf(handle);
    // The send runs outside the mutex, using the target taken above.
    CommonSession::sendPacketOn(target.context, target.binding, packet, selector, tag, copy);
}

void CommonFacade::disconnect(i32 handle, bool graceful)
{
    ZelMutexGuard guard(&_mutex);
    const i32 channel = _handleMap.channel(handle);
    CommonSession* session = channel == ChannelHandleMap::INVALID_HANDLE ? nullptr : sessionAt(channel);
    if (session == nullptr)
        throw InvalidHandleException(u"CommonFacade::disconnect");
    // ClosedLocally is the reason that ClientSession::disconnected keeps instead of rewriting it
    // to Refused.
    session->setDisconnectReason(DisconnectReason::ClosedLocally);
    session->close(graceful);
}

SessionState CommonFacade::sessionState(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    const i32 channel = _handleMap.channel(handle);
    CommonSession* session = channel == ChannelHandleMap::INVALID_HANDLE ? nullptr : sessionAt(channel);
    // An unknown handle reads as Released rather than throwing.
    return session != nullptr ? session->state() : SessionState::Released;
}

i32 CommonFacade::connectionCount()
{
    ZelMutexGuard guard(&_mutex);
    return _handleMap.count();
}

i32 CommonFacade::findFreeChannel()
{
    ZelMutexGuard guard(&_mutex);
    // Returns the lowest channel that is not reserved and whose session exists with no channel
    // assigned (-1), or -1 when there is none. It does not reserve the channel; reserving takes a
    // separate call.
    for (i32 channel = 0; channel < _maxChannels; ++channel) {
        if (_reservedChannels.count(channel) != 0)
            continue;
        CommonSession* session = sessionAt(channel);
        if (session != nullptr && session->channel() == -1)
            return channel;
    }
    return -1;
}

bool CommonFacade::reserveChannel(i32 channel)
{
    ZelMutexGuard guard(&_mutex);
    return reserveChannelUnlocked(channel);
}

bool CommonFacade::reserveChannelUnlocked(i32 channel)
{
    // -1 is never reserved, and reserving an already reserved channel returns false.
    if (channel == -1)
        return false;
    return _reservedChannels.insert(channel).second;
}

bool CommonFacade::releaseChannel(i32 channel)
{
    ZelMutexGuard guard(&_mutex);
    return releaseChannelUnlocked(channel);
}

bool CommonFacade::releaseChannelUnlocked(i32 channel)
{
    // Releasing a channel that is not reserved returns false.
    if (channel == -1)
        return false;
    return _reservedChannels.erase(channel) != 0;
}

i32 CommonFacade::nextHandle()
{
    return SessionHandleCounter::next();
}

i32 CommonFacade::allocateHandle()
{
    ZelMutexGuard guard(&_mutex);
    return SessionHandleCounter::allocate(_handleMap);
}

namespace {

// The client session of a handle, or null. Caller holds the facade's mutex.
ClientSession* clientSessionOf(CommonFacade& facade, const ChannelHandleMap& map, i32 handle)
{
    const i32 channel = map.channel(handle);
    if (channel == ChannelHandleMap::INVALID_HANDLE)
        return nullptr;
    return dynamic_cast<ClientSession*>(facade.sessionAt(channel));
}

} // namespace

VersionInfo CommonFacade::peerVersionInfo(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    // The facade's mutex is held while the session takes its _peerLock, so the lock order is
    // facade first, then session. A session that is not a client session gives the default values.
    ClientSession* session = clientSessionOf(*this, _handleMap, handle);
    return session != nullptr ? session->peerVersionCopy() : _defaultVersion;
}

std::optional<ServerNetworkInfo> CommonFacade::peerNetworkInfo(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    ClientSession* session = clientSessionOf(*this, _handleMap, handle);
    return session != nullptr ? session->peerNetworkInfoCopy() : std::nullopt;
}

ConnectInfo CommonFacade::sessionConnectInfo(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    ClientSession* session = clientSessionOf(*this, _handleMap, handle);
    return session != nullptr ? session->connectInfoCopy() : _defaultConnectInfo;
}

std::shared_ptr<const ZelProductInfo> CommonFacade::peerProductInfo(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    ClientSession* session = clientSessionOf(*this, _handleMap, handle);
    return session != nullptr ? session->peerProductInfo() : nullptr;
}

bool CommonFacade::setPeerProductInfo(i32 handle, std::shared_ptr<const ZelProductInfo> productInfo)
{
    ZelMutexGuard guard(&_mutex);
    ClientSession* session = clientSessionOf(*this, _handleMap, handle);
    if (session == nullptr)
        return false;
    session->setPeerProductInfo(std::move(productInfo));
    return true;
}

std::shared_ptr<const ZelRemoteStatus> CommonFacade::peerRemoteStatus(i32 handle)
{
    ZelMutexGuard guard(&_mutex);
    ClientSession* session = clientSessionOf(*this, _handleMap, handle);
    return session != nullptr ? session->peerRemoteStatus() : nullptr;
}

bool CommonFacade::dispatchPacket(CommonSession& session, Packet& packet)
{
    // A session with no handle returns false, which makes ClientSession stop posting receives.
    const i32 handle = handleOf(session);
    if (handle == ChannelHandleMap::INVALID_HANDLE)
        return false;
    // Throws NullPacketAnalyzerException when the session has no analyzer yet.
    PacketAnalyzer* analyzer = session.packetAnalyzer();
    return analyzer->analyze(handle, packet, *this);
}

void CommonFacade::sessionSendCompleted(CommonSession& session, i32 tag)
{
    const i32 handle = handleOf(session);
    if (handle != ChannelHandleMap::INVALID_HANDLE)
        onSendCompleted(handle, static_cast<i32>(session.sendQueueFreeSpace()), tag);
}

bool CommonFacade::filterPacket(CommonSession& session, i32 type)
{
    PacketFilter filter;
    i32 handle;
    {
        ZelMutexGuard guard(&_mutex);
        handle = _handleMap.handle(session.channel());
        // A session with no handle rejects every packet. The filter is copied under the lock and
        // called outside it, and with no filter set every type passes.
        if (handle == ChannelHandleMap::INVALID_HANDLE)
            return false;
        filter = _packetFilter;
    }
    return filter ? filter(handle, type) : true;
}

void CommonFacade::setPacketFilter(PacketFilter filter)
{
    ZelMutexGuard guard(&_mutex);
    _packetFilter = std::move(filter);
}

void CommonFacade::sendEcho(i32 handle, u32 value)
{
    // The echo reply carries back the value the request sent.
    sendBuilt<PacketAnalyzer>(handle, u"CommonFacade::sendEcho", kControlQueue,
        [&](PacketAnalyzer& analyzer, Packet& packet) { return analyzer.buildEchoReply(packet, value); });
}

void CommonFacade::sendTimeSyncRequest(i32 handle)
{
    sendBuilt<PacketAnalyzer>(handle, u"CommonFacade::sendTimeSyncRequest", kControlQueue,
        [&](PacketAnalyzer& analyzer, Packet& packet) { return analyzer.buildTimeSyncRequest(packet); });
}

void CommonFacade::sendTimeSyncReply(i32 handle, const TimeSyncRecord& record)
{
    sendBuilt<PacketAnalyzer>(handle, u"CommonFacade::sendTimeSyncReply", kControlQueue,
        [&](PacketAnalyzer& analyzer, Packet& packet) {
            return analyzer.buildTimeSyncReply(packet, record);
        });
}

} // namespace Tavo
