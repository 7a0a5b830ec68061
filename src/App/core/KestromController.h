#pragma once
// The main window's logic without the window: start-up and exit, the operation state, the three
// workers (archive writer, connector, health poller), the scheduler, the fetch of every scheduled
// site's logs into the log databases, and the health check's visits.
#include "App/core/AdminClientPort.h"
#include "App/core/AppClock.h"
#include "App/core/AppFolders.h"
#include "App/core/AppMessage.h"
#include "App/core/AppWorker.h"
#include "App/core/ConfigurationLoader.h"
#include "App/core/ControllerView.h"
#include "App/core/FetchSchedule.h"
#include "App/core/NameServicePort.h"
#include "App/core/OperationState.h"
#include "App/core/SiteState.h"
#include "App/core/SqliteArchiver.h"
#include "App/core/UiPoster.h"
#include "DeviceClient/AdminClientListener.h"
#include <atomic>
#include <chrono>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tavo::Kestrom {

// Thread-safe: the operations named "UI" run on the user-interface thread only; the listener
// operations on the admin client's dispatcher thread, one at a time; the workers on their own.
// _connectionLock guards _sessionSites, _activeSites, _retrySites, _siteResults and _paging;
// _pendingLock guards _pendingSites; _archiveQueueLock guards _archiveQueue; _stateLock guards
// _operationState and the fetch fields below it; _backupLock guards _backupArchiver. Lock order:
// _connectorLock, then one of _pendingLock, _lookupLock, _connectionLock; _stateLock,
// _archiveQueueLock and _backupLock come after any of those and before an archiver's own lock.
class KestromController : public AdminClientListener {
public:
    struct Ports {
        AdminClientPort& adminClient;
        NameServicePort& nameService;
        UiPoster& ui;
        const AppClock& clock;
        AppFolders folders;
    };
    // The paces of the workers; tests shorten them.
    struct Timing {
        std::chrono::milliseconds connectorPoll {10};
        std::chrono::milliseconds writerPoll {10};
        std::chrono::milliseconds healthPoll {500};
        std::chrono::milliseconds healthBusyPoll {200};
        u64 healthRetickMs = 1999;
        std::chrono::milliseconds healthPauseBeforeFetch {2000};
        std::chrono::milliseconds destroyPause {1000};
        std::chrono::milliseconds workerStop {1000};
    };
    static constexpr i32 kMaxOpenSessions = 5;
    static constexpr u32 kDefaultPageCap = 100000;
    static constexpr i32 kMaxViewRows = 50000;

    KestromController(Ports ports, ControllerView& view);
    ~KestromController() override;
    KestromController(const KestromController&) = delete;
    KestromController& operator=(const KestromController&) = delete;

    // Before start.
    void setTiming(const Timing& timing) { _timing = timing; }
    // Log pages one session may deliver before it is ended.
    void setPageCap(u32 pages) { _pageCap = pages; }

    // UI: start-up, after the pages exist; and the end, before they go.
    void start();
    // UI: the window's close request; true when the window may close now.
    bool requestClose();
    // UI: ends the workers (joined), the fetch and the admin client.
    void shutdown();

    // UI: the window's own messages and the scheduler's timer.
    void handleMessage(AppMessage message, i64 wparam);
    void onSchedulerTimer();
    void onRetrieveNow();
    void onCancelFetch();
    void onArchiveStep();
    void onSettingsChanged(i32 code);
    // 0 when rows are being shown, -1 when there is none.
    i32 onViewLogs();
    void onViewLogsDone();
    void setHealthPolling(bool on, bool silent);
    // The Health page's timer: the poller may queue its next visit.
    void setHealthTick() { _healthTick = true; }

    // Any thread.
    OperationState queryOperationState() const;
    // Entering a fetch state also opens the main log database.
    void setOperationState(OperationState state);
    ConfigurationLoader& configLoader() { return _configLoader; }
    SqliteArchiver& mainArchiver() { return _mainArchiver; }
    std::vector<SiteInfo> setupSites() const;

