#pragma once
// Test doubles around the main controller: a user-interface queue the test drains, a window that
// records what it was told, a scripted admin client that calls its listener from a dispatcher
// thread of its own, a scripted name service and a settable clock.
#include "App/core/AdminClientPort.h"
#include "App/core/AppClock.h"
#include "App/core/ControllerView.h"
#include "App/core/NameServicePort.h"
#include "App/core/UiPoster.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace Tavo::Kestrom::Testing {

// Bound on a Cancel or a close while a lookup is held. They take tens of milliseconds on a quiet
// machine; a sanitizer build on a loaded one needs more. A held lookup never ends by itself, so
// waiting for it still fails.
inline constexpr std::chrono::milliseconds kCloseWithoutLookup {1000};

// A packed recorder time: year 2000 + yearField for fields up to 33.
inline u32 packTime(u32 yearField, u32 month, u32 day, u32 hour, u32 minute, u32 second)
{
    return yearField | (month << 6) | (day << 10) | (hour << 15) | (minute << 20) | (second << 26);
}

inline SystemLogRecord systemRecord(u32 time, u32 logType, const char* text)
{
    SystemLogRecord r;
    r.time = time;
    r.logType = logType;
    // A fixed field: no terminator when the text fills it.
    std::memcpy(r.text, text, std::min(std::strlen(text), sizeof r.text));
    return r;
}

inline EventLogRecord eventRecord(u32 time, u8 type, const char* text)
{
    EventLogRecord r;
    r.time = time;
    r.eventType = type;
    std::memcpy(r.text, text, std::min(std::strlen(text), sizeof r.text));
    return r;
}

// Thread-safe: post from any thread; run and drain on the test's thread, which plays the
// user-interface thread.
class TestUiQueue : public UiPoster {
public:
    void post(std::function<void()> work) override
    {
        std::shared_ptr<const std::function<void()>> hook;
        {
            std::lock_guard lock(_lock);
            hook = _beforePost;
            _hookCalls += hook != nullptr;
        }
        if (hook) {
            (*hook)();
            std::lock_guard lock(_lock);
            --_hookCalls;
            _changed.notify_all();
        }
        std::lock_guard lock(_lock);
        _queue.push_back(std::move(work));
        _changed.notify_all();
    }
    // Called on the posting thread before its work is queued, with no lock of this queue held: a
    // test pauses a thread there, where it may be preempted anyway. Use BeforeEachPost.
    void setBeforePost(std::function<void()> call)
    {
        std::unique_lock lock(_lock);
        // A call still running may use what the old hook uses.
        _changed.wait(lock, [&] { return _hookCalls == 0; });
        _beforePost = call ? std::make_shared<const std::function<void()>>(std::move(call)) : nullptr;
    }
    // Runs posted work until done() holds; false when it did not within timeout.
    bool drainUntil(
        const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            runPending();
            if (done())
                return true;
            std::unique_lock lock(_lock);
            if (_queue.empty()
                && !_changed.wait_until(lock,
                    std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20)),
                    [&] { return !_queue.empty(); })
                && std::chrono::steady_clock::now() >= deadline)
                return done();
        }
    }
    void runPending()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(_lock);
                if (_queue.empty())
                    return;
                work = std::move(_queue.front());
                _queue.pop_front();
            }
            work();
        }
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _queue;
    std::shared_ptr<const std::function<void()>> _beforePost;
    i32 _hookCalls = 0;
};

// The queue's beforePost for a scope: it may use the scope's locals, so it ends before they go,
// also when an assertion leaves early. Declared after what the call uses.
class BeforeEachPost {
public:
    BeforeEachPost(TestUiQueue& ui, std::function<void()> call)
        : _ui(ui)
    {
        _ui.setBeforePost(std::move(call));
    }
    ~BeforeEachPost() { _ui.setBeforePost(nullptr); }
    BeforeEachPost(const BeforeEachPost&) = delete;
    BeforeEachPost& operator=(const BeforeEachPost&) = delete;

private:
    TestUiQueue& _ui;
};

