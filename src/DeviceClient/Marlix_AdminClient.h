#pragma once
// The one object through which the application speaks the administration protocol: it owns the
// admin facade, offers the site operations and forwards every event of its facades to one
// listener while the facade that reports it is open.
#include "DeviceClient/AdminAnalyzerCache.h"
#include "DeviceClient/AdminClientListener.h"
#include "DeviceClient/CallbackServerOwner.h"
#include "DeviceClient/EventLogRecord.h"
#include "DeviceClient/RemoteSiteInfo.h"
#include "DeviceClient/SystemLogRecord.h"
#include "DeviceModel/VersionInfo.h"
#include "Quarn/Ostrel/ConnectInfo.h"
#include "Quarn/Ostrel/ServerNetworkInfo.h"
#include "ZelFoundation/ZelMutex.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Tavo {

class Marlix_AdminClientFacade;
class Marlix_CallbackServerFacade;
class ZelProductInfo;
class ZelRemoteStatus;

// Thread-safe: setListener, open, close and destruction on the owner's thread while no other
// thread uses the client; the site operations from any application thread, also from inside a
// listener call; the forwarders on the reporting facade's dispatcher thread (and the timer
// thread after a reconnect). _facade, _listener and _callbackServerStarted are atomics;
// _sitesMutex guards _sites; _callbackServer changes only in open and close.
class Marlix_AdminClient : public CallbackServerOwner {
public:
    static constexpr i32 kCallbackIdleTimeoutMs = 120000;

    Marlix_AdminClient();
    Marlix_AdminClient(const Marlix_AdminClient&) = delete;
    Marlix_AdminClient& operator=(const Marlix_AdminClient&) = delete;
    ~Marlix_AdminClient() override;

    // Before open: the listener every event goes to (not owned).
    void setListener(AdminClientListener* listener) { _listener.store(listener); }
    AdminClientListener* listener() const { return _listener.load(); }

    // Closes an open client first. Never throws; false when the admin facade could not be created
    // or opened (every operation then answers as with a closed client). With callbackChannels
    // above 0 a callback server also listens on callbackPort (0: any free port) at the callback
    // bind address; one that cannot start is dropped without failing the open.
    virtual bool open(i32 maxSessions, i32 callbackChannels, i32 callbackPort,
        const ZelProductInfo* ownProductInfo, const VersionInfo& versionInfo, i32 idleTimeoutMs);
    // Never throws.
    void close();
    bool isOpen() const;

    // The site, or -1; a site at 0 or more keeps the record as the site's last connect.
    i32 connect(const RemoteSiteInfo& info, i32 userData);
    void disconnect(i32 site);
    bool requestStatus(i32 site);
    bool requestSystemLog(i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag);
    bool requestEventLog(i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag,
        const u16* types, u32 typeCount);
    bool getSystemLogRecord(i32 site, u32 index, SystemLogRecord& record);
    bool getEventLogRecord(i32 site, u32 index, EventLogRecord& record);
    std::shared_ptr<const ZelRemoteStatus> remoteStatus(i32 site);
    virtual std::optional<VersionInfo> deviceVersionInfo(i32 site);
    virtual std::shared_ptr<const ZelProductInfo> productInfo(i32 site);
    virtual std::optional<ServerNetworkInfo> peerNetworkInfo(i32 site);
    // Holds the password: never log it.
    virtual std::optional<ConnectInfo> connectInfoOf(i32 site);
    virtual std::shared_ptr<const ZelRemoteStatus> peerRemoteStatus(i32 site);
    // The record of the site's last connect.
    std::optional<RemoteSiteInfo> siteInfo(i32 site) const;
    i32 callbackChannels() const { return _callbackChannels; }
    // Before open: where the callback server listens (network order; 0, the default, every
    // interface).
    void setCallbackBindAddress(u32 address) { _callbackBindAddress = address; }
    // The callback server while it runs, else null.
    Marlix_CallbackServerFacade* callbackServer() const;
    // The facade while open, else null (tests).
    Marlix_AdminClientFacade* facade() const;

