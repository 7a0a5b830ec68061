#pragma once
// What one admin session keeps of its recorder's replies: the connect parameters for a
// reconnect, the last reply of each kind, the multi-part assemblies, the log replies the
// application reads record by record, the status, the configuration and the identity the device
// announced. It only stores; the facade sends and reports.
#include "DeviceClient/EventLogRecord.h"
#include "DeviceClient/LogFormat.h"
#include "DeviceClient/Marlix_Buffer.h"
#include "DeviceClient/PartAssembly.h"
#include "DeviceClient/SystemLogRecord.h"
#include "DeviceConfig/ConfigurationModifyResult.h"
#include "DeviceConfig/ConfigurationSet.h"
#include "DeviceConfig/ZelDeviceInfo.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "Quarn/Ostrel/ConnectInfo.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace Tavo {

// Not thread-safe: the facade holds the mutex of a member's group around every call (log-info:
// log info, 136, 137, the system-log and event-log assemblies, 141; system-log: the system-log
// reply and registry parts; event-log: the event-log reply and debug-log parts; and one mutex
// each for status, 102, 134, setup info, file request, configuration with device info, modify
// result, connection state with the connect info and user data).
class Marlix_AdminClientRepository {
public:
    explicit Marlix_AdminClientRepository(u64 assemblyCap = PartAssembly::kDefaultCap);
    Marlix_AdminClientRepository(const Marlix_AdminClientRepository&) = delete;
    Marlix_AdminClientRepository& operator=(const Marlix_AdminClientRepository&) = delete;
    virtual ~Marlix_AdminClientRepository();

    // A new session takes the channel: every reply, assembly and identity of the last one goes;
    // the connect info and user data stay for the reconnect that may be starting it.
    void resetSessionData();
    // Caps of every assembly (bytes of data).
    void setAssemblyCap(u64 cap);

    // Holds the password: never log it.
    const ConnectInfo& connectInfo() const { return _connectInfo; }
    ConnectInfo& connectInfo() { return _connectInfo; }
    void setConnectInfo(const ConnectInfo& info) { _connectInfo = info; }
    // Overwrites the stored password before letting the connect info go.
    void wipeConnectInfo();
    i32 userData() const { return _userData; }
    void setUserData(i32 value) { _userData = value; }

    const VersionInfo& peerVersionInfo() const { return _peerVersionInfo; }
    void setPeerVersionInfo(const VersionInfo& info);
    // The log-format kind of the announced type and model.
    i32 logFormat() const;

    // Multi-part assemblies.
    void resetSystemLog();
    // Also empties the log-info block.
    void resetEventLog();
    PartAssembly::Result appendSystemLogPart(std::span<const u8> part);
    PartAssembly::Result appendEventLogPart(std::span<const u8> part);
    PartAssembly::Result appendRegistryPart(std::span<const u8> part);
    PartAssembly::Result appendDebugLogPart(std::span<const u8> part);
    PartAssembly::Result appendPart141(std::span<const u8> part);
    const PartAssembly& systemLogParts() const { return _systemLogParts; }
    const PartAssembly& eventLogParts() const { return _eventLogParts; }
    const PartAssembly& registryParts() const { return _registryParts; }
    const PartAssembly& debugLogParts() const { return _debugLogParts; }
    const PartAssembly& parts141() const { return _parts141; }
    // Data bytes received × 100 / the size announced by packet 137, 0 while none is announced.
    i32 systemLogProgress() const { return _systemLogProgress; }

    // Log replies. The header is read by the rule of the device's kind before anything is
    // stored; a payload too short for it is MalformedPacketException.
    LogReplyHeader storeSystemLog(std::span<const u8> payload, i32 kind);
    LogReplyHeader storeEventLog(std::span<const u8> payload, i32 kind);
    // False for an index at or past the records the last reply holds.
    bool systemLogRecord(u32 index, SystemLogRecord& record) const;
    bool eventLogRecord(u32 index, EventLogRecord& record) const;

    // The last log-info reply, sized to it.
    void setLogInfo(std::span<const u8> payload);
    const std::vector<u8>& logInfo() const { return _logInfo; }

    // First u32; MalformedPacketException below 4 bytes.
    void setValue136(std::span<const u8> payload);
    u32 value136() const { return _value136; }
    // Bytes 12-15 are the expected size of a multi-part system log; MalformedPacketException
    // below 16 bytes.
    void setReply137(std::span<const u8> payload);
    const Marlix_Buffer& reply137() const { return _reply137; }
    i32 reply137Length() const { return _reply137Length; }
    i32 systemLogExpected() const { return _systemLogExpected; }

    void setReply102(std::span<const u8> payload);
    const Marlix_Buffer& reply102() const { return _reply102; }
    void setValues134(const std::array<u32, 3>& values) { _values134 = values; }
    const std::array<u32, 3>& values134() const { return _values134; }

    // The 60-byte setup-version record: u32 limit in MiB, u8 flag, text at 5 (≤ 20 characters),
    // text at 26 (≤ 33 characters). Bytes past the record are ignored, missing ones read as 0.
    void setSetupInfo(std::span<const u8> record);
    u32 setupLimitMiB() const { return _setupLimitMiB; }
    u8 setupFlag() const { return _setupFlag; }
    const char* setupVersion() const { return _setupVersion; }
    const char* setupText() const { return _setupText; }
    void setFileRequestValues(u32 a, u32 b) { _fileRequestValues = {a, b}; }
    const std::array<u32, 2>& fileRequestValues() const { return _fileRequestValues; }

    void setRemoteStatus(std::shared_ptr<const ZelRemoteStatus> status) { _remoteStatus = std::move(status); }
    const std::shared_ptr<const ZelRemoteStatus>& remoteStatus() const { return _remoteStatus; }
    void setConfiguration(const ConfigurationSet& set) { _configuration = set; }
    const ConfigurationSet& configuration() const { return _configuration; }
    void setModifyResult(const ConfigurationModifyResult& result) { _modifyResult = result; }
    const ConfigurationModifyResult& modifyResult() const { return _modifyResult; }
    void setDeviceInfo(const ZelDeviceInfo& info) { _deviceInfo = info; }
    const ZelDeviceInfo& deviceInfo() const { return _deviceInfo; }

private:
    LogReplyHeader storeLog(Marlix_Buffer& buffer, std::span<const u8> payload, i32 kind, LogReply reply);

    ConnectInfo _connectInfo;
    u32 _value136 = 0;
    Marlix_Buffer _reply137;
    i32 _reply137Length = 0;
    i32 _systemLogExpected = 0;
    PartAssembly _systemLogParts;
    PartAssembly _eventLogParts;
    std::vector<u8> _logInfo;
    Marlix_Buffer _systemLogBuffer;
    Marlix_Buffer _eventLogBuffer;
    i32 _systemLogProgress = 0;
    std::shared_ptr<const ZelRemoteStatus> _remoteStatus;
    Marlix_Buffer _reply102;
    std::array<u32, 3> _values134 {};
    u32 _setupLimitMiB = 0;
    u8 _setupFlag = 0;
    char _setupVersion[21] = {};
    char _setupText[34] = {};
    std::array<u32, 2> _fileRequestValues {};
    PartAssembly _registryParts;
    PartAssembly _debugLogParts;
    PartAssembly _parts141;
    VersionInfo _peerVersionInfo;
    ConfigurationSet _configuration;
    ConfigurationModifyResult _modifyResult;
    ZelDeviceInfo _deviceInfo;
    i32 _userData = 0;
};

} // namespace Tavo
