#pragma once
// The admin-client port over the program's own admin client: what the program runs on.
#include "App/core/AdminClientPort.h"
#include "DeviceClient/Marlix_AdminClient.h"

namespace Tavo::Kestrom {

// Thread-safe as the client it owns (see Marlix_AdminClient): open, close and setListener on the
// owner's thread while no other thread uses it; the rest from any thread.
class MarlixAdminClientPort : public AdminClientPort {
public:
    MarlixAdminClientPort();
    ~MarlixAdminClientPort() override;

    bool open(i32 maxSessions, i32 callbackChannels, i32 callbackPort, const ZelProductInfo* ownProductInfo,
        const VersionInfo& versionInfo, i32 idleTimeoutMs) override;
    void close() override;
    void setListener(AdminClientListener* listener) override;
    ZelString resolveHost(const ZelString& host) override;
    i32 connect(const RemoteSiteInfo& info, i32 userData) override;
    void disconnect(i32 site) override;
    bool requestStatus(i32 site) override;
    bool requestSystemLog(
        i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag) override;
    bool requestEventLog(i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag,
        const u16* types, u32 typeCount) override;
    bool getSystemLogRecord(i32 site, u32 index, SystemLogRecord& record) override;
    bool getEventLogRecord(i32 site, u32 index, EventLogRecord& record) override;
    std::shared_ptr<const ZelProductInfo> productInfo(i32 site) override;
    std::shared_ptr<const ZelRemoteStatus> remoteStatus(i32 site) override;

    // The client itself (tests reach its seams).
    Marlix_AdminClient& client() { return _client; }

private:
    Marlix_AdminClient _client;
};

} // namespace Tavo::Kestrom
