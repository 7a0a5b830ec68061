/*
 * A facade for admin-analyzer tests that is both a recording client facade and an admin receiver.
 * It answers the status conversion's peer queries from fields the test sets. Each receive override
 * appends one line to calls through note or data. Overrides with structured arguments also keep
 * that argument in a field, so the test can inspect more than the line shows.
 */
#pragma once
// Test aids of the legacy admin analyzers: a client facade that is also an admin receiver and
// records every admin receive call as one line of text ("name handle values…", data as hex),
// with the peer data the status conversion asks for set by the test.
#include "support/DeviceClientTestKit.h"

#include "DeviceClient/AdminPacketReceiver.h"
#include "DeviceConfig/ZelDeviceInfo.h"
#include "DeviceConfig/ZelRegistryTree.h"
#include "DeviceModel/LegacySetup/ExtraInfo.h"
#include "DeviceModel/ZelProductInfo.h"
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"

namespace KestromTest {

class RecordingAdminFacade : public RecordingClientFacade, public Tavo::AdminPacketReceiver {
public:
    // Returned as-is by statusProductInfo, so it may be null if the test sets nothing.
    std::shared_ptr<const Tavo::ZelProductInfo> productInfo;
    Tavo::VersionInfo versionInfo;
    std::shared_ptr<const Tavo::ZelRemoteStatus> status;
    // Set only by onPeerProductInfoUpdated.
    std::shared_ptr<const Tavo::ZelProductInfo> updatedProductInfo;
    // A copy of the vector from the last onReceive281.
    std::vector<Tavo::Record281> records281;
    Tavo::LegacySetupVersionRecord setupRecord;
    // Shared by onFileHeaderRequest and onFileBlockRequest, so it holds whichever of them came
    // last.
    Tavo::LegacyFileRequestRecord fileRecord;
    // What onReceiveEventLog received.
    Bytes eventLog;

    std::shared_ptr<const Tavo::ZelProductInfo> statusProductInfo(Tavo::CommonFacade&, i32) override
    {
        return productInfo;
    }
    Tavo::VersionInfo statusVersionInfo(Tavo::CommonFacade&, i32) override { return versionInfo; }
    void onPeerProductInfoUpdated(i32 h, std::shared_ptr<const Tavo::ZelProductInfo> p) override
    {
        updatedProductInfo = std::move(p);
        note("onPeerProductInfoUpdated", h, {});
    }

