#pragma once
// The dispatcher whose one worker thread waits for readiness on every socket it owns (poll),
// does all their reads, writes, accepts, connects and TLS steps, and reports to the sessions.
// Other threads wake it through a local socket pair when they add a request.
#include "Quarn/NonBlockingServerSocketChannel.h"
#include "Quarn/Wendle/Dispatcher.h"
#include "Quarn/Wendle/DispatcherChannel.h"
#include "Quarn/Wendle/WakeupSocketPair.h"
#include "ZelFoundation/ZelThread.h"

#include <poll.h>

namespace Tavo {

// Thread-safe as Dispatcher. The channels, the poll set and the slots are the worker's; other
// threads reach a channel only through acquireChannel (under the registration lock) and the
// option setters.
class SelectDispatcher : public Dispatcher {
public:
    static constexpr int kWaitTimeoutMs = 3000;
    // After a failed wait, so that a failure that persists cannot spin the loop.
    static constexpr int kFailureBackoffMs = 100;
    // SYN retries of client sockets: an unanswered connect ends after about 15 s.
    static constexpr int kConnectSynRetries = 3;

    SelectDispatcher(i32 channelCount, i32 serverChannelCount, const ZelString& threadName,
        u32 mainQueueCapacity, u32 controlQueueCapacity);
    ~SelectDispatcher() override;

    SocketChannel* acquireChannel(bool open) override;
    ServerSocketChannel* acquireServerChannel() override;
    bool startImpl() override;
    void stopImpl() override;
    void onSendRequest(SessionContextImpl* context, Packet* packet) override;
    void onReceiveRequest(SessionContextImpl* context, Packet* packet) override;
    void onConnectRequest(SessionContextImpl* context, const SocketAddress& address) override;
    void onAcceptRequest(SessionContextImpl* context) override;
    void onCloseRequest(SessionContextImpl* context) override;
    void onHandshakeRequest(SessionContextImpl* context) override;
    void onHandshake2Request(SessionContextImpl* context) override;
    bool isDispatcherThread() const override;

    void setThreadPriority(u32 level, i32 priorityClass);
    bool setChannelPriority(i32 value);
    bool setChannelDscp(i32 value);
    bool setChannelNagle(bool flag);
    bool setThreadAffinity(u32 mask);

    // Test seam: the readiness wait's time-out (kWaitTimeoutMs unless changed).
    void setWaitTimeout(int milliseconds);
    const WakeupSocketPair& wakeupPair() const { return _wakeup; }
    // The worker's system thread id, 0 while it does not run.
    u32 workerThreadId() const { return _worker.threadId(); }

private:
    class WorkerThread : public ZelThread {
    public:
        WorkerThread(SelectDispatcher& dispatcher, const ZelString& name);
        ~WorkerThread() override;
        bool isStopRequested() const { return _stop.load(); }

    protected:
        void onStarting() override;
        void run() override;
        void onStopRequested() override;

    private:
        SelectDispatcher& _dispatcher;
        std::atomic<bool> _stop {false};
    };

    // What the worker asked the wait to watch for one context this round.
    struct Slot {
        bool prepared = false;
        int pollIndex = -1;
        bool read = false;
        bool write = false;
        bool except = false;
        // Decrypted bytes already wait inside the TLS session.
        bool tlsPending = false;
    };

    void wake();
    void threadFunc();
    void runRound();
    void prepareFdSets();
    void prepareContext(i32 index);
    void processReadyOps();
    void processContext(i32 index);
    void failAll();
    void idleRound();
    void addDescriptor(Slot& slot, int descriptor);
    // closeCompleted then reset; a failing session cannot keep its context.
    void closeAndReset(SessionContextImpl* context);
    void handshakeStep(SessionContextImpl* context, bool clientSide);
    void acceptOne(SessionContextImpl* context);
    // False when the context was closed or nothing was read yet (no write step this round).
    bool readStep(SessionContextImpl* context, bool& transferred);
    void writeStep(SessionContextImpl* context, bool& transferred);
    DispatcherChannel* channelOf(SessionContextImpl* context) const;

    std::vector<std::unique_ptr<DispatcherChannel>> _channels;
    std::vector<std::unique_ptr<NonBlockingServerSocketChannel>> _serverChannels;
    WakeupSocketPair _wakeup;
    WorkerThread _worker;
    std::atomic<int> _waitTimeoutMs {kWaitTimeoutMs};
    // The worker's own:
    std::vector<pollfd> _pollFds;
    std::vector<Slot> _slots;
    bool _anyTlsPending = false;
    // A request made on the worker while the sets were being made: this wait must not block.
    bool _roundAgain = false;
};

} // namespace Tavo
