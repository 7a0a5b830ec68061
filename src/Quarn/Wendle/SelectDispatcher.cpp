/*
 * Does every socket operation of the dispatcher on one worker thread with poll. Each round
 * rebuilds the poll set from the contexts' request bits in prepareFdSets, waits, then walks the
 * contexts again in processReadyOps to connect, handshake, accept, read and write. Other threads
 * never touch a socket for a request; they only wake the worker through _wakeup, whose read end is
 * always entry 0 of the poll set. _slots, one per context by index, carries what each context was
 * prepared for from the first walk to the second. Channels come from fixed pools, one client
 * channel per session context and one server channel per listener context, and a closed channel
 * counts as free.
 */
#include "Quarn/Wendle/SelectDispatcher.h"

#include "Quarn/SocketApiWrapper.h"
#include "Quarn/SocketErrorCodes.h"
#include "Quarn/SocketException.h"
#include "Quarn/Wendle/Acceptor.h"
#include "Quarn/Wendle/Session.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tavo {

namespace {

// Hang-up and error count as readable so that the read which follows meets the closed or failed
// socket and reports it; error counts as writable for the same reason.
constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
constexpr short kWritable = POLLOUT | POLLERR;

const ZelString kDefaultThreadName(u"SelectDispatcher::WorkerThread");

bool isConnectionContext(SessionContextImpl* context)
{
    // Only such contexts get the error reports of failAll and the idle checks.
    return context->acceptor() == nullptr && context->session() != nullptr;
}

// A wait that a signal cut short goes on with the time it had left.
int pollRetrying(pollfd* entries, nfds_t count, int timeoutMs)
{
    // The deadline is fixed once, so a wait cut short by a signal does not start over. Example:
    // timeoutMs 500 and a signal at 200 ms give the next poll about 300.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int rc = ::poll(entries, count, timeoutMs);
        if (rc >= 0 || errno != EINTR)
            return rc;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now())
                              .count();
        timeoutMs = left > 0 ? static_cast<int>(left) : 0;
    }
}

} // namespace

// An empty name gives the worker the default thread name.
SelectDispatcher::WorkerThread::WorkerThread(SelectDispatcher& dispatcher, const ZelString& name)
    : ZelThread(name.isEmpty() ? kDefaultThreadName : name)
    , _dispatcher(dispatcher)
{
}

SelectDispatcher::WorkerThread::~WorkerThread() = default;

void SelectDispatcher::WorkerThread::onStarting()
{
    _stop = false;
}

void SelectDispatcher::WorkerThread::run()
{
    _dispatcher.threadFunc();
}

void SelectDispatcher::WorkerThread::onStopRequested()
{
    _stop = true;
}

SelectDispatcher::SelectDispatcher(i32 channelCount, i32 serverChannelCount, const ZelString& threadName,
    u32 mainQueueCapacity, u32 controlQueueCapacity)
    : Dispatcher(channelCount, serverChannelCount, mainQueueCapacity, controlQueueCapacity)
    , _worker(*this, threadName)
{
    // The pools are as large as the contexts that can use them: one client channel per session
    // context, one server channel per listener context.
    for (i32 i = 0; i < sessionContextCount(); ++i)
        _channels.push_back(std::make_unique<DispatcherChannel>());
    for (i32 i = 0; i < listenerContextCount(); ++i)
        _serverChannels.push_back(std::make_unique<NonBlockingServerSocketChannel>());
    // Room for every context plus the wake-up entry, so rebuilding the poll set each round does
    // not reallocate; _slots is indexed like the contexts.
    _pollFds.reserve(static_cast<std::size_t>(contextCount()) + 1);
    _slots.resize(static_cast<std::size_t>(contextCount()));
}

SelectDispatcher::~SelectDispatcher()
{
    // The worker uses every member below: it must be gone before they are.
    if (!isDispatcherThread())
        stop();
    // stop closes channels only when the dispatcher was started; these closes also cover one never
    // started or destroyed on its own thread.
    for (auto& channel : _channels)
        channel->close(false);
    for (auto& channel : _serverChannels)
        channel->close(false);
}

