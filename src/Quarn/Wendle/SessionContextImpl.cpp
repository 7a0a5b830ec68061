/*
 * A session's requests set request bits and call the dispatcher, which later reports back through
 * the completion methods; these clear the bits and tell the session or acceptor. Outgoing packets
 * pass through queuePacket into the control or main SendQueue. nextSendPacket picks a front entry,
 * makes it the current send and sets the session's send kind, which isSecureSend reads to choose
 * TLS or plain. sendCompleted pops the entry and chains to the next one. A binding counter, bumped
 * under _sendLock by bindSession, bindAcceptor and reset, lets a sender detect that the context
 * moved on between its lookup and its push.
 */
#include "Quarn/Wendle/SessionContextImpl.h"

#include "Quarn/ServerSocketChannel.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/Wendle/Acceptor.h"
#include "Quarn/Wendle/Dispatcher.h"
#include "Quarn/Wendle/Session.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelMutexGuard.h"
#include "ZelFoundation/ZelPackedTime.h"
#include "ZelFoundation/ZelTickCount.h"

namespace Tavo {

namespace {

// The queues are fixed: their initial capacity is not used.
constexpr u32 kUnusedInitialCapacity = 1024;

// mustEncrypt returns false for these four types in every security mode, and sendKindFor gives two
// of them their own send kinds.
constexpr i32 kHelloReplyType = 20;
constexpr i32 kVersionQueryType = 23;
constexpr i32 kVersionReplyType = 24;
constexpr i32 kHelloRefusalType = 25;

} // namespace

// The queues are built before reset runs, so a new context starts released, in state Released,
// with empty queues and binding 1 (0 bumped once).
SessionContextImpl::SessionContextImpl(u32 mainQueueCapacity, u32 controlQueueCapacity)
    : _controlQueue(controlQueueCapacity, false, kUnusedInitialCapacity)
    , _mainQueue(mainQueueCapacity, false, kUnusedInitialCapacity)
{
    reset();
}

SessionContextImpl::~SessionContextImpl() = default;

// A fixed membership test; any type not listed returns false. Used by mustEncrypt in modes 2 and
// 4, and by sendKindFor.
bool SessionContextImpl::isSecureType(i32 type)
{
    switch (type) {
    case 5:
    case 13:
    case 30:
    case 38:
    case 40:
    case 80:
    case 20038:
    case 20039:
    case 22123:
    case 22136:
    case 22197:
    case 22300:
    case 200010:
        return true;
    default:
        return false;
    }
}

// Bits.

u32 SessionContextImpl::requestBits() const
{
    // Each bit helper holds _bitsLock only for its single read or update. A caller that needs a
    // bit to agree with other state takes the outer lock first, as disconnect does.
    ZelMutexGuard guard(&_bitsLock);
    return _requestBits;
}

bool SessionContextImpl::hasRequest(u32 bits) const
{
    ZelMutexGuard guard(&_bitsLock);
    return (_requestBits & bits) != 0;
}

void SessionContextImpl::setBits(u32 bits)
{
    ZelMutexGuard guard(&_bitsLock);
    _requestBits |= bits;
}

void SessionContextImpl::clearBits(u32 bits)
{
    ZelMutexGuard guard(&_bitsLock);
    _requestBits &= ~bits;
}

void SessionContextImpl::changeBits(u32 clear, u32 set)
{
    ZelMutexGuard guard(&_bitsLock);
    // Clears and sets in one locked step. For example, markConnectPending turns ConnectWanted into
    // ConnectPending with no moment where a reader sees neither.
    _requestBits = (_requestBits & ~clear) | set;
}

// State.

SessionState SessionContextImpl::state() const
{
    ZelMutexGuard guard(&_releaseLock);
    return _state;
}

bool SessionContextImpl::isReleased() const
{
    return _released.load();
}

bool SessionContextImpl::isClosing() const
{
    return _closing.load();
}

bool SessionContextImpl::isActive() const
{
    return !isReleased() && !isClosing();
}

bool SessionContextImpl::isGraceful() const
{
    return _graceful.load();
}

SocketAddress SessionContextImpl::connectAddress() const
{
    ZelMutexGuard guard(&_bitsLock);
    return _connectAddress;
}

Packet* SessionContextImpl::receivePacket() const
{
    ZelMutexGuard guard(&_receiveLock);
    return _receivePacket;
}

// Requests of the session.

void SessionContextImpl::closeNow()
{
    // The close bit is cleared before the session is told. Then reset closes the channels and
    // bumps the binding. With no session bound (an acceptor binding), only the reset runs.
    clearBits(CloseWanted);
    if (_session != nullptr)
        _session->disconnected();
    reset();
}

void SessionContextImpl::accept()
{
    // Does nothing once released or closing. The bit is set before requestAccept so it is already
    // there for the dispatcher.
    if (!isActive())
        return;
    setBits(AcceptWanted);
    _dispatcher->requestAccept(this);
}

void SessionContextImpl::connect(const SocketAddress& address)
{
    if (!isActive())
        return;
    {
        // The state change and the address-plus-bit update use separate locks, taken one after the
        // other, never nested.
        ZelMutexGuard release(&_releaseLock);
        _state = SessionState::Connecting;
    }
    {
        ZelMutexGuard guard(&_bitsLock);
        _connectAddress = address;
        _requestBits |= ConnectWanted;
    }
    _dispatcher->requestConnect(this, address);
}

void SessionContextImpl::connectWith(i32 value)
{
    // Unlike connect, this skips the isActive check, leaves the state alone and tolerates a null
    // dispatcher.
    setBits(ConnectWanted);
    if (_dispatcher != nullptr)
        _dispatcher->connectWith(this, value);
}

void SessionContextImpl::disconnect()
{
    {
        ZelMutexGuard release(&_releaseLock);
        if (_released || isClosing())
            return;
        _state = SessionState::Closing;
        setBits(CloseWanted);
    }
    _dispatcher->requestClose(this);
}

void SessionContextImpl::disconnectWith(i32 value)
{
    setBits(CloseWanted);
    if (_dispatcher != nullptr)
        _dispatcher->disconnectWith(this, value);
}

void SessionContextImpl::setGraceful(bool flag)
{
    // Checked on each send: queuePacket drops new packets, and isCloseDue waits for both queues to
    // drain. reset turns it off again.
    _graceful = flag;
}

void SessionContextImpl::startHandshake()
{
    if (!isActive())
        return;
    setBits(HandshakeWanted);
    _dispatcher->requestHandshake(this);
}

void SessionContextImpl::startHandshake2()
{
    if (!isActive())
        return;
    setBits(Handshake2Wanted);
    _dispatcher->requestHandshake2(this);
}

// Any selector other than 0 or 1 yields null, which queuePacket turns into a false return.
SendQueue* SessionContextImpl::queueFor(i32 selector)
{
    if (selector == kMainQueue)
        return &_mainQueue;
    if (selector == kControlQueue)
        return &_controlQueue;
    return nullptr;
}

const SendQueue* SessionContextImpl::queueFor(i32 selector) const
{
    // Casts away const so both overloads share one body.
    return const_cast<SessionContextImpl*>(this)->queueFor(selector);
}

bool SessionContextImpl::canSend(u32 length, i32 selector) const
{
    // Unlike queueFor, any selector other than kMainQueue checks the control queue; for example,
    // canSend(n, 7) asks the control queue.
    return (selector == kMainQueue ? _mainQueue : _controlQueue).canPut(length);
}

u32 SessionContextImpl::priorityPacketCount() const
{
    // This count and the two below report only the main queue.
    return _mainQueue.priorityCount();
}

u32 SessionContextImpl::sendQueueFreeSpace() const
{
    return _mainQueue.freeSpace();
}

u32 SessionContextImpl::sendQueueCapacity() const
{
    return _mainQueue.queueCapacity();
}

SocketAddress SessionContextImpl::localAddress()
{
    // With no channel, as in an acceptor binding, a default SocketAddress is returned.
    return _channel != nullptr ? _channel->localAddress() : SocketAddress();
}

SocketAddress SessionContextImpl::remoteAddress()
{
    return _channel != nullptr ? _channel->remoteAddress() : SocketAddress();
}

bool SessionContextImpl::mustEncrypt(i32 type) const
{
    // True makes queuePacket push header and payload as separate entries. Needs a bound session
    // for the mode. Mode 1 splits every other type, modes 2 and 4 split only listed types, and any
    // other mode splits none.
    if (type == kHelloReplyType || type == kVersionQueryType || type == kVersionReplyType
        || type == kHelloRefusalType)
        return false;
    switch (_session->securityMode()) {
    case 1:
        return true;
    case 2:
    case 4:
        return isSecureType(type);
    default:
        return false;
    }
}

bool SessionContextImpl::asyncSend(Packet& packet, i32 selector, i32 type, bool copy)
{
    // No binding is named, so only the released, closing and graceful checks apply.
    return queuePacket(packet, selector, type, copy, std::nullopt);
}

bool SessionContextImpl::asyncSendOn(u64 binding, Packet& packet, i32 selector, i32 type, bool copy)
{
    return queuePacket(packet, selector, type, copy, binding);
}

u64 SessionContextImpl::binding() const
{
    return _binding.load();
}

bool SessionContextImpl::queuePacket(
    Packet& packet, i32 selector, i32 type, bool copy, std::optional<u64> meant)
{
    Session* session = nullptr;
    u64 binding = 0;
    {
        ZelMutexGuard send(&_sendLock);
        binding = _binding.load();
        // A stale named binding fails at once with false. A released, closing or graceful context
        // instead reports true with nothing queued.
        if (meant && *meant != binding)
            return false;
        if (isReleased() || isClosing() || isGraceful())
            return true;
        session = _session;
    }
    // The filter looks the session up under its facade's mutex, which a connect holds around a
    // bind: it is asked with no context lock held, and its answer applied after the push, so a
    // refused packet still meets every check a sent one does.
    const bool allowed = session->filterPacket(type);
    bool wake;
    {
        // The binding is checked again in the step that queues: a reset or a bind to the next
        // connection cannot come in between.
        ZelMutexGuard send(&_sendLock);
        // If a bind or reset happened during the filter call, a sender that named a binding gets
        // false. A plain asyncSend gets true, as it would for a released context.
        if (_binding.load() != binding)
            return !meant;
        if (isReleased() || isClosing() || isGraceful())
            return true;
        // An empty packet trips the assertion and, where assertions do not stop execution, is
        // refused.
        if (packet.remains() == 0) {
            ZelASSERT(packet.remains() > 0, "push packet size must greater than 0");
            return false;
        }
        SendQueue* queue = queueFor(selector);
        if (queue == nullptr)
            return false;
        if (mustEncrypt(type)) {
            // Header and payload go in two entries so that each may take its own way (TLS or plain).
            const u32 header = packet.headerSize();
            const u32 payload = packet.payloadLength();
            // With entry header size H, a header of 12 and a payload of 100 need 12 + 100 + 2H;
            // with no payload, 12 + H. The u64 sum cannot wrap before the 32-bit limit test.
            const u64 needed = static_cast<u64>(header) + payload + SendQueue::ENTRY_HEADER_SIZE
                + (payload != 0 ? SendQueue::ENTRY_HEADER_SIZE : 0);
            if (needed > 0xFFFFFFFFu || !canSend(static_cast<u32>(needed), selector))
                return false;
            packet.expectHeader();
            if (payload == 0) {
                // Nothing follows the header: it carries the declared type, so its completion is told.
                if (!queue->push(packet, type, copy))
                    return false;
            } else {
                // The header entry is tagged HEADER_PART_TYPE, so sendCompleted never reports it.
                // If the payload push fails, the queue is rolled back before false is returned.
                if (!queue->push(packet, SendQueue::HEADER_PART_TYPE, copy))
                    return false;
                packet.payload();
                if (!queue->push(packet, type, copy)) {
                    queue->rollback();
                    return false;
                }
            }
        } else if (!queue->push(packet, type, copy)) {
            return false;
        }
        // A refused packet was pushed only to pass the same size and queue checks. It is rolled
        // back and true is returned, with nothing sent.
        if (!allowed) {
            queue->rollback();
            return true;
        }
        // The dispatcher is woken only when no write is in progress and an entry was found.
        // Otherwise the running sendCompleted chain reaches this packet through its own
        // nextSendPacket.
        wake = !hasRequest(SendInProgress | SecureSendInProgress) && nextSendPacket();
    }
    // Outside the send lock: from another thread the wake-up is a write on the wake-up socket,
    // and the dispatcher must not wait for it to write or complete this context's entries.
    if (wake)
        _dispatcher->requestSend(this, _currentSendPacket);
    return true;
}

i32 SessionContextImpl::sendKindFor(i32 queue, i32 type) const
{
    // The header part's kind depends only on the queue. Then come the two reply types, then listed
    // types (mode 4 gets its own kind), and everything else is OtherType. For example, listed type
    // 5 in mode 4 gives SecureTypeMode4.
    if (type == SendQueue::HEADER_PART_TYPE)
        return queue == kControlQueue ? ControlHeaderPart : MainHeaderPart;
    if (type == kHelloReplyType)
        return HelloReply20;
    if (type == kHelloRefusalType)
        return HelloReply25;
    if (isSecureType(type))
        return _session->securityMode() == 4 ? SecureTypeMode4 : SecureType;
    return OtherType;
}

bool SessionContextImpl::nextSendPacket()
{
    // Checked before _sendLock is taken, so a released or closing context never picks an entry.
    if (!isActive())
        return false;
    ZelMutexGuard send(&_sendLock);
    const bool controlHas = !_controlQueue.isEmpty();
    const bool mainHas = !_mainQueue.isEmpty();
    i32 chosen;
    // A split packet's payload follows its header before any control entry.
    if (controlHas && !(_session->sendKind() == MainHeaderPart && mainHas))
        chosen = kControlQueue;
    else if (mainHas)
        chosen = kMainQueue;
    else
        return false;
    i32 type = 0;
    Packet* packet = queueFor(chosen)->frontPacket(type);
    if (packet == nullptr)
        return false;
    _currentQueue = chosen;
    _currentSendPacket = packet;
    _currentSendType = type;
    const i32 kind = sendKindFor(chosen, type);
    _session->setSendKind(kind);
    // isSecureSend reads the kind set just above, so setSendKind must come first.
    if (isSecureSend()) {
        // For example, a 3000-byte entry in mode 4 has its length cut to 1024 and 3000 saved. The
        // TLS write stops at 1024, and sendCompleted restores 3000 for the plain rest. At 1024 or
        // less nothing is saved.
        if (kind == SecureTypeMode4 && static_cast<u32>(packet->packetLength()) > kSecurePrefixLength) {
            _savedSecureLength = static_cast<u32>(packet->packetLength());
            packet->setPacketLength(static_cast<i32>(kSecurePrefixLength));
        } else {
            _savedSecureLength = 0;
        }
        // The bit records which way this entry is written; sendCompleted clears both.
        setBits(SecureSendInProgress);
    } else {
        setBits(SendInProgress);
    }
    return true;
}

void SessionContextImpl::stampTimeSync(Packet& packet)
{
    ZelASSERT(_session->securityMode() != 1, "time sync packet must not header packet ssl");
    if (packet.headerKind() != Packet::PTYPE_NEW) {
        ZelASSERT(packet.headerKind() == Packet::PTYPE_NEW, "time sync packet type must be PTYPE_NEW");
        return;
    }
    // at is the PTYPE_NEW header size plus 16. A negative length, or one shorter than at + 8, is
    // left unstamped. The negative test comes first so the cast cannot turn it into a large value.
    const u32 at = Packet::headerSizeOf(Packet::PTYPE_NEW) + 16;
    if (packet.packetLength() < 0 || static_cast<u32>(packet.packetLength()) < at + 8)
        return;
    ZelPackedTime now;
    currentPacketTime(now);
    // The packed time goes at at and the tick count at at + 4. Then the position returns to 0 so
    // the write starts at the first byte.
    packet.writeU32At(at, now.value());
    packet.writeU32At(at + 4, tickCount());
    packet.seek(0);
}

Packet* SessionContextImpl::sendBuffer()
{
    ZelMutexGuard send(&_sendLock);
    // Returns the entry nextSendPacket chose. It returns null only when nothing is current, after
    // the assertion.
    Packet* packet = _currentSendPacket.load();
    ZelASSERT(packet != nullptr, "send buffer must not null");
    if (packet == nullptr)
        return nullptr;
    ZelASSERT(packet->remains(), "send buffer must remain data");
    // Stamped once, as the first byte leaves: a partial write must not stamp the rest again.
    if (_currentSendType == kTimeSyncReplyType && packet->position() == 0)
        stampTimeSync(*packet);
    return packet;
}

void SessionContextImpl::sendCompleted()
{
    // Any write, even a partial one, counts as activity for isIdleTimedOut.
    _lastActivity = tickCount();
    i32 completedType;
    {
        ZelMutexGuard send(&_sendLock);
        Packet* packet = _currentSendPacket.load();
        if (packet == nullptr)
            return;
        // Partial write: the same entry is requested again and nothing is popped.
        if (packet->remains() > 0) {
            _dispatcher->requestSend(this, packet);
            return;
        }
        const u32 saved = _savedSecureLength.load();
        if (_session->sendKind() == SecureTypeMode4 && saved != 0) {
            // The first bytes went through TLS; the rest of the entry goes plain.
            _session->setSendKind(SecureType);
            packet->setPacketLength(static_cast<i32>(saved));
            _savedSecureLength = 0;
            // The bits swap from secure to plain in one step while the entry stays current.
            changeBits(SecureSendInProgress, SendInProgress);
            _dispatcher->requestSend(this, packet);
            return;
        }
        completedType = _currentSendType;
        // The entry is popped and its type is kept, so the session can be told after _sendLock is
        // released.
        queueFor(_currentQueue)->pop(completedType);
        _currentSendPacket = nullptr;
    }
    // Told before the in-progress bits clear: a packet queued from here waits for the tail below.
    if (completedType != SendQueue::HEADER_PART_TYPE)
        _session->sendComplete(0, completedType);
    // Retaken so that clearing the bits and choosing the next entry form one step against
    // queuePacket.
    ZelMutexGuard send(&_sendLock);
    clearBits(SendInProgress | SecureSendInProgress);
    if (nextSendPacket())
        _dispatcher->requestSend(this, _currentSendPacket);
}

void SessionContextImpl::receive(Packet& packet)
{
    // Only one receive is tracked: a new call replaces _receivePacket. Whether the read goes
    // through TLS is decided now, from the session's current receive state.
    if (!isActive())
        return;
    {
        ZelMutexGuard guard(&_receiveLock);
        setBits(isSecureReceive() ? SecureReceiveWanted : ReceiveWanted);
        _receivePacket = &packet;
        _receiveDone = false;
    }
    _dispatcher->requestReceive(this, &packet);
}

bool SessionContextImpl::receiveCompleted()
{
    _lastActivity = tickCount();
    {
        ZelMutexGuard guard(&_receiveLock);
        if (_receivePacket == nullptr)
            return false;
        // A partial read into a packet with a known header kind is continued without telling the
        // session. A PTYPE_NONE packet completes after any read.
        if (_receivePacket->remains() > 0 && _receivePacket->headerKind() != Packet::PTYPE_NONE) {
            _dispatcher->requestReceive(this, _receivePacket);
            return false;
        }
        _receiveDone = true;
        clearBits(ReceiveWanted | SecureReceiveWanted);
    }
    // The session is told outside _receiveLock, so its callback can post the next receive, which
    // takes that lock.
    return _session->receiveComplete(0);
}

bool SessionContextImpl::isSecureReceive() const
{
    // Nothing is read through TLS without an established SSL channel. Mode 3 reads all; modes 2
    // and 4 all except receive state 6; mode 1 only states 1 to 4. For example, mode 1 in state 5
    // reads plain.
    if (_channel == nullptr || !_channel->isSslEstablished())
        return false;
    const i32 state = _session->receiveState();
    switch (_session->securityMode()) {
    case 3:
        return true;
    case 2:
    case 4:
        return state != 6;
    case 1:
        return state >= 1 && state <= 4;
    default:
        return false;
    }
}

bool SessionContextImpl::isSecureSend() const
{
    if (_channel == nullptr || !_channel->isSslEstablished())
        return false;
    const i32 kind = _session->sendKind();
    // The two reply kinds always go plain. In modes 2 and 4, only SecureType goes plain: a split
    // payload, or a mode-4 tail once switched. In mode 1, only header parts use TLS, so a split
    // payload goes plain.
    if (kind == HelloReply20 || kind == HelloReply25)
        return false;
    switch (_session->securityMode()) {
    case 3:
        return true;
    case 2:
    case 4:
        return kind != SecureType;
    case 1:
        return kind == ControlHeaderPart || kind == MainHeaderPart;
    default:
        return false;
    }
}

bool SessionContextImpl::isIdleTimedOut() const
{
    // Elapsed time is the u32-truncated difference, which stays right across a 32-bit wrap: last
    // 0xFFFFFFF0 and now 0x10 give 0x20. With a timeout of 0, any elapsed tick times out.
    return static_cast<u32>(tickCount() - _lastActivity.load()) > _idleTimeout.load();
}

bool SessionContextImpl::isCloseDue() const
{
    if (!hasRequest(CloseWanted))
        return false;
    if (!isGraceful())
        return true;
    // The queues are read under _sendLock so a push or pop in progress is never seen half-done.
    ZelMutexGuard send(&_sendLock);
    return _controlQueue.isEmpty() && _mainQueue.isEmpty();
}

// Dispatcher side.

void SessionContextImpl::bindSession(
    SocketChannel* channel, Dispatcher* dispatcher, Session* session, u32 idleTimeout, i32 userValue)
{
    // Locks follow the order: _releaseLock, briefly _receiveLock, then _sendLock. The queues are
    // emptied and the bits zeroed before the binding is bumped, all inside _sendLock. A sender
    // therefore sees either the old binding or the fresh, empty one.
    ZelMutexGuard release(&_releaseLock);
    {
        ZelMutexGuard guard(&_receiveLock);
        _receiveDone = true;
    }
    // Under the send lock: a sender checks the binding and queues in one step.
    ZelMutexGuard send(&_sendLock);
    _channel = channel;
    _serverChannel = nullptr;
    _dispatcher = dispatcher;
    _session = session;
    _acceptor = nullptr;
    _idleTimeout = idleTimeout;
    _userValue = userValue;
    _lastActivity = tickCount();
    _controlQueue.reset();
    _mainQueue.reset();
    {
        ZelMutexGuard guard(&_bitsLock);
        _requestBits = 0;
    }
    ++_binding;
    _released = false;
}

// The same steps for a listening socket with no session; protect() runs after both locks are
// dropped.
void SessionContextImpl::bindAcceptor(
    ServerSocketChannel* serverChannel, Dispatcher* dispatcher, Acceptor* acceptor)
{
    {
        ZelMutexGuard release(&_releaseLock);
        ZelMutexGuard send(&_sendLock);
        _serverChannel = serverChannel;
        _channel = nullptr;
        _dispatcher = dispatcher;
        _acceptor = acceptor;
        _session = nullptr;
        _idleTimeout = 0;
        _userValue = 0;
        _lastActivity = tickCount();
        _controlQueue.reset();
        _mainQueue.reset();
        {
            ZelMutexGuard guard(&_bitsLock);
            _requestBits = 0;
        }
        ++_binding;
        _released = false;
    }
    protect();
}

void SessionContextImpl::reset()
{
    // Everything a sender checks changes inside _sendLock. The channels are closed only after the
    // send side is cleared. The bits and timers are zeroed last.
    ZelMutexGuard release(&_releaseLock);
    {
        // Under the send lock, as a bind: nothing is queued for a binding once it has ended.
        ZelMutexGuard send(&_sendLock);
        _state = SessionState::Released;
        _released = true;
        ++_binding;
        _controlQueue.reset();
        _mainQueue.reset();
        _currentSendPacket = nullptr;
        _savedSecureLength = 0;
        _graceful = false;
    }
    {
        ZelMutexGuard guard(&_receiveLock);
        _receiveDone = true;
    }
    {
        ZelMutexGuard guard(&_closingLock);
        _closing = false;
    }
    // close(false) is issued only on an open channel, so a repeated reset does not close again.
    if (_channel != nullptr && _channel->isOpen())
        _channel->close(false);
    if (_serverChannel != nullptr && _serverChannel->isOpen())
        _serverChannel->close(false);
    {
        ZelMutexGuard guard(&_bitsLock);
        _requestBits = 0;
    }
    _idleTimeout = 0;
    _lastActivity = 0;
    _userValue = 0;
}

void SessionContextImpl::connectCompleted()
{
    {
        // The state and bits are updated first, and the session is told with no context lock held.
        ZelMutexGuard release(&_releaseLock);
        _state = SessionState::Connected;
    }
    clearBits(ConnectWanted | ConnectPending);
    _session->connectCompleted();
}

void SessionContextImpl::connectFailed(i32 error)
{
    // The error code reaches the session before connectionFailed; this method leaves _state
    // untouched.
    clearBits(ConnectWanted | ConnectPending);
    _session->errorOccurred(error);
    _session->connectionFailed();
}

// Moves the request from wanted to pending in one step. Each completion below clears both bits, so
// it ends the request whichever stage it reached.
void SessionContextImpl::markConnectPending()
{
    changeBits(ConnectWanted, ConnectPending);
}

void SessionContextImpl::acceptCompleted(SocketChannel* channel)
{
    // Needs a bound acceptor: called only on a context set up by bindAcceptor.
    clearBits(AcceptWanted);
    _acceptor->acceptCompleted(channel);
}

void SessionContextImpl::acceptFailed(i32 descriptor)
{
    clearBits(AcceptWanted);
    _acceptor->acceptFailed(descriptor);
}

void SessionContextImpl::handshakeCompleted()
{
    clearBits(HandshakeWanted | HandshakePending);
    _session->handshakeCompleted();
}

void SessionContextImpl::handshakeFailed()
{
    clearBits(HandshakeWanted | HandshakePending);
    _session->handshakeFailed();
}

void SessionContextImpl::markHandshakePending()
{
    changeBits(HandshakeWanted, HandshakePending);
}

void SessionContextImpl::handshake2Completed()
{
    clearBits(Handshake2Wanted | Handshake2Pending);
    _session->handshake2Completed();
}

void SessionContextImpl::handshake2Failed()
{
    clearBits(Handshake2Wanted | Handshake2Pending);
    _session->handshake2Failed();
}

void SessionContextImpl::markHandshake2Pending()
{
    changeBits(Handshake2Wanted, Handshake2Pending);
}

void SessionContextImpl::closeCompleted()
{
    // Unlike closeNow, this tells the session but does not reset; the channel and binding stay as
    // they are.
    clearBits(CloseWanted);
    if (_session != nullptr)
        _session->disconnected();
}

} // namespace Tavo
