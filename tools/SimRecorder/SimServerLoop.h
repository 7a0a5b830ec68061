#pragma once
// The socket side of a test peer: a listener on 127.0.0.1, its accepted connections and one poll
// loop on a thread of its own. Subclasses speak the protocol in the handlers.
#include "SimRecorder/SimWire.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tavo::Sim {

// Thread-safe: start, stop, port and post from any thread; the handlers, send and the close
// operations run on the loop thread only. guarded by _postLock: _posted, _wakeWrite.
// A subclass calls stop() in its own destructor, before the members its handlers use go.
class SimServerLoop {
public:
    struct Connection {
        int id = 0;
        int fd = -1;
        // Received bytes the handler has not consumed yet.
        Bytes input;
        // Bytes queued and not yet written.
        Bytes output;
        bool closeWhenFlushed = false;
        // FIN sent; input is read and dropped until the peer hangs up.
        bool draining = false;
        bool dead = false;
        // Input left in the kernel (a peer that stops reading), until a hang-up or resume.
        bool paused = false;
    };

    // Bytes queued for a peer that does not read them, above which its input stays unread.
    static constexpr std::size_t kMaxBacklog = std::size_t {1} << 20;

    explicit SimServerLoop(std::string threadName);
    SimServerLoop(const SimServerLoop&) = delete;
    SimServerLoop& operator=(const SimServerLoop&) = delete;
    virtual ~SimServerLoop();

    // Listens on 127.0.0.1 at port (0: the system chooses) and starts the loop thread. False
    // when already running or the port cannot be bound.
    bool start(u16 port = 0);
    // Closes every connection and the listener, and joins the thread. Idempotent.
    void stop();
    // The port listened on; 0 before start.
    u16 port() const { return _port.load(); }
    bool isRunning() const { return _running.load(); }

    // Runs task on the loop thread at its next round.
    void post(std::function<void()> task);

protected:
    virtual void onAccepted(Connection& connection);
    // New bytes are in connection.input; consume what forms whole messages, until the replies
    // are backlogged.
    virtual void onInput(Connection& connection) = 0;
    // The connection is gone (peer hang-up, reset, or a close of ours).
    virtual void onClosed(Connection& connection);

    // Loop thread only.
    void send(Connection& connection, const Bytes& bytes);
    // FIN after everything queued has been written.
    void closeAfterFlush(Connection& connection);
    // Now: with reset, an RST (linger 0) instead of a FIN; queued bytes are dropped.
    void closeNow(Connection& connection, bool reset);
    // More than kMaxBacklog bytes wait for the peer to read them.
    static bool backlogged(const Connection& connection);
    // Every open connection, for posted tasks.
    std::vector<Connection*> connections();

private:
    void run();
    void acceptOne();
    void readFrom(Connection& connection);
    void flush(Connection& connection);
    void wake();

    std::string _threadName;
    std::atomic<u16> _port {0};
    std::atomic<bool> _running {false};
    std::atomic<bool> _stopping {false};
    int _listener = -1;
    int _wakeRead = -1;
    int _wakeWrite = -1;
    std::thread _thread;
    // Loop thread only.
    std::vector<std::unique_ptr<Connection>> _connections;
    int _nextId = 1;

    std::mutex _postLock;
    std::vector<std::function<void()>> _posted;
};

} // namespace Tavo::Sim
