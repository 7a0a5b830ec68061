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
#include "App/core/SiteLogStream.h"
#include "App/core/SiteState.h"
#include "App/core/SqliteArchiver.h"
#include "App/core/UiPoster.h"
#include "DeviceClient/AdminClientListener.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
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
// _connectionLock guards _sessionSites, _activeSites, _retrySites, _siteResults, _paging, _streams
// and _resaveOnOutcome;
// _pendingLock guards _pendingSites; _archiveQueueLock guards _archiveQueue, the streams in it and
// the memory they hold; _stateLock guards _operationState and the fetch fields below it;
// _backupLock guards _backupArchiver; _wakeLock guards _connectorWakes; _connectorLock guards
// _connectingSite; _connectorStartLock is held while the health poller starts the connector,
// while a Cancel, a close or the program's end sets its state, and while a fetch fills its pending
// list and starts the connector. No lock is held while an address is looked up. Lock order:
// _connectorStartLock first, with no other lock of this class held; _connectorLock, then one of
// _pendingLock, _connectionLock; _stateLock, _archiveQueueLock and _backupLock come after any of
// those and before an archiver's own lock.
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
        std::chrono::milliseconds healthPoll {500};
        std::chrono::milliseconds healthBusyPoll {200};
        u64 healthRetickMs = 1999;
        std::chrono::milliseconds healthPauseBeforeFetch {2000};
        std::chrono::milliseconds destroyPause {1000};
        std::chrono::milliseconds workerStop {1000};
        // How long the writer waits for another program's lock on a log database before it
        // fails the site; a Cancel or a close ends the wait at once.
        std::chrono::milliseconds writerBusyWait {60000};
    };
    static constexpr i32 kMaxOpenSessions = 5;
    static constexpr u32 kDefaultPageCap = 100000;
    static constexpr i32 kMaxViewRows = 50000;
    // Fetched records waiting in memory for the writer, over all sites; the rest wait on disk.
    static constexpr std::size_t kDefaultLogMemoryBudget = 8u << 20;
    // Sites fetched and waiting for the writer before the connector opens no further fetch session.
    static constexpr std::size_t kMaxWaitingSites = 5;

    KestromController(Ports ports, ControllerView& view);
    ~KestromController() override;
    KestromController(const KestromController&) = delete;
    KestromController& operator=(const KestromController&) = delete;

    // Before start.
    void setTiming(const Timing& timing) { _timing = timing; }
    // Log pages one session may deliver before it is ended.
    void setPageCap(u32 pages) { _pageCap = pages; }
    // Bytes of fetched records kept in memory while they wait for the writer.
    void setLogMemoryBudget(std::size_t bytes);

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
    // UI: why the last settings save failed; empty when it succeeded.
    ZelString settingsSaveFailure() const { return _saveFailure; }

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
        // A digest and the last record stand for the page, which may be megabytes.
        u64 previousDigest = 0;
        std::string previousLast;
        u32 pages = 0;
    };

    void startFetch();
    void pauseHealthForFetch();
    void clearQueues();
    void connectorLoop(std::stop_token token);
    // Neither a close nor a Cancel has begun, and a fetch site's fetch is still under way.
    bool sessionMayStart(const SiteState& state) const;
    // Called with connector holding _connectorLock; it is let go during the address lookup. fetch:
    // _fetchNumber when the site was taken.
    bool connectSite(
        SiteState state, u64 fetch, std::unique_lock<std::mutex>& connector, std::stop_token token);
    void archiveWriterLoop(std::stop_token token);
    // The next stream to store: a finished one first, else the oldest with records; null when
    // there is none within the wait.
    std::shared_ptr<SiteLogStream> nextStream(std::stop_token token);
    void storeStream(const std::shared_ptr<SiteLogStream>& stream, std::stop_token token);
    // Where one site's storing stands: whether the main and the backup transactions still take
    // every row, and why each failed. A backup that was never opened for the fetch is not in use.
    struct SiteStore {
        bool main = false;
        bool backup = false;
        bool backupInUse = false;
        ZelString cause;
        ZelString backupCause;
    };
    // Stores one chunk's records in the transactions that still take them.
    void storeChunk(SiteLogStream& stream, const LogChunk& chunk, SiteStore& store);
    void appendToStream(const std::shared_ptr<SiteLogStream>& stream, bool eventLog, std::string&& records);
    void endStream(const std::shared_ptr<SiteLogStream>& stream, bool complete);
    // Too much waits for the writer: no new fetch session opens.
    bool archiveBehind() const;
    void wakeConnector();
    void healthPollerLoop(std::stop_token token);
    // The poller's start of the connector: never during a Cancel, a close or a fetch's start, nor
    // once the program ends.
    void startConnectorForVisits();
    // UI: a Cancel with no session open and nothing left for the writer ends: Idle, its outcome
    // saved, "Canceled", and the health check as its box says. Otherwise nothing.
    void endCancelWhenDrained();
    bool archiveQueueEmpty() const;
    void openBackupArchive();
    void closeArchivers();
    void closeBackupArchive();
    // A fetch site of the given fetch reached its end (stored, or given up); the last one posts
    // finishFetch. A site of an earlier fetch no longer counts.
    void siteDone(u64 fetch);
    void finishFetch();
    void saveFetchResults();
    // Writes the results as the given state would; a site counts as fetched only once its rows
    // are committed.
    void saveResultsAs(OperationState state);
    // A site's rows were committed or failed after a Cancel saved the results: saved again.
    void resaveCancelledResults();
    // A Cancel or the writer's stop: a wait for another program's lock ends at once.
    bool writesAbandoned() const { return _writerStopped.load() || _fetchCancelled.load(); }
    // Writes config.xml; a failure is reported with its cause.
    void saveSettings();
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
    // The writer's own connection to the main database, so that the viewer's sees a site only
    // once it is committed.
    SqliteArchiver _storeArchiver;

    mutable std::recursive_mutex _connectionLock;
    mutable std::recursive_mutex _stateLock;
    mutable std::mutex _archiveQueueLock;
    mutable std::mutex _pendingLock;
    std::mutex _connectorLock;
    std::mutex _connectorStartLock;
    std::mutex _backupLock;
    std::mutex _wakeLock;
    std::condition_variable_any _connectorWake;
    std::condition_variable_any _archiveWork;

    // guarded by _connectionLock:
    std::map<i32, ZelString> _sessionSites;
    std::map<ZelString, SiteState> _activeSites;
    std::list<SiteState> _retrySites;
    std::map<ZelString, SiteState> _siteResults;
    std::map<i32, Paging> _paging;
    std::map<i32, std::shared_ptr<SiteLogStream>> _streams;
    // A Cancel saved the results while sites still waited for the writer.
    bool _resaveOnOutcome = false;

    // guarded by _pendingLock:
    std::list<SiteState> _pendingSites;

    // guarded by _connectorLock: the site the connector has taken and is looking up.
    std::optional<ZelString> _connectingSite;

    // guarded by _archiveQueueLock: every fetch session's stream, from connect until stored or
    // dropped.
    std::list<std::shared_ptr<SiteLogStream>> _archiveQueue;
    std::size_t _bufferedBytes = 0;
    std::size_t _logMemoryBudget = kDefaultLogMemoryBudget;
    // A fetch has started: the writer readies the database while the first session connects.
    bool _readyWanted = false;

    // guarded by _wakeLock:
    u64 _connectorWakes = 0;

    // guarded by _stateLock:
    OperationState _operationState = Idle;
    std::set<i32> _eventIds;
    std::set<i32> _systemIds;
    // The sites of the current fetch, by id.
    std::vector<ZelString> _fetchSiteIds;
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
    // The window closed during a fetch: shutdown writes its results.
    bool _closingFetch = false;
    bool _started = false;
    bool _shutDown = false;
    ZelString _saveFailure;

    std::atomic<bool> _healthTick {false};
    std::atomic<bool> _destroying {false};
    std::atomic<bool> _writerStopped {false};
    std::atomic<bool> _fetchCancelled {false};
    // Fetches begun: changed under _pendingLock as the pending list is emptied for the next one,
    // so that a listener call or a stored site of the last fetch, finishing late, leaves the next
    // fetch's pending list and count alone.
    std::atomic<u64> _fetchNumber {0};
    // The writer readies the main database for a session that has just started.
    std::atomic<bool> _readying {false};

    // Declared last: joined before anything they use goes.
    AppWorker _archiveWriter;
    AppWorker _connector;
    AppWorker _healthPoller;
};

} // namespace Tavo::Kestrom