    // Listener operations (dispatcher thread).
    void onConnected(i32 site, i32 userData) override;
    void onDisconnected(i32 site, i32 reason, i32 userData) override;
    void onRemoteStatus(i32 site) override;
    void onSystemLogs(i32 site, u32 first, u32 count) override;
    void onEventLogs(i32 site, u32 first, u32 count) override;

private:
    // What a session's paging has seen: the previous page, to tell a repeated one.
    struct Paging {
        bool eventLog = false;
        bool hasPrevious = false;
        u32 previousFirst = 0;
        u32 previousCount = 0;
        std::string previousBytes;
        u32 pages = 0;
    };

    void startFetch();
    void pauseHealthForFetch();
    void clearQueues();
    void connectorLoop(std::stop_token token);
    bool connectSite(SiteState state, std::stop_token token);
    void archiveWriterLoop(std::stop_token token);
    bool archiveFront();
    void healthPollerLoop(std::stop_token token);
    void queueForArchive(SiteState&& state);
    bool archiveQueueEmpty() const;
    void openBackupArchive();
    void closeArchivers();
    // A fetch site reached its end (stored, or given up); the last one posts finishFetch.
    void siteDone();
    void finishFetch();
    void saveFetchResults();
    void handlePage(i32 site, u32 first, u32 count, bool eventLog);
    // The entry of a known session, or null; the caller holds _connectionLock.
    SiteState* activeSite(i32 session);
    void requestFirstEventPage(i32 site, const SiteState& entry);
    // Posts a status line; every report of the fetch goes this way.
    void report(const ZelString& text);
    void post(std::function<void(ControllerView&)> work);
    bool destroying() const { return _destroying.load(); }
    void stopAfterDrain(bool closing);

    AdminClientPort& _adminClient;
    NameServicePort& _nameService;
    UiPoster& _ui;
    const AppClock& _clock;
    AppFolders _folders;
    ControllerView& _view;
    Timing _timing;
    std::atomic<u32> _pageCap {kDefaultPageCap};

    ConfigurationLoader _configLoader;
    SqliteArchiver _mainArchiver;

    mutable std::recursive_mutex _connectionLock;
    mutable std::recursive_mutex _stateLock;
    mutable std::mutex _archiveQueueLock;
    mutable std::mutex _pendingLock;
    std::mutex _connectorLock;
    std::mutex _lookupLock;
    std::mutex _backupLock;

    // guarded by _connectionLock:
    std::map<i32, ZelString> _sessionSites;
    std::map<ZelString, SiteState> _activeSites;
    std::list<SiteState> _retrySites;
    std::map<ZelString, SiteState> _siteResults;
    std::map<i32, Paging> _paging;

    // guarded by _pendingLock:
    std::list<SiteState> _pendingSites;

    // guarded by _archiveQueueLock (the front entry's logs are read by the writer outside it):
    std::list<SiteState> _archiveQueue;

    // guarded by _stateLock:
    OperationState _operationState = Idle;
    std::set<i32> _eventIds;
    std::set<i32> _systemIds;
    std::time_t _fetchFrom = 0;
    std::time_t _fetchTo = 0;
    i32 _fetchOutstanding = 0;
    bool _finishPosted = false;
    bool _finishDone = true;

    // guarded by _backupLock:
    std::unique_ptr<SqliteArchiver> _backupArchiver;

    // UI thread only:
    std::vector<SiteInfo> _setupSites;
    FetchSchedule _schedule;
    std::tm _lastScheduledRun {};
    bool _resumeHealthAfterFetch = false;
    bool _started = false;
    bool _shutDown = false;

    std::atomic<bool> _healthTick {false};
    std::atomic<bool> _destroying {false};

    // Declared last: joined before anything they use goes.
    AppWorker _archiveWriter;
    AppWorker _connector;
    AppWorker _healthPoller;
};

} // namespace Tavo::Kestrom
