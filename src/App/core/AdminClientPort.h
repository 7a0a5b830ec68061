#pragma once
// What the application asks of the admin client: the sessions, the log and status requests, and
// the records and peer data they bring. The program's own adapter forwards to the real client;
// tests put a scripted recorder behind it.
#include "DeviceClient/AdminClientListener.h"
#include "DeviceClient/EventLogRecord.h"
#include "DeviceClient/RemoteSiteInfo.h"
#include "DeviceClient/SystemLogRecord.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelRemoteStatus.h"
#include "ZelFoundation/ZelString.h"
#include "ZelFoundation/ZelTypes.h"
#include <ctime>
#include <memory>

namespace Tavo::Kestrom {

// Thread-safe as the admin client: open, close and setListener on the owner's thread while no
// other thread uses the client; the rest from any application thread, also from inside a
// listener call.
class AdminClientPort {
public:
    virtual ~AdminClientPort();

    // False when the client could not be opened; every operation then answers neutrally.
    virtual bool open(i32 maxSessions, i32 callbackChannels, i32 callbackPort,
        const ZelProductInfo* ownProductInfo, const VersionInfo& versionInfo, i32 idleTimeoutMs)
        = 0;
    virtual void close() = 0;
    virtual void setListener(AdminClientListener* listener) = 0;

    // The numeric address a connect to host reaches, looked up now, so that connect itself looks
    // nothing up; empty when the lookup failed. It may take as long as the system's resolver and
    // cannot be interrupted: a caller may abandon it, so it keeps nothing of the port in use once
    // started. By default host as it is, for a client that looks nothing up.
    virtual ZelString resolveHost(const ZelString& host);
    // The new session's site index, or a negative value.
    virtual i32 connect(const RemoteSiteInfo& info, i32 userData) = 0;
    virtual void disconnect(i32 site) = 0;
    virtual bool requestStatus(i32 site) = 0;
    virtual bool requestSystemLog(
        i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag)
        = 0;
    virtual bool requestEventLog(i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag,
        const u16* types, u32 typeCount)
        = 0;
    // An index past the stored records leaves the record zeroed.
    virtual bool getSystemLogRecord(i32 site, u32 index, SystemLogRecord& record) = 0;
    virtual bool getEventLogRecord(i32 site, u32 index, EventLogRecord& record) = 0;
    // The peer's identity as it announced it; null when unknown.
    virtual std::shared_ptr<const ZelProductInfo> productInfo(i32 site) = 0;
    virtual std::shared_ptr<const ZelRemoteStatus> remoteStatus(i32 site) = 0;
};

} // namespace Tavo::Kestrom