// Not thread-safe: the controller calls it on the test's thread only.
class RecordingView : public ControllerView {
public:
    void showStatusLine(const ZelString& text) override { lines.push_back(text.toUtf8()); }
    void addRetrievedCount(i32 count) override { retrieved += count; }
    void setSiteCount(i32 count) override { siteCount = count; }
    void advanceProgress() override { ++progress; }
    void updateStatusText() override { ++statusTextUpdates; }
    void loadStatusPage() override { ++statusPageLoads; }
    bool healthCheckBox() override { return healthBox; }
    void setHealthCheckBox(bool checked) override
    {
        healthBox = checked;
        ++healthBoxChanges;
    }
    void fetchRange(std::time_t& from, std::time_t& to) override
    {
        // A slow read of the pickers.
        if (onFetchRange)
            onFetchRange();
        from = rangeFrom;
        to = rangeTo;
    }
    void enablePages(bool enable) override { pagesEnabled = enable; }
    void enableSitesPage(bool enable) override
    {
        sitesPageEnabled = enable;
        ++sitesPageChanges;
    }
    void loadPages(bool loaded) override { pagesLoadedFromFile.push_back(loaded); }
    void savePage(i32 code) override { savedPages.push_back(code); }
    void loadSitesPage() override { ++sitesPageLoads; }
    ZelString shownSetupFilePath() override { return ZelString(setupPath); }
    std::vector<SiteInfo> scheduledSites() override { return sites; }
    std::set<i32> selectedIds() override { return ids; }
    void showSiteStatus(
        const SiteState& visit, std::shared_ptr<const ZelRemoteStatus> status, i32 channels) override
    {
        statusVisits.push_back(visit.site.siteId.toUtf8());
        statusChannels.push_back(channels);
        statusPresent.push_back(status != nullptr);
        if (onSiteStatus)
            onSiteStatus();
    }
    void showPopup(const ZelString& text, i32 autoHideMs) override
    {
        popups.push_back(text.toUtf8());
        popupAutoHide.push_back(autoHideMs);
    }
    void hidePopup() override { ++popupHides; }
    void closeWindow() override { ++closeRequests; }
    void showSaveFailure(const ZelString& reason) override { saveFailures.push_back(reason.toUtf8()); }
    Archiver* viewArchiver() override { return chosenArchiver; }
    void readViewFilter(LogQueryFilter& filter) override { filter = viewFilter; }
    void setExpectedRows(i32 rows) override { expected = rows; }
    i32 expectedRows() override { return expected; }
    ArchiverListener* viewRowListener() override { return &rowCounter; }

    // The View Logs page's row callback: the last expected row clears the expectation.
    struct RowCounter : ArchiverListener {
        RecordingView* view = nullptr;
        i32 rows = 0;
        void onRow(int, const char* const*, const char* const*) override
        {
            if (++rows == view->expected)
                view->expected = 0;
        }
    } rowCounter;
    Archiver* chosenArchiver = nullptr;
    LogQueryFilter viewFilter;
    i32 expected = 0;
    RecordingView() { rowCounter.view = this; }

