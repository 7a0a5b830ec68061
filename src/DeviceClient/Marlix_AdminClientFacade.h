#pragma once
// The client side of the administration protocol as the application sees it: sites (channel
// indexes) instead of session handles, every request built by the session's analyzer into the
// shared work packet, the decoded replies kept in the site's repository and reported to the
// owning admin client, and the reconnect of a session refused for its identity when the
// listener asks for one.
#include "DeviceClient/AdminClientFacade.h"
#include "DeviceClient/EventLogRecord.h"
#include "DeviceClient/FileTransferPort.h"
#include "DeviceClient/LogFormat.h"
#include "DeviceClient/Marlix_AdminClientRepositoryManager.h"
#include "DeviceClient/Marlix_FileTransfer.h"
#include "DeviceClient/SystemLogRecord.h"
#include "Quarn/Wendle/SelectDispatcher.h"
#include "ZelFoundation/ZelMutex.h"
#include "ZelFoundation/ZelSystemTimer.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Tavo {

class AdminClientPacketAnalyzer;
class Marlix_AdminClient;
class RemoteSiteInfo;

namespace detail {
// Owns the facade's dispatcher; a first base, so it outlives the facade bases that use it.
struct AdminDispatcherHolder {
    explicit AdminDispatcherHolder(i32 maxSessions);
    std::unique_ptr<SelectDispatcher> _ownedDispatcher;
};
} // namespace detail

