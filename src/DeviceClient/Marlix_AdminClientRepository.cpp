/*
 * Keeps the replies of one admin session. Multi-part data goes into its PartAssembly members, and
 * system-log progress is worked out as parts arrive. Each whole log reply is kept in a
 * Marlix_Buffer and decoded into records only when one is read by index. The 60-byte setup record
 * is split into fixed fields. Short fixed-size replies are checked for length and throw
 * MalformedPacketException before anything changes.
 */
#include "DeviceClient/Marlix_AdminClientRepository.h"

#include "DeviceClient/MalformedPacketException.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Tavo {

namespace {

// Little-endian: bytes 01 02 00 00 give 0x0201 = 513. The caller must make sure offset + 3 is
// inside the span.
u32 u32At(std::span<const u8> bytes, std::size_t offset)
{
    return static_cast<u32>(bytes[offset]) | (static_cast<u32>(bytes[offset + 1]) << 8)
        | (static_cast<u32>(bytes[offset + 2]) << 16) | (static_cast<u32>(bytes[offset + 3]) << 24);
}

// Also the bound copyText puts on every text read, so a field never reads past the record.
constexpr std::size_t kSetupRecordSize = 60;

// The NUL-terminated text at offset of the record, cut to width − 1 characters.
void copyText(char* field, std::size_t width, const u8* record, std::size_t offset)
{
    // Zeroing first keeps the field NUL-terminated, because at most width − 1 bytes are copied.
    // The version field (width 21, offset 5) takes up to min(20, 55) = 20 bytes. The text field
    // (width 34, offset 26) takes up to min(33, 34) = 33 bytes.
    std::memset(field, 0, width);
    const char* text = reinterpret_cast<const char*>(record + offset);
    std::memcpy(field, text, strnlen(text, std::min(width - 1, kSetupRecordSize - offset)));
}

} // namespace

Marlix_AdminClientRepository::Marlix_AdminClientRepository(u64 assemblyCap)
    : _systemLogParts(PartAssembly::Kind::SystemLog, assemblyCap)
    , _eventLogParts(PartAssembly::Kind::EventLog, assemblyCap)
    , _registryParts(PartAssembly::Kind::Registry, assemblyCap)
    , _debugLogParts(PartAssembly::Kind::DebugLog, assemblyCap)
    , _parts141(PartAssembly::Kind::Part141, assemblyCap)
{
}

Marlix_AdminClientRepository::~Marlix_AdminClientRepository()
{
    // The stored password is overwritten before the members are destroyed.
    wipeConnectInfo();
}

void Marlix_AdminClientRepository::resetSessionData()
{
    _value136 = 0;
    _reply137.clear();
    _reply137Length = 0;
    _systemLogExpected = 0;
    _systemLogParts.clear();
    _eventLogParts.clear();
    // Swapping with an empty vector frees the capacity too; clear would keep it.
    std::vector<u8>().swap(_logInfo);
    _systemLogBuffer.clear();
    _eventLogBuffer.clear();
    _systemLogProgress = 0;
    _remoteStatus.reset();
    _reply102.clear();
    _values134 = {};
    _setupLimitMiB = 0;
    _setupFlag = 0;
    std::memset(_setupVersion, 0, sizeof _setupVersion);
    std::memset(_setupText, 0, sizeof _setupText);
    _fileRequestValues = {};
    _registryParts.clear();
    _debugLogParts.clear();
    _parts141.clear();
    _peerVersionInfo = VersionInfo();
    _configuration = ConfigurationSet();
    _modifyResult = ConfigurationModifyResult();
    _deviceInfo = ZelDeviceInfo();
}

void Marlix_AdminClientRepository::setAssemblyCap(u64 cap)
{
    // The same cap goes to all five assemblies, including the registry, debug-log and 141 ones.
    for (PartAssembly* a : {&_systemLogParts, &_eventLogParts, &_registryParts, &_debugLogParts, &_parts141})
        a->setCap(cap);
}

void Marlix_AdminClientRepository::wipeConnectInfo()
{
    // ConnectInfo hands its password out read-only; the member itself is ours to overwrite.
    std::u16string& password = const_cast<ZelString&>(_connectInfo.password()).text();
    // Each character is overwritten in place, because clear on its own would only set the length
    // to zero.
    std::fill(password.begin(), password.end(), u'\0');
    password.clear();
    _connectInfo = ConnectInfo();
}

void Marlix_AdminClientRepository::setPeerVersionInfo(const VersionInfo& info)
{
    // The fields are copied one by one, and the version goes through setVersion.
    _peerVersionInfo._type = info._type;
    _peerVersionInfo._model = info._model;
    _peerVersionInfo.setVersion(info._version);
    _peerVersionInfo._oem = info._oem;
}

i32 Marlix_AdminClientRepository::logFormat() const
{
    // Depends only on the announced type and model, so it changes once setPeerVersionInfo or
    // resetSessionData runs.
    return logFormatKind(_peerVersionInfo._type, _peerVersionInfo._model);
}

void Marlix_AdminClientRepository::resetSystemLog()
{
    _systemLogParts.reset();
    _systemLogProgress = 0;
}

void Marlix_AdminClientRepository::resetEventLog()
{
    _eventLogParts.reset();
    std::vector<u8>().swap(_logInfo);
}

