/*
 * Frames incoming packets with a state machine that runs on each receive completion. postReceive
 * asks for a header, and receiveStep reads the rest of a longer header. validateHeader checks the
 * announced payload and picks how the body is read, armBody requests the body in growing steps,
 * and deliver hands the finished packet to onPacket. Bad input or a failed allocation aborts the
 * connection; the first recorded failure becomes the disconnect reason. setChannel and release
 * reset per-connection state between connections, and sends go through the bound context.
 */
#include "Quarn/Ostrel/CommonSession.h"

#include "Quarn/Ostrel/CommonFacade.h"
#include "Quarn/Ostrel/DisconnectReason.h"
#include "Quarn/Ostrel/QueueOverflowException.h"
#include "Quarn/Wendle/SessionContext.h"
#include "ZelFoundation/ZelException.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <algorithm>
#include <new>

namespace Tavo {

namespace {

// Receive states.
constexpr i32 kHeaderStart = 1;
// Chosen from the sniffed header kind when the first bytes announce a longer header; each state
// waits for the rest of that header.
constexpr i32 kKind2Rest = 2;
constexpr i32 kKind4Rest = 3;
constexpr i32 kKind5Rest = 4;
constexpr i32 kPlainBody = 5;
constexpr i32 kListedBody = 6;
constexpr i32 kSecurePrefix = 7;

// Body bytes read in the kSecurePrefix step; a listed body of at most this many bytes is delivered
// after that single step.
constexpr u32 kSecurePrefixLength = 1024;

} // namespace

// A new session starts released: channel -1, state Released, no context, until setChannel assigns
// a channel.
CommonSession::CommonSession(CommonFacade* facade, u32 maxPayload)
    : _maxPayload(maxPayload)
    , _facade(facade)
{
}

CommonSession::~CommonSession() = default;

// Types listed here never take kPlainBody in validateHeader: they are read as kListedBody, and in
// security mode 4 the first kSecurePrefixLength bytes are read first as kSecurePrefix.
bool CommonSession::isReceiveListed(i32 type)
{
    switch (type) {
    case 5:
    case 13:
    case 30:
    case 32:
    case 35:
    case 40:
    case 80:
    case 20038:
    case 20039:
    case 22123:
    case 22136:
    case 22197:
    case 22300:
        return true;
    default:
        return false;
    }
}

void CommonSession::setContext(SessionContext* context)
{
    _context = context;
}

void CommonSession::errorOccurred(i32 code)
{
    // Only the first reason is kept, because the exchange succeeds only while the reason is still
    // 0; a code that fromCode maps to Unknown (0) leaves room for a later one.
    i32 expected = 0;
    _disconnectReason.compare_exchange_strong(expected, DisconnectReason::fromCode(code));
}

bool CommonSession::isReleased() const
{
    return _released.load();
}

SessionState CommonSession::state() const
{
    ZelMutexGuard guard(&_stateLock);
    return _state;
}

i32 CommonSession::securityMode() const
{
    return _securityMode.load();
}

i32 CommonSession::receiveState() const
{
    return _receiveState.load();
}

i32 CommonSession::sendKind() const
{
    return _sendKind.load();
}

void CommonSession::setReleased(bool released)
{
    _released = released;
}

void CommonSession::setState(SessionState state)
{
    ZelMutexGuard guard(&_stateLock);
    _state = state;
}

void CommonSession::setSecurityMode(i32 mode)
{
    _securityMode = mode;
}

void CommonSession::setReceiveState(i32 state)
{
    _receiveState = state;
}

void CommonSession::setSendKind(i32 kind)
{
    _sendKind = kind;
}

bool CommonSession::filterPacket(i32 type)
{
    return _facade != nullptr ? _facade->filterPacket(*this, type) : true;
}

void CommonSession::channelAssigned() { }

void CommonSession::onReleased() { }

SocketAddress CommonSession::peerAddress()
{
    SessionContext* bound = context();
    return bound != nullptr ? bound->remoteAddress() : SocketAddress();
}

void CommonSession::setChannel(i32 channel)
{
    // Clears any earlier connection's state first; this does nothing when no channel was held.
    release();
    _channel = channel;
    _released = false;
    channelAssigned();
}

void CommonSession::release()
{
    // An already released session is left alone, so onReleased runs once per channel.
    if (_channel.load() == -1)
        return;
    _channel = -1;
    _receiveState = kIdle;
    _sendKind = 0;
    _disconnectReason = 0;
    _outPacket.shrink();
    _inPacket.shrink();
    _peerVersion.reset();
    _credentials.clear();
    _loginInfo.clear();
    _released = true;
    onReleased();
}

void CommonSession::close(bool graceful)
{
    // The state becomes Closing even when no context is bound, and in that case nothing is
    // disconnected.
    setState(SessionState::Closing);
    SessionContext* bound = context();
    if (bound == nullptr)
        return;
    bound->setGraceful(graceful);
    bound->disconnect();
}

void CommonSession::sendPacket(Packet& packet, i32 selector, i32 type, bool copy)
{
    SessionContext* bound = context();
    // A missing context throws the same exception as a refused send.
    if (bound == nullptr || !bound->asyncSend(packet, selector, type, copy))
        throw QueueOverflowException(u"CommonSession::sendPacket");
}

void CommonSession::sendPacketOn(
    SessionContext* context, u64 binding, Packet& packet, i32 selector, i32 type, bool copy)
{
    if (context == nullptr || !context->asyncSendOn(binding, packet, selector, type, copy))
        throw QueueOverflowException(u"CommonSession::sendPacket");
}

u32 CommonSession::sendQueueFreeSpace() const
{
    SessionContext* bound = context();
    return bound != nullptr ? bound->sendQueueFreeSpace() : 0;
}

void CommonSession::postReceive()
{
    SessionContext* bound = context();
    if (bound == nullptr)
        return;
    // Every receive starts by expecting the PTYPE_1 header; receiveStep widens it when the first
    // bytes name another kind.
    _inPacket.setHeaderKind(Packet::PTYPE_1);
    _receiveState = kHeaderStart;
    _inPacket.expectHeader();
    bound->receive(_inPacket);
}

bool CommonSession::receiveComplete(i32)
{
    // Peer input ends the session, never the dispatcher.
    try {
        return receiveStep();
    } catch (const ZelException&) {
        abortOnBadInput();
        return false;
    } catch (const std::bad_alloc&) {
        abortOnBadInput();
        return false;
    }
}

void CommonSession::abortOnBadInput()
{
    i32 expected = 0;
    _disconnectReason.compare_exchange_strong(expected, DisconnectReason::ConnectionAborted);
    close(false);
}

bool CommonSession::receiveStep()
{
    switch (_receiveState.load()) {
    case kHeaderStart: {
        const u8 kind = _inPacket.sniffKind();
        // A PTYPE_1 header is already complete, so its length is checked at once.
        if (kind == Packet::PTYPE_1)
            return validateHeader();
        _inPacket.setHeaderKind(kind);
        // The packet length grows to this kind's full header size, so the next receive reads only
        // the remaining header bytes.
        _inPacket.setPacketLength(static_cast<i32>(Packet::headerSizeOf(kind)));
        _receiveState = kind == Packet::PTYPE_NEW ? kKind2Rest
            : kind == Packet::PTYPE_4             ? kKind4Rest
                                                  : kKind5Rest;
        context()->receive(_inPacket);
        return true;
    }
    case kKind2Rest:
    case kKind4Rest:
    case kKind5Rest:
        return validateHeader();
    case kPlainBody:
    case kListedBody:
        // The body arrives in steps bounded by armBody, and each completion short of _bodyEnd asks
        // for the next step.
        if (_inPacket.position() < _bodyEnd) {
            armBody(_bodyEnd);
            return true;
        }
        deliver();
        return false;
    case kSecurePrefix:
        // Example in mode 4: with a payload of 3000, 3000 > 1024, so validateHeader runs again
        // and, finding the state already kSecurePrefix, reads the rest as kListedBody. With a
        // payload of 500, the prefix step read the whole body, so the packet is delivered.
        if (_bodyEnd - _inPacket.headerSize() > kSecurePrefixLength)
            return validateHeader();
        deliver();
        return false;
    default:
        // No step waits here: reading stops and the session ends.
        close(false);
        return false;
    }
}

bool CommonSession::validateHeader()
{
    const u32 payload = _inPacket.payloadLength();
    const u32 header = _inPacket.headerSize();
    // A length past the session's limit aborts before anything is reserved, so an announced size
    // alone cannot force an allocation.
    if (payload > _maxPayload) {
        abortOnBadInput();
        return false;
    }
    _bodyEnd = header + payload;
    // A header-only packet is delivered at once, with no body receive.
    if (payload == 0) {
        deliver();
        return false;
    }
    // Read before the state changes below, so a second pass from kSecurePrefix goes to kListedBody
    // instead of repeating the prefix.
    const i32 state = _receiveState.load();
    if (!isReceiveListed(_inPacket.type())) {
        _receiveState = kPlainBody;
        armBody(_bodyEnd);
    } else if (securityMode() == 4 && state != kSecurePrefix) {
        _receiveState = kSecurePrefix;
        armBody(std::min(_bodyEnd, header + kSecurePrefixLength));
    } else {
        // After the secure prefix the rest follows what was read.
        _receiveState = kListedBody;
        armBody(_bodyEnd);
    }
    return readResult();
}

bool CommonSession::readResult() const
{
    // Mode 3 answers true; modes 2 and 4 answer true except while a listed body is read; every
    // other mode answers false.
    switch (securityMode()) {
    case 3:
        return true;
    case 2:
    case 4:
        return _receiveState.load() != kListedBody;
    default:
        return false;
    }
}

void CommonSession::armBody(u32 limit)
{
    const u32 position = _inPacket.position();
    // Room doubles with the bytes present, so an announced length alone allocates nothing.
    const u64 step = std::max<u64>(_inPacket.capacity(), 2ull * position);
    // Example: with capacity 10240, position 10240 and limit 100000, the step is 20480, so the
    // packet is reserved and read up to 20480. A limit of 5000 caps the end at 5000.
    const u32 end = static_cast<u32>(std::min<u64>(limit, step));
    _inPacket.reserve(end);
    _inPacket.setPacketLength(static_cast<i32>(end));
    context()->receive(_inPacket);
}

void CommonSession::deliver()
{
    // The length goes back to the announced end before the read position moves past the header.
    _inPacket.setPacketLength(static_cast<i32>(_bodyEnd));
    _inPacket.seek(_inPacket.headerSize());
    onPacket(_inPacket);
}

} // namespace Tavo
