#include "App/core/KestromController.h"
#include "App/core/BackupDatabasePath.h"
#include "App/core/DeviceLogEntry.h"
#include "App/core/EventIdToString.h"
#include "App/core/MlxConfigurationLoader.h"
#include "App/core/TextHelpers.h"
#include "App/core/WhyDisconnectString.h"
#include "DeviceModel/ZelProductInfo_Orvath_Client.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "DeviceModel/ZelRemoteStatus_VideoServer.h"
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace Tavo::Kestrom {

namespace {

constexpr i32 kRemoteSessions = 16;
// Nothing here reads the callback queue, so no callback port is opened.
constexpr i32 kCallbackChannels = 0;
constexpr i32 kCallbackPort = 8201;
constexpr i32 kNameServicePortOfRecord = 10088;
constexpr u32 kAlternatePort = 8300;
constexpr u32 kNameServicePorts = 16;
constexpr i32 kNormalLogout = 1;

// A database's name as the operator can find it: a relative one is the working directory's.
ZelString shownPath(const ZelString& path)
{
    std::error_code failed;
    const std::string absolute = std::filesystem::absolute(path.toUtf8(), failed).string();
    return failed ? path : decodeUtf8Lenient(absolute.data(), absolute.size());
}

bool isFetchState(OperationState state)
{
    return state == ScheduledFetch || state == ManualFetch;
}

ZelString dottedAddress(u32 networkOrder)
{
    const u8* b = reinterpret_cast<const u8*>(&networkOrder);
    return ZelString::formatted(u"%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

// Runs a lookup that may sit in the system's resolver, which nothing interrupts, on a thread of
// its own, and waits for its answer or for the stop, whichever comes first: no stop waits for
// the network. A lookup given up on ends alone; it holds only its own state, never the
// controller. The lookup's flag turns true when it is given up on. Empty when stopped or when no
// thread could be made.
template <class T>
std::optional<T> lookUpUnlessStopped(std::function<T(const std::atomic<bool>&)> lookup, std::stop_token token)
{
    struct Shared {
        std::mutex lock;
        std::condition_variable_any answered;
        std::optional<T> answer;
        std::atomic<bool> givenUp {false};
    };
    auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, lookup = std::move(lookup)] {
            T answer = lookup(shared->givenUp);
            std::lock_guard guard(shared->lock);
            shared->answer = std::move(answer);
            shared->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    std::unique_lock guard(shared->lock);
    if (!shared->answered.wait(guard, token, [&] { return shared->answer.has_value(); })) {
        shared->givenUp = true;
        return std::nullopt;
    }
    return shared->answer;
}

struct NameServiceAnswer {
    i32 result = -1;
    u32 address = 0;
    std::array<u16, kNameServicePorts> ports {};
};

} // namespace

KestromController::KestromController(Ports ports, ControllerView& view)
    : _adminClient(ports.adminClient)
    , _nameService(ports.nameService)
    , _ui(ports.ui)
    , _clock(ports.clock)
    , _folders(std::move(ports.folders))
    , _view(view)
    , _configLoader(_folders.settingsFile())
    , _mainArchiver(ZelString(_folders.logsDatabasePath()))
    , _storeArchiver(ZelString(_folders.logsDatabasePath()))
{
}

KestromController::~KestromController()
{
    _destroying = true;
    _healthPoller.joinAll();
    _connector.joinAll();
    _archiveWriter.joinAll();
}

// ---- start-up and exit -------------------------------------------------------------------

void KestromController::start()
{
    setOperationState(Idle);
    // The name tables and the time formatter's state exist before any worker runs.
    EventIdToString::instance();
    WhyDisconnectString::instance();
    formatLogTime(0, 2);
    // The writer runs off the window's thread, so it may wait long for another program's lock;
    // the window's own connection keeps its short wait.
    _storeArchiver.setBusyWait(
        _timing.writerBusyWait, [this] { return writesAbandoned() || _readying.load(); });
    _archiveWriter.start([this](std::stop_token token) { archiveWriterLoop(token); });

    const bool loaded = _configLoader.load();
    ZelString setupPath;
    {
        std::lock_guard config(_configLoader.lock());
        setupPath = _configLoader.configuration.setupFilePath;
        const Configuration& c = _configLoader.configuration;
        _schedule = FetchSchedule {c.scheduleType, c.scheduleHour, c.scheduleMinute};
    }
    _setupSites.clear();
    if (!setupPath.isEmpty()) {
        MlxConfigurationLoader setupLoader;
        setupLoader.importSites(setupPath, _setupSites);
    }
    _view.loadPages(loaded);
    if (!loaded)
        saveSettings();

    i32 timeoutSeconds = 0;
    bool autoCheck = false;
    {
        std::lock_guard config(_configLoader.lock());
        timeoutSeconds = _configLoader.configuration.connectionTimeout;
        autoCheck = _configLoader.configuration.autoCheckOnStart;
    }
    const ZelProductInfo_Orvath_Client identity = ZelProductInfo_Orvath_Client::programIdentity();
    // The client takes its listener before open: its dispatcher reads it from the first event on.
    _adminClient.setListener(this);
    _adminClient.open(kRemoteSessions, kCallbackChannels, kCallbackPort, &identity,
        VersionInfo::programVersion(), static_cast<i32>(static_cast<u32>(timeoutSeconds) * 1000u));
    _started = true;
    if (autoCheck)
        setHealthPolling(true, false);
}

bool KestromController::requestClose()
{
    {
        std::lock_guard start(_connectorStartLock);
        std::lock_guard state(_stateLock);
        if (_operationState == Cancelling)
            return false;
        // Decided under the lock the finish is posted under: a fetch whose finish is posted has
        // ended, and shutdown saves its own result.
        if (!isFetchState(_operationState) || _finishPosted)
            return true;
        _operationState = Closing;
    }
    _view.showPopup(u"Canceling ongong operations... Please wait...", 0);
    _closingFetch = true;
    _archiveWriter.stop(_timing.workerStop);
    _connector.stop(_timing.workerStop);
    _healthPoller.stop(_timing.workerStop);
    return true;
}

void KestromController::shutdown()
{
    if (_shutDown)
        return;
    _shutDown = true;
    {
        // Under the lock the poller starts the connector under: none starts after the join below.
        std::lock_guard start(_connectorStartLock);
        _destroying = true;
    }
    if (_started)
        setHealthPolling(false, true);
    AppWorker::sleepFor(std::stop_token {}, _timing.destroyPause);
    // Every wait of the workers is bounded and interruptible, so these joins end; the writer
    // commits the site it is storing first.
    _archiveWriter.joinAll();
    _connector.joinAll();
    _healthPoller.joinAll();
    // The last session's end may have set Idle already; the results of a fetch the close cut
    // short are still written.
    if (_closingFetch)
        setOperationState(Closing);
    finishFetch();
    clearQueues();
    if (_started)
        _adminClient.close();
}

std::vector<SiteInfo> KestromController::setupSites() const
{
    return _setupSites;
}

// ---- state ---------------------------------------------------------------------------------

OperationState KestromController::queryOperationState() const
{
    std::lock_guard state(_stateLock);
    return _operationState;
}

void KestromController::setOperationState(OperationState state)
{
    std::lock_guard guard(_stateLock);
    _operationState = state;
    if (isFetchState(state))
        _mainArchiver.open();
}

void KestromController::post(std::function<void(ControllerView&)> work)
{
    _ui.post([this, work = std::move(work)]() {
        if (!destroying())
            work(_view);
    });
}

void KestromController::report(const ZelString& text)
{
    post([text](ControllerView& view) { view.showStatusLine(text); });
}

// ---- messages ------------------------------------------------------------------------------

void KestromController::handleMessage(AppMessage message, i64 wparam)
{
    switch (message) {
    case AppMessage::ArchiveStep:
        onArchiveStep();
        break;
    case AppMessage::SettingsChanged:
        onSettingsChanged(static_cast<i32>(wparam));
        break;
    case AppMessage::RetrieveNow:
        onRetrieveNow();
        break;
    case AppMessage::CancelFetch:
        onCancelFetch();
        break;
    case AppMessage::HealthPollToggle:
        setHealthPolling(wparam != 0, false);
        break;
    case AppMessage::ViewLogs:
        onViewLogs();
        break;
    case AppMessage::ViewLogsDone:
        onViewLogsDone();
        break;
    }
}

void KestromController::onSettingsChanged(i32 code)
{
    _view.savePage(code);
    if (code == 3) {
        std::lock_guard config(_configLoader.lock());
        const Configuration& c = _configLoader.configuration;
        _schedule = FetchSchedule {c.scheduleType, c.scheduleHour, c.scheduleMinute};
    }
    saveSettings();
    if (code == 1) {
        _view.loadStatusPage();
    } else if (code == 4) {
        // A file that cannot be read leaves the list as it was.
        MlxConfigurationLoader setupLoader;
        setupLoader.importSites(_view.shownSetupFilePath(), _setupSites);
        _view.loadSitesPage();
    }
}

i32 KestromController::onViewLogs()
{
    _view.enablePages(false);
    _view.showPopup(u"Saved logs are being loaded from database. Please wait...", 0);
    Archiver* archiver = _view.viewArchiver();
    if (archiver == nullptr)
        archiver = &_mainArchiver;
    const bool opened = archiver->open();
    LogQueryFilter filter;
    _view.readViewFilter(filter);
    const i32 count = opened ? archiver->count(filter) : -1;
    if (count <= 0) {
        _view.enablePages(true);
        _view.hidePopup();
        const ZelString cause = count < 0 ? archiver->lastError() : ZelString();
        if (cause.isEmpty())
            _view.showPopup(u"There is no saved log.", 3000);
        else
            _view.showPopup(ZelString::formatted(u"Cannot read the log database: %s", cause.text()), 3000);
        return -1;
    }
    if (count <= kMaxViewRows) {
        _view.setExpectedRows(count);
    } else {
        _view.showPopup(
            ZelString::formatted(u"%d logs are being loaded out of %d", kMaxViewRows, count), 3000);
        filter.limit = kMaxViewRows;
        _view.setExpectedRows(kMaxViewRows);
    }
    archiver->queryLocked(filter, _view.viewRowListener());
    // A query that failed, or found fewer rows than counted (the file changed in between), never
    // reaches the last expected row: the pages must not stay disabled.
    if (_view.expectedRows() != 0) {
        _view.setExpectedRows(0);
        _view.enablePages(true);
        _view.hidePopup();
    }
    return 0;
}

void KestromController::onViewLogsDone()
{
    _view.hidePopup();
    _view.enablePages(true);
}

void KestromController::onSchedulerTimer()
{
    if (queryOperationState() != Idle)
        return;
    const std::time_t now = _clock.now();
    std::tm local {};
    if (localtime_r(&now, &local) == nullptr)
        return;
    const ScheduledFetchDecision decision = decideScheduledFetch(local, _schedule, _lastScheduledRun);
    if (!decision.due)
        return;
    {
        std::lock_guard state(_stateLock);
        _fetchFrom = decision.from;
        _fetchTo = decision.to;
    }
    _lastScheduledRun = local;
    pauseHealthForFetch();
    clearQueues();
    setOperationState(ScheduledFetch);
    startFetch();
}

void KestromController::onRetrieveNow()
{
    // The button is off outside Idle, but a queued click may land after the scheduler started.
    if (queryOperationState() != Idle)
        return;
    pauseHealthForFetch();
    clearQueues();
    setOperationState(ManualFetch);
    std::time_t from = 0;
    std::time_t to = 0;
    _view.fetchRange(from, to);
    {
        std::lock_guard state(_stateLock);
        _fetchFrom = from;
        _fetchTo = to;
    }
    startFetch();
}

void KestromController::pauseHealthForFetch()
{
    // Off before the queues are emptied and the pending list fills: its open visits are still
    // known then, and no new visit slips in to count as a fetch site.
    if (!_view.healthCheckBox())
        return;
    _view.setHealthCheckBox(false);
    setHealthPolling(false, false);
    AppWorker::sleepFor(std::stop_token {}, _timing.healthPauseBeforeFetch);
    _resumeHealthAfterFetch = true;
}

void KestromController::clearQueues()
{
    {
        // Emptied and counted in one hold: a retry of the last fetch, queued late, goes with the
        // list or is refused for its old number, never left for the next fetch.
        std::lock_guard pending(_pendingLock);
        _pendingSites.clear();
        ++_fetchNumber;
    }
    std::lock_guard connection(_connectionLock);
    _resaveOnOutcome = false;
    _siteResults.clear();
    _retrySites.clear();
    _activeSites.clear();
    _sessionSites.clear();
    _paging.clear();
    for (const auto& [session, stream] : _streams)
        endStream(stream, false);
    _streams.clear();
}

void KestromController::startFetch()
{
    // The health poller starts no connector while the pending list fills ahead of the fetch's
    // count and ids: the fetch's own start below is the one.
    std::unique_lock start(_connectorStartLock);
    _connector.stop(_timing.workerStop);
    _fetchCancelled = false;
    std::list<SiteState> sites;
    std::set<ZelString> seen;
    for (const SiteInfo& info : _view.scheduledSites()) {
        // A site id twice would make the second session a stranger to the maps keyed by id.
        if (seen.insert(info.siteId).second)
            sites.emplace_back(info);
    }
    std::vector<ZelString> siteIds;
    for (const SiteState& s : sites)
        siteIds.push_back(s.site.siteId);
    std::set<i32> eventIds;
    std::set<i32> systemIds;
    for (i32 id : _view.selectedIds())
        (id < 10000 ? eventIds : systemIds).insert(id);
    const i32 count = static_cast<i32>(sites.size());
    {
        std::lock_guard pending(_pendingLock);
        _pendingSites = std::move(sites);
    }
    {
        std::lock_guard state(_stateLock);
        _eventIds = std::move(eventIds);
        _systemIds = std::move(systemIds);
        _fetchSiteIds = std::move(siteIds);
        _fetchOutstanding = count;
        _finishPosted = false;
        _finishDone = count == 0;
    }
    if (count == 0) {
        start.unlock();
        setOperationState(Idle);
        _view.updateStatusText();
        if (_resumeHealthAfterFetch) {
            _resumeHealthAfterFetch = false;
            setHealthPolling(true, false);
        }
        return;
    }
    _view.setSiteCount(count);
    _view.updateStatusText();
    openBackupArchive();
    {
        std::lock_guard queue(_archiveQueueLock);
        _readyWanted = true;
    }
    _archiveWork.notify_all();
    _view.enablePages(false);
    _connector.start([this](std::stop_token token) { connectorLoop(token); });
}

void KestromController::onCancelFetch()
{
    {
        // Decided under the lock the finish is posted under: a fetch whose finish is posted, or
        // that has ended, keeps its own outcome, and a cancelled one never posts its finish.
        std::lock_guard start(_connectorStartLock);
        std::lock_guard state(_stateLock);
        if (!isFetchState(_operationState) || _finishPosted)
            return;
        _operationState = Cancelling;
    }
    _view.showPopup(u"Canceling ongoing operations... Please wait...", 0);
    _fetchCancelled = true;
    _connector.stop(_timing.workerStop);
    saveResultsAs(Cancelling);
    endCancelWhenDrained();
}

void KestromController::endCancelWhenDrained()
{
    bool resave = false;
    {
        // Under _connectionLock no session opens and no stream leaves the queue: with both empty,
        // every outcome of the cancelled fetch is recorded.
        std::lock_guard connection(_connectionLock);
        if (!_activeSites.empty() || !archiveQueueEmpty())
            return;
        std::lock_guard state(_stateLock);
        if (_operationState != Cancelling)
            return;
        _operationState = Idle;
        resave = std::exchange(_resaveOnOutcome, false);
    }
    // The writer's outcomes since the Cancel's save, whose own saves may still wait in the queue
    // behind a close or the next fetch.
    if (resave)
        saveResultsAs(Cancelling);
    _view.enablePages(true);
    _view.hidePopup();
    // Posted: it follows every line of the fetch already on its way.
    report(u"Canceled");
    // The check runs as its box says: one switched on during the fetch has gone on, one the
    // fetch's start paused starts again.
    if (std::exchange(_resumeHealthAfterFetch, false))
        _view.setHealthCheckBox(true);
    if (!_view.healthCheckBox())
        return;
    if (!_healthPoller.running())
        setHealthPolling(true, false);
    else
        _view.enableSitesPage(false);
}

void KestromController::onArchiveStep()
{
    const OperationState state = queryOperationState();
    if (state == Cancelling) {
        endCancelWhenDrained();
        return;
    }
    if (state == Closing) {
        {
            std::lock_guard connection(_connectionLock);
            if (!_activeSites.empty() || !archiveQueueEmpty())
                return;
        }
        setOperationState(Idle);
        _view.closeWindow();
        return;
    }
    _view.advanceProgress();
}

// ---- completion ----------------------------------------------------------------------------

void KestromController::siteDone(u64 fetch)
{
    {
        std::lock_guard state(_stateLock);
        // The next fetch's count is set after its number: under this lock, either is seen whole.
        if (fetch != _fetchNumber || _fetchOutstanding <= 0)
            return;
        if (--_fetchOutstanding != 0 || !isFetchState(_operationState) || _finishPosted)
            return;
        _finishPosted = true;
    }
    // The backup's close waits for its log to be copied into the file: here, off the window's
    // thread, so that the file is whole at rest once "Done." shows.
    closeBackupArchive();
    _ui.post([this]() {
        if (!destroying())
            finishFetch();
    });
}

void KestromController::finishFetch()
{
    {
        std::lock_guard state(_stateLock);
        if (_finishDone)
            return;
        _finishDone = true;
    }
    saveFetchResults();
    setOperationState(Idle);
    // The writer's connection stays open: its close would wait for the last site's copy from the
    // log into the file, which goes on behind the next view instead.
    _mainArchiver.close();
    closeBackupArchive();
    if (destroying())
        return;
    _view.enablePages(true);
    _view.hidePopup();
    _view.showStatusLine(u"Done.");
    if (_resumeHealthAfterFetch) {
        _view.setHealthCheckBox(true);
        _resumeHealthAfterFetch = false;
        _ui.post([this]() {
            if (!destroying())
                handleMessage(AppMessage::HealthPollToggle, 1);
        });
    }
}

void KestromController::saveFetchResults()
{
    saveResultsAs(queryOperationState());
}

void KestromController::resaveCancelledResults()
{
    {
        std::lock_guard connection(_connectionLock);
        // A later fetch has emptied the results since.
        if (!_resaveOnOutcome)
            return;
    }
    saveResultsAs(Cancelling);
}

void KestromController::saveResultsAs(OperationState state)
{
    if (state == Idle)
        return;
    std::map<ZelString, SiteState> results;
    std::map<ZelString, SiteState> active;
    // Sites whose rows the writer has not committed: one snapshot with the results, so that no
    // outcome falls between the two.
    std::set<ZelString> unstored;
    {
        std::lock_guard connection(_connectionLock);
        results = _siteResults;
        // A health visit open now says nothing of its site's fetch.
        for (const auto& [id, entry] : _activeSites)
            if (!entry.isHealth)
                active.emplace(id, entry);
        std::lock_guard queue(_archiveQueueLock);
        for (const auto& queued : _archiveQueue)
            unstored.insert(queued->site.siteId);
        // The writer goes on after a Cancel: each outcome it reports later is saved again.
        if (state == Cancelling)
            _resaveOnOutcome = !unstored.empty();
    }
    std::vector<ZelString> fetchSites;
    {
        std::lock_guard guard(_stateLock);
        fetchSites = _fetchSiteIds;
    }
    if (state == Closing) {
        // Only a stored site counts as fetched; the rest of the fetch ends as failed: sites
        // waiting for the writer, sessions still open, retries and sites never reached.
        for (const ZelString& id : unstored)
            results[id].fetchState = SiteFetchFailed;
        for (const auto& [id, entry] : active)
            results[id].fetchState = SiteFetchFailed;
        active.clear();
        for (const ZelString& id : fetchSites)
            if (results[id].fetchState != SiteFetchFetched)
                results[id].fetchState = SiteFetchFailed;
    } else if (state == Cancelling) {
        // A site whose session ended but whose rows still wait for the writer is not fetched yet:
        // it reads as a site still open at the cancel until the writer's outcome is saved.
        for (const ZelString& id : unstored) {
            const auto found = results.find(id);
            if (found == results.end() || found->second.fetchState != SiteFetchFetched)
                continue;
            SiteState waiting = found->second;
            waiting.fetchState = SiteFetchNone;
            results.erase(found);
            active.insert_or_assign(id, waiting);
        }
    }
    i32 failed = 0;
    for (const auto& [id, result] : results)
        if (result.fetchState == SiteFetchRetrying || result.fetchState == SiteFetchFailed)
            ++failed;
    std::time_t from = 0;
    std::time_t to = 0;
    {
        std::lock_guard guard(_stateLock);
        from = _fetchFrom;
        to = _fetchTo;
    }
    {
        std::lock_guard config(_configLoader.lock());
        Configuration& c = _configLoader.configuration;
        if (state == ScheduledFetch)
            c.lastFetchResult = failed == 0 ? FetchScheduledSucceeded : FetchScheduledPartial;
        else if (state == ManualFetch)
            c.lastFetchResult = failed == 0 ? FetchManualSucceeded : FetchManualPartial;
        else if (state == Cancelling)
            c.lastFetchResult = FetchCanceled;
        updateSiteFetchResults(results, c.sites, from, to);
        updateSiteFetchResults(active, c.sites, from, to);
        c.lastSucceeded = static_cast<i32>(results.size()) - failed;
        c.lastFailed = failed;
        c.lastFetchTime = _clock.now();
    }
    saveSettings();
    post([](ControllerView& view) { view.loadStatusPage(); });
}

void KestromController::saveSettings()
{
    // The settings stay in memory and the next save tries again; the operator learns why this
    // one failed.
    if (_configLoader.save()) {
        _saveFailure = ZelString();
        return;
    }
    const ZelString cause = _configLoader.lastSaveError();
    report(ZelString::formatted(u"Cannot save the settings: %s", cause.text()));
    // A pop-up the first time, not at every save that fails the same way.
    const bool first = _saveFailure.isEmpty();
    _saveFailure = cause.isEmpty() ? ZelString(u"the reason is unknown") : cause;
    if (first)
        post([cause = _saveFailure](ControllerView& view) { view.showSaveFailure(cause); });
}

// ---- archive ---------------------------------------------------------------------------------

void KestromController::setLogMemoryBudget(std::size_t bytes)
{
    std::lock_guard queue(_archiveQueueLock);
    _logMemoryBudget = bytes;
}

bool KestromController::archiveQueueEmpty() const
{
    std::lock_guard queue(_archiveQueueLock);
    return _archiveQueue.empty();
}

bool KestromController::archiveBehind() const
{
    std::lock_guard queue(_archiveQueueLock);
    if (_bufferedBytes > _logMemoryBudget)
        return true;
    const auto waiting = std::count_if(_archiveQueue.begin(), _archiveQueue.end(),
        [](const auto& stream) { return stream->complete && !stream->serving; });
    return static_cast<std::size_t>(waiting) >= kMaxWaitingSites;
}

void KestromController::appendToStream(
    const std::shared_ptr<SiteLogStream>& stream, bool eventLog, std::string&& records)
{
    if (records.empty())
        return;
    bool inMemory = false;
    {
        std::lock_guard queue(_archiveQueueLock);
        if (stream->aborted)
            return;
        inMemory = _bufferedBytes + records.size() <= _logMemoryBudget;
        if (inMemory) {
            _bufferedBytes += records.size();
            stream->chunks.push_back(LogChunk {eventLog, false, std::move(records), 0, 0});
            _archiveWork.notify_all();
            return;
        }
    }
    // Only this thread appends to the stream's file, so it is written outside the lock.
    u64 offset = 0;
    const bool spilled = stream->spill.append(records, offset);
    std::lock_guard queue(_archiveQueueLock);
    if (stream->aborted)
        return;
    if (!spilled) {
        // Nothing is lost when the disk refuses: the page waits in memory over the budget.
        _bufferedBytes += records.size();
        stream->chunks.push_back(LogChunk {eventLog, false, std::move(records), 0, 0});
    } else if (LogChunk* last = stream->chunks.empty() ? nullptr : &stream->chunks.back(); last != nullptr
               && last->inFile && last->eventLog == eventLog && last->offset + last->size == offset) {
        last->size += records.size();
    } else {
        stream->chunks.push_back(LogChunk {eventLog, true, {}, offset, records.size()});
    }
    _archiveWork.notify_all();
}

void KestromController::endStream(const std::shared_ptr<SiteLogStream>& stream, bool complete)
{
    std::lock_guard queue(_archiveQueueLock);
    if (complete) {
        stream->complete = true;
    } else {
        stream->aborted = true;
        for (const LogChunk& chunk : stream->chunks)
            if (!chunk.inFile)
                _bufferedBytes -= chunk.records.size();
        stream->chunks.clear();
        // The writer drops a stream it has begun itself, after its rollback.
        if (!stream->serving)
            _archiveQueue.remove(stream);
    }
    _archiveWork.notify_all();
    wakeConnector();
}

void KestromController::openBackupArchive()
{
    bool enabled = false;
    ZelString folder;
    {
        std::lock_guard config(_configLoader.lock());
        enabled = _configLoader.configuration.backupEnabled;
        folder = _configLoader.configuration.backupFolder;
    }
    if (!enabled)
        return;
    if (folder.isEmpty() && !_folders.workingDirectory.empty())
        folder = ZelString(_folders.workingDirectory);
    const bool manual = queryOperationState() == ManualFetch;
    ZelString failure;
    {
        std::lock_guard backup(_backupLock);
        if (_backupArchiver)
            _backupArchiver->close();
        _backupArchiver = std::make_unique<SqliteArchiver>(
            backupDatabasePath(_clock.now(), manual, _schedule.type, folder));
        _backupArchiver->setBusyWait(_timing.writerBusyWait, [this] { return writesAbandoned(); });
        if (!_backupArchiver->open()) {
            failure = ZelString::formatted(u"Cannot open the backup database %s: %s",
                shownPath(_backupArchiver->path()).text(), _backupArchiver->lastError().text());
            // Reported once here; the sites of this fetch go to the main database alone.
            _backupArchiver.reset();
        }
    }
    if (!failure.isEmpty())
        report(failure);
}

void KestromController::closeArchivers()
{
    _mainArchiver.close();
    _storeArchiver.close();
    closeBackupArchive();
}

void KestromController::closeBackupArchive()
{
    std::lock_guard backup(_backupLock);
    if (_backupArchiver)
        _backupArchiver->close();
    _backupArchiver.reset();
}

std::shared_ptr<SiteLogStream> KestromController::nextStream(std::stop_token token)
{
    std::unique_lock queue(_archiveQueueLock);
    std::shared_ptr<SiteLogStream> chosen;
    bool arrived = false;
    auto pick = [&] {
        chosen.reset();
        arrived = _readyWanted;
        for (const auto& stream : _archiveQueue) {
            arrived = arrived || !stream->readied;
            if (stream->complete) {
                chosen = stream;
                break;
            }
            if (!chosen && !stream->chunks.empty())
                chosen = stream;
        }
        return chosen != nullptr || arrived;
    };
    // Bounded, though every change notifies: a missed wake-up costs a second, never a hang.
    if (!_archiveWork.wait_for(queue, token, std::chrono::seconds(1), pick))
        return nullptr;
    _readyWanted = false;
    for (const auto& stream : _archiveQueue)
        stream->readied = true;
    if (chosen) {
        // A finished site taken no longer counts as waiting.
        chosen->serving = true;
        wakeConnector();
        return chosen;
    }
    // A fetch or a session has just started: the file is opened and its table made while the
    // session connects and logs in, rather than after its first page. Only a head start: a lock
    // another program holds is waited for by the site's own transaction, not here, where no site
    // is being stored.
    queue.unlock();
    _readying = true;
    if (_storeArchiver.open())
        _storeArchiver.ensureTable();
    _readying = false;
    return nullptr;
}

void KestromController::storeChunk(SiteLogStream& stream, const LogChunk& chunk, SiteStore& store)
{
    if (!store.main && !store.backup)
        return;
    const std::size_t recordSize = chunk.eventLog ? kEventRecordBytes : kSystemRecordBytes;
    // A file chunk comes back in pieces of whole records, so reading it costs little memory.
    const std::size_t piece = (std::size_t {1} << 20) / recordSize * recordSize;
    std::string buffer;
    LogRow row;
    const u64 total = chunk.inFile ? chunk.size : chunk.records.size();
    for (u64 done = 0; done < total;) {
        const std::string* records = &chunk.records;
        std::size_t size = static_cast<std::size_t>(total);
        if (chunk.inFile) {
            size = static_cast<std::size_t>(std::min<u64>(piece, total - done));
            if (!stream.spill.read(chunk.offset + done, size, buffer)) {
                // Rows are missing from both transactions now: neither may be committed.
                const ZelString cause(u"the fetched logs could not be read back from their temporary file");
                if (store.main)
                    store.cause = cause;
                if (store.backup)
                    store.backupCause = cause;
                store.main = false;
                store.backup = false;
                return;
            }
            records = &buffer;
        }
        std::unique_lock backup(_backupLock, std::defer_lock);
        if (store.backup)
            backup.lock();
        std::optional<SqliteArchiver::EntryRun> main;
        if (store.main)
            main.emplace(_storeArchiver);
        std::optional<SqliteArchiver::EntryRun> second;
        if (store.backup && _backupArchiver)
            second.emplace(*_backupArchiver);
        for (std::size_t at = 0; at + recordSize <= size; at += recordSize) {
            const char* bytes = records->data() + at;
            if (chunk.eventLog)
                eventLogRow(unpackEventRecord(bytes), row);
            else
                systemLogRow(unpackSystemRecord(bytes), row);
            // A row either database refuses ends that database's part in the site: it commits the
            // site whole or not at all.
            if (main && !main->store(row.id, row.time, row.text)) {
                store.main = false;
                store.cause = _storeArchiver.lastError();
                main.reset();
                if (!second)
                    return;
            }
            if (second && !second->store(row.id, row.time, row.text)) {
                store.backup = false;
                store.backupCause = _backupArchiver->lastError();
                second.reset();
                if (!main)
                    return;
            }
        }
        done += size;
    }
}

void KestromController::storeStream(const std::shared_ptr<SiteLogStream>& stream, std::stop_token token)
{
    const SiteInfo& site = stream->site;
    bool backupEnabled = false;
    {
        std::lock_guard config(_configLoader.lock());
        backupEnabled = _configLoader.configuration.backupEnabled;
    }
    SiteStore store;
    store.main = _storeArchiver.open() && _storeArchiver.beginSite(site);
    if (!store.main)
        store.cause = _storeArchiver.lastError();
    ZelString backupPath;
    if (backupEnabled) {
        std::lock_guard backup(_backupLock);
        // No backup archiver: backups are off, or its file could not be opened, which is reported.
        store.backupInUse = _backupArchiver != nullptr;
        if (store.backupInUse) {
            backupPath = _backupArchiver->path();
            store.backup = _backupArchiver->beginSite(site);
            if (!store.backup)
                store.backupCause = _backupArchiver->lastError();
        }
    }

    bool complete = false;
    bool aborted = false;
    for (;;) {
        LogChunk chunk;
        {
            std::unique_lock queue(_archiveQueueLock);
            _archiveWork.wait_for(queue, token, std::chrono::seconds(1),
                [&] { return !stream->chunks.empty() || stream->complete || stream->aborted; });
            if (stream->aborted) {
                aborted = true;
                break;
            }
            if (stream->chunks.empty()) {
                complete = stream->complete;
                // A stop leaves an unfinished site unstored, and the stream where it is.
                if (complete || token.stop_requested())
                    break;
                continue;
            }
            chunk = std::move(stream->chunks.front());
            stream->chunks.pop_front();
        }
        storeChunk(*stream, chunk, store);
        if (!chunk.inFile) {
            std::lock_guard queue(_archiveQueueLock);
            _bufferedBytes -= chunk.records.size();
        }
        wakeConnector();
    }

    bool stored = false;
    if (complete && store.main) {
        stored = _storeArchiver.commitSite();
        if (!stored)
            store.cause = _storeArchiver.lastError();
    } else {
        _storeArchiver.rollbackSite();
    }
    // Each database takes the site on its own: the backup, the copy that outlives a failing main
    // disk, commits it even when the main commit failed, and its own failure fails nothing in the
    // main database.
    bool backedUp = false;
    if (store.backupInUse) {
        std::lock_guard backup(_backupLock);
        if (_backupArchiver) {
            if (complete && store.backup) {
                backedUp = _backupArchiver->commitSite();
                if (!backedUp)
                    store.backupCause = _backupArchiver->lastError();
            } else {
                _backupArchiver->rollbackSite();
            }
        }
    }
    // Reported before the stream leaves the queue, so that a Cancel's end, which waits for the
    // queue to empty, is reported after them.
    const auto failure = [&site](const char16_t* database, const ZelString& path, const ZelString& cause) {
        return ZelString::formatted(u"Cannot store the logs of %s [%s] in the %s %s: %s",
            site.siteName.text(), site.address.text(), database, shownPath(path).text(),
            cause.isEmpty() ? std::u16string(u"the database did not say why") : cause.text());
    };
    if (complete && !stored)
        report(failure(u"log database", _storeArchiver.path(), store.cause));
    if (complete && store.backupInUse && !backedUp)
        report(failure(u"backup database", backupPath, store.backupCause));
    bool resave = false;
    {
        // The outcome is recorded as the stream leaves the queue, so that a save of the results
        // sees the site either waiting or with its outcome.
        std::lock_guard connection(_connectionLock);
        if (complete && !stored) {
            SiteState& result = _siteResults[site.siteId];
            result.site = site;
            result.fetchState = SiteFetchFailed;
        }
        std::lock_guard queue(_archiveQueueLock);
        stream->serving = false;
        if (complete || aborted)
            _archiveQueue.remove(stream);
        resave = complete && _resaveOnOutcome;
    }
    wakeConnector();
    if (resave)
        _ui.post([this]() {
            if (!destroying())
                resaveCancelledResults();
        });
    if (!complete && !aborted)
        return;
    if (aborted) {
        // A cancel or a close waits for the queue to drain.
        const OperationState state = queryOperationState();
        if (state == Cancelling || state == Closing)
            _ui.post([this]() {
                if (!destroying())
                    onArchiveStep();
            });
        return;
    }
    siteDone(stream->fetch);
    _ui.post([this]() {
        if (!destroying())
            onArchiveStep();
    });
}

void KestromController::archiveWriterLoop(std::stop_token token)
{
    _writerStopped = false;
    const std::stop_callback stopped(token, [this] { _writerStopped = true; });
    while (!token.stop_requested()) {
        if (const std::shared_ptr<SiteLogStream> stream = nextStream(token))
            storeStream(stream, token);
    }
    closeArchivers();
}

// ---- connector -----------------------------------------------------------------------------

void KestromController::wakeConnector()
{
    std::lock_guard wake(_wakeLock);
    ++_connectorWakes;
    _connectorWake.notify_all();
}

void KestromController::connectorLoop(std::stop_token token)
{
    while (!token.stop_requested()) {
        u64 seen = 0;
        {
            std::lock_guard wake(_wakeLock);
            seen = _connectorWakes;
        }
        for (;;) {
            if (token.stop_requested())
                return;
            std::unique_lock connector(_connectorLock);
            // Only this thread opens sessions, and only under _connectorLock: no site becomes
            // open before the take below, and one whose session ends meanwhile waits a round.
            std::set<ZelString> open;
            {
                std::lock_guard connection(_connectionLock);
                if (_activeSites.size() >= static_cast<std::size_t>(kMaxOpenSessions))
                    break;
                for (const auto& [id, entry] : _activeSites)
                    open.insert(id);
            }
            std::optional<SiteState> taken;
            u64 fetch = 0;
            {
                std::lock_guard pending(_pendingLock);
                fetch = _fetchNumber;
                // A site that may no longer start is dropped: nothing waits for it, and it would
                // hold back the visits queued behind it.
                std::erase_if(_pendingSites, [this](const SiteState& s) { return !sessionMayStart(s); });
                // One session a site: every callback finds the session's entry by its site, so a
                // site waits behind its own open session (a visit) and is woken when that ends.
                const auto next = std::find_if(_pendingSites.begin(), _pendingSites.end(),
                    [&](const SiteState& s) { return !open.contains(s.site.siteId); });
                if (next != _pendingSites.end() && (next->isHealth || !archiveBehind())) {
                    taken.emplace(std::move(*next));
                    _pendingSites.erase(next);
                }
            }
            if (!taken)
                break;
            connectSite(std::move(*taken), fetch, connector, token);
        }
        // Bounded, though every change that can let a site through wakes it.
        std::unique_lock wake(_wakeLock);
        _connectorWake.wait_for(
            wake, token, std::chrono::seconds(1), [&] { return _connectorWakes != seen; });
    }
}

bool KestromController::sessionMayStart(const SiteState& state) const
{
    // Once a close or a Cancel has begun, a fetch session could only end unstored; one that
    // outlived its fetch would be counted as fetched with nothing stored.
    const OperationState current = queryOperationState();
    if (current == Closing || current == Cancelling)
        return false;
    return state.isHealth || isFetchState(current);
}

bool KestromController::connectSite(
    SiteState state, u64 fetch, std::unique_lock<std::mutex>& connector, std::stop_token token)
{
    const SiteInfo& site = state.site;
    const VersionInfo version = VersionInfo::programVersion();
    // The connector's lock is not held over the lookup, which may take seconds; the site stays
    // busy for the health poller meanwhile.
    _connectingSite = site.siteId;
    connector.unlock();
    RemoteSiteInfo info;
    bool resolved = false;
    if (!site.useTarnis) {
        AdminClientPort& client = _adminClient;
        // Dotted text names its address: nothing to look up, so no thread to wait for.
        in_addr dotted {};
        const std::optional<ZelString> address = inet_aton(site.address.toSystemUtf8().c_str(), &dotted) != 0
            ? std::optional<ZelString>(site.address)
            : lookUpUnlessStopped<ZelString>(
                [&client, host = site.address](const std::atomic<bool>&) { return client.resolveHost(host); },
                token);
        if (address && !address->isEmpty()) {
            info.set(u"Remote Site", *address, site.user, site.password, static_cast<u32>(site.adminPort),
                static_cast<u32>(site.watchPort), 0, Configuration::defaultNameServiceHost(),
                kNameServicePortOfRecord, 0, 0, kAlternatePort, 1, &version, 0);
            resolved = true;
        }
    } else {
        ZelString host;
        i32 port = 0;
        {
            std::lock_guard config(_configLoader.lock());
            host = _configLoader.configuration.nameServiceHost;
            port = _configLoader.configuration.nameServicePort;
        }
        NameServicePort& names = _nameService;
        const std::optional<NameServiceAnswer> answer = lookUpUnlessStopped<NameServiceAnswer>(
            [&names, host, port, name = site.address](const std::atomic<bool>& givenUp) {
                NameServiceAnswer a;
                a.result
                    = names.query(host, port, name, a.address, a.ports.data(), kNameServicePorts, &givenUp);
                return a;
            },
            token);
        if (answer && answer->result == 0) {
            info.set(u"Remote Site", dottedAddress(answer->address), site.user, site.password,
                answer->ports[0], answer->ports[1], 0, Configuration::defaultNameServiceHost(),
                kNameServicePortOfRecord, 0, 0, kAlternatePort, 1, &version, 0);
            resolved = true;
        }
    }
    connector.lock();
    _connectingSite.reset();
    // A health visit given up on by a stop is no result: the fetch that stopped it may have just
    // cleared the results.
    if (!resolved && state.isHealth && token.stop_requested())
        return false;

    if (resolved) {
        // Held across connect, which looks nothing up now, and the inserts: the session's first
        // listener call waits here until the session is known, and a close or a Cancel that ends
        // the fetch once no session is open sees this one.
        std::lock_guard connection(_connectionLock);
        if (token.stop_requested() || !sessionMayStart(state))
            return false;
        i32 session = -1;
        try {
            session = _adminClient.connect(info, 0);
        } catch (...) {
            session = -1;
        }
        if (session >= 0) {
            state.session = session;
            _sessionSites[session] = site.siteId;
            _paging[session] = Paging {};
            if (!state.isHealth) {
                auto stream = std::make_shared<SiteLogStream>(site, fetch);
                _streams[session] = stream;
                std::lock_guard queue(_archiveQueueLock);
                _archiveQueue.push_back(std::move(stream));
                _archiveWork.notify_all();
            }
            _activeSites.try_emplace(site.siteId, state);
            return true;
        }
    }

    // A visit is no fetch: a site fetched earlier keeps its result.
    if (!state.isHealth) {
        std::lock_guard connection(_connectionLock);
        SiteState failed = state;
        failed.fetchState = SiteFetchFailed;
        _siteResults[site.siteId] = failed;
    }
    report(ZelString::formatted(u"Cannot establish connection to %s [%s]. (using TARNIS : %s)",
        site.siteName.text(), site.address.text(), site.useTarnis ? u"Yes" : u"No"));
    if (!state.isHealth)
        siteDone(fetch);
    return false;
}

// ---- listener --------------------------------------------------------------------------------

SiteState* KestromController::activeSite(i32 session)
{
    const auto id = _sessionSites.find(session);
    if (id == _sessionSites.end())
        return nullptr;
    const auto active = _activeSites.find(id->second);
    // An entry of the site's other session is not this session's.
    return active == _activeSites.end() || active->second.session != session ? nullptr : &active->second;
}

void KestromController::onConnected(i32 site, i32)
{
    if (destroying())
        return;
    SiteState entry;
    bool own = false;
    bool stray = false;
    {
        std::lock_guard connection(_connectionLock);
        if (const SiteState* active = activeSite(site)) {
            entry = *active;
            own = true;
        } else {
            stray = _sessionSites.contains(site);
        }
    }
    if (!own) {
        // A session with no entry of its own has nothing to do; left open, it would hold its
        // stream in the writer's queue.
        if (stray)
            _adminClient.disconnect(site);
        return;
    }
    const OperationState state = queryOperationState();
    if (state == Closing || state == Cancelling) {
        _adminClient.disconnect(site);
        return;
    }
    if (entry.isHealth) {
        _adminClient.requestStatus(site);
        return;
    }
    report(ZelString::formatted(
        u"Connected to [%s:%s]\n", entry.site.siteName.text(), entry.site.address.text()));
    const std::shared_ptr<const ZelProductInfo> product = _adminClient.productInfo(site);
    const auto* server = dynamic_cast<const ZelProductInfo_VideoServer*>(product.get());
    if (server == nullptr || !server->_remoteAdminCaps.allowsLogRetrieval()) {
        _adminClient.disconnect(site);
        return;
    }
    std::set<i32> systemIds;
    std::set<i32> eventIds;
    std::time_t from = 0;
    std::time_t to = 0;
    {
        std::lock_guard guard(_stateLock);
        systemIds = _systemIds;
        eventIds = _eventIds;
        from = _fetchFrom;
        to = _fetchTo;
    }
    {
        std::lock_guard connection(_connectionLock);
        _paging[site] = Paging {};
        _paging[site].eventLog = systemIds.empty();
    }
    if (!systemIds.empty()) {
        _adminClient.requestSystemLog(site, from, to, 0, 1, 0);
        report(ZelString::formatted(u"Requesting system logs from %s...", entry.site.siteName.text()));
    } else if (!eventIds.empty()) {
        requestFirstEventPage(site, entry);
    } else {
        _adminClient.disconnect(site);
    }
}

void KestromController::requestFirstEventPage(i32 site, const SiteState& entry)
{
    std::vector<u16> types;
    std::time_t from = 0;
    std::time_t to = 0;
    {
        std::lock_guard guard(_stateLock);
        for (i32 id : _eventIds)
            types.push_back(static_cast<u16>(id));
        from = _fetchFrom;
        to = _fetchTo;
    }
    _adminClient.requestEventLog(site, from, to, 0, 1, 0, types.data(), static_cast<u32>(types.size()));
    report(ZelString::formatted(u"Requesting event logs from %s...", entry.site.siteName.text()));
}

void KestromController::onSystemLogs(i32 site, u32 first, u32 count)
{
    handlePage(site, first, count, false);
}

void KestromController::onEventLogs(i32 site, u32 first, u32 count)
{
    handlePage(site, first, count, true);
}

void KestromController::handlePage(i32 site, u32 first, u32 count, bool eventLog)
{
    if (destroying())
        return;
    const OperationState state = queryOperationState();
    if (state == Closing || state == Cancelling) {
        _adminClient.disconnect(site);
        return;
    }
    SiteInfo info;
    {
        std::lock_guard connection(_connectionLock);
        const SiteState* active = activeSite(site);
        if (active == nullptr || active->isHealth)
            return;
        info = active->site;
    }
    std::set<i32> filter;
    {
        std::lock_guard config(_configLoader.lock());
        filter = _configLoader.configuration.filterIds;
    }

    // Kept records stay as received until the writer stores them; the whole page only feeds the
    // digest that tells a repeated page.
    std::string kept;
    std::string last;
    u64 digest = 14695981039346656037ull;
    i32 keptCount = 0;
    char bytes[kSystemRecordBytes];
    const std::size_t size = eventLog ? kEventRecordBytes : kSystemRecordBytes;
    bool any = false;
    for (u32 index = 0; index < count; ++index) {
        bool keep = false;
        if (eventLog) {
            EventLogRecord record;
            // A page that announces more records than it holds: the rest are not invented.
            if (!_adminClient.getEventLogRecord(site, index, record))
                break;
            packRecord(record, bytes);
            keep = filter.contains(record.eventType);
        } else {
            SystemLogRecord record;
            if (!_adminClient.getSystemLogRecord(site, index, record))
                break;
            packRecord(record, bytes);
            keep = filter.contains(systemLogId(record));
        }
        for (std::size_t i = 0; i < size; ++i)
            digest = (digest ^ static_cast<u8>(bytes[i])) * 1099511628211ull;
        if (keep) {
            kept.append(bytes, size);
            ++keptCount;
        }
        any = true;
    }
    if (any)
        last.assign(bytes, size);

    // A recorder answers "no more" with an empty page or by sending its last page again; a page
    // that only shares its last time stamp with the one before is new data.
    bool ended = false;
    bool capped = false;
    u32 pages = 0;
    std::shared_ptr<SiteLogStream> stream;
    {
        std::lock_guard connection(_connectionLock);
        SiteState* active = activeSite(site);
        if (active == nullptr)
            return;
        Paging& paging = _paging[site];
        ended = count == 0
            || (paging.hasPrevious && paging.previousFirst == first && paging.previousCount == count
                && paging.previousDigest == digest && paging.previousLast == last);
        if (!ended) {
            if (const auto found = _streams.find(site); found != _streams.end())
                stream = found->second;
            paging.hasPrevious = true;
            paging.previousFirst = first;
            paging.previousCount = count;
            paging.previousDigest = digest;
            paging.previousLast = std::move(last);
            pages = ++paging.pages;
            capped = pages >= _pageCap.load();
        } else if (!eventLog) {
            const u32 seen = paging.pages;
            paging = Paging {};
            paging.eventLog = true;
            paging.pages = seen;
        }
    }
    if (stream)
        appendToStream(stream, eventLog, std::move(kept));
    if (!ended) {
        const i32 number = keptCount;
        post([number](ControllerView& view) { view.addRetrievedCount(number); });
    }
    if (capped) {
        report(ZelString::formatted(u"Stopped reading the logs of %s [%s] after %u pages",
            info.siteName.text(), info.address.text(), pages));
        _adminClient.disconnect(site);
        return;
    }
    if (ended) {
        bool events = false;
        {
            std::lock_guard guard(_stateLock);
            events = !_eventIds.empty();
        }
        if (!eventLog && events) {
            SiteState entry(info);
            requestFirstEventPage(site, entry);
        } else {
            _adminClient.disconnect(site);
        }
        return;
    }
    if (eventLog) {
        _adminClient.requestEventLog(site, 0, 0, 1, 0, 0, nullptr, 0);
        report(ZelString::formatted(u"Requesting event logs from %s...", info.siteName.text()));
    } else {
        _adminClient.requestSystemLog(site, 0, 0, 1, 0, 0);
        report(ZelString::formatted(u"Requesting system logs from %s...", info.siteName.text()));
    }
}

void KestromController::onDisconnected(i32 site, i32 reason, i32)
{
    if (destroying())
        return;
    std::vector<SiteState> toPending;
    i32 givenUp = 0;
    ZelString message;
    u64 fetch = 0;
    {
        std::lock_guard connection(_connectionLock);
        const auto session = _sessionSites.find(site);
        if (session == _sessionSites.end())
            return;
        // Read here: a Cancel sets its state before it looks, under this lock, for open sessions,
        // so a session it did not see open ends as a cancelled one.
        const OperationState state = queryOperationState();
        fetch = _fetchNumber;
        const ZelString siteId = session->second;
        _sessionSites.erase(session);
        _paging.erase(site);
        std::shared_ptr<SiteLogStream> stream;
        if (const auto found = _streams.find(site); found != _streams.end()) {
            stream = std::move(found->second);
            _streams.erase(found);
        }
        const auto active = _activeSites.find(siteId);
        const bool known = active != _activeSites.end() && active->second.session == site;
        const bool health = known && active->second.isHealth;
        const bool toStore = reason == kNormalLogout && isFetchState(state) && known && !health;
        // A failed attempt stores nothing, so its retry cannot store a row twice; a cancel leaves
        // no part of a site. Whatever else ends a session, its stream never holds the writer.
        if (stream && !toStore)
            endStream(stream, false);
        wakeConnector();
        const bool stopping = state == Closing || state == Cancelling;
        // A fetch session that outlives its fetch stores nothing: it never counts as fetched.
        if (!stopping && !health && !isFetchState(state)) {
            if (known)
                _activeSites.erase(active);
            return;
        }
        if (stopping) {
            if (known)
                _activeSites.erase(active);
            if (!_activeSites.empty() || !archiveQueueEmpty())
                return;
            if (state == Closing) {
                setOperationState(Idle);
                post([](ControllerView& view) { view.closeWindow(); });
            } else {
                // A Cancel ends on the window's thread, which saves, reports and resumes in one.
                post([this](ControllerView&) { endCancelWhenDrained(); });
            }
            return;
        }
        if (!known)
            return;
        SiteState& entry = active->second;
        if (entry.isHealth) {
            _activeSites.erase(active);
            return;
        }
        const SiteInfo info = entry.site;
        if (toStore) {
            entry.fetchState = SiteFetchFetched;
            if (stream)
                endStream(stream, true);
            _siteResults[siteId] = entry;
            message = ZelString::formatted(
                u"Fetching logs from [%s:%s] finished", info.siteName.text(), info.address.text());
        } else {
            ++entry.failures;
            entry.fetchState = SiteFetchRetrying;
            // The failed attempt's entries go with it; a retry starts afresh.
            _retrySites.push_back(entry);
            message = ZelString::formatted(u"Connection to [%s:%s] failed %d times (reason : %s)",
                info.siteName.text(), info.address.text(), entry.failures,
                WhyDisconnectString::instance().lookup(reason).text());
        }
        _activeSites.erase(siteId);

        i32 attempts = 1;
        {
            std::lock_guard config(_configLoader.lock());
            attempts = std::max(1, _configLoader.configuration.retryCount);
        }
        // A retry stays in _retrySites until it is in the pending list: the health poller, which
        // looks here before it looks there, never finds the site free in between.
        for (auto retry = _retrySites.begin(); retry != _retrySites.end();) {
            if (retry->failures < attempts) {
                toPending.push_back(*retry);
                ++retry;
            } else {
                retry->fetchState = SiteFetchFailed;
                _siteResults[retry->site.siteId] = *retry;
                retry = _retrySites.erase(retry);
                ++givenUp;
            }
        }
    }
    report(message);
    if (!toPending.empty()) {
        {
            std::lock_guard pending(_pendingLock);
            // A fetch begun since was counted as its pending list was emptied: the retry is not
            // its own.
            if (fetch == _fetchNumber)
                for (const SiteState& retry : toPending)
                    _pendingSites.push_back(retry);
        }
        {
            std::lock_guard connection(_connectionLock);
            // Only this thread adds retries, so every entry here is one just queued.
            _retrySites.clear();
        }
        wakeConnector();
    }
    for (i32 i = 0; i < givenUp; ++i) {
        post([](ControllerView& view) { view.advanceProgress(); });
        siteDone(fetch);
    }
}

void KestromController::onRemoteStatus(i32 site)
{
    if (destroying())
        return;
    std::shared_ptr<const ZelRemoteStatus> status = _adminClient.remoteStatus(site);
    if (dynamic_cast<const ZelRemoteStatus_VideoServer*>(status.get()) == nullptr)
        status.reset();
    const std::shared_ptr<const ZelProductInfo> product = _adminClient.productInfo(site);
    const auto* server = dynamic_cast<const ZelProductInfo_VideoServer*>(product.get());
    const i32 channels = server != nullptr ? server->_deviceCaps._cameras : 0;
    SiteState visit;
    {
        std::lock_guard connection(_connectionLock);
        const SiteState* active = activeSite(site);
        if (active == nullptr)
            return;
        visit = *active;
    }
    post([visit, status, channels](ControllerView& view) { view.showSiteStatus(visit, status, channels); });
    _adminClient.disconnect(site);
}

// ---- health check ----------------------------------------------------------------------------

void KestromController::setHealthPolling(bool on, bool silent)
{
    if (!silent) {
        _view.setHealthCheckBox(on);
        // The operator's own switch outranks a resumption planned when a fetch paused the check.
        _resumeHealthAfterFetch = false;
    }
    if (on) {
        _healthPoller.start([this](std::stop_token token) { healthPollerLoop(token); });
        _healthTick = true;
    } else if (_healthPoller.running()) {
        if (!silent)
            _view.showPopup(u"Health check is being stopped", 2000);
        _healthPoller.stop(_timing.workerStop);
        std::vector<i32> visits;
        {
            std::lock_guard connection(_connectionLock);
            for (const auto& [id, entry] : _activeSites)
                if (entry.isHealth)
                    visits.push_back(entry.session);
        }
        for (i32 session : visits)
            _adminClient.disconnect(session);
    }
    if (!silent)
        _view.enableSitesPage(!on);
}

void KestromController::startConnectorForVisits()
{
    // Tested and started under the lock a Cancel, a close or the program's end sets its state
    // under, and a fetch fills its pending list under: the connector they stopped stays stopped.
    std::lock_guard start(_connectorStartLock);
    const OperationState state = queryOperationState();
    if (state == Cancelling || state == Closing || destroying())
        return;
    _connector.startIfStopped([this](std::stop_token t) { connectorLoop(t); });
}

void KestromController::healthPollerLoop(std::stop_token token)
{
    std::size_t index = 0;
    u64 lastQueued = _clock.tickMs();
    while (!token.stop_requested()) {
        const OperationState current = queryOperationState();
        if (current == Closing)
            return;
        // A Cancel queues no visit until it has ended; the check then goes on.
        if (current == Cancelling) {
            AppWorker::sleepFor(token, _timing.healthPoll);
            continue;
        }
        std::optional<SiteInfo> next;
        if (_healthTick) {
            std::lock_guard config(_configLoader.lock());
            const auto& sites = _configLoader.configuration.sites;
            if (!sites.empty()) {
                if (index >= sites.size())
                    index = 0;
                next = sites[index];
            }
        }
        if (next) {
            bool queued = false;
            bool alreadyPending = false;
            {
                // Under _connectorLock no site enters _activeSites, so none enters _retrySites
                // either, and a retry leaves _retrySites only once it is pending: a site found in
                // neither of the first two is pending at the last look, or nowhere.
                std::lock_guard connector(_connectorLock);
                bool busy = _connectingSite == next->siteId;
                if (!busy) {
                    std::lock_guard connection(_connectionLock);
                    busy = _activeSites.contains(next->siteId);
                    for (const SiteState& s : _retrySites)
                        busy = busy || s.site.siteId == next->siteId;
                }
                if (!busy) {
                    std::lock_guard pending(_pendingLock);
                    for (const SiteState& s : _pendingSites)
                        alreadyPending = alreadyPending || s.site.siteId == next->siteId;
                    const OperationState state = queryOperationState();
                    // Tested and queued in one hold: no session of the site can come between. A
                    // visit queued as a Cancel begins waits in the list until the Cancel ends.
                    busy = alreadyPending || state == Cancelling || state == Closing;
                    if (!busy) {
                        SiteState visit(*next);
                        visit.isHealth = true;
                        _pendingSites.push_back(std::move(visit));
                    }
                }
                if (!busy) {
                    ++index;
                    _healthTick = false;
                    lastQueued = _clock.tickMs();
                    queued = true;
                }
            }
            // A site left pending by a Cancel is taken, or dropped, only by a running connector.
            if (queued || alreadyPending) {
                wakeConnector();
                startConnectorForVisits();
            }
            AppWorker::sleepFor(token, queued ? _timing.healthPoll : _timing.healthBusyPoll);
        } else {
            if (_clock.tickMs() - lastQueued > _timing.healthRetickMs)
                _healthTick = true;
            AppWorker::sleepFor(token, _timing.healthPoll);
        }
    }
}

} // namespace Tavo::Kestrom