    bool hasLine(const std::string& text) const
    {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    std::vector<SiteInfo> sites;
    std::set<i32> ids;
    std::time_t rangeFrom = 0;
    std::time_t rangeTo = 0;
    std::string setupPath;
    bool healthBox = false;
    std::function<void()> onSiteStatus;
    std::function<void()> onFetchRange;

    std::vector<std::string> lines;
    i32 retrieved = 0;
    i32 siteCount = 0;
    i32 progress = 0;
    i32 statusTextUpdates = 0;
    i32 statusPageLoads = 0;
    i32 healthBoxChanges = 0;
    bool pagesEnabled = true;
    bool sitesPageEnabled = true;
    i32 sitesPageChanges = 0;
    std::vector<bool> pagesLoadedFromFile;
    std::vector<i32> savedPages;
    i32 sitesPageLoads = 0;
    std::vector<std::string> statusVisits;
    std::vector<i32> statusChannels;
    std::vector<bool> statusPresent;
    std::vector<std::string> popups;
    std::vector<i32> popupAutoHide;
    i32 popupHides = 0;
    i32 closeRequests = 0;
    std::vector<std::string> saveFailures;
};

// Thread-safe: the settable wall clock and a real tick.
class TestClock : public AppClock {
public:
    std::time_t now() const override { return _now.load(); }
    void set(std::time_t now) { _now = now; }

private:
    std::atomic<std::time_t> _now {1300000000};
};

// What one scripted recorder does, found by the host it is reached at.
struct RecorderScript {
    bool refuseConnect = false;
    bool videoServer = true;
    bool logAccess = true;
    u8 cameras = 4;
    // Pages in order; a request past the last repeats it, as recorders do.
    std::vector<std::vector<SystemLogRecord>> systemPages;
    std::vector<std::vector<EventLogRecord>> eventPages;
    // Every page announces this many records more than it holds.
    u32 extraAnnounced = 0;
    // The first failingSessions sessions end with failReason at their first log request, or at
    // the request after failAfterPages system-log pages.
    i32 failingSessions = 0;
    i32 failReason = 2;
    u32 failAfterPages = 0;
    // When not empty, the pages the failing sessions deliver in place of systemPages.
    std::vector<std::vector<SystemLogRecord>> failingSystemPages;
    // In place of systemPages: generatedPages pages of generatedPageSize records, made when read
    // (generatedRecord), so that a large log costs the test nothing.
    u32 generatedPages = 0;
    u32 generatedPageSize = 0;
    std::shared_ptr<const ZelRemoteStatus> status;
    // Hold back the status answer until released (a visit that stays open).
    bool holdStatus = false;
    // Hold back every log page until releaseLogs (a recorder that answers late).
    bool holdLogs = false;
};

// Record index of a generated page: log type 1, a text naming page and index, distinct times.
inline SystemLogRecord generatedRecord(u32 page, u32 index)
{
    std::string text = "p";
    text += std::to_string(page);
    text += " r";
    text += std::to_string(index);
    return systemRecord(
        packTime(11, 1 + page % 12, 1 + index % 28, index / 28 % 24, page % 60, index % 60), 1, text.c_str());
}

// Thread-safe: the application calls it from any thread; it calls the listener from its own
// dispatcher thread, one call at a time, with no lock of its own held. _lock guards every field.
class FakeAdminClient : public AdminClientPort {
public:
    FakeAdminClient()
        : _dispatcher([this] { dispatch(); })
    {
    }
    ~FakeAdminClient() override
    {
        {
            std::unique_lock lock(_lock);
            _stopping = true;
            // A lookup the controller gave up on may still run: it ends before the client goes.
            _heldLookups.clear();
            _heldConnects.clear();
            _changed.notify_all();
            _changed.wait(lock, [&] { return _lookupsRunning == 0; });
        }
        _dispatcher.join();
    }

    // A lookup of host waits, deaf to any stop, until released or for slowFor: the system's
    // resolver on a slow network.
    void holdLookup(const std::string& host, std::chrono::milliseconds slowFor = std::chrono::hours(1))
    {
        std::lock_guard lock(_lock);
        _heldLookups[host] = slowFor;
    }
    void releaseLookup(const std::string& host)
    {
        std::lock_guard lock(_lock);
        _heldLookups.erase(host);
        _changed.notify_all();
    }
    bool waitForLookup(const std::string& host, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(_lock);
        return _changed.wait_for(lock, timeout, [&] { return _lookedUp.contains(host); });
    }
    bool waitForLookupsToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(_lock);
        return _changed.wait_for(lock, timeout, [&] { return _lookupsRunning == 0; });
    }
    ZelString resolveHost(const ZelString& host) override
    {
        std::unique_lock lock(_lock);
        const std::string key = host.toUtf8();
        _lookedUp.insert(key);
        ++_lookupsRunning;
        _changed.notify_all();
        if (const auto held = _heldLookups.find(key); held != _heldLookups.end())
            _changed.wait_for(lock, held->second, [&] { return !_heldLookups.contains(key); });
        --_lookupsRunning;
        _changed.notify_all();
        return host;
    }

    // A connect to host waits, with whatever locks its caller holds, until released: a recorder
    // slow to take the connection.
    void holdConnect(const std::string& host)
    {
        std::lock_guard lock(_lock);
        _heldConnects.insert(host);
    }
    void releaseConnect(const std::string& host)
    {
        std::lock_guard lock(_lock);
        _heldConnects.erase(host);
        _changed.notify_all();
    }
    // On the dispatcher thread, while a session's end is being delivered: that session's host.
    std::string endingHost()
    {
        std::lock_guard lock(_lock);
        return std::this_thread::get_id() == _dispatcherId ? _endingHost : std::string();
    }
    bool onDispatcher()
    {
        std::lock_guard lock(_lock);
        return std::this_thread::get_id() == _dispatcherId;
    }

