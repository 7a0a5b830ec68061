/*
 * A test listener for the admin client that turns each call into a text line and lets tests read,
 * count and wait on those lines from any thread. Each override passes its name, site and numeric
 * arguments to record, which builds a line such as "onSystemLogs(3,0,50)". record appends the line
 * and the calling thread's id under _lock, then wakes waitFor through _changed. calls and threads
 * hand back copies under the same lock. shouldReconnect is the only call that answers anything; it
 * spends a budget set beforehand by answerReconnects.
 */
#pragma once
// Test aids of the admin client: a listener that records every call as one line of text with the
// thread it came on, and waits on those records.
#include "DeviceClient/AdminClientListener.h"
#include "DeviceModel/VersionInfo.h"
#include "DeviceModel/ZelUPnPPortInquiry.h"
#include "DeviceModel/ZelUPnPPortSet.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace KestromTest {

// Thread-safe: calls arrive on any thread; _lock guards every record.
class RecordingAdminListener : public Tavo::AdminClientListener {
public:
    using i32 = Tavo::i32;
    using u32 = Tavo::u32;
    using u8 = Tavo::u8;

    // The copy is taken under the lock, so a test can walk it while other threads keep recording.
    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _calls;
    }
    std::set<std::thread::id> threads() const
    {
        std::lock_guard<std::mutex> guard(_lock);
        return _threads;
    }
    // Leaves the reconnect budget and the stored VersionInfo as they were.
    void clear()
    {
        std::lock_guard<std::mutex> guard(_lock);
        _calls.clear();
        _threads.clear();
    }
    // True once a call starting with prefix has been recorded (count times).
    bool waitFor(const std::string& prefix, std::size_t count = 1,
        std::chrono::milliseconds bound = std::chrono::seconds(10)) const
    {
        // The predicate is checked again on every notify from record; false means the count was
        // still short when bound ran out.
        std::unique_lock<std::mutex> guard(_lock);
        // Matching is by prefix, so "onPacket13" also counts onPacket134, onPacket136, onPacket137
        // and onPacket138; adding "(" limits it to one name.
        return _changed.wait_for(guard, bound, [&] { return countLocked(prefix) >= count; });
    }
    std::size_t count(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> guard(_lock);
        return countLocked(prefix);
    }

    // shouldReconnect answers: true with next filled in, while reconnects remain.
    void answerReconnects(int times, const Tavo::VersionInfo& next)
    {
        // A times of zero or less makes shouldReconnect refuse from its next call on.
        std::lock_guard<std::mutex> guard(_lock);
        _reconnects = times;
        _next = next;
    }

    void onConnected(i32 site, i32 userData) override { record("onConnected", site, {userData}); }
    void onDisconnected(i32 site, i32 reason, i32 userData) override
    {
        record("onDisconnected", site, {reason, userData});
    }
    void onRemoteStatus(i32 site) override { record("onRemoteStatus", site); }
    void onPacket102(i32 site) override { record("onPacket102", site); }
    void onLogInfo(i32 site, u32 value) override { record("onLogInfo", site, {value}); }
    void onEventLogComplete(i32 site, u32 count) override { record("onEventLogComplete", site, {count}); }
    void onSystemLogProgress(i32 site, i32 percent) override
    {
        record("onSystemLogProgress", site, {percent});
    }
    void onPacket136(i32 site, u32 value) override { record("onPacket136", site, {value}); }
    void onPacket137(i32 site) override { record("onPacket137", site); }
    void onPacket138(i32 site, u32 value) override { record("onPacket138", site, {value}); }
    void onPacket127(i32 site) override { record("onPacket127", site); }
    void onPacket129(i32 site) override { record("onPacket129", site); }
    void onPacket134(i32 site) override { record("onPacket134", site); }
    void onSystemLogs(i32 site, u32 first, u32 count) override
    {
        record("onSystemLogs", site, {first, count});
        // The hook runs after record has released _lock, so it may call calls(), count() or
        // waitFor without deadlocking.
        if (onSystemLogsHook)
            onSystemLogsHook(site, first, count);
    }
    void onEventLogs(i32 site, u32 first, u32 count) override
    {
        record("onEventLogs", site, {first, count});
        if (onEventLogsHook)
            onEventLogsHook(site, first, count);
    }
    void onTransferResult(i32 site, i32 code) override { record("onTransferResult", site, {code}); }
    void onTransferProgress(i32 site, i32 percent) override { record("onTransferProgress", site, {percent}); }
    void onTransferDone(i32 site) override { record("onTransferDone", site); }
    void onNotice(i32 site, i32 code) override { record("onNotice", site, {code}); }
    void onPacket126(i32 site) override { record("onPacket126", site); }
    void onPacket149(i32 site, bool flag, i32 value, const Tavo::LegacySetup::ExtraInfo&) override
    {
        // The bool is written as 1 or 0, and the ExtraInfo argument is not recorded.
        record("onPacket149", site, {flag ? 1 : 0, value});
    }
    void onRegistryTree(i32 site, const Tavo::ZelRegistryTree&, const Tavo::ZelRegistryTree&) override
    {
        record("onRegistryTree", site);
    }
    void onSlot22(i32 site, i32 value) override { record("onSlot22", site, {value}); }
    void onStatusUpdated(i32 site) override { record("onStatusUpdated", site); }
    void onSlot24(i32 site, i32 value) override { record("onSlot24", site, {value}); }
    void onCallbackEvent0(i32 site) override { record("onCallbackEvent0", site); }
    void onCallbackEvent1(i32 site) override { record("onCallbackEvent1", site); }
    void onCallbackEvent2(i32 site) override { record("onCallbackEvent2", site); }
    void onRegistryProgress(i32 site, u32 total) override { record("onRegistryProgress", site, {total}); }
    void onDebugLogProgress(i32 site, u32 total) override { record("onDebugLogProgress", site, {total}); }
    void onPacket141(i32 site, u32 total) override { record("onPacket141", site, {total}); }
    void onPacket144(i32 site, u32 a, u32 b) override { record("onPacket144", site, {a, b}); }
    void onStatusExtension(i32 site) override { record("onStatusExtension", site); }
    void onRegistryData(i32 site) override { record("onRegistryData", site); }
    void onPacket255(i32 site, u32 a, u8 b) override { record("onPacket255", site, {a, b}); }
    void onPacket257(i32 site, u8 value) override { record("onPacket257", site, {value}); }
    void onPacket253(i32 site, u32 a, u8 b, Tavo::Packet* packet) override
    {
        // Only whether a packet was passed is recorded, as 1 or 0, not its contents.
        record("onPacket253", site, {a, b, packet != nullptr ? 1 : 0});
    }
    void onPacket251(i32 site, u32 a, u8 b) override { record("onPacket251", site, {a, b}); }
    void onPacket265(i32 site, u32 value) override { record("onPacket265", site, {value}); }
    void onDebugLog(i32 site) override { record("onDebugLog", site); }
    void onFileTransferState(i32 site, i32 code) override { record("onFileTransferState", site, {code}); }
    void onFileSendProgress(i32 site, i32 percent) override { record("onFileSendProgress", site, {percent}); }
    void onPacket269(i32 site, u32 value) override { record("onPacket269", site, {value}); }
    void onPacket291(i32 site, u32 value) override { record("onPacket291", site, {value}); }
    void onPacket281(i32 site, u32 count, const u8* records) override
    {
        // The line holds the first record byte, or -1 when records is null.
        record("onPacket281", site, {count, records != nullptr ? records[0] : -1});
    }
    void onPacket147(i32 site, u32 value) override { record("onPacket147", site, {value}); }
    void onFileList(i32 site, const Tavo::ZelString&, const std::vector<Tavo::ZelString>& list, u32 length,
        const u8*) override
    {
        // The folder name and the data bytes are dropped; the line keeps the entry count and
        // length.
        record("onFileList", site, {static_cast<long long>(list.size()), length});
    }
    void onFile(i32 site, const Tavo::ZelString&, u32 length, const u8*) override
    {
        record("onFile", site, {length});
    }
    void onFileError(i32 site, const Tavo::ZelString&, i32 code, u32 length, const u8*) override
    {
        record("onFileError", site, {code, length});
    }
    void onReceiveFileAck(i32 site, const Tavo::ZelString&, i32 result, u32 length, const u8*) override
    {
        record("onReceiveFileAck", site, {result, length});
    }
    void onDeleteFileResult(i32 site, const Tavo::ZelString&, i32 code, u32 length, const u8*) override
    {
        record("onDeleteFileResult", site, {code, length});
    }
    void onConfiguration(i32 site, const Tavo::ConfigurationSet&) override
    {
        record("onConfiguration", site);
    }
    void onConfigurationModifyResult(i32 site, const Tavo::ConfigurationModifyResult&) override
    {
        record("onConfigurationModifyResult", site);
    }
    void onPacket315(i32 site, u8 value) override { record("onPacket315", site, {value}); }
    void onDeviceInfo(i32 site, const Tavo::ZelDeviceInfo&) override { record("onDeviceInfo", site); }
    void onPacket321(i32 site, u8 value, const std::vector<Tavo::ZelUPnPPortSet>& portSets,
        const std::vector<Tavo::ZelUPnPPortInquiry>& inquiries) override
    {
        record("onPacket321", site,
            {value, static_cast<long long>(portSets.size()), static_cast<long long>(inquiries.size())});
    }
    bool shouldReconnect(i32 site, const Tavo::VersionInfo& current, Tavo::VersionInfo& next) override
    {
        // record takes _lock itself and std::mutex is not recursive, so it must run before the
        // guard below.
        record("shouldReconnect", site, {current._type, current._model});
        std::lock_guard<std::mutex> guard(_lock);
        // After answerReconnects(2, v), the first two calls set next to v and return true, and the
        // third returns false.
        if (_reconnects <= 0)
            return false;
        --_reconnects;
        next = _next;
        return true;
    }

    // Called inside onSystemLogs / onEventLogs (on the reporting thread), when set before use.
    std::function<void(i32, u32, u32)> onSystemLogsHook;
    std::function<void(i32, u32, u32)> onEventLogsHook;

