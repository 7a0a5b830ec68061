#pragma once
// The base of every facade: callers talk to a set of sessions by handle. It owns the channel-
// handle map, hands received packets to the session's analyzer, answers echo and time
// synchronisation, tells its subclass when a session ends and keeps channels reserved for
// reconnects.
#include "DeviceModel/VersionInfo.h"
#include "Quarn/Ostrel/ChannelHandleMap.h"
#include "Quarn/Ostrel/ConnectInfo.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "Quarn/Ostrel/SessionPacket.h"
#include "Quarn/Ostrel/TimeSyncRecord.h"
#include "Quarn/Wendle/SessionState.h"
#include "ZelFoundation/ZelMutex.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace Tavo {

class CommonSession;
class Dispatcher;
class PacketAnalyzer;
class SessionContext;
class ZelObject;
class ZelProductInfo;
class ZelRemoteStatus;

// Thread-safe: the handle operations from any thread; the session callbacks (dispatchPacket,
// sessionClosed, sessionSendCompleted, filterPacket) on the dispatcher thread. _mutex
// (recursive) guards _handleMap and _reservedChannels and is never held while a hook or an
// analyzer runs; _workMutex guards _workPacket from building to queueing. A subclass that
// overrides a hook closes the facade in its own destructor.
class CommonFacade {
public:
    // (handle, packet type) → false withdraws the packet.
    using PacketFilter = std::function<bool(i32, i32)>;

    static constexpr i32 kControlQueue = 0;
    static constexpr i32 kMainQueue = 1;

    CommonFacade(i32 maxChannels, Dispatcher* dispatcher, i32 idleTimeout);
    CommonFacade(const CommonFacade&) = delete;
    CommonFacade& operator=(const CommonFacade&) = delete;
    virtual ~CommonFacade();

    virtual CommonSession* sessionAt(i32 channel) = 0;
    // Forgets every handle and reservation.
    virtual void close();
    virtual void onSessionClosed(i32 handle, i32 reason, i32 userData) = 0;
    // Answers with packet 22; a reply that does not fit is dropped.
    virtual void onEchoRequest(i32 handle, u32 value);
    virtual void onEchoReply(i32 handle, u32 value);
    virtual void onUnhandledPacket(i32 handle, Packet& packet);
    virtual void onSendCompleted(i32 handle, i32 freeSpace, i32 tag);
    virtual void onReceiveObject(i32 handle, ZelObject* object);
    // Answers with packet 112.
    virtual void onTimeSyncRequest(i32 handle, TimeSyncRecord& record);
    // Sends packet 111.
    virtual void onTimeSyncStart(i32 handle);
    virtual void onTimeSyncReply(i32 handle, const TimeSyncRecord& record);
    virtual i32 timeSyncValue();
    // The session ends with reason: the hook runs, the handle goes and the session is released.
    // False, and nothing done, when the session's channel holds no handle.
    virtual bool sessionClosed(CommonSession& session, i32 reason);

    // InvalidHandleException "CommonFacade::sessionByHandle" for an unknown handle.
    CommonSession& sessionByHandle(i32 handle);
    // Where a packet for a handle goes: its session, and the context binding that serves the
    // handle, looked up in one step. Throws as sessionByHandle.
    struct SendTarget {
        CommonSession* session = nullptr;
        SessionContext* context = nullptr;
        u64 binding = 0;
    };
    SendTarget sendTargetOf(i32 handle);
    SocketAddress peerAddressOf(i32 handle);
    void sendPacket(i32 handle, Packet& packet, i32 selector, i32 tag, bool copy);
    // The close reports reason 1 whatever was recorded before.
    void disconnect(i32 handle, bool graceful);
    // Released for an unknown handle.
    SessionState sessionState(i32 handle);
    i32 connectionCount();
    // The lowest unreserved channel whose session is released; -1 when none. Caller holds _mutex.
    i32 findFreeChannel();
    bool reserveChannel(i32 channel);
    bool reserveChannelUnlocked(i32 channel);
    bool releaseChannel(i32 channel);
    bool releaseChannelUnlocked(i32 channel);
    i32 nextHandle();
    // The next handle this facade's map does not hold. Caller holds _mutex.
    i32 allocateHandle();

    // Copies of a client session's peer data; defaults (or none) for an unknown handle.
    VersionInfo peerVersionInfo(i32 handle);
    std::optional<ServerNetworkInfo> peerNetworkInfo(i32 handle);
    // Holds the password: never log it.
    ConnectInfo sessionConnectInfo(i32 handle);
    std::shared_ptr<const ZelProductInfo> peerProductInfo(i32 handle);
    // False for a handle without a client session.
    bool setPeerProductInfo(i32 handle, std::shared_ptr<const ZelProductInfo> productInfo);
    std::shared_ptr<const ZelRemoteStatus> peerRemoteStatus(i32 handle);

    bool dispatchPacket(CommonSession& session, Packet& packet);
    void sessionSendCompleted(CommonSession& session, i32 tag);
    bool filterPacket(CommonSession& session, i32 type);

    void sendEcho(i32 handle, u32 value);
    void sendTimeSyncRequest(i32 handle);
    void sendTimeSyncReply(i32 handle, const TimeSyncRecord& record);

    void setPacketFilter(PacketFilter filter);
    i32 maxChannels() const { return _maxChannels; }
    Dispatcher* dispatcher() const { return _dispatcher; }
    i32 idleTimeout() const { return _idleTimeout; }
    ZelMutex& mutex() const { return _mutex; }

protected:
    // The handle of the session's channel, INVALID_HANDLE when none. Takes _mutex.
    i32 handleOf(const CommonSession& session);
    // Builds with the session's analyzer (as Analyzer) into the work packet and queues it.
    // UnsupportedPacketTypeException named operation when the analyzer cannot build it.
    template <class Analyzer, class Build>
    void sendBuilt(i32 handle, const char16_t* operation, i32 selector, Build build);

    const i32 _maxChannels;
    Dispatcher* const _dispatcher;
    const i32 _idleTimeout;
    mutable ZelMutex _mutex {false};
    ChannelHandleMap _handleMap;
    std::set<i32> _reservedChannels;
    mutable ZelMutex _workMutex {true};
    SessionPacket _workPacket;

private:
    // Guarded by _mutex:
    PacketFilter _packetFilter;
    const VersionInfo _defaultVersion;
    const ConnectInfo _defaultConnectInfo;
};

} // namespace Tavo

#include "Quarn/Ostrel/CommonFacadeSend.h"