// Thread-safe: requests, queries, connect and disconnect from any application thread (also from
// inside a listener call); open, close and destruction on the owner's thread while no other
// thread uses the facade; the receive slots and slots 3 and 15 on the dispatcher thread; the
// reconnect on the timer thread. The twelve data mutexes guard the repository members of their
// group; the connection-state mutex is outermost and guards the keys, _connectInfo and
// _userData. No facade mutex is held while the owner is called, except around askReconnect.
// _transfers guards itself; its starters may run on any application thread.
class Marlix_AdminClientFacade : private detail::AdminDispatcherHolder,
                                 public AdminClientFacade,
                                 public FileTransferPort {
public:
    static constexpr u32 kMainQueueCapacity = 2199552;
    static constexpr u32 kControlQueueCapacity = 1024;
    static constexpr u32 kReconnectDelayMs = 100;

    Marlix_AdminClientFacade(Marlix_AdminClient* owner, i32 maxSessions, i32 idleTimeoutMs,
        AdminAnalyzerCache::Factory factory = {}, u64 assemblyCap = PartAssembly::kDefaultCap);
    ~Marlix_AdminClientFacade() override;

    // False when the dispatcher would not start; the facade then stays closed.
    bool open() override;
    void close() override;
    bool isOpen() const { return _isOpen.load(); }

    // The site, or -1 when no channel is free.
    i32 connect(const RemoteSiteInfo& site, i32 userData);
    void disconnect(i32 site);
    bool isConnected(i32 site);
    bool isClosing(i32 site);
    // Also true for a site without a session.
    bool isClosed(i32 site);

    bool requestStatus(i32 site);
    bool requestLogInfo(i32 site, u8 flag);
    virtual bool requestLogInfoDefault(i32 site);
    // from and to: local time_t seconds, or -1. Times the device cannot carry (a negative value
    // other than -1, a year outside 1970-2033) and more than 65,535 types send nothing.
    bool requestSystemLog(i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag);
    bool requestEventLog(i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag,
        const u16* types, u32 typeCount);

    // False for an index past the records of the last reply or a site without a session.
    bool getSystemLogRecord(i32 site, u32 index, SystemLogRecord& record);
    bool getEventLogRecord(i32 site, u32 index, EventLogRecord& record);

    std::shared_ptr<const ZelRemoteStatus> remoteStatus(i32 site);
    // _ownVersionInfo for a site without a session.
    virtual VersionInfo deviceVersionInfo(i32 site);
    std::shared_ptr<const ZelProductInfo> peerProductInfo(i32 site);
    std::optional<ServerNetworkInfo> peerNetworkInfo(i32 site);
    // Holds the password: never log it.
    std::optional<ConnectInfo> connectInfoOf(i32 site);
    std::shared_ptr<const ZelRemoteStatus> peerRemoteStatus(i32 site);
    // -1 for a site without a session.
    i32 logFormatOf(i32 site);

    // Bits 0-5 (year − 2000) mod 64, 6-9 month 1-12, 10-14 day, 15-19 hour, 20-25 minute,
    // 26-31 second of the local time. Empty for a time outside 1970-2033.
    static std::optional<u32> toDeviceTime(std::time_t t);
    // The request form of a time: -1 as it is, 0 as 0, others by toDeviceTime; empty when the
    // device cannot carry it.
    static std::optional<u32> requestTime(std::time_t t);

    // Transfer starters: each binds its transfer to the site's current session; false for a site
    // without a session or a transfer that cannot start.
    bool startSetupTransfer(i32 site, const std::filesystem::path& folder);
    bool startUpgrade(i32 site, const std::filesystem::path& image);
    bool acceptPushedFiles(i32 site, const std::filesystem::path& folder);
    bool offerFile(i32 site, const std::filesystem::path& path, const ZelString& name);
    bool startLegacySend(i32 site, const std::filesystem::path& path);
    bool startLegacyReceive(i32 site, const std::filesystem::path& path);
    bool expectRegistryData(i32 site);
    bool expectDebugLog(i32 site);
    Marlix_FileTransfer& transfers() { return _transfers; }

    // Session hooks.
    void onSessionClosed(i32 handle, i32 reason, i32 userData) override;
    void onSessionConnected(i32 handle, i32 userData) override;

    // Receive slots of the current protocol.
    void onReceive129(i32 handle) override;
    void onReceive134(i32 handle, const u32 (&values)[3]) override;
    void onReceiveConfiguration(i32 handle, ConfigurationSet& set) override;
    void onReceiveConfigurationModifyResult(i32 handle, ConfigurationModifyResult& result) override;
    void onResponseFileList(i32 handle, const ZelString& name, const std::vector<ZelString>& list, u32 length,
        const u8* bytes) override;
    void onFileError(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes) override;
    void onResponseDeleteFileResult(
        i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes) override;
    void onReceive253(i32 handle, u32 a, u8 b, Packet* rest) override;
    void onReceive255(i32 handle, u32 a, u8 b) override;
    void onReceive257(i32 handle, u8 value) override;
    void onReceive265(i32 handle, u32 value) override;
    void onReceive321(i32 handle, u8 value, const std::vector<ZelUPnPPortSet>& portSets,
        const std::vector<ZelUPnPPortInquiry>& inquiries) override;

    // Receive slots of the older protocol.
    void onReceiveStatus(i32 handle, std::shared_ptr<const ZelRemoteStatus> status) override;
    void onReceiveLegacyStatus(i32 handle, const u8* data, u32 length) override;
    void onPeerProductInfoUpdated(i32 handle, std::shared_ptr<const ZelProductInfo> productInfo) override;
    void onReceive102(i32 handle, const u8* data, u32 length) override;
    void onReceiveLogInfo(i32 handle, const u8* data, u32 length) override;
    // An acknowledgement that cannot be built or queued throws on; the part stays stored.
    void onReceiveSystemLogPart(i32 handle, const u8* data, u32 length, u32 value) override;
    void onReceiveEventLogPart(i32 handle, const u8* data, u32 length, u32 value) override;
    void onReceive136(i32 handle, const u32* value, u32 extra) override;
    void onReceive137(i32 handle, const u8* data, u32 length) override;
    void onReceive138(i32 handle, u32 value) override;
    void onReceive127(i32 handle) override;
    void onReceiveSystemLog(i32 handle, const u8* data, u32 length) override;
    void onReceiveEventLog(i32 handle, const u8* data, u32 length) override;
    void onReceive125(i32 handle) override;
    void onReceive1205(i32 handle) override;
    void onReceive126(i32 handle) override;
    void onReceive124(i32 handle) override;
    void onReceive149(i32 handle, bool flag, i32 value, const LegacySetup::ExtraInfo& extraInfo) override;
    void onReceiveRegistryTree(
        i32 handle, const ZelRegistryTree& first, const ZelRegistryTree& second) override;
    void onSlot64(i32 handle, i32 value) override;
    void onStatusUpdated(i32 handle) override;
    void onSlot66(i32 handle, i32 value) override;
    void onReceiveRegistryPart(i32 handle, const u8* data, u32 length) override;
    void onReceiveDebugLogPart(i32 handle, const u8* data, u32 length) override;
    void onReceive141(i32 handle, const u8* data, u32 length) override;
    void onReceive144(i32 handle, u32 a, u32 b) override;
    void onReceiveStatusExtension(i32 handle) override;
    void onReceive251(i32 handle, u32 a, u8 b) override;
    void onReceive246(i32 handle) override;
    void onReceive269(i32 handle, u32 value) override;
    void onReceive291(i32 handle, u32 value) override;
    void onReceive281(i32 handle, u32 count, const std::vector<Record281>& records) override;
    void onReceive147(i32 handle, u32 value) override;
    void onReceive315(i32 handle, u8 value) override;
    void onReceiveDeviceInfo(i32 handle, const ZelDeviceInfo& deviceInfo) override;

    // Transfer slots (25, 27, 29, 57, 67-72, 78, 80-82), handed to the transfers.
    void onUpgradeState(i32 handle, u32 state, u32 value) override;
    void onReceiveFile(i32 handle, const ZelString& name, u32 length, const u8* bytes, bool flag, u32 length2,
        const u8* bytes2) override;
    void onReceiveFileAck(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes) override;
    // No packet reaches it.
    void onUpgradeAck(i32 handle, u32 code);
    void onSetupVersionCheck(i32 handle, const LegacySetupVersionRecord& record) override;
    void onFileHeaderRequest(i32 handle, const LegacyFileRequestRecord& record) override;
    void onFileBlockRequest(i32 handle, const LegacyFileRequestRecord& record) override;
    void onFileBlockAck(i32 handle) override;
    void onFileDone(i32 handle) override;
    void onTransferComplete(i32 handle) override;
    void onReceiveRegistryData(i32 handle, const u8* data, u32 length) override;
    void onReceiveDebugLog(i32 handle, const u8* data, u32 length) override;
    void onReceiveFilePart(i32 handle, const u8* data, u32 length) override;
    void onSendNextFileBlock(i32 handle) override;

    // What the transfers send and report (FileTransferPort).
    i32 siteOfHandle(i32 handle) override;
    void storeSetupInfo(i32 handle, const u8* record, u32 length) override;
    void sendSetupVersionQuery(i32 handle) override;
    void sendSetupStart(i32 handle) override;
    void sendSetupFileHeader(i32 handle, const u8* header, u32 length) override;
    void sendSetupBlock(i32 handle, const u8* data, u32 length) override;
    void sendSetupEnd(i32 handle) override;
    void sendUpgradeBlock(i32 handle, u32 offset, u32 length, u8 last, const u8* data) override;
    void sendLegacyFileBlock(i32 handle, u32 length, const u8* data, bool done) override;
    void sendLegacyPartRequest(i32 handle) override;
    void sendFile(i32 handle, const ZelString& name, u32 length, const u8* data, bool last, u32 length2,
        const u8* data2) override;
    void sendReceiveFileAck(i32 handle, const ZelString& name, i32 code, u32 length, const u8* data) override;
    void reportTransferResult(i32 site, i32 code) override;
    void reportTransferProgress(i32 site, u64 done, u64 total) override;
    void reportTransferDone(i32 site) override;
    void reportRegistryData(i32 site) override;
    void reportDebugLog(i32 site) override;
    void reportFile(i32 site, const ZelString& name, u32 length, const u8* data) override;
    void reportReceiveFileAck(
        i32 site, const ZelString& name, i32 result, u32 length, const u8* data) override;
    void reportFileError(i32 site, const ZelString& name, i32 code, u32 length, const u8* data) override;
    void reportFileTransferState(i32 site, i32 state) override;
    void reportFileSendProgress(i32 site, i32 percent) override;

    // The reconnect of the session of slot index s (timer thread).
    void reconnect(u32 slotIndex, std::atomic<bool>* active);

    // Test seams.
    Marlix_AdminClientRepositoryManager& repositoryManager() { return _repositoryManager; }
    ZelMutex& statusMutex() { return _statusMutex; }

private:
    // The session handle of a valid site, else none; both lookups under one hold of the handle-map
    // lock.
    std::optional<i32> handleOfSite(i32 site);
    // channel(handle) under the handle-map lock; -1 for none.
    i32 siteOf(i32 handle);
    // Builds with the session's admin analyzer into the work packet and queues it on the main
    // queue; false on any failure, nothing sent.
    template <class Build> bool request(i32 site, const char16_t* operation, Build build);
    // The same on the dispatcher thread for a handle: failures throw on.
    template <class Build> void sendOnHandle(i32 handle, const char16_t* operation, Build build);
    bool sessionStateIs(i32 site, SessionState state);
    // The repository of the handle (found under the connection-state mutex), null for none.
    Marlix_AdminClientRepository* findRepository(i32 handle);
    VersionInfo peerVersionOf(Marlix_AdminClientRepository& repository);
    // A log page of the handle's repository: refused (MalformedPacketException) when it announces
    // more records than it carries, else stored for the site's reads under its log mutex; nothing
    // when the handle has no repository.
    std::optional<LogReplyHeader> storeLogPage(
        i32 handle, std::span<const u8> page, LogReply reply, const char16_t* operation);
    // Ends a reconnect that cannot go on: the reservation goes, the key is cleared and the
    // disconnect reported with reason 3.
    void abandonReconnect(i32 site, i32 key, i32 userData);
    // The site's stored log replies belong to no session any more. Takes the two log mutexes.
    void forgetLogs(i32 site);

    Marlix_AdminClient* const _owner;
    const i32 _maxSessions;
    std::atomic<bool> _isOpen {false};
    ZelMutex _connectionMutex {false};
    ZelMutex _sessionStateMutex {false};
    ZelMutex _logInfoMutex {false};
    ZelMutex _systemLogMutex {false};
    ZelMutex _eventLogMutex {false};
    ZelMutex _statusMutex {false};
    ZelMutex _reply102Mutex {false};
    ZelMutex _reply134Mutex {false};
    ZelMutex _setupInfoMutex {false};
    ZelMutex _fileRequestMutex {false};
    ZelMutex _configurationMutex {false};
    ZelMutex _modifyResultMutex {false};
    Marlix_AdminClientRepositoryManager _repositoryManager;
    ZelSystemTimer<Marlix_AdminClientFacade> _reconnectTimer;
    // Per site, the handle whose log reply the repository holds, or none once that session has
    // ended (guarded by the system-log and event-log mutex): the record readers check it instead
    // of looking the site's session up.
    std::vector<i32> _systemLogOwner;
    std::vector<i32> _eventLogOwner;
    const VersionInfo _ownVersionInfo {-2, 0, u"0000", 0};
    // Last: its slots and starters use the members above.
    Marlix_FileTransfer _transfers {*this};
};

} // namespace Tavo