private:
    // Values are widened to long long so that i32, u32 and u8 arguments fit one list and u8 prints
    // as a number. For example, record("onPacket144", 3, {7, 9}) yields "onPacket144(3,7,9)".
    void record(const char* name, i32 site, std::initializer_list<long long> values = {})
    {
        std::string line = std::string(name) + "(" + std::to_string(site);
        for (long long v : values)
            line += "," + std::to_string(v);
        line += ")";
        {
            // The string is built before locking, so other recording threads are held only for the
            // push and insert.
            std::lock_guard<std::mutex> guard(_lock);
            _calls.push_back(line);
            _threads.insert(std::this_thread::get_id());
        }
        // The notify comes after the lock is released, so woken waiters can take it at once.
        _changed.notify_all();
    }
    // The caller must hold _lock. compare(0, n, prefix) == 0 is a starts-with test, so an empty
    // prefix counts every call.
    std::size_t countLocked(const std::string& prefix) const
    {
        std::size_t n = 0;
        for (const std::string& c : _calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                ++n;
        return n;
    }

    // mutable so the const readers and waitFor can lock it.
    mutable std::mutex _lock;
    // Notified once per recorded call; waitFor is its only waiter.
    mutable std::condition_variable _changed;
    std::vector<std::string> _calls;
    // The set keeps each thread once, so its size is the number of distinct threads that delivered
    // calls.
    std::set<std::thread::id> _threads;
    // The number of true answers shouldReconnect still has to give; it is decremented under _lock.
    int _reconnects = 0;
    // The VersionInfo copied into next on each true answer.
    Tavo::VersionInfo _next;
};

} // namespace KestromTest