    void onReceiveStatus(i32 h, std::shared_ptr<const Tavo::ZelRemoteStatus> s) override
    {
        status = s;
        // A null status is recorded as 0xFFFFFFFF, so the line can tell it apart from every real
        // type.
        note("onReceiveStatus", h, {s == nullptr ? 0xFFFFFFFFu : s->_type});
    }
    void onStatusUpdated(i32 h) override { note("onStatusUpdated", h, {}); }
    void onReceive102(i32 h, const u8* d, u32 n) override { data("onReceive102", h, d, n); }
    void onReceiveLogInfo(i32 h, const u8* d, u32 n) override { data("onReceiveLogInfo", h, d, n); }
    void onReceiveEventLog(i32 h, const u8* d, u32 n) override
    {
        // The bytes are kept here, while the line records only their count.
        eventLog.assign(d, d + n);
        note("onReceiveEventLog", h, {n});
    }
    void onReceiveSystemLog(i32 h, const u8* d, u32 n) override { data("onReceiveSystemLog", h, d, n); }
    void onReceive124(i32 h) override { note("onReceive124", h, {}); }
    void onReceive125(i32 h) override { note("onReceive125", h, {}); }
    void onReceive126(i32 h) override { note("onReceive126", h, {}); }
    void onReceive127(i32 h) override { note("onReceive127", h, {}); }
    void onReceive149(i32 h, bool flag, i32 value, const Tavo::LegacySetup::ExtraInfo& extra) override
    {
        // value is cast to u32, so -1 appears as 4294967295.
        note("onReceive149", h, {flag ? 1u : 0u, static_cast<u32>(value), extra._tag1});
    }
    void onReceiveRegistryTree(i32 h, const Tavo::ZelRegistryTree& a, const Tavo::ZelRegistryTree& b) override
    {
        // Records a's id and child count, then each child's id, then b's id and child count, but
        // none of b's children. For example, a = 5 with children 7 and 8 and b = 9 with none, on
        // handle 3, gives "onReceiveRegistryTree 3 5 2 7 8 9 0".
        std::vector<u32> v {a.id, static_cast<u32>(a.children.size())};
        for (const auto& c : a.children)
            v.push_back(c->id);
        v.push_back(b.id);
        v.push_back(static_cast<u32>(b.children.size()));
        note("onReceiveRegistryTree", h, v);
    }
    void onReceiveDebugLog(i32 h, const u8* d, u32 n) override { data("onReceiveDebugLog", h, d, n); }
    void onReceive315(i32 h, u8 v) override { note("onReceive315", h, {v}); }
    void onReceiveDeviceInfo(i32 h, const Tavo::ZelDeviceInfo&) override
    {
        note("onReceiveDeviceInfo", h, {});
    }
    void onReceive1205(i32 h) override { note("onReceive1205", h, {}); }
    void onReceiveSystemLogPart(i32 h, const u8* d, u32 n, u32 v) override
    {
        data("onReceiveSystemLogPart", h, d, n, v);
    }
    void onReceiveEventLogPart(i32 h, const u8* d, u32 n, u32 v) override
    {
        data("onReceiveEventLogPart", h, d, n, v);
    }
    void onReceive136(i32 h, const u32* value, u32 extra) override
    {
        // Only the first u32 that value points to is recorded.
        note("onReceive136", h, {*value, extra});
    }
    void onReceive137(i32 h, const u8* d, u32 n) override { data("onReceive137", h, d, n); }
    void onReceive138(i32 h, u32 v) override { note("onReceive138", h, {v}); }
    void onReceive141(i32 h, const u8* d, u32 n) override { data("onReceive141", h, d, n); }
    void onReceive144(i32 h, u32 a, u32 b) override { note("onReceive144", h, {a, b}); }
    void onReceive147(i32 h, u32 v) override { note("onReceive147", h, {v}); }
    void onReceiveFilePart(i32 h, const u8* d, u32 n) override { data("onReceiveFilePart", h, d, n); }
    void onSendNextFileBlock(i32 h) override { note("onSendNextFileBlock", h, {}); }
    void onReceive246(i32 h) override { note("onReceive246", h, {}); }
    // b is widened from u8 to u32 in the list.
    void onReceive251(i32 h, u32 a, u8 b) override { note("onReceive251", h, {a, b}); }
    void onReceiveRegistryData(i32 h, const u8* d, u32 n) override { data("onReceiveRegistryData", h, d, n); }
    void onReceive269(i32 h, u32 v) override { note("onReceive269", h, {v}); }
    void onReceive291(i32 h, u32 v) override { note("onReceive291", h, {v}); }
    void onReceive281(i32 h, u32 count, const std::vector<Tavo::Record281>& records) override
    {
        records281 = records;
        // The line carries count as received, which need not equal records.size().
        note("onReceive281", h, {count});
    }
    void onReceiveStatusExtension(i32 h) override { note("onReceiveStatusExtension", h, {}); }
    void onReceiveLegacyStatus(i32 h, const u8* d, u32 n) override { data("onReceiveLegacyStatus", h, d, n); }
    void onReceiveDebugLogPart(i32 h, const u8* d, u32 n) override { data("onReceiveDebugLogPart", h, d, n); }
    void onReceiveRegistryPart(i32 h, const u8* d, u32 n) override { data("onReceiveRegistryPart", h, d, n); }
    void onSetupVersionCheck(i32 h, const Tavo::LegacySetupVersionRecord& r) override
    {
        setupRecord = r;
        note("onSetupVersionCheck", h, {});
    }
    void onFileHeaderRequest(i32 h, const Tavo::LegacyFileRequestRecord& r) override
    {
        fileRecord = r;
        note("onFileHeaderRequest", h, {});
    }
    void onFileBlockRequest(i32 h, const Tavo::LegacyFileRequestRecord& r) override
    {
        fileRecord = r;
        note("onFileBlockRequest", h, {});
    }
    void onFileBlockAck(i32 h) override { note("onFileBlockAck", h, {}); }
    void onFileDone(i32 h) override { note("onFileDone", h, {}); }
    void onTransferComplete(i32 h) override { note("onTransferComplete", h, {}); }

private:
    void note(const std::string& name, i32 handle, const std::vector<u32>& values)
    {
        // Numbers are decimal and separated by single spaces: note("onReceive144", 3, {10, 20})
        // gives "onReceive144 3 10 20".
        std::string line = name + " " + std::to_string(handle);
        for (u32 v : values)
            line += " " + std::to_string(v);
        calls.push_back(line);
    }
    void data(const std::string& name, i32 handle, const u8* d, u32 n)
    {
        // An empty buffer gives "[]" without calling hexOf, so d is never read when n is 0.
        calls.push_back(
            name + " " + std::to_string(handle) + " [" + (n == 0 ? std::string() : hexOf(d, n)) + "]");
    }
    void data(const std::string& name, i32 handle, const u8* d, u32 n, u32 value)
    {
        // The same line as the other data overload, with the extra value after the closing
        // bracket.
        calls.push_back(name + " " + std::to_string(handle) + " [" + (n == 0 ? std::string() : hexOf(d, n))
            + "] " + std::to_string(value));
    }
};

} // namespace KestromTest