    // Forwarders: the listener gets the event while the admin facade exists and is open.
    virtual void notifyConnected(i32 site, i32 userData);
    virtual void notifyDisconnected(i32 site, i32 reason, i32 userData);
    virtual void notifyLogInfo(i32 site, u32 value);
    virtual void notifyConfiguration(i32 site, const ConfigurationSet& configuration);
    virtual void notifyConfigurationModifyResult(i32 site, const ConfigurationModifyResult& result);
    void onRemoteStatus(i32 site);
    void onPacket102(i32 site);
    void onEventLogComplete(i32 site, u32 count);
    void onSystemLogProgress(i32 site, i32 percent);
    void onPacket136(i32 site, u32 value);
    void onPacket137(i32 site);
    void onPacket138(i32 site, u32 value);
    void onPacket127(i32 site);
    void onPacket129(i32 site);
    void onPacket134(i32 site);
    void onSystemLogs(i32 site, u32 first, u32 count);
    void onEventLogs(i32 site, u32 first, u32 count);
    void onTransferResult(i32 site, i32 code);
    // Forwards done × 100 / total (64-bit); a total of 0 makes no call.
    void onTransferProgress(i32 site, u64 done, u64 total);
    void onTransferDone(i32 site);
    void onNotice(i32 site, i32 code);
    void onPacket126(i32 site);
    void onPacket149(i32 site, bool flag, i32 value, const LegacySetup::ExtraInfo& extraInfo);
    void onRegistryTree(i32 site, const ZelRegistryTree& first, const ZelRegistryTree& second);
    void onSlot22(i32 site, i32 value);
    void onStatusUpdated(i32 site);
    void onSlot24(i32 site, i32 value);
    // Gated by the callback server instead of the admin facade.
    void onCallbackEvent0(i32 site) override;
    void onCallbackEvent1(i32 site) override;
    void onCallbackEvent2(i32 site) override;
    void onRegistryProgress(i32 site, u32 total);
    void onDebugLogProgress(i32 site, u32 total);
    void onPacket141(i32 site, u32 total);
    void onPacket144(i32 site, u32 a, u32 b);
    // Forwarded whatever the facades' state.
    void onStatusExtension(i32 site);
    void onRegistryData(i32 site);
    void onPacket255(i32 site, u32 a, u8 b);
    void onPacket257(i32 site, u8 value);
    void onPacket253(i32 site, u32 a, u8 b, Packet* packet);
    void onPacket251(i32 site, u32 a, u8 b);
    void onPacket265(i32 site, u32 value);
    void onDebugLog(i32 site);
    void onFileTransferState(i32 site, i32 code);
    // A legacy received file is complete: code 1, whatever value is.
    void onReceivedFileComplete(i32 site, u32 value);
    // Packet 246: code 2.
    void onFileTransferState246(i32 site);
    void onFileSendProgress(i32 site, i32 percent);
    void onPacket269(i32 site, u32 value);
    void onPacket291(i32 site, u32 value);
    void onPacket281(i32 site, u32 count, const u8* records);
    void onPacket147(i32 site, u32 value);
    void onFileList(
        i32 site, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* data);
    void onFile(i32 site, const ZelString& name, u32 length, const u8* data);
    void onFileError(i32 site, const ZelString& name, i32 code, u32 length, const u8* data);
    void onReceiveFileAck(i32 site, const ZelString& name, i32 result, u32 length, const u8* data);
    void onDeleteFileResult(i32 site, const ZelString& name, i32 code, u32 length, const u8* data);
    void onPacket315(i32 site, u8 value);
    void onDeviceInfo(i32 site, const ZelDeviceInfo& info);
    void onPacket321(i32 site, u8 value, const std::vector<ZelUPnPPortSet>& portSets,
        const std::vector<ZelUPnPPortInquiry>& inquiries);
    // False without asking while the facade is closed or no listener is set.
    bool askReconnect(i32 site, const VersionInfo& current, VersionInfo& next);

    // Test seams: the admin facade's analyzers and assembly cap for the next open.
    void setAnalyzerFactoryForTest(AdminAnalyzerCache::Factory factory)
    {
        _analyzerFactory = std::move(factory);
    }
    void setAssemblyCapForTest(u64 cap) { _assemblyCap = cap; }

protected:
    // The admin facade open creates (tests put a subclass in its place).
    virtual std::unique_ptr<Marlix_AdminClientFacade> createFacade(i32 maxSessions, i32 idleTimeoutMs);

private:
    // The facade while it exists and is open, else null.
    Marlix_AdminClientFacade* openFacade() const;
    // The listener while the admin facade is open and a listener is set, else null.
    AdminClientListener* gate() const;

    std::atomic<Marlix_AdminClientFacade*> _facade {nullptr};
    std::atomic<AdminClientListener*> _listener {nullptr};
    std::atomic<bool> _callbackServerStarted {false};
    std::unique_ptr<Marlix_CallbackServerFacade> _callbackServer;
    u32 _callbackBindAddress = 0;
    mutable ZelMutex _sitesMutex {false};
    std::map<i32, RemoteSiteInfo> _sites;
    i32 _callbackChannels = 0;
    AdminAnalyzerCache::Factory _analyzerFactory;
    u64 _assemblyCap;
};

} // namespace Tavo
