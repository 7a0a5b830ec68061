#pragma once
// The callback server as the admin client runs it: its own dispatcher thread
// ("callback_server_dispatcher"), a copy of the program's identity for the hello reply, and a
// ring of event records of which the owner is told one by one.
#include "DeviceClient/CallbackDispatcherOwner.h"
#include "DeviceClient/CallbackServerFacade.h"
#include "DeviceClient/CallbackServerOwner.h"
#include "DeviceClient/Queue.h"

#include <atomic>
#include <memory>

namespace Tavo {

// Thread-safe: start and stop from the owner's thread; the session and event operations on the
// dispatcher thread; the queue readers from any thread. _queueMutex guards _queue and is never
// held while the owner is called. _analyzer, _networkInfo and _productInfo change only in start
// and stop, while no session runs.
class Marlix_CallbackServerFacade : private CallbackDispatcherOwner, public CallbackServerFacade {
public:
    using CallbackDispatcherOwner::kMainQueueBytes;
    static constexpr u32 kQueueSlots = 100;

    Marlix_CallbackServerFacade(CallbackServerOwner* owner, i32 maxChannels, i32 port, i32 idleTimeout);
    ~Marlix_CallbackServerFacade() override;

    using ServerFacade::start;
    // Listens on port at bindAddress (network order; 0 every interface) with a copy of productInfo
    // as the identity; the second value is not used. False when listening fails.
    bool start(i32 port, i32 unused, const ZelProductInfo* productInfo, u32 bindAddress = 0);
    void stop();
    bool isOpen() const { return _open.load(); }

    ServerSessionAnalyzer* packetAnalyzer() override;
    const ZelProductInfo* ownProductInfo() override;
    const ServerNetworkInfo* serverNetworkInfo() override;
    // Queues a record of kind 0-2 and tells the owner; a full queue drops it without a word.
    void queueEvent(i32 handle, const EVENT_INFO_COMMON* record) override;
    // The channel of handle; -1 when none.
    i32 siteOfHandle(i32 handle);

    // Copies out of the queue, under its lock.
    u32 queuedCount();
    bool popEvent(EVENT_INFO_COMMON& out);

private:
    CallbackServerOwner* const _owner;
    std::atomic<bool> _open {false};
    std::unique_ptr<ZelProductInfo> _productInfo;
    std::unique_ptr<ServerNetworkInfo> _networkInfo;
    std::atomic<CallbackServerPacketAnalyzer*> _analyzer {nullptr};
    std::unique_ptr<CallbackServerPacketAnalyzer> _ownedAnalyzer;
    Queue<EVENT_INFO_COMMON, kQueueSlots> _queue;
    ZelMutex _queueMutex {false};
};

} // namespace Tavo
