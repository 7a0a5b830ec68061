#pragma once
// An owned socket descriptor with its options. The object outlives its sockets: open (or an
// accepted descriptor) gives it one, close takes it away, and the options it stores are applied
// again to every new socket.
// Threads: any thread may call every member. Calls on the descriptor run outside every lock as
// a DescriptorUse; close shuts the socket down to end them, waits for them, and only then closes
// the descriptor, under _lock. _useMutex guards _uses and the closers count.
#include "ZelFoundation/ZelMutex.h"
#include "ZelFoundation/ZelTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Tavo {

class NetworkChannel {
public:
    NetworkChannel();
    NetworkChannel(const NetworkChannel&) = delete;
    NetworkChannel& operator=(const NetworkChannel&) = delete;
    virtual ~NetworkChannel();

    // A new socket for open, or -1.
    virtual i32 createSocket() = 0;
    // After close has given the descriptor up.
    virtual void onClose() = 0;
    // Closes any socket, makes a new one and applies the stored options; throws SocketException
    // "NetworkChannel::open:isInvalidFd" when no socket can be made. Answers the Nagle step.
    virtual bool open();
    // graceful: shut both directions down before closing. Socket failures are ignored. A call
    // blocked on the socket in another thread ends at once (the socket is shut down first);
    // the descriptor is closed once no call uses it.
    virtual void close(bool graceful);
    virtual bool isOpen() const;

    // -1 when closed. Safe to read from any thread.
    i32 descriptor() const { return _descriptor.load(); }
    bool isClosing() const { return _closers.load() != 0; }

    // value 0..6; stored even while closed (applying it is a no-op on this platform).
    bool setPriority(i32 value);
    // value 0..63; applied as IP_TOS = value << 2; false when applying failed.
    bool setDscp(i32 value);
    static void setDscp(i32 descriptor, i32 dscp);
    bool setNagleAlgorithm(bool flag);

    i32 priority() const { return _priority; }
    i32 dscp() const { return _dscp; }
    bool nagle() const { return _nagle; }

protected:
    // One call on the descriptor, made outside every lock: while it lasts the descriptor stays
    // this channel's. descriptor() is -1 (and nothing must be called) when the channel is
    // closed or closing.
    class DescriptorUse {
    public:
        explicit DescriptorUse(NetworkChannel& channel);
        DescriptorUse(const DescriptorUse&) = delete;
        DescriptorUse& operator=(const DescriptorUse&) = delete;
        ~DescriptorUse();
        i32 descriptor() const { return _descriptor; }

    private:
        NetworkChannel& _channel;
        i32 _descriptor;
    };

    // Before the socket is shut down and closed, under the lock; the descriptor is still valid.
    virtual void onClosing() { }
    // Applies the stored priority and DSCP to the current descriptor.
    void applyPriorityAndDscp();

    std::atomic<i32> _descriptor {-1};
    ZelMutex _lock;
    // The close calls in progress.
    std::atomic<i32> _closers {0};
    std::mutex _useMutex;
    std::condition_variable _usesEnded;
    u32 _uses = 0;
    i32 _priority = -1;
    i32 _dscp = -1;
    bool _nagle = true;
};

} // namespace Tavo