// Answers the first closed channel in the pool. With open false it is handed out still closed, for
// an accept to fill; an open that throws ends the search with null rather than trying the next
// channel.
SocketChannel* SelectDispatcher::acquireChannel(bool open)
{
    ZelMutexGuard guard(&registrationLock());
    for (auto& channel : _channels) {
        if (channel->isOpen())
            continue;
        if (!open)
            return channel.get();
        try {
            channel->open();
        } catch (const SocketException&) {
            return nullptr;
        }
        // TCP_SYNCNT limits how many connection attempts the kernel retransmits before a connect
        // fails, which bounds how long a connect to an absent peer stays pending; the setsockopt
        // result is not checked.
        const int retries = kConnectSynRetries;
        ::setsockopt(channel->descriptor(), IPPROTO_TCP, TCP_SYNCNT, &retries, sizeof retries);
        return channel.get();
    }
    return nullptr;
}

ServerSocketChannel* SelectDispatcher::acquireServerChannel()
{
    ZelMutexGuard guard(&registrationLock());
    for (auto& channel : _serverChannels) {
        if (channel->isOpen())
            continue;
        try {
            channel->open();
        } catch (const SocketException&) {
            return nullptr;
        }
        return channel.get();
    }
    return nullptr;
}

// The wake-up pair is made before the worker starts, since the first round already polls its read
// end; if it cannot be made, the reason goes to stderr and the worker is not started.
bool SelectDispatcher::startImpl()
{
    try {
        _wakeup.create();
    } catch (const SocketException& e) {
        std::fprintf(stderr, "%s\n", e.toString().toUtf8().c_str());
        return false;
    }
    return _worker.start(false);
}

// The stop flag is set before the signal, so the woken worker sees it right after its wait; the
// channels are closed only once the worker has finished, so it never uses a closed descriptor.
void SelectDispatcher::stopImpl()
{
    _worker.requestStop();
    _wakeup.signal();
    _worker.waitUntilFinished();
    for (auto& channel : _channels)
        channel->close(false);
    for (auto& channel : _serverChannels)
        channel->close(false);
}

bool SelectDispatcher::isDispatcherThread() const
{
    // Asked on every request: the caller's id is taken once per thread, not by a system call each time.
    static thread_local const u32 self = static_cast<u32>(gettid());
    // An id of 0 never matches, so while the worker has no id every caller counts as another
    // thread.
    const u32 id = _worker.threadId();
    return id != 0 && id == self;
}

// On the worker a signal would only make the next poll return at once; _roundAgain makes runRound
// use a zero wait instead, with no write to the wake-up descriptor.
void SelectDispatcher::wake()
{
    // The worker sees its own requests when it prepares the next wait; see _roundAgain.
    if (isDispatcherThread())
        _roundAgain = true;
    else
        _wakeup.signal();
}

// Every request hook only wakes the worker: the request itself lives in the context's bits, which
// the worker reads when it builds the next poll set.
void SelectDispatcher::onSendRequest(SessionContextImpl*, Packet*)
{
    wake();
}

void SelectDispatcher::onReceiveRequest(SessionContextImpl*, Packet*)
{
    wake();
}

void SelectDispatcher::onConnectRequest(SessionContextImpl*, const SocketAddress&)
{
    wake();
}

void SelectDispatcher::onAcceptRequest(SessionContextImpl*)
{
    wake();
}

void SelectDispatcher::onCloseRequest(SessionContextImpl*)
{
    wake();
}

void SelectDispatcher::onHandshakeRequest(SessionContextImpl*)
{
    wake();
}

void SelectDispatcher::onHandshake2Request(SessionContextImpl*)
{
    wake();
}

void SelectDispatcher::setThreadPriority(u32 level, i32 priorityClass)
{
    _worker.setPriority(level, priorityClass);
}

// Each client channel in turn; the first refusal or exception ends it with false, and channels
// before it keep the new value. The DSCP and Nagle setters below work the same way.
bool SelectDispatcher::setChannelPriority(i32 value)
{
    try {
        for (auto& channel : _channels) {
            if (!channel->setPriority(value))
                return false;
        }
    } catch (const SocketException&) {
        return false;
    }
    return true;
}

