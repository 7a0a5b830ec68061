/*
 * Holds the dispatcher's contexts and the steps that hand them out. The constructor lays out
 * listener contexts first, then session contexts. Each registration takes a channel from the
 * implementation, finds a released context of the matching kind, binds the two and tells the
 * session or acceptor. Every request method forwards at once to its on...Request hook, so the
 * implementation decides how and where the socket work is done. start and stop run under
 * _startLock, and only a start after a failed or no earlier start calls startImpl.
 */
#include "Quarn/Wendle/Dispatcher.h"

#include "Quarn/ServerSocketChannel.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/SocketException.h"
#include "Quarn/Wendle/Acceptor.h"
#include "Quarn/Wendle/Session.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelMutexGuard.h"

namespace Tavo {

namespace {

// The largest i32; listen then gets whatever queue length the system allows at most.
constexpr i32 kListenBacklog = 0x7fffffff;

} // namespace

Dispatcher::ExceptionListener::~ExceptionListener() = default;

// Negative counts become zero, so the scans below never run over a negative range. Example:
// Dispatcher(3, -1, ...) has _listenerCount 0 and contexts 0..2, all of them session contexts.
Dispatcher::Dispatcher(i32 sessionCount, i32 listenerCount, u32 mainQueueCapacity, u32 controlQueueCapacity)
    : _sessionCount(sessionCount > 0 ? sessionCount : 0)
    , _listenerCount(listenerCount > 0 ? listenerCount : 0)
{
    _contexts.reserve(static_cast<std::size_t>(_sessionCount + _listenerCount));
    // Listener contexts go first: findFreeListenerContext scans 0 .. _listenerCount - 1 and
    // findFreeSessionContext starts at _listenerCount, so this order keeps the two kinds apart.
    for (i32 i = 0; i < _listenerCount; ++i)
        _contexts.push_back(
            std::make_unique<SessionContextImpl>(kListenerQueueCapacity, kListenerQueueCapacity));
    // Session contexts get the caller's queue capacities; listener contexts always get
    // kListenerQueueCapacity for both queues.
    for (i32 i = 0; i < _sessionCount; ++i)
        _contexts.push_back(std::make_unique<SessionContextImpl>(mainQueueCapacity, controlQueueCapacity));
}

Dispatcher::~Dispatcher() = default;

void Dispatcher::onHandshakeRequest(SessionContextImpl*) { }

void Dispatcher::onHandshake2Request(SessionContextImpl*) { }

bool Dispatcher::isDispatcherThread() const
{
    return false;
}

void Dispatcher::connectWith(SessionContextImpl*, i32) { }

void Dispatcher::disconnectWith(SessionContextImpl*, i32) { }

bool Dispatcher::start()
{
    ZelMutexGuard guard(&_startLock);
    // A second start answers true without calling startImpl again; a failed startImpl leaves
    // _started false, so a later start tries again.
    if (_started)
        return true;
    _started = startImpl();
    return _started.load();
}

void Dispatcher::stop()
{
    if (isDispatcherThread()) {
        // The assert reports the misuse in checked builds; the return keeps every build from
        // stopping here, since stopImpl would wait for the thread that called it.
        ZelASSERT(!isDispatcherThread(), "dispatcher must not be stopped from its own thread");
        return;
    }
    ZelMutexGuard guard(&_startLock);
    if (!_started)
        return;
    stopImpl();
    // The sessions are not told: their owner is going away or starting over.
    for (auto& context : _contexts)
        context->reset();
    // With _started false again, a later start runs startImpl on the reset contexts.
    _started = false;
}

bool Dispatcher::isStarted() const
{
    return _started.load();
}

// The request methods add nothing to their hooks: what a request sets off is decided by the
// implementation.
void Dispatcher::requestSend(SessionContextImpl* context, Packet* packet)
{
    onSendRequest(context, packet);
}

void Dispatcher::requestReceive(SessionContextImpl* context, Packet* packet)
{
    onReceiveRequest(context, packet);
}

void Dispatcher::requestConnect(SessionContextImpl* context, const SocketAddress& address)
{
    onConnectRequest(context, address);
}

void Dispatcher::requestAccept(SessionContextImpl* context)
{
    onAcceptRequest(context);
}

void Dispatcher::requestHandshake(SessionContextImpl* context)
{
    onHandshakeRequest(context);
}

void Dispatcher::requestHandshake2(SessionContextImpl* context)
{
    onHandshake2Request(context);
}

void Dispatcher::requestClose(SessionContextImpl* context)
{
    onCloseRequest(context);
}

SessionContextImpl* Dispatcher::findFreeSessionContext()
{
    // Answers the first released session context, so the lowest free index is reused first; null
    // when all are bound. Registering callers hold _registrationLock, so the answer is still free
    // when they bind it.
    for (i32 i = _listenerCount; i < contextCount(); ++i) {
        if (_contexts[static_cast<std::size_t>(i)]->isReleased())
            return _contexts[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

SessionContextImpl* Dispatcher::findFreeListenerContext()
{
    // Same scan over the listener contexts only.
    for (i32 i = 0; i < _listenerCount; ++i) {
        if (_contexts[static_cast<std::size_t>(i)]->isReleased())
            return _contexts[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

bool Dispatcher::registerConnect(Session* session, u32 idleTimeout, i32 userValue)
{
    ZelMutexGuard guard(&_registrationLock);
    // The channel is taken before the context, so when no context is free the opened channel must
    // be closed again, as below.
    SocketChannel* channel = acquireChannel(true);
    if (channel == nullptr)
        return false;
    SessionContextImpl* context = findFreeSessionContext();
    if (context == nullptr) {
        // The channel would stay open, and so taken, for ever.
        channel->close(false);
        return false;
    }
    // protect marks the context as handed out before the session learns of it through setContext.
    context->bindSession(channel, this, session, idleTimeout, userValue);
    context->protect();
    session->setContext(context);
    return true;
}

bool Dispatcher::registerAccepted(Session* session, SocketChannel* channel, u32 idleTimeout)
{
    // No channel is taken here; when no session context is free the given channel is left as it is
    // for the caller.
    if (channel == nullptr)
        return false;
    ZelMutexGuard guard(&_registrationLock);
    SessionContextImpl* context = findFreeSessionContext();
    if (context == nullptr)
        return false;
    context->bindSession(channel, this, session, idleTimeout, 0);
    context->protect();
    session->setContext(context);
    return true;
}

bool Dispatcher::listen(Acceptor* acceptor, u16 port, u32 address)
{
    ZelMutexGuard guard(&_registrationLock);
    ServerSocketChannel* serverChannel = acquireServerChannel();
    if (serverChannel == nullptr)
        return false;
    // The bind comes before a listener context is sought, so a port that cannot be bound leaves no
    // context taken; both failure paths close the server channel so it can be acquired again.
    try {
        serverChannel->setReuseAddress(true);
        serverChannel->bindAndListen(port, kListenBacklog, address);
    } catch (const SocketException&) {
        // A port in use: the channel goes back to the pool.
        serverChannel->close(false);
        return false;
    }
    SessionContextImpl* context = findFreeListenerContext();
    if (context == nullptr) {
        serverChannel->close(false);
        return false;
    }
    context->bindAcceptor(serverChannel, this, acceptor);
    acceptor->setContext(context);
    return true;
}

bool Dispatcher::attach(Session* session, i32 contextIndex, u32 idleTimeout)
{
    return attachContext(session, contextIndex, idleTimeout);
}

bool Dispatcher::attachContext(Session* session, i32 contextIndex, u32 idleTimeout)
{
    ZelMutexGuard guard(&_registrationLock);
    // contextIndex runs over all contexts, listener ones included; an out-of-range or bound index
    // answers false before any channel is taken.
    if (contextIndex < 0 || contextIndex >= contextCount())
        return false;
    SessionContextImpl* context = _contexts[static_cast<std::size_t>(contextIndex)].get();
    if (!context->isReleased())
        return false;
    // Taken only once the context is known free, so a refused index costs no channel.
    SocketChannel* channel = acquireChannel(true);
    if (channel == nullptr)
        return false;
    context->bindSession(channel, this, session, idleTimeout, 0);
    session->setContext(context);
    return true;
}

void Dispatcher::setExceptionListener(ExceptionListener* listener)
{
    // Kept in an atomic so the worker can read it while another thread sets it.
    _exceptionListener = listener;
}

Dispatcher::ExceptionListener* Dispatcher::exceptionListener() const
{
    return _exceptionListener.load();
}

} // namespace Tavo
