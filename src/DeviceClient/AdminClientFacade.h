#pragma once
// The client facade of the admin protocol: it picks each logged-in session's analyzer by the
// device's family from a cache of one analyzer per family, and it receives the replies of the
// older admin protocol (AdminPacketReceiver), every one ignored here unless a subclass handles it.
#include "DeviceClient/AdminAnalyzerCache.h"
#include "DeviceClient/AdminPacketReceiver.h"
#include "Quarn/Ostrel/ClientFacade.h"

namespace Tavo {

// Thread-safe as ClientFacade; the analyzer choice runs on the dispatcher thread, the cache
// guards itself. The cached analyzers are deleted only after the dispatcher has stopped.
class AdminClientFacade : public ClientFacade, public AdminPacketReceiver {
public:
    // factory: the analyzer of each family; the protocol's own families when not given.
    AdminClientFacade(
        i32 maxSessions, Dispatcher* dispatcher, i32 idleTimeoutMs, AdminAnalyzerCache::Factory factory = {});
    ~AdminClientFacade() override;

    ClientSessionAnalyzer* packetAnalyzerForProductInfo(const ZelProductInfo* productInfo) override;
    ClientSessionAnalyzer* packetAnalyzerForVersion(const VersionInfo& version) override;
    // A client analyzer of the current protocol, which answers a device's version query.
    std::unique_ptr<ClientSessionAnalyzer> createProtocolVersionAnalyzer() override;

    // No packet reaches these two; they are kept for subclasses that report them.
    virtual void onSlot64(i32 handle, i32 value);
    virtual void onSlot66(i32 handle, i32 value);

    AdminAnalyzerCache& analyzerCache() { return _analyzers; }

private:
    AdminAnalyzerCache _analyzers;
};

} // namespace Tavo