bool SelectDispatcher::setChannelDscp(i32 value)
{
    try {
        for (auto& channel : _channels) {
            if (!channel->setDscp(value))
                return false;
        }
    } catch (const SocketException&) {
        return false;
    }
    return true;
}

bool SelectDispatcher::setChannelNagle(bool flag)
{
    try {
        for (auto& channel : _channels) {
            if (!channel->setNagleAlgorithm(flag))
                return false;
        }
    } catch (const SocketException&) {
        return false;
    }
    return true;
}

bool SelectDispatcher::setThreadAffinity(u32 mask)
{
    return _worker.setAffinityMask(mask);
}

// runRound loads the value once per round, so a change takes effect from the next wait.
void SelectDispatcher::setWaitTimeout(int milliseconds)
{
    _waitTimeoutMs = milliseconds;
}

DispatcherChannel* SelectDispatcher::channelOf(SessionContextImpl* context) const
{
    // Session channels are ours; the context holds it as its base type.
    return static_cast<DispatcherChannel*>(context->channel());
}

// The loop.

void SelectDispatcher::threadFunc()
{
    // An exception ends the loop: with a listener set, the listener is told and the worker
    // returns; without one, the exception leaves the thread function.
    while (!_worker.isStopRequested()) {
        try {
            runRound();
        } catch (const SocketException& e) {
            if (ExceptionListener* listener = exceptionListener()) {
                listener->dispatcherException(e);
                return;
            }
            throw;
        } catch (...) {
            // Any other exception is turned into a SocketException with code -1, so the listener
            // always receives that type.
            SocketException unknown(-1, "Unknown Dispatcher Exception", "SelectDispatcher::threadFunc");
            if (ExceptionListener* listener = exceptionListener()) {
                listener->dispatcherException(unknown);
                return;
            }
            throw unknown;
        }
    }
}

void SelectDispatcher::runRound()
{
    // The worker's requests from the last round are in the sets made now; only one made while
    // they are made (a completion reported from there) may find its slot built already.
    _roundAgain = false;
    prepareFdSets();
    int timeout = _waitTimeoutMs.load();
    // Requests the worker made itself and decrypted TLS bytes would not show in poll, so the wait
    // must not block.
    if (_roundAgain || _anyTlsPending)
        timeout = 0;
    const int rc = pollRetrying(_pollFds.data(), _pollFds.size(), timeout);
    // A stop signalled during the wait ends the round before any context is touched.
    if (_worker.isStopRequested())
        return;
    bool invalid = false;
    // POLLNVAL marks a descriptor not open while polled; the round treats it like a failed poll.
    for (const pollfd& entry : _pollFds)
        invalid = invalid || (entry.revents & POLLNVAL) != 0;
    if (rc < 0 || invalid) {
        // Every connection context is told and disconnected; the pause after keeps a lasting
        // failure from spinning the loop.
        failAll();
        // Wait out the pause on the wake-up end, so that a stop is not delayed by it.
        pollfd wakeEntry {_wakeup.readDescriptor(), POLLIN, 0};
        if (pollRetrying(&wakeEntry, 1, kFailureBackoffMs) > 0)
            _wakeup.drain();
        return;
    }
    // Nothing ready: idle timeouts are checked only after a real wait ran out, not after a
    // zero-timeout round.
    if (rc == 0 && !_anyTlsPending) {
        if (timeout != 0)
            idleRound();
        return;
    }
    int ready = rc;
    // Entry 0 is the wake-up end; it is drained and not counted. Example: rc 1 from the wake-up
    // alone leaves ready 0, and the round ends without walking the contexts.
    if (!_pollFds.empty() && (_pollFds[0].revents & kReadable) != 0) {
        _wakeup.drain();
        --ready;
    }
    if (ready == 0 && !_anyTlsPending)
        return;
    processReadyOps();
}

void SelectDispatcher::addDescriptor(Slot& slot, int descriptor)
{
    // A socket nobody reads or writes is left out: poll would report its hang-up (an unconnected
    // socket shows one) in every round and spin the loop; out-of-band data is not part of the
    // protocol.
    if (!slot.read && !slot.write)
        return;
    // pollIndex lets processContext find this entry's revents after the wait.
    slot.pollIndex = static_cast<int>(_pollFds.size());
    _pollFds.push_back(pollfd {descriptor,
        static_cast<short>(
            (slot.read ? POLLIN : 0) | (slot.write ? POLLOUT : 0) | (slot.except ? POLLPRI : 0)),
        0});
}

