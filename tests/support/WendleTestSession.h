/*
 * RecordingSession plays the session side of the dispatcher: each callback appends an event name
 * under _mutex and signals _changed, and receive completions append the bytes of _in to _received.
 * Test threads read those logs, or block in waitUntil and its two wrappers, while the dispatcher
 * thread drives the callbacks. The state getters and setters work on atomics, so either thread may
 * call them. CountingDispatcher answers every dispatcher hook with a counter and hands out no
 * channels. TlsFlagChannel only exposes the TLS-established flag for a test to set.
 */
#pragma once
// A session for dispatcher and session-context tests: records what it is told (thread-safe),
// receives fixed-size chunks into its own packet and lets a test hook into each completion.
#include "Quarn/Packet.h"
#include "Quarn/SocketChannel.h"
#include "Quarn/Wendle/Dispatcher.h"
#include "Quarn/Wendle/Session.h"
#include "Quarn/Wendle/SessionContext.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Tavo::test {

class RecordingSession : public Session {
public:
    explicit RecordingSession(u32 receiveCapacity = Packet::DEFAULT_CAPACITY)
        : _in(true, receiveCapacity)
    {
    }

    // Hooks, set before the session is used; each runs on the dispatcher thread.
    std::function<void()> onConnected;
    std::function<void()> onHandshake2Done;
    std::function<void()> onHandshakeDone;
    // Gets the bytes of the finished receive; its answer is receiveComplete's.
    std::function<bool(const std::string&)> onReceived;
    // Consulted by filterPacket; while unset, every packet type passes.
    std::function<bool(i32)> filter;

    // Asks the context for exactly count bytes into the session's packet.
    void armReceive(u32 count)
    {
        // Each arm starts from a reset packet, so the bytes that receiveComplete copies out of _in
        // belong to this receive only.
        _in.reset();
        _in.setHeaderKind(Packet::PTYPE_NEW);
        _in.setPacketLength(static_cast<i32>(count));
        // Needs setContext to have run first, because context() is null until then.
        context()->receive(_in);
    }

    // An atomic load, because setContext and the threads calling this may differ.
    SessionContext* context() const { return _context.load(); }

    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Returns a copy, so the caller can iterate without holding the lock.
        return _events;
    }
    std::string received() const
    {
        std::lock_guard<std::mutex> guard(_mutex);
        return _received;
    }
    bool has(const std::string& event) const
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // A linear scan; a repeated event still counts once.
        for (const std::string& e : _events) {
            if (e == event)
                return true;
        }
        return false;
    }
    // Waits until pred holds, at most ms; woken early by every event.
    bool waitUntil(const std::function<bool()>& pred, int ms = 10000) const
    {
        // The deadline is fixed once, so the early wakeups below never extend the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (pred())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            // The lock lives only inside one iteration, so pred runs unlocked; has() and
            // received() take _mutex themselves.
            std::unique_lock<std::mutex> guard(_mutex);
            // Waits in 20 ms slices, so a predicate on state that never signals _changed (the
            // atomics, for example) is still rechecked.
            _changed.wait_for(guard, std::chrono::milliseconds(20));
        }
    }
    bool waitFor(const std::string& event, int ms = 10000) const
    {
        return waitUntil([&] { return has(event); }, ms);
    }
    bool waitForBytes(std::size_t count, int ms = 10000) const
    {
        // Compares the total gathered over every receive so far, not the size of the last chunk.
        return waitUntil([&] { return received().size() >= count; }, ms);
    }

    // Session
    void setContext(SessionContext* context) override { _context = context; }
    void connectCompleted() override
    {
        record("connectCompleted");
        if (onConnected)
            onConnected();
    }
    void connectionFailed() override { record("connectionFailed"); }
    void disconnected() override { record("disconnected"); }
    void errorOccurred(i32 code) override { record("error:" + std::to_string(code)); }
    void sendComplete(i32, i32 type) override { record("sent:" + std::to_string(type)); }
    bool receiveComplete(i32) override
    {
        // The copy is position() bytes long, the count the context placed into _in.
        std::string bytes(reinterpret_cast<const char*>(_in.buffer()), _in.position());
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _received += bytes;
        }
        // Notifies after the lock is released, so woken waiters can take _mutex at once.
        _changed.notify_all();
        // Without the hook the answer is false.
        return onReceived ? onReceived(bytes) : false;
    }
    void handshakeCompleted() override
    {
        record("handshakeCompleted");
        if (onHandshakeDone)
            onHandshakeDone();
    }
    void handshakeFailed() override { record("handshakeFailed"); }
    void handshake2Completed() override
    {
        record("handshake2Completed");
        if (onHandshake2Done)
            onHandshake2Done();
    }
    void handshake2Failed() override { record("handshake2Failed"); }
    bool isReleased() const override { return _released.load(); }
    SessionState state() const override { return _state.load(); }
    i32 securityMode() const override { return _securityMode.load(); }
    i32 receiveState() const override { return _receiveState.load(); }
    i32 sendKind() const override { return _sendKind.load(); }
    void setReleased(bool released) override { _released = released; }
    void setState(SessionState state) override { _state = state; }
    void setSecurityMode(i32 mode) override { _securityMode = mode; }
    void setReceiveState(i32 state) override { _receiveState = state; }
    void setSendKind(i32 kind) override { _sendKind = kind; }
    bool filterPacket(i32 type) override { return filter ? filter(type) : true; }

    void record(const std::string& event)
    {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            // Events keep the order of the callbacks.
            _events.push_back(event);
        }
        _changed.notify_all();
    }

private:
    Packet _in;
    std::atomic<SessionContext*> _context {nullptr};
    // Starts released, in state Released, as an unused session.
    std::atomic<bool> _released {true};
    std::atomic<SessionState> _state {SessionState::Released};
    std::atomic<i32> _securityMode {0};
    std::atomic<i32> _receiveState {0};
    std::atomic<i32> _sendKind {0};
    // Mutable, so the const readers and waiters can lock and wait.
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<std::string> _events;
    std::string _received;
};

// Counts the requests; the test plays the dispatcher thread itself.
class CountingDispatcher : public Dispatcher {
public:
    CountingDispatcher()
        : Dispatcher(0, 0, 1024, 1024)
    {
    }
    // No channel is ever handed out, so no socket is opened.
    SocketChannel* acquireChannel(bool) override { return nullptr; }
    ServerSocketChannel* acquireServerChannel() override { return nullptr; }
    bool startImpl() override { return true; }
    void stopImpl() override { }
    void onSendRequest(SessionContextImpl*, Packet*) override { ++sendRequests; }
    void onReceiveRequest(SessionContextImpl*, Packet*) override { ++receiveRequests; }
    void onConnectRequest(SessionContextImpl*, const SocketAddress&) override { ++otherRequests; }
    void onAcceptRequest(SessionContextImpl*) override { ++otherRequests; }
    void onCloseRequest(SessionContextImpl*) override { ++otherRequests; }

    // Plain ints: only the test thread, which plays the dispatcher thread, touches them.
    int sendRequests = 0;
    int receiveRequests = 0;
    int otherRequests = 0;
};

// Never opens; its TLS session counts as established when the test says so.
class TlsFlagChannel : public SocketChannel {
public:
    // Writes the base class's protected flag directly.
    void setEstablished(bool flag) { _sslEstablished = flag; }
};

} // namespace Tavo::test
