#pragma once
// An admin client that reaches no recorder: every session fails to open. The program runs on
// it while no network client is built in, so fetches end with their ordinary failure messages.

#include "App/core/AdminClientPort.h"

namespace Tavo::Kestrom {

// Thread-safe: holds no state.
class UnavailableAdminClient : public AdminClientPort {
public:
    bool open(i32, i32, i32, const ZelProductInfo*, const VersionInfo&, i32) override { return false; }
    void close() override { }
    void setListener(AdminClientListener*) override { }
    i32 connect(const RemoteSiteInfo&, i32) override { return -1; }
    void disconnect(i32) override { }
    bool requestStatus(i32) override { return false; }
    bool requestSystemLog(i32, std::time_t, std::time_t, u32, u32, u32) override { return false; }
    bool requestEventLog(i32, std::time_t, std::time_t, u32, u32, u32, const u16*, u32) override
    {
        return false;
    }
    bool getSystemLogRecord(i32, u32, SystemLogRecord&) override { return false; }
    bool getEventLogRecord(i32, u32, EventLogRecord&) override { return false; }
    std::shared_ptr<const ZelProductInfo> productInfo(i32) override { return nullptr; }
    std::shared_ptr<const ZelRemoteStatus> remoteStatus(i32) override { return nullptr; }
};

} // namespace Tavo::Kestrom