    void script(const std::string& host, RecorderScript script)
    {
        std::lock_guard lock(_lock);
        _scripts[host] = std::move(script);
    }
    // connect returns only once the session's login is already being delivered (or after five
    // seconds, when the dispatcher is busy with an earlier call).
    void setLoginBeforeConnectReturns(bool on)
    {
        std::lock_guard lock(_lock);
        _loginFirst = on;
    }

    bool open(i32 maxSessions, i32 callbackChannels, i32 callbackPort, const ZelProductInfo* ownProductInfo,
        const VersionInfo& versionInfo, i32 idleTimeoutMs) override
    {
        std::lock_guard lock(_lock);
        openArgs = {maxSessions, callbackChannels, callbackPort, idleTimeoutMs};
        openVersion = versionInfo.toString().toUtf8();
        openIdentity = ownProductInfo->name().toUtf8();
        openModelCodes = ownProductInfo->modelCodes();
        if (onOpen)
            onOpen();
        _open = true;
        return true;
    }
    // As the real client's, which joins its dispatcher: no listener call runs after it.
    void close() override
    {
        std::unique_lock lock(_lock);
        _open = false;
        _listener = nullptr;
        ++closes;
        _changed.wait(lock, [&] { return !_dispatching; });
    }
    void setListener(AdminClientListener* listener) override
    {
        std::lock_guard lock(_lock);
        _listener = listener;
    }

