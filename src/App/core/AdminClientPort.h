#pragma once
// What the application asks of the admin client: the sessions, the log and status requests, and
// the records and peer data they bring. The program's own adapter forwards to the real client;
// tests put a scripted recorder behind it.
#include "DeviceClient/AdminClientListener.h"
#include "DeviceClient/RemoteSiteInfo.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "ZelFoundation/ZelTypes.h"
#include <ctime>
#include <memory>

namespace Tavo::Kestrom {

// One system-log record as the recorder sends it: 40 bytes.
struct AdminSystemLogRecord {
    u32 time = 0;
    u32 logType = 0;
    char text[32] = {};
};

// One event-log record as the recorder sends it: 37 bytes.
struct AdminEventLogRecord {
    u32 time = 0;
    u8 eventType = 0;
    u8 data[32] = {};
};

// Thread-safe as the admin client: open, close and setListener on the owner's thread while no
// other thread uses the client; the rest from any application thread, also from inside a
// listener call.
class AdminClientPort {
public:
    virtual ~AdminClientPort();

    virtual void open(i32 maxSessions, i32 callbackChannels, i32 callbackPort,
        const ZelProductInfo& ownProductInfo, const VersionInfo& versionInfo, i32 idleTimeoutMs)
        = 0;
    virtual void close() = 0;
    virtual void setListener(AdminClientListener* listener) = 0;

    // The new session's site index, or a negative value.
    virtual i32 connect(const RemoteSiteInfo& info, i32 userData) = 0;
    virtual void disconnect(i32 site) = 0;
    virtual bool requestStatus(i32 site) = 0;
    virtual bool requestSystemLog(
        i32 site, std::time_t from, std::time_t to, i32 valueA, i32 valueB, i32 flag)
        = 0;
    virtual bool requestEventLog(i32 site, std::time_t from, std::time_t to, i32 valueA, i32 valueB, i32 flag,
        const u16* types, i32 typeCount)
        = 0;
    // An index past the stored records leaves the record zeroed.
    virtual bool getSystemLogRecord(i32 site, u32 index, AdminSystemLogRecord& record) = 0;
    virtual bool getEventLogRecord(i32 site, u32 index, AdminEventLogRecord& record) = 0;
    // The peer's identity as it announced it; null when unknown.
    virtual std::shared_ptr<const ZelProductInfo> productInfo(i32 site) = 0;
    virtual std::shared_ptr<ZelRemoteStatus> remoteStatus(i32 site) = 0;
};

} // namespace Tavo::Kestrom