void SelectDispatcher::prepareFdSets()
{
    // Rebuilt from scratch each round, so a changed wish takes effect in the next wait.
    _pollFds.clear();
    _pollFds.push_back(pollfd {_wakeup.readDescriptor(), POLLIN, 0});
    _anyTlsPending = false;
    for (i32 i = 0; i < contextCount(); ++i) {
        SessionContextImpl* context = this->context(i);
        // Reset first, so nothing from the last round carries over.
        _slots[static_cast<std::size_t>(i)] = Slot();
        // A context whose preparation throws is marked not prepared, closed and reset, and the
        // other contexts still get their round.
        try {
            prepareContext(i);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "SelectDispatcher: context %d closed: %s\n", i, e.what());
            _slots[static_cast<std::size_t>(i)].prepared = false;
            closeAndReset(context);
        } catch (...) {
            _slots[static_cast<std::size_t>(i)].prepared = false;
            closeAndReset(context);
        }
    }
}

void SelectDispatcher::prepareContext(i32 index)
{
    SessionContextImpl* context = this->context(index);
    Slot& slot = _slots[static_cast<std::size_t>(index)];
    // A released context keeps a default slot: not prepared and not polled.
    if (context->isReleased())
        return;
    // A due close is carried out here, before any other request of the context is looked at.
    if (context->isCloseDue()) {
        closeAndReset(context);
        return;
    }
    slot.prepared = true;
    // Every polled socket asks for priority data; on an established connection it makes
    // processContext close the connection.
    slot.except = true;
    const u32 bits = context->requestBits();
    if (context->acceptor() != nullptr) {
        // A listening context only ever accepts.
        slot.read = (bits & SessionContextImpl::AcceptWanted) != 0;
        addDescriptor(slot, context->serverChannel()->descriptor());
        return;
    }
    DispatcherChannel* channel = channelOf(context);
    const int descriptor = channel->descriptor();

    // The connect starts here, so its first result is known before the wait: connected, pending or
    // failed.
    if (bits & SessionContextImpl::ConnectWanted) {
        ConnectResult result {ConnectStatus::Failed, -1};
        try {
            result = channel->beginConnect(context->connectAddress());
        } catch (const SocketException&) {
            result = {ConnectStatus::Failed, -1};
        }
        switch (result.status) {
        case ConnectStatus::Connected:
            // Connected at once: the slot stays unprepared, so processContext leaves the context
            // alone until the next round.
            slot.prepared = false;
            context->connectCompleted();
            return;
        case ConnectStatus::Pending:
            // A pending connect is watched for read and write; processContext then asks
            // finishConnect for the outcome.
            context->markConnectPending();
            slot.read = slot.write = true;
            break;
        case ConnectStatus::Failed:
            // A connect that fails at once is reported with its own code, never as pending.
            slot.prepared = false;
            context->connectFailed(result.error);
            context->reset();
            return;
        }
    } else if (bits & SessionContextImpl::ConnectPending) {
        slot.read = slot.write = true;
    } else if (bits & (SessionContextImpl::Handshake2Wanted | SessionContextImpl::HandshakeWanted)) {
        // Handshake2 is the connecting side (createClientSsl, sslConnect), Handshake the accepting
        // side.
        const bool clientSide = (bits & SessionContextImpl::Handshake2Wanted) != 0;
        bool created = false;
        try {
            created = clientSide ? channel->createClientSsl() : channel->createServerSsl();
        } catch (const SocketException&) {
            created = false;
        }
        if (!created) {
            slot.prepared = false;
            if (clientSide)
                context->handshake2Failed();
            else
                context->handshakeFailed();
            return;
        }
        // The first handshake step runs at once; only when it must wait for the socket is the slot
        // polled.
        handshakeStep(context, clientSide);
        const u32 after = context->requestBits();
        if ((after & (SessionContextImpl::Handshake2Pending | SessionContextImpl::HandshakePending)) == 0) {
            slot.prepared = false;
            return;
        }
        // Wait for what the library asked for; a connected socket is always writable.
        slot.write = channel->lastSslError() == SSL_ERROR_WANT_WRITE;
        slot.read = !slot.write;
    } else if (bits & (SessionContextImpl::Handshake2Pending | SessionContextImpl::HandshakePending)) {
        // A handshake already waiting polls for what its last library call asked: write on
        // WANT_WRITE, read otherwise.
        slot.write = channel->lastSslError() == SSL_ERROR_WANT_WRITE;
        slot.read = !slot.write;
    } else {
        if (bits & (SessionContextImpl::ReceiveWanted | SessionContextImpl::SecureReceiveWanted)) {
            slot.read = true;
            // Decrypted bytes held by the TLS session do not make the socket readable; tlsPending
            // lets processContext read them anyway and makes the wait zero.
            if ((bits & SessionContextImpl::SecureReceiveWanted) && channel->hasPendingTlsBytes()) {
                slot.tlsPending = true;
                _anyTlsPending = true;
            }
        }
        // A send in progress is polled for write; a connection with neither wish is not polled at
        // all (see addDescriptor).
        if (bits & (SessionContextImpl::SendInProgress | SessionContextImpl::SecureSendInProgress))
            slot.write = true;
    }
    addDescriptor(slot, descriptor);
}

