#pragma once
// Owns a fixed set of session contexts (listener contexts first, then session contexts), binds
// them to sessions and acceptors, and turns the contexts' requests into its own hooks, which an
// implementation answers by doing the socket work on its worker thread.
#include "Quarn/Wendle/SessionContextImpl.h"

#include <memory>
#include <vector>

namespace Tavo {

class Acceptor;
class ServerSocketChannel;
class Session;
class SocketChannel;
class SocketException;

// Thread-safe: registration, the request operations and the queries from any thread; start and
// stop from an owner thread, never from the dispatcher's own thread. _registrationLock guards
// handing out channels and contexts; _startLock serialises start and stop.
class Dispatcher {
public:
    // Told about an exception that ended the worker loop.
    class ExceptionListener {
    public:
        virtual ~ExceptionListener();
        virtual void dispatcherException(const SocketException& exception) = 0;
    };

    static constexpr u32 kListenerQueueCapacity = 1024;

    Dispatcher(i32 sessionCount, i32 listenerCount, u32 mainQueueCapacity, u32 controlQueueCapacity);
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    virtual ~Dispatcher();

    // A free client channel, opened when open is true; null when none is free or opening failed.
    virtual SocketChannel* acquireChannel(bool open) = 0;
    virtual ServerSocketChannel* acquireServerChannel() = 0;
    virtual bool startImpl() = 0;
    virtual void stopImpl() = 0;
    virtual void onSendRequest(SessionContextImpl* context, Packet* packet) = 0;
    virtual void onReceiveRequest(SessionContextImpl* context, Packet* packet) = 0;
    virtual void onConnectRequest(SessionContextImpl* context, const SocketAddress& address) = 0;
    virtual void onAcceptRequest(SessionContextImpl* context) = 0;
    virtual void onCloseRequest(SessionContextImpl* context) = 0;
    virtual void onHandshakeRequest(SessionContextImpl* context);
    virtual void onHandshake2Request(SessionContextImpl* context);
    // True on the thread that performs the socket work.
    virtual bool isDispatcherThread() const;

    // startImpl once; false, and not started, when it failed.
    bool start();
    // Stops the worker, closes every channel and resets every context without telling the
    // sessions. Refused on the dispatcher's own thread (it would wait for itself).
    void stop();
    bool isStarted() const;

    void requestSend(SessionContextImpl* context, Packet* packet);
    void requestReceive(SessionContextImpl* context, Packet* packet);
    void requestConnect(SessionContextImpl* context, const SocketAddress& address);
    void requestAccept(SessionContextImpl* context);
    void requestHandshake(SessionContextImpl* context);
    void requestHandshake2(SessionContextImpl* context);
    void requestClose(SessionContextImpl* context);
    virtual void connectWith(SessionContextImpl* context, i32 value);
    virtual void disconnectWith(SessionContextImpl* context, i32 value);

    bool registerAccepted(Session* session, SocketChannel* channel, u32 idleTimeout);
    bool registerConnect(Session* session, u32 idleTimeout, i32 userValue);
    // address in network order, 0 = every interface.
    bool listen(Acceptor* acceptor, u16 port, u32 address);
    bool attach(Session* session, i32 contextIndex, u32 idleTimeout);

    SessionContextImpl* findFreeSessionContext();
    SessionContextImpl* findFreeListenerContext();

    i32 sessionContextCount() const { return _sessionCount; }
    i32 listenerContextCount() const { return _listenerCount; }
    i32 contextCount() const { return _sessionCount + _listenerCount; }
    // Listener contexts at 0 .. listenerContextCount() - 1, then the session contexts.
    SessionContextImpl* context(i32 index) const { return _contexts[static_cast<std::size_t>(index)].get(); }

    void setExceptionListener(ExceptionListener* listener);
    ExceptionListener* exceptionListener() const;

protected:
    // Held while a free channel is found and made busy, so that two threads never take the same.
    ZelMutex& registrationLock() const { return _registrationLock; }

private:
    bool attachContext(Session* session, i32 contextIndex, u32 idleTimeout);

    const i32 _sessionCount;
    const i32 _listenerCount;
    std::vector<std::unique_ptr<SessionContextImpl>> _contexts;
    mutable ZelMutex _registrationLock {true};
    mutable ZelMutex _startLock {true};
    // Written under _startLock; read without it, so a session on the worker may ask while a
    // stop waits for that worker.
    std::atomic<bool> _started {false};
    std::atomic<ExceptionListener*> _exceptionListener {nullptr};
};

} // namespace Tavo