PartAssembly::Result Marlix_AdminClientRepository::appendSystemLogPart(std::span<const u8> part)
{
    const PartAssembly::Result result = _systemLogParts.append(part);
    if (!result.complete) {
        const i64 received = _systemLogParts.received();
        // Updated only while the assembly is incomplete, so the last value stays once it
        // completes. With 2000 bytes expected and 500 received, progress is 25. Nothing caps it at
        // 100: 5000 of 1000 gives 500. An expected size of 0 or below gives 0.
        const i64 progress = _systemLogExpected > 0 ? received * 100 / _systemLogExpected : 0;
        _systemLogProgress = static_cast<i32>(std::min<i64>(progress, std::numeric_limits<i32>::max()));
    }
    return result;
}

PartAssembly::Result Marlix_AdminClientRepository::appendEventLogPart(std::span<const u8> part)
{
    return _eventLogParts.append(part);
}

PartAssembly::Result Marlix_AdminClientRepository::appendRegistryPart(std::span<const u8> part)
{
    return _registryParts.append(part);
}

PartAssembly::Result Marlix_AdminClientRepository::appendDebugLogPart(std::span<const u8> part)
{
    return _debugLogParts.append(part);
}

PartAssembly::Result Marlix_AdminClientRepository::appendPart141(std::span<const u8> part)
{
    return _parts141.append(part);
}

LogReplyHeader Marlix_AdminClientRepository::storeLog(
    Marlix_Buffer& buffer, std::span<const u8> payload, i32 kind, LogReply reply)
{
    // The header is read first, so a payload too short for it throws and leaves the previous reply
    // in place. If the copy fails, the buffer is emptied so no stale records stay readable, yet
    // the header is still returned.
    const LogReplyHeader header = readLogReplyHeader(payload, kind, reply);
    if (buffer.assign(payload.data(), static_cast<i32>(payload.size())) == nullptr)
        buffer.clear();
    return header;
}

LogReplyHeader Marlix_AdminClientRepository::storeSystemLog(std::span<const u8> payload, i32 kind)
{
    return storeLog(_systemLogBuffer, payload, kind, LogReply::System);
}

LogReplyHeader Marlix_AdminClientRepository::storeEventLog(std::span<const u8> payload, i32 kind)
{
    return storeLog(_eventLogBuffer, payload, kind, LogReply::Event);
}

bool Marlix_AdminClientRepository::systemLogRecord(u32 index, SystemLogRecord& record) const
{
    // Records start after an 8-byte header and are kSize bytes each, so index 2 is read at 8 + 2 ×
    // kSize.
    if (index >= storedLogRecords(static_cast<u64>(_systemLogBuffer.length()), LogReply::System))
        return false;
    u8 bytes[SystemLogRecord::kSize];
    if (_systemLogBuffer.read(bytes, static_cast<i32>(8 + SystemLogRecord::kSize * index), sizeof bytes)
        == nullptr)
        return false;
    // System record: u32 time at 0, u32 type at 4, text from byte 8.
    record.time = u32At(bytes, 0);
    record.logType = u32At(bytes, 4);
    std::memcpy(record.text, bytes + 8, sizeof record.text);
    return true;
}

bool Marlix_AdminClientRepository::eventLogRecord(u32 index, EventLogRecord& record) const
{
    if (index >= storedLogRecords(static_cast<u64>(_eventLogBuffer.length()), LogReply::Event))
        return false;
    u8 bytes[EventLogRecord::kSize];
    if (_eventLogBuffer.read(bytes, static_cast<i32>(8 + EventLogRecord::kSize * index), sizeof bytes)
        == nullptr)
        return false;
    // Event record: u32 time at 0, a one-byte type at 4, text from byte 5.
    record.time = u32At(bytes, 0);
    record.eventType = bytes[4];
    std::memcpy(record.text, bytes + 5, sizeof record.text);
    return true;
}

void Marlix_AdminClientRepository::setLogInfo(std::span<const u8> payload)
{
    _logInfo.assign(payload.begin(), payload.end());
}

void Marlix_AdminClientRepository::setValue136(std::span<const u8> payload)
{
    // A short payload throws and leaves the previous value in place.
    if (payload.size() < 4)
        throw MalformedPacketException(u"Marlix_AdminClientRepository::setValue136");
    _value136 = u32At(payload, 0);
}

void Marlix_AdminClientRepository::setReply137(std::span<const u8> payload)
{
    if (payload.size() < 16)
        throw MalformedPacketException(u"Marlix_AdminClientRepository::setReply137");
    // Stored as i32, so a size above the i32 maximum becomes negative and the progress stays 0.
    _systemLogExpected = static_cast<i32>(u32At(payload, 12));
    _reply137Length = static_cast<i32>(payload.size());
    _reply137.assign(payload.data(), static_cast<i32>(payload.size()));
}

void Marlix_AdminClientRepository::setReply102(std::span<const u8> payload)
{
    // No length check: an empty payload is stored as it is.
    _reply102.assign(payload.data(), static_cast<i32>(payload.size()));
}

void Marlix_AdminClientRepository::setSetupInfo(std::span<const u8> bytes)
{
    // The record is zero-filled, so short input reads as zeros. For example, 3 bytes give a limit
    // whose high byte is 0, a flag of 0 and empty texts.
    u8 record[kSetupRecordSize] = {};
    if (!bytes.empty())
        std::memcpy(record, bytes.data(), std::min(bytes.size(), kSetupRecordSize));
    _setupLimitMiB = u32At(record, 0);
    _setupFlag = record[4];
    copyText(_setupVersion, sizeof _setupVersion, record, 5);
    copyText(_setupText, sizeof _setupText, record, 26);
}

} // namespace Tavo