// sslConnect or sslAccept answers above zero when done, zero when the step must wait for the
// socket, below zero on failure; an exception counts as failure.
void SelectDispatcher::handshakeStep(SessionContextImpl* context, bool clientSide)
{
    DispatcherChannel* channel = channelOf(context);
    i32 rc = -1;
    try {
        rc = clientSide ? channel->sslConnect() : channel->sslAccept();
    } catch (const SocketException&) {
        rc = -1;
    }
    if (rc > 0) {
        if (clientSide)
            context->handshake2Completed();
        else
            context->handshakeCompleted();
    } else if (rc == 0) {
        const u32 pending
            = clientSide ? SessionContextImpl::Handshake2Pending : SessionContextImpl::HandshakePending;
        // The pending mark is set once; later steps that still wait leave it as it is.
        if (!context->hasRequest(pending)) {
            if (clientSide)
                context->markHandshake2Pending();
            else
                context->markHandshakePending();
        }
    } else if (clientSide) {
        context->handshake2Failed();
    } else {
        context->handshakeFailed();
    }
}

// Used when poll itself failed: each connection context gets code 31 and a disconnect; if either
// throws, the context is closed and reset directly. Listener contexts are left alone.
void SelectDispatcher::failAll()
{
    for (i32 i = 0; i < contextCount(); ++i) {
        SessionContextImpl* context = this->context(i);
        if (context->isReleased() || !isConnectionContext(context))
            continue;
        try {
            context->session()->errorOccurred(31);
            context->disconnect();
        } catch (...) {
            closeAndReset(context);
        }
    }
}

// After a wait that ran out with nothing ready, each connection context past its idle time gets
// code 28, then is closed and reset even when the report throws.
void SelectDispatcher::idleRound()
{
    for (i32 i = 0; i < contextCount(); ++i) {
        SessionContextImpl* context = this->context(i);
        if (context->isReleased() || !isConnectionContext(context) || !context->isIdleTimedOut())
            continue;
        try {
            context->session()->errorOccurred(28);
        } catch (...) {
        }
        closeAndReset(context);
    }
}

// reset runs whatever closeCompleted throws, so the context is released for reuse.
void SelectDispatcher::closeAndReset(SessionContextImpl* context)
{
    try {
        context->closeCompleted();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "SelectDispatcher: failure while closing: %s\n", e.what());
    } catch (...) {
    }
    context->reset();
}

void SelectDispatcher::processReadyOps()
{
    // Unprepared contexts are walked too, since processContext carries out due closes even for
    // them.
    for (i32 i = 0; i < contextCount(); ++i) {
        SessionContextImpl* context = this->context(i);
        try {
            processContext(i);
        } catch (const std::exception& e) {
            // A failing session loses its connection; the loop and the other sessions go on.
            std::fprintf(stderr, "SelectDispatcher: context %d closed: %s\n", i, e.what());
            if (!context->isReleased())
                closeAndReset(context);
        } catch (...) {
            if (!context->isReleased())
                closeAndReset(context);
        }
    }
}