    i32 connect(const RemoteSiteInfo& info, i32 userData) override
    {
        std::unique_lock lock(_lock);
        const std::string host = info._host.toUtf8();
        connects.push_back(host);
        connectInfos.push_back(info);
        _changed.notify_all();
        _changed.wait(lock, [&] { return _stopping || !_heldConnects.contains(host); });
        auto found = _scripts.find(host);
        if (!_open || found == _scripts.end() || found->second.refuseConnect)
            return -1;
        const i32 site = _nextSite++;
        Session& s = _sessions[site];
        s.host = host;
        s.fail = _sessionsOf[host]++ < found->second.failingSessions;
        const u64 ticket
            = queue([this, site, userData](AdminClientListener& l) { l.onConnected(site, userData); });
        if (_loginFirst)
            _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _started >= ticket || _stopping; });
        return site;
    }
    void disconnect(i32 site) override
    {
        std::lock_guard lock(_lock);
        end(site, 1);
    }
    bool requestStatus(i32 site) override
    {
        std::lock_guard lock(_lock);
        auto s = _sessions.find(site);
        if (s == _sessions.end() || s->second.ended)
            return false;
        if (_scripts[s->second.host].holdStatus)
            return true;
        const auto status = _scripts[s->second.host].status;
        queue([this, site, status](AdminClientListener& l) {
            {
                std::lock_guard inner(_lock);
                _sessions[site].status = status;
            }
            l.onRemoteStatus(site);
        });
        return true;
    }
    bool requestSystemLog(i32 site, std::time_t from, std::time_t to, u32 a, u32 b, u32 flag) override
    {
        std::lock_guard lock(_lock);
        systemRequests.push_back({site, from, to, a, b, flag});
        return page(site, false, a == 0 && b == 1);
    }
    bool requestEventLog(i32 site, std::time_t from, std::time_t to, u32 a, u32 b, u32 flag, const u16* types,
        u32 typeCount) override
    {
        std::lock_guard lock(_lock);
        eventRequests.push_back({site, from, to, a, b, flag});
        eventTypes.emplace_back(types, types + typeCount);
        return page(site, true, a == 0 && b == 1);
    }
    bool getSystemLogRecord(i32 site, u32 index, SystemLogRecord& record) override
    {
        std::lock_guard lock(_lock);
        const Session& session = _sessions[site];
        const RecorderScript& script = _scripts[session.host];
        if (script.generatedPages > 0) {
            record = index < script.generatedPageSize
                ? generatedRecord(
                    static_cast<u32>(std::min<size_t>(session.systemIndex, script.generatedPages - 1)), index)
                : SystemLogRecord {};
            return index < script.generatedPageSize;
        }
        const auto& page = session.systemPage;
        record = index < page.size() ? page[index] : SystemLogRecord {};
        return index < page.size();
    }
    bool getEventLogRecord(i32 site, u32 index, EventLogRecord& record) override
    {
        std::lock_guard lock(_lock);
        const auto& page = _sessions[site].eventPage;
        record = index < page.size() ? page[index] : EventLogRecord {};
        return index < page.size();
    }
    std::shared_ptr<const ZelProductInfo> productInfo(i32 site) override
    {
        std::lock_guard lock(_lock);
        const RecorderScript& script = _scripts[_sessions[site].host];
        if (!script.videoServer)
            return std::make_shared<ZelProductInfo>(5, 0, 0, 0, ZelString(u"keyboard"));
        auto info = std::make_shared<ZelProductInfo_VideoServer>(0, 0, 0, ZelString(u"recorder"));
        info->_remoteAdminCaps._tag3 = script.logAccess;
        info->_deviceCaps._cameras = script.cameras;
        return info;
    }
    std::shared_ptr<const ZelRemoteStatus> remoteStatus(i32 site) override
    {
        std::lock_guard lock(_lock);
        return _sessions[site].status;
    }

    // Ends every open session that waits for its status, as the recorder answering at last.
    void releaseHeldStatuses()
    {
        std::lock_guard lock(_lock);
        for (auto& [site, s] : _sessions)
            if (!s.ended && _scripts[s.host].holdStatus)
                end(site, 1);
    }
    // Delivers the held log pages of host, and every later one at once.
    void releaseLogs(const std::string& host)
    {
        std::lock_guard lock(_lock);
        _scripts[host].holdLogs = false;
        for (auto& event : _heldLogs[host])
            queue(std::move(event));
        _heldLogs.erase(host);
    }
    i32 openSessions()
    {
        std::lock_guard lock(_lock);
        return static_cast<i32>(std::count_if(
            _sessions.begin(), _sessions.end(), [](const auto& entry) { return !entry.second.ended; }));
    }
    // System-log pages asked for so far.
    std::size_t systemRequestCount()
    {
        std::lock_guard lock(_lock);
        return systemRequests.size();
    }
    i32 connectCount(const std::string& host)
    {
        std::lock_guard lock(_lock);
        return static_cast<i32>(std::count(connects.begin(), connects.end(), host));
    }
    std::vector<std::string> connectHosts()
    {
        std::lock_guard lock(_lock);
        return connects;
    }
    // CPU time the dispatcher thread has used so far.
    double dispatcherCpuSeconds()
    {
        clockid_t id;
        timespec ts {};
        if (pthread_getcpuclockid(_dispatcher.native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0)
            return 0;
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }
    // Waits for a call of afterEvent in progress and ends it, so that what it uses may go.
    void clearAfterEvent()
    {
        std::unique_lock lock(_lock);
        _changed.wait(lock, [&] { return !_dispatching; });
        afterEvent = nullptr;
    }
    template <class F> auto inspect(F f)
    {
        std::lock_guard lock(_lock);
        return f();
    }

    struct Request {
        i32 site;
        std::time_t from;
        std::time_t to;
        u32 valueA;
        u32 valueB;
        u32 flag;
    };
    // guarded by _lock:
    std::vector<std::string> connects;
    std::vector<RemoteSiteInfo> connectInfos;
    std::vector<Request> systemRequests;
    std::vector<Request> eventRequests;
    std::vector<std::vector<u16>> eventTypes;
    std::vector<i32> openArgs;
    std::string openVersion;
    std::string openIdentity;
    std::vector<u32> openModelCodes;
    std::function<void()> onOpen;
    i32 closes = 0;
    // Set before the first connect: called on the dispatcher thread after each listener call.
    std::function<void()> afterEvent;

private:
    struct Session {
        std::string host;
        bool fail = false;
        bool ended = false;
        size_t systemIndex = 0;
        size_t eventIndex = 0;
        std::vector<SystemLogRecord> systemPage;
        std::vector<EventLogRecord> eventPage;
        std::shared_ptr<const ZelRemoteStatus> status;
    };

    // Caller holds _lock.
    u64 queue(std::function<void(AdminClientListener&)> event)
    {
        _events.push_back(std::move(event));
        _changed.notify_all();
        return ++_queued;
    }
    void end(i32 site, i32 reason)
    {
        auto s = _sessions.find(site);
        if (s == _sessions.end() || s->second.ended)
            return;
        s->second.ended = true;
        queue([this, site, reason](AdminClientListener& l) {
            {
                std::lock_guard inner(_lock);
                _endingHost = _sessions[site].host;
            }
            l.onDisconnected(site, reason, 0);
            std::lock_guard inner(_lock);
            _endingHost.clear();
        });
    }
    bool page(i32 site, bool events, bool firstPage)
    {
        auto s = _sessions.find(site);
        if (s == _sessions.end() || s->second.ended)
            return false;
        Session& session = s->second;
        const RecorderScript& script = _scripts[session.host];
        size_t& index = events ? session.eventIndex : session.systemIndex;
        if (firstPage)
            index = 0;
        else
            ++index;
        if (session.fail && (events || index >= script.failAfterPages)) {
            end(site, script.failReason);
            return true;
        }
        const auto deliver = [&](std::function<void(AdminClientListener&)> event) {
            if (script.holdLogs)
                _heldLogs[session.host].push_back(std::move(event));
            else
                queue(std::move(event));
        };
        if (!events && script.generatedPages > 0) {
            const u32 count = script.generatedPageSize;
            // The record reader makes the page from systemIndex, which only this call moves.
            deliver([site, count](AdminClientListener& l) { l.onSystemLogs(site, 0, count); });
            return true;
        }
        if (events) {
            std::vector<EventLogRecord> records;
            if (!script.eventPages.empty())
                records = script.eventPages[std::min(index, script.eventPages.size() - 1)];
            const u32 count = static_cast<u32>(records.size()) + script.extraAnnounced;
            deliver([this, site, records = std::move(records), count](AdminClientListener& l) {
                {
                    std::lock_guard inner(_lock);
                    _sessions[site].eventPage = records;
                }
                l.onEventLogs(site, 0, count);
            });
        } else {
            const auto& pages = session.fail && !script.failingSystemPages.empty() ? script.failingSystemPages
                                                                                   : script.systemPages;
            std::vector<SystemLogRecord> records;
            if (!pages.empty())
                records = pages[std::min(index, pages.size() - 1)];
            const u32 count = static_cast<u32>(records.size()) + script.extraAnnounced;
            deliver([this, site, records = std::move(records), count](AdminClientListener& l) {
                {
                    std::lock_guard inner(_lock);
                    _sessions[site].systemPage = records;
                }
                l.onSystemLogs(site, 0, count);
            });
        }
        return true;
    }
    void dispatch()
    {
        {
            std::lock_guard lock(_lock);
            _dispatcherId = std::this_thread::get_id();
        }
        for (;;) {
            std::function<void(AdminClientListener&)> event;
            AdminClientListener* listener = nullptr;
            {
                std::unique_lock lock(_lock);
                _changed.wait(lock, [&] { return _stopping || !_events.empty(); });
                if (_stopping)
                    return;
                event = std::move(_events.front());
                _events.pop_front();
                listener = _listener;
                ++_started;
                _dispatching = listener != nullptr;
                _changed.notify_all();
            }
            if (listener == nullptr)
                continue;
            event(*listener);
            if (afterEvent)
                afterEvent();
            std::lock_guard lock(_lock);
            _dispatching = false;
            _changed.notify_all();
        }
    }

    std::mutex _lock;
    std::condition_variable _changed;
    std::map<std::string, RecorderScript> _scripts;
    std::map<std::string, std::chrono::milliseconds> _heldLookups;
    std::set<std::string> _heldConnects;
    std::string _endingHost;
    std::thread::id _dispatcherId;
    std::set<std::string> _lookedUp;
    i32 _lookupsRunning = 0;
    std::map<std::string, i32> _sessionsOf;
    std::map<i32, Session> _sessions;
    std::deque<std::function<void(AdminClientListener&)>> _events;
    std::map<std::string, std::vector<std::function<void(AdminClientListener&)>>> _heldLogs;
    AdminClientListener* _listener = nullptr;
    i32 _nextSite = 0;
    u64 _queued = 0;
    u64 _started = 0;
    bool _open = false;
    bool _loginFirst = false;
    bool _dispatching = false;
    bool _stopping = false;
    std::thread _dispatcher;
};