void SelectDispatcher::processContext(i32 index)
{
    SessionContextImpl* context = this->context(index);
    const Slot& slot = _slots[static_cast<std::size_t>(index)];
    if (context->isReleased())
        return;
    if (context->isCloseDue()) {
        closeAndReset(context);
        return;
    }
    // A context bound after the sets were made waits for the next round.
    if (!slot.prepared)
        return;
    const short revents
        = slot.pollIndex >= 0 ? _pollFds[static_cast<std::size_t>(slot.pollIndex)].revents : 0;
    // tlsPending counts as readable without any poll event. Example: a TLS session holding 20
    // decrypted bytes on a quiet socket still takes the read path.
    const bool readable = (slot.read && (revents & kReadable) != 0) || slot.tlsPending;
    const bool writable = slot.write && (revents & kWritable) != 0;
    const bool except = slot.except && (revents & POLLPRI) != 0;
    // poll reports error and hang-up even when not asked for, so a pending connect or handshake
    // learns of a dead socket.
    const bool anyReadiness = readable || writable || except || (revents & (POLLERR | POLLHUP)) != 0;
    const u32 bits = context->requestBits();

    if (bits & SessionContextImpl::ConnectPending) {
        if (!anyReadiness)
            return;
        // Linux shows a refused connect as readable and writable: only SO_ERROR tells.
        const i32 code = channelOf(context)->finishConnect();
        if (code == 0) {
            context->connectCompleted();
        } else {
            context->connectFailed(code);
            context->reset();
        }
        return;
    }
    // A handshake waiting on the socket takes one step per readiness, and nothing else runs for
    // the context in that round.
    if (bits & (SessionContextImpl::Handshake2Pending | SessionContextImpl::HandshakePending)) {
        if (anyReadiness)
            handshakeStep(context, (bits & SessionContextImpl::Handshake2Pending) != 0);
        return;
    }
    // Priority data on an established connection ends it.
    if (except) {
        closeAndReset(context);
        return;
    }
    bool transferred = false;
    bool sendAfterRead = false;
    if (readable) {
        // A listener context accepts one connection per round.
        if (context->acceptor() != nullptr) {
            if (bits & SessionContextImpl::AcceptWanted)
                acceptOne(context);
            return;
        }
        if (bits & (SessionContextImpl::ReceiveWanted | SessionContextImpl::SecureReceiveWanted)) {
            // false: either the context was closed while reading, or nothing was read before the
            // socket ran dry; either way no write or idle check follows this round.
            if (!readStep(context, transferred))
                return;
        } else {
            // Readable with no receive wanted: the connection is dropped.
            closeAndReset(context);
            return;
        }
        // A reply queued while the read was handled goes out in this round: a connected socket
        // nearly always has room, and a full one just waits for the next readiness wait.
        sendAfterRead = !slot.write
            && context->hasRequest(
                SessionContextImpl::SendInProgress | SessionContextImpl::SecureSendInProgress);
    }
    if (writable || sendAfterRead) {
        writeStep(context, transferred);
        // A failed write releases the context, and the idle check below must not run on it.
        if (context->isReleased())
            return;
    }
    // Only a round that moved no bytes checks the idle time; a timed-out connection gets code 29
    // and is closed.
    if (!transferred && isConnectionContext(context) && !context->isReleased() && context->isIdleTimedOut()) {
        context->session()->errorOccurred(29);
        closeAndReset(context);
    }
}

void SelectDispatcher::acceptOne(SessionContextImpl* context)
{
    ServerSocketChannel* server = context->serverChannel();
    SocketChannel* channel = nullptr;
    i32 turnedAway = -1;
    {
        // Held until the channel is open, so that no connect takes it meanwhile; the acceptor is
        // told only after.
        ZelMutexGuard guard(&registrationLock());
        // open false: the accept fills the closed channel with the new connection.
        channel = acquireChannel(false);
        if (channel == nullptr) {
            // With no channel free, the connection is still accepted, so it leaves the queue, and
            // its descriptor goes to the context's acceptFailed.
            try {
                SocketAddress peer;
                turnedAway = SocketApiWrapper::accept(server->descriptor(), peer);
            } catch (const SocketException&) {
                return;
            }
        } else {
            try {
                server->accept(*channel);
            } catch (const SocketException&) {
                // A failed accept closes the channel so it is free again, and the acceptor is told
                // nothing.
                channel->close(false);
                return;
            }
        }
    }
    if (channel == nullptr)
        context->acceptFailed(turnedAway);
    else
        context->acceptCompleted(channel);
}

// Reads until the socket runs dry, one packet per pass; receiveCompleted decides whether another
// receive follows. Answers true when the caller may go on to write, false once the context is
// closed or nothing was read.
bool SelectDispatcher::readStep(SessionContextImpl* context, bool& transferred)
{
    DispatcherChannel* channel = channelOf(context);
    for (;;) {
        const u32 bits = context->requestBits();
        if ((bits & (SessionContextImpl::ReceiveWanted | SessionContextImpl::SecureReceiveWanted)) == 0)
            return true;
        Packet* packet = context->receivePacket();
        if (packet == nullptr)
            return true;
        const bool secure = (bits & SessionContextImpl::SecureReceiveWanted) != 0;
        const i32 n = secure ? channel->sslReadInto(*packet) : channel->readInto(*packet);
        if (n > 0) {
            transferred = true;
            // receiveCompleted false ends the loop; the write may still follow unless that
            // released the context.
            if (!context->receiveCompleted())
                return !context->isReleased();
            if (context->isReleased())
                return false;
            continue;
        }
        if (n < 0) {
            // For TLS, WANT_WRITE also means wait: the library may have to send before it can
            // read.
            const bool wait = secure ? (channel->lastSslError() == SSL_ERROR_WANT_READ
                                  || channel->lastSslError() == SSL_ERROR_WANT_WRITE)
                                     : SocketApiWrapper::lastError() == SocketError::WouldBlock;
            // Read dry after reading on at once: the write may still go, or a session that keeps
            // receiving would never get to send.
            if (wait)
                return transferred;
        }
        // A read of nothing is the peer's orderly close: no error stands behind it.
        context->session()->errorOccurred(n == 0 ? 0 : SocketApiWrapper::lastError());
        // Every other outcome reports to the session and closes the connection.
        closeAndReset(context);
        return false;
    }
}

// Under the context's send lock the wish is read and one write of the send buffer is made, so the
// sending side cannot change the buffer during the write; -2 marks nothing to send.
void SelectDispatcher::writeStep(SessionContextImpl* context, bool& transferred)
{
    DispatcherChannel* channel = channelOf(context);
    i32 n = 0;
    bool secure = false;
    {
        ZelMutexGuard send(&context->sendLock());
        const u32 bits = context->requestBits();
        if ((bits & (SessionContextImpl::SendInProgress | SessionContextImpl::SecureSendInProgress)) == 0) {
            n = -2;
        } else {
            secure = (bits & SessionContextImpl::SecureSendInProgress) != 0;
            Packet* packet = context->sendBuffer();
            if (packet == nullptr)
                n = -2;
            else
                n = secure ? channel->sslWriteFrom(*packet) : channel->writeFrom(*packet);
        }
    }
    if (n == -2) {
        // Writable with nothing to write: the session is no longer there to serve.
        closeAndReset(context);
        return;
    }
    // One write per round; sendCompleted decides what follows.
    if (n > 0) {
        transferred = true;
        context->sendCompleted();
        return;
    }
    if (n < 0) {
        const bool wait = secure ? (channel->lastSslError() == SSL_ERROR_WANT_READ
                              || channel->lastSslError() == SSL_ERROR_WANT_WRITE)
                                 : SocketApiWrapper::lastError() == SocketError::WouldBlock;
        if (wait)
            return;
    }
    // A write of zero bytes is taken as a close with code 0, as in readStep.
    context->session()->errorOccurred(n == 0 ? 0 : SocketApiWrapper::lastError());
    closeAndReset(context);
}

} // namespace Tavo