// The admin client's afterEvent for a scope: it may use the scope's locals, so it ends before they
// go, also when an assertion leaves early. Declared after what the call uses.
class AfterEachEvent {
public:
    AfterEachEvent(FakeAdminClient& admin, std::function<void()> call)
        : _admin(admin)
    {
        _admin.afterEvent = std::move(call);
    }
    ~AfterEachEvent() { _admin.clearAfterEvent(); }
    AfterEachEvent(const AfterEachEvent&) = delete;
    AfterEachEvent& operator=(const AfterEachEvent&) = delete;

private:
    FakeAdminClient& _admin;
};

// Thread-safe: _lock guards every field. A name may be held: its query waits until released or
// cancelled, or, held deaf to the cancel, until released or slowed long enough.
class FakeNameService : public NameServicePort {
public:
    ~FakeNameService() override
    {
        // A query the controller gave up on may still run: it ends before the service goes.
        std::unique_lock lock(_lock);
        _held.clear();
        _changed.notify_all();
        _changed.wait(lock, [&] { return _running == 0; });
    }
    void answer(const std::string& name, i32 status, u32 address, u16 adminPort, u16 watchPort)
    {
        std::lock_guard lock(_lock);
        _answers[name] = {status, address, adminPort, watchPort};
    }
    // deafToCancel: the query waits, deaf to the cancel, until released or for slowFor.
    void hold(const std::string& name, bool deafToCancel = false,
        std::chrono::milliseconds slowFor = std::chrono::hours(1))
    {
        std::lock_guard lock(_lock);
        _held[name] = {deafToCancel, std::chrono::steady_clock::now() + slowFor};
    }
    void release(const std::string& name)
    {
        std::lock_guard lock(_lock);
        _held.erase(name);
        _changed.notify_all();
    }
    bool waitForQuery(const std::string& name, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(_lock);
        return _changed.wait_for(lock, timeout, [&] { return _asked.contains(name); });
    }
    bool waitForQueriesToEnd(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(_lock);
        return _changed.wait_for(lock, timeout, [&] { return _running == 0; });
    }
    i32 query(const ZelString& serverHost, i32 serverPort, const ZelString& name, u32& address, u16* ports,
        u32 portCount, const std::atomic<bool>* cancel) override
    {
        std::unique_lock lock(_lock);
        const std::string key = name.toUtf8();
        servers.push_back(serverHost.toUtf8() + ":" + std::to_string(serverPort));
        _asked.insert(key);
        ++_running;
        _changed.notify_all();
        struct Leave {
            FakeNameService& service;
            ~Leave()
            {
                --service._running;
                service._changed.notify_all();
            }
        } leave {*this};
        for (auto held = _held.find(key); held != _held.end(); held = _held.find(key)) {
            if (!held->second.deaf && cancel != nullptr && cancel->load())
                return 1;
            if (held->second.deaf && std::chrono::steady_clock::now() >= held->second.until)
                break;
            _changed.wait_for(lock, std::chrono::milliseconds(5));
        }
        auto found = _answers.find(key);
        if (found == _answers.end())
            return 201;
        if (found->second.status != 0)
            return found->second.status == 3 ? 201 : 202;
        address = found->second.address;
        if (portCount >= 2) {
            ports[0] = found->second.adminPort;
            ports[1] = found->second.watchPort;
        }
        return 0;
    }
    std::vector<std::string> servers;

private:
    struct Answer {
        i32 status;
        u32 address;
        u16 adminPort;
        u16 watchPort;
    };
    std::mutex _lock;
    std::condition_variable _changed;
    std::map<std::string, Answer> _answers;
    struct Hold {
        bool deaf;
        std::chrono::steady_clock::time_point until;
    };
    std::map<std::string, Hold> _held;
    std::set<std::string> _asked;
    i32 _running = 0;
};

} // namespace Tavo::Kestrom::Testing
