/*
 * Connects the admin client's site-level calls to sessions on a select dispatcher. A site is a
 * channel index that maps to a session handle, and each session has a repository in
 * _repositoryManager that holds its connect info and the last replies. Requests are built by
 * AdminClientPacketAnalyzer and sent on the main queue. Receive slots store each reply in the
 * repository under the mutex for its kind of data, release that mutex, and then forward the event
 * to the owning Marlix_AdminClient with the site number. _connectionMutex guards the repository
 * manager and the session lifecycle. A session that ends with reason 3 may be re-established on
 * the same channel by the reconnect timer. File transfers go to _transfers, which reports back
 * through the report* methods.
 */
#include "DeviceClient/Marlix_AdminClientFacade.h"

#include "DeviceClient/AdminClientPacketAnalyzer.h"
#include "DeviceClient/LegacyEventLogAck.h"
#include "DeviceClient/LegacyStatusConversion.h"
#include "DeviceClient/LogFormat.h"
#include "DeviceClient/MalformedPacketException.h"
#include "DeviceClient/Marlix_AdminClient.h"
#include "DeviceClient/RemoteSiteInfo.h"
#include "DeviceModel/ZelProductInfo_VideoServer.h"
#include "Quarn/Ostrel/ChannelHandleMap.h"
#include "Quarn/Ostrel/InvalidHandleException.h"
#include "ZelFoundation/ZelMutexGuard.h"

#include <array>
#include <cstring>

namespace Tavo {

namespace detail {

// Builds the select dispatcher that all of the facade's sessions run on, sized for maxSessions and
// given the facade's main and control queue capacities. The facade's constructor passes
// _ownedDispatcher.get() to AdminClientFacade, so this holder must be fully constructed before
// that base is.
AdminDispatcherHolder::AdminDispatcherHolder(i32 maxSessions)
    : _ownedDispatcher(std::make_unique<SelectDispatcher>(maxSessions, 0, u"Admin client",
        Marlix_AdminClientFacade::kMainQueueCapacity, Marlix_AdminClientFacade::kControlQueueCapacity))
{
}

} // namespace detail

namespace {

// Holds every data mutex (in one fixed order) while a new session takes a repository, so that
// no reader or receive slot sees it half reset.
class AllDataMutexes {
public:
    // Locks in array order. Both call sites pass the same order, so two of these guards can never
    // deadlock each other.
    explicit AllDataMutexes(std::array<ZelMutex*, 11> mutexes)
        : _mutexes(mutexes)
    {
        for (ZelMutex* m : _mutexes)
            m->lock();
    }
    AllDataMutexes(const AllDataMutexes&) = delete;
    AllDataMutexes& operator=(const AllDataMutexes&) = delete;
    // Unlocks in the reverse of the locking order.
    ~AllDataMutexes()
    {
        for (auto it = _mutexes.rbegin(); it != _mutexes.rend(); ++it)
            (*it)->unlock();
    }

private:
    // The array type fixes the count at eleven: every data mutex the receive slots and readers
    // use.
    std::array<ZelMutex*, 11> _mutexes;
};

// A null pointer gives an empty span whatever length says, so a stale length is never read as
// bytes.
std::span<const u8> bytesOf(const u8* data, u32 length)
{
    return data == nullptr ? std::span<const u8>() : std::span<const u8>(data, length);
}

// A log page that announces more records than it carries comes from a device that cannot be
// trusted with the rest of the fetch: the session ends, as it does for a header too short to read.
void requireAnnouncedRecords(std::span<const u8> payload, i32 kind, LogReply reply, const char16_t* operation)
{
    // Runs before anything is stored. A rejected page therefore leaves the repository and the
    // owner handles as they were.
    if (announcedLogRecords(payload, kind, reply) > storedLogRecords(payload.size(), reply))
        throw MalformedPacketException(operation);
}

} // namespace

// The two owner arrays hold one slot per channel and start at INVALID_HANDLE. No log record is
// readable on any site until storeLogPage marks it.
Marlix_AdminClientFacade::Marlix_AdminClientFacade(Marlix_AdminClient* owner, i32 maxSessions,
    i32 idleTimeoutMs, AdminAnalyzerCache::Factory factory, u64 assemblyCap)
    : detail::AdminDispatcherHolder(maxSessions)
    , AdminClientFacade(maxSessions, _ownedDispatcher.get(), idleTimeoutMs, std::move(factory))
    , _owner(owner)
    , _maxSessions(maxSessions)
    , _repositoryManager(maxSessions, assemblyCap)
    , _systemLogOwner(static_cast<std::size_t>(maxSessions), ChannelHandleMap::INVALID_HANDLE)
    , _eventLogOwner(static_cast<std::size_t>(maxSessions), ChannelHandleMap::INVALID_HANDLE)
{
}

// Closing here means a facade destroyed while open still cancels its reconnect timers before the
// repositories are released.
Marlix_AdminClientFacade::~Marlix_AdminClientFacade()
{
    close();
}

// The repositories exist before the base opens, because receive slots look them up as soon as
// sessions can run. If the open fails, the base close and the release undo the partial open and
// leave the facade as it was.
bool Marlix_AdminClientFacade::open()
{
    _repositoryManager.allocate();
    if (!ClientFacade::open()) {
        ClientFacade::close();
        _repositoryManager.release();
        return false;
    }
    // Reconnects are keyed by site (start is called with the site as slot index), so the timer
    // needs at least one slot per channel. This gives it _maxSessions plus four.
    _reconnectTimer.init(this, &Marlix_AdminClientFacade::reconnect, static_cast<u32>(_maxSessions) + 4);
    // Set last: onSessionClosed arms a reconnect only while this flag is set, and by then the
    // timer is initialized.
    _isOpen.store(true);
    return true;
}

void Marlix_AdminClientFacade::close()
{
    {
        // A session end tests the flag and arms its reconnect under this mutex: once the flag is
        // clear, no reconnect is armed that the cancel below would miss.
        ZelMutexGuard guard(&_connectionMutex);
        _isOpen.store(false);
    }
    // A running reconnect takes the connection-state mutex: none is held while waiting for it.
    _reconnectTimer.cancelAll(true);
    // Runs after the timers are cancelled, so no reconnect can open a channel on a base that is
    // already closed.
    ClientFacade::close();
    // Runs last, once no session callback or timer callback can still reach a repository.
    _repositoryManager.release();
}

// Site and handle.

std::optional<i32> Marlix_AdminClientFacade::handleOfSite(i32 site)
{
    // A negative site is rejected before the handle map is touched.
    if (site < 0)
        return std::nullopt;
    i32 handle = ChannelHandleMap::INVALID_HANDLE;
    i32 channel = ChannelHandleMap::INVALID_HANDLE;
    {
        ZelMutexGuard guard(&mutex());
        // Looks up site to handle, then handle back to channel, in one lock. Whatever the map
        // returns is accepted only when that channel lies in 0.._maxSessions-1.
        handle = _handleMap.handle(site);
        channel = _handleMap.channel(handle);
    }
    // For example, with _maxSessions 8, a lookup that yields channel 8 or a negative channel
    // returns nullopt, and the request that asked for it answers false.
    if (channel < 0 || channel >= _maxSessions)
        return std::nullopt;
    return handle;
}

// The channel index is the site number the owner sees. Callers forward an event only when the
// result is 0 or more.
i32 Marlix_AdminClientFacade::siteOf(i32 handle)
{
    ZelMutexGuard guard(&mutex());
    return _handleMap.channel(handle);
}

// The pointer is used after the guard is released. It stays valid because repositories are
// released only in close, after sessions and timers have stopped.
Marlix_AdminClientRepository* Marlix_AdminClientFacade::findRepository(i32 handle)
{
    ZelMutexGuard guard(&_connectionMutex);
    return _repositoryManager.find(handle);
}

// Peer version info is written under _connectionMutex in onSessionConnected, so it is read under
// the same mutex.
VersionInfo Marlix_AdminClientFacade::peerVersionOf(Marlix_AdminClientRepository& repository)
{
    ZelMutexGuard guard(&_connectionMutex);
    return repository.peerVersionInfo();
}

template <class Build>
bool Marlix_AdminClientFacade::request(i32 site, const char16_t* operation, Build build)
{
    // An unknown site answers false before anything is built.
    const std::optional<i32> handle = handleOfSite(site);
    if (!handle)
        return false;
    try {
        // Any exception from building or sending becomes false here.
        sendBuilt<AdminClientPacketAnalyzer>(*handle, operation, kMainQueue, build);
        return true;
    } catch (...) {
        // Nothing went out and nothing is reported; the work-packet lock is already free.
        return false;
    }
}

template <class Build>
void Marlix_AdminClientFacade::sendOnHandle(i32 handle, const char16_t* operation, Build build)
{
    // Unlike request, this lets exceptions reach the receive slot or transfer code that called it.
    sendBuilt<AdminClientPacketAnalyzer>(handle, operation, kMainQueue, build);
}

// Sessions.

i32 Marlix_AdminClientFacade::connect(const RemoteSiteInfo& site, i32 userData)
{
    // The watch port takes precedence over the alternate port, which takes precedence over the
    // admin port. For example, with _useWatchPort 0 and _useAlternatePort 1, port becomes
    // _alternatePort. The cast below keeps only the low 16 bits.
    u32 port = site._adminPort;
    if (site._useWatchPort != 0)
        port = site._watchPort;
    else if (site._useAlternatePort != 0)
        port = site._alternatePort;
    const ConnectInfo info(site._host, static_cast<u16>(port), site._user, site._password, site._versionInfo,
        0, 0, site._connectOption, site._useAlternatePort, 0);
    // A host name may take seconds to look up, and the receive slots of every site take the
    // connection-state mutex: it is looked up first.
    const SocketAddress address = resolveAddress(info);
    // Held from the base connect through the repository setup, so a session close or a reconnect
    // of the same channel cannot interleave with it.
    ZelMutexGuard guard(&_connectionMutex);
    const i32 handle = ClientFacade::connect(info, address, userData);
    // -1 means no channel was taken; no repository or owner slot is touched.
    if (handle == -1)
        return -1;
    const i32 index = siteOf(handle);
    {
        AllDataMutexes all({&_logInfoMutex, &_systemLogMutex, &_eventLogMutex, &_statusMutex, &_reply102Mutex,
            &_reply134Mutex, &_setupInfoMutex, &_fileRequestMutex, &_configurationMutex, &_modifyResultMutex,
            &_sessionStateMutex});
        // Only a fresh session gets the connect info. A reconnect reads it back from the
        // repository later.
        if (_repositoryManager.beginSession(handle, index))
            _repositoryManager.find(handle)->setConnectInfo(info);
        // Clears this channel's log owners, so records left by an earlier session on the channel
        // stop being readable.
        forgetLogs(index);
    }
    return index;
}

void Marlix_AdminClientFacade::disconnect(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    // Sites that are unknown, already released, or already closing are skipped. Each of these
    // checks resolves the site to a handle again.
    if (!handle || isClosed(site) || isClosing(site))
        return;
    try {
        // The false argument is passed through to CommonFacade::disconnect unchanged.
        CommonFacade::disconnect(*handle, false);
    } catch (const InvalidHandleException&) {
        // The session ended meanwhile.
    }
}

bool Marlix_AdminClientFacade::sessionStateIs(i32 site, SessionState state)
{
    const std::optional<i32> handle = handleOfSite(site);
    // A site with no handle counts as Released. isClosed is therefore true for an unknown or
    // negative site, and isConnected and isClosing are false.
    if (!handle)
        return state == SessionState::Released;
    ZelMutexGuard guard(&_sessionStateMutex);
    return sessionState(*handle) == state;
}

bool Marlix_AdminClientFacade::isConnected(i32 site)
{
    return sessionStateIs(site, SessionState::Connected);
}

bool Marlix_AdminClientFacade::isClosing(i32 site)
{
    return sessionStateIs(site, SessionState::Closing);
}

bool Marlix_AdminClientFacade::isClosed(i32 site)
{
    return sessionStateIs(site, SessionState::Released);
}

// Requests.

std::optional<u32> Marlix_AdminClientFacade::toDeviceTime(std::time_t t)
{
    // Packs local time into 32 bits: year offset in bits 0-5, month 6-9, day 10-14, hour 15-19,
    // minute 20-25, second 26-31. For example, 2024-03-05 10:20:30 gives year (124+28)%64 = 24,
    // and the result is 24 | 3<<6 | 5<<10 | 10<<15 | 20<<20 | 30<<26 = 2034570456.
    std::tm local {};
    if (localtime_r(&t, &local) == nullptr)
        return std::nullopt;
    const i32 year = local.tm_year + 1900;
    // The year field holds 2000-2063; the devices read 0-33 as 2000-2033 and 34-63 as 1970-1999.
    if (year < 1970 || year > 2033)
        return std::nullopt;
    // 1970 maps to (70+28)%64 = 34 and 2033 to (133+28)%64 = 33. This matches the range check
    // above.
    const u32 y = static_cast<u32>(local.tm_year + 28) % 64;
    return y | (static_cast<u32>(local.tm_mon + 1) << 6) | (static_cast<u32>(local.tm_mday) << 10)
        | (static_cast<u32>(local.tm_hour) << 15) | (static_cast<u32>(local.tm_min) << 20)
        | (static_cast<u32>(local.tm_sec) << 26);
}

std::optional<u32> Marlix_AdminClientFacade::requestTime(std::time_t t)
{
    // -1 and 0 pass through as all ones and zero without any conversion. Any other negative time
    // rejects the whole request.
    if (t == -1)
        return 0xFFFFFFFFu;
    if (t == 0)
        return 0u;
    if (t < 0)
        return std::nullopt;
    return toDeviceTime(t);
}

bool Marlix_AdminClientFacade::requestStatus(i32 site)
{
    return request(site, u"Marlix_AdminClientFacade::requestStatus",
        [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildStatusRequest(p); });
}

bool Marlix_AdminClientFacade::requestLogInfo(i32 site, u8 flag)
{
    const std::optional<i32> handle = handleOfSite(site);
    if (!handle)
        return false;
    // The repository's log is reset under _logInfoMutex before the request goes out. It stays
    // reset even if the send below fails. A peer of type below 10 loses its event log; any other
    // type loses its system log.
    if (Marlix_AdminClientRepository* repository = findRepository(*handle)) {
        const i32 type = peerVersionOf(*repository)._type;
        ZelMutexGuard guard(&_logInfoMutex);
        if (type < 10)
            repository->resetEventLog();
        else
            repository->resetSystemLog();
    }
    // The flag goes out only to a peer whose product info is a ZelProductInfo_VideoServer with
    // _tag15 other than 5. Every other peer, including one with no product info, gets 0.
    u8 sent = 0;
    const auto product = CommonFacade::peerProductInfo(*handle);
    if (const auto* server = dynamic_cast<const ZelProductInfo_VideoServer*>(product.get()))
        if (server->_remoteAdminCaps._tag15 != 5)
            sent = flag;
    return request(site, u"Marlix_AdminClientFacade::requestLogInfo",
        [sent](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildLogInfoRequest(p, sent); });
}

bool Marlix_AdminClientFacade::requestLogInfoDefault(i32 site)
{
    return requestLogInfo(site, 0);
}

bool Marlix_AdminClientFacade::requestSystemLog(
    i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag)
{
    const std::optional<u32> f = requestTime(from);
    const std::optional<u32> t = requestTime(to);
    // A time that cannot be converted, such as a year outside 1970-2033, fails the request with
    // nothing sent.
    if (!f || !t)
        return false;
    return request(
        site, u"Marlix_AdminClientFacade::requestSystemLog", [&](AdminClientPacketAnalyzer& a, Packet& p) {
            return a.buildSystemLogRequest(p, *f, *t, valueA, valueB, flag);
        });
}

bool Marlix_AdminClientFacade::requestEventLog(i32 site, std::time_t from, std::time_t to, u32 valueA,
    u32 valueB, u32 flag, const u16* types, u32 typeCount)
{
    const std::optional<u32> f = requestTime(from);
    const std::optional<u32> t = requestTime(to);
    // The type archive's count is 16 bits wide; a list without its types is no list.
    if (!f || !t || typeCount > 0xFFFF || (typeCount != 0 && types == nullptr))
        return false;
    return request(
        site, u"Marlix_AdminClientFacade::requestEventLog", [&](AdminClientPacketAnalyzer& a, Packet& p) {
            return a.buildEventLogRequest(p, *f, *t, valueA, valueB, flag, types, typeCount);
        });
}

// Readers and queries.

// Called once per record: one lock. The owner handle stands for the site's session (set when its
// reply is stored, cleared when the session ends or the channel is taken again).
bool Marlix_AdminClientFacade::getSystemLogRecord(i32 site, u32 index, SystemLogRecord& record)
{
    // The range check comes before the owner array is indexed, so a negative or too-large site
    // never reads out of bounds.
    if (site < 0 || site >= _maxSessions)
        return false;
    ZelMutexGuard guard(&_systemLogMutex);
    Marlix_AdminClientRepository* repository = _repositoryManager.at(site);
    // The owner check runs before the record is read. A channel whose logs were forgotten answers
    // false even though its repository still holds data.
    return repository != nullptr
        && _systemLogOwner[static_cast<std::size_t>(site)] != ChannelHandleMap::INVALID_HANDLE
        && repository->systemLogRecord(index, record);
}

bool Marlix_AdminClientFacade::getEventLogRecord(i32 site, u32 index, EventLogRecord& record)
{
    if (site < 0 || site >= _maxSessions)
        return false;
    ZelMutexGuard guard(&_eventLogMutex);
    Marlix_AdminClientRepository* repository = _repositoryManager.at(site);
    return repository != nullptr
        && _eventLogOwner[static_cast<std::size_t>(site)] != ChannelHandleMap::INVALID_HANDLE
        && repository->eventLogRecord(index, record);
}

void Marlix_AdminClientFacade::forgetLogs(i32 site)
{
    // A site of -1, as indexOf gives for an unknown handle, is ignored.
    if (site < 0 || site >= _maxSessions)
        return;
    {
        // The two log mutexes are taken one after the other, never together.
        ZelMutexGuard guard(&_systemLogMutex);
        _systemLogOwner[static_cast<std::size_t>(site)] = ChannelHandleMap::INVALID_HANDLE;
    }
    ZelMutexGuard guard(&_eventLogMutex);
    _eventLogOwner[static_cast<std::size_t>(site)] = ChannelHandleMap::INVALID_HANDLE;
}

std::shared_ptr<const ZelRemoteStatus> Marlix_AdminClientFacade::remoteStatus(i32 site)
{
    if (!handleOfSite(site))
        return nullptr;
    // isConnected takes _sessionStateMutex while _statusMutex is held. This keeps _statusMutex
    // before _sessionStateMutex, the order AllDataMutexes also uses.
    ZelMutexGuard guard(&_statusMutex);
    Marlix_AdminClientRepository* repository = _repositoryManager.at(site);
    if (!isConnected(site) || repository == nullptr)
        return nullptr;
    return repository->remoteStatus();
}

VersionInfo Marlix_AdminClientFacade::deviceVersionInfo(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    // Falls back to _ownVersionInfo when the site has no handle or its repository is gone.
    if (handle) {
        ZelMutexGuard guard(&_connectionMutex);
        if (Marlix_AdminClientRepository* repository = _repositoryManager.find(*handle))
            return repository->peerVersionInfo();
    }
    return _ownVersionInfo;
}

std::shared_ptr<const ZelProductInfo> Marlix_AdminClientFacade::peerProductInfo(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle ? CommonFacade::peerProductInfo(*handle) : nullptr;
}

std::optional<ServerNetworkInfo> Marlix_AdminClientFacade::peerNetworkInfo(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle ? CommonFacade::peerNetworkInfo(*handle) : std::nullopt;
}

std::optional<ConnectInfo> Marlix_AdminClientFacade::connectInfoOf(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    if (!handle)
        return std::nullopt;
    // The returned ConnectInfo includes the password.
    return sessionConnectInfo(*handle);
}

std::shared_ptr<const ZelRemoteStatus> Marlix_AdminClientFacade::peerRemoteStatus(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle ? CommonFacade::peerRemoteStatus(*handle) : nullptr;
}

i32 Marlix_AdminClientFacade::logFormatOf(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    if (!handle)
        return -1;
    // -1 also covers a live handle whose repository has already been cleared.
    ZelMutexGuard guard(&_connectionMutex);
    Marlix_AdminClientRepository* repository = _repositoryManager.find(*handle);
    return repository != nullptr ? repository->logFormat() : -1;
}

// Session hooks.

void Marlix_AdminClientFacade::onSessionConnected(i32 handle, i32 userData)
{
    i32 site = -1;
    {
        // The peer version is copied into the repository under the mutex, before the owner is
        // told. A listener that reads deviceVersionInfo from the notification sees the peer's
        // version.
        ZelMutexGuard guard(&_connectionMutex);
        site = siteOf(handle);
        if (Marlix_AdminClientRepository* repository = _repositoryManager.find(handle))
            repository->setPeerVersionInfo(CommonFacade::peerVersionInfo(handle));
    }
    // The notification runs after the mutex is released, so the listener may call back into the
    // facade.
    if (site >= 0)
        _owner->notifyConnected(site, userData);
}

void Marlix_AdminClientFacade::onSessionClosed(i32 handle, i32 reason, i32 userData)
{
    // Transfers on the handle are told first, before the repository lookups below.
    _transfers.onSessionClosed(handle);
    i32 site = -1;
    {
        ZelMutexGuard guard(&_connectionMutex);
        // The index is taken before clearKey at the end, which would make it unknown.
        site = _repositoryManager.indexOf(handle);
        Marlix_AdminClientRepository* repository = _repositoryManager.find(handle);
        if (reason == 3 && repository != nullptr) {
            // The listener is asked with the mutex held: it may connect or disconnect from there.
            VersionInfo next;
            // Only reason 3 with a surviving repository is offered for a reconnect. If the owner
            // accepts, the new version info and the session's user data are kept in the repository
            // for reconnect to read.
            if (_owner->askReconnect(site, repository->connectInfo().versionInfo(), next)) {
                repository->connectInfo().setVersionInfo(next);
                repository->setUserData(userData);
                if (reserveChannel(site)) {
                    // On a successful start the method returns here: no disconnected event is
                    // sent, and the repository key is kept for the timer. If the facade is closing
                    // or the timer cannot start, the channel reservation is undone and the close
                    // is reported like any other.
                    if (_isOpen.load()
                        && _reconnectTimer.start(static_cast<u32>(site), kReconnectDelayMs, true))
                        return;
                    releaseChannel(site);
                }
            }
        }
        // Outside reason 3, the stored user data is zeroed.
        if (reason != 3 && repository != nullptr)
            repository->setUserData(0);
    }
    if (site >= 0)
        _owner->notifyDisconnected(site, reason, userData);
    // The key and the log owners are dropped only after the listener has heard of the close, and
    // under the mutex again.
    ZelMutexGuard guard(&_connectionMutex);
    _repositoryManager.clearKey(handle);
    forgetLogs(site);
}

void Marlix_AdminClientFacade::reconnect(u32 slotIndex, std::atomic<bool>*)
{
    // The timer slot index is the site. onSessionClosed started it with the site.
    const i32 site = static_cast<i32>(slotIndex);
    i32 key = 0;
    i32 userData = 0;
    try {
        ConnectInfo info;
        {
            ZelMutexGuard guard(&_connectionMutex);
            // If the repository was cleared meanwhile, the reserved channel is freed and nothing
            // is reported.
            key = _repositoryManager.keyAt(site);
            Marlix_AdminClientRepository* repository = _repositoryManager.find(key);
            if (repository == nullptr) {
                releaseChannel(site);
                return;
            }
            info = repository->connectInfo();
            userData = repository->userData();
        }
        // Looked up outside the mutex, as in connect; the channel stays reserved meanwhile, and a
        // close waits for this callback before it releases the repositories.
        const SocketAddress address = resolveAddress(info);
        ZelMutexGuard guard(&_connectionMutex);
        // The reservation is freed just before connectOnChannel takes the channel. The connect
        // runs only if the facade is still open and the repository key survived the lookup.
        releaseChannel(site);
        if (_isOpen.load() && _repositoryManager.find(key) != nullptr) {
            const i32 handle = connectOnChannel(info, address, site, userData);
            if (handle != -1) {
                // The new session keeps the connect info and user data of the old one.
                AllDataMutexes all({&_logInfoMutex, &_systemLogMutex, &_eventLogMutex, &_statusMutex,
                    &_reply102Mutex, &_reply134Mutex, &_setupInfoMutex, &_fileRequestMutex,
                    &_configurationMutex, &_modifyResultMutex, &_sessionStateMutex});
                // As in connect, the repository is reset for the new session under every data
                // mutex, and the old logs stop being readable.
                _repositoryManager.beginSession(handle, site);
                forgetLogs(site);
                return;
            }
        }
    } catch (...) {
        // Ends below like any failed reconnect.
    }
    // Reached when the connect returned -1, the facade closed, the repository vanished, or an
    // exception was thrown.
    abandonReconnect(site, key, userData);
}

void Marlix_AdminClientFacade::abandonReconnect(i32 site, i32 key, i32 userData)
{
    try {
        {
            // The channel, the key and the log owners are cleaned up under the mutex. The listener
            // is then told of a reason-3 disconnect with the old user data, outside the mutex.
            ZelMutexGuard guard(&_connectionMutex);
            releaseChannel(site);
            _repositoryManager.clearKey(key);
            forgetLogs(site);
        }
        _owner->notifyDisconnected(site, 3, userData);
    } catch (...) {
        // The timer thread must not end on a listener's exception.
    }
}

// Receive slots of the current protocol.

void Marlix_AdminClientFacade::onReceive129(i32 handle)
{
    // siteOf gives -1 once the handle no longer maps to a channel. The event is then dropped;
    // every receive slot follows this rule.
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket129(site);
}

void Marlix_AdminClientFacade::onReceive134(i32 handle, const u32 (&values)[3])
{
    // Slots that store data drop the event entirely when the session has no repository. The data
    // is stored under the mutex for its kind, and the owner is notified only after that mutex is
    // released.
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    {
        ZelMutexGuard guard(&_reply134Mutex);
        repository->setValues134({values[0], values[1], values[2]});
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket134(site);
}

void Marlix_AdminClientFacade::onReceiveConfiguration(i32 handle, ConfigurationSet& set)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    {
        ZelMutexGuard guard(&_configurationMutex);
        repository->setConfiguration(set);
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->notifyConfiguration(site, set);
}

void Marlix_AdminClientFacade::onReceiveConfigurationModifyResult(
    i32 handle, ConfigurationModifyResult& result)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    {
        ZelMutexGuard guard(&_modifyResultMutex);
        repository->setModifyResult(result);
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->notifyConfigurationModifyResult(site, result);
}

void Marlix_AdminClientFacade::onResponseFileList(
    i32 handle, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* bytes)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onFileList(site, name, list, length, bytes);
}

void Marlix_AdminClientFacade::onFileError(
    i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onFileError(site, name, code, length, bytes);
}

void Marlix_AdminClientFacade::onResponseDeleteFileResult(
    i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onDeleteFileResult(site, name, code, length, bytes);
}

void Marlix_AdminClientFacade::onReceive253(i32 handle, u32 a, u8 b, Packet* rest)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket253(site, a, b, rest);
}

void Marlix_AdminClientFacade::onReceive255(i32 handle, u32 a, u8 b)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket255(site, a, b);
}

void Marlix_AdminClientFacade::onReceive257(i32 handle, u8 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket257(site, value);
}

void Marlix_AdminClientFacade::onReceive265(i32 handle, u32 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket265(site, value);
}

void Marlix_AdminClientFacade::onReceive321(i32 handle, u8 value, const std::vector<ZelUPnPPortSet>& portSets,
    const std::vector<ZelUPnPPortInquiry>& inquiries)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket321(site, value, portSets, inquiries);
}

// Receive slots of the older protocol.

void Marlix_AdminClientFacade::onReceiveStatus(i32 handle, std::shared_ptr<const ZelRemoteStatus> status)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    {
        ZelMutexGuard guard(&_statusMutex);
        repository->setRemoteStatus(std::move(status));
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onRemoteStatus(site);
}

// With product info, the conversion may also yield updated product info. Without it, the peer
// version drives the conversion.
void Marlix_AdminClientFacade::onReceiveLegacyStatus(i32 handle, const u8* data, u32 length)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    const std::shared_ptr<const ZelProductInfo> product = CommonFacade::peerProductInfo(handle);
    const VersionInfo version = peerVersionOf(*repository);
    std::shared_ptr<const ZelProductInfo> updated;
    {
        ZelMutexGuard guard(&_statusMutex);
        std::unique_ptr<ZelRemoteStatus> status = product
            ? convertLegacyStatus(*product, data, length, &updated)
            : convertLegacyStatus(version, data, length);
        // A status that cannot be converted stores nothing and forwards nothing.
        if (!status)
            return;
        repository->setRemoteStatus(std::shared_ptr<const ZelRemoteStatus>(std::move(status)));
    }
    // The device's own counts: readers of the session's product info see them from now on.
    if (updated != nullptr)
        onPeerProductInfoUpdated(handle, std::move(updated));
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onRemoteStatus(site);
}

void Marlix_AdminClientFacade::onPeerProductInfoUpdated(
    i32 handle, std::shared_ptr<const ZelProductInfo> productInfo)
{
    // Replaces the session's product info. peerProductInfo calls made after this see the new
    // object.
    CommonFacade::setPeerProductInfo(handle, std::move(productInfo));
}

void Marlix_AdminClientFacade::onReceive102(i32 handle, const u8* data, u32 length)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    {
        ZelMutexGuard guard(&_reply102Mutex);
        repository->setReply102(bytesOf(data, length));
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket102(site);
}

void Marlix_AdminClientFacade::onReceiveLogInfo(i32 handle, const u8* data, u32 length)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    {
        ZelMutexGuard guard(&_logInfoMutex);
        repository->setLogInfo(bytesOf(data, length));
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->notifyLogInfo(site, length);
}

void Marlix_AdminClientFacade::onReceiveSystemLogPart(i32 handle, const u8* data, u32 length, u32)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    PartAssembly::Result result;
    i32 progress = 0;
    {
        // The part and the progress are read in one lock, so the progress matches the part just
        // appended.
        ZelMutexGuard guard(&_logInfoMutex);
        result = repository->appendSystemLogPart(bytesOf(data, length));
        progress = repository->systemLogProgress();
    }
    const i32 site = siteOf(handle);
    // The last part produces a log-info event with the assembled total and no ack. Any earlier
    // part produces a progress event and an ack that asks for the next part. An exception from
    // that send reaches the caller.
    if (result.complete) {
        if (site >= 0)
            _owner->notifyLogInfo(site, static_cast<u32>(result.total));
        return;
    }
    if (site >= 0)
        _owner->onSystemLogProgress(site, progress);
    sendOnHandle(handle, u"Marlix_AdminClientFacade::onReceiveSystemLogPart",
        [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildSystemLogPartAck(p); });
}

void Marlix_AdminClientFacade::onReceiveEventLogPart(i32 handle, const u8* data, u32 length, u32)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    PartAssembly::Result result;
    {
        ZelMutexGuard guard(&_logInfoMutex);
        result = repository->appendEventLogPart(bytesOf(data, length));
    }
    const i32 site = siteOf(handle);
    // Unlike the system log, the ack below is sent for every part, the last one included. The peer
    // type and the last flag select how it is built.
    if (result.complete && site >= 0)
        _owner->onEventLogComplete(site, static_cast<u32>(result.total));
    const i32 type = peerVersionOf(*repository)._type;
    const bool last = result.complete;
    sendOnHandle(handle, u"Marlix_AdminClientFacade::onReceiveEventLogPart",
        [type, last](
            AdminClientPacketAnalyzer& a, Packet& p) { return buildLegacyEventLogAck(a, p, type, last); });
}

void Marlix_AdminClientFacade::onReceive136(i32 handle, const u32* value, u32 extra)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    // A null value stores nothing, but the event is still forwarded with extra.
    if (value != nullptr) {
        ZelMutexGuard guard(&_logInfoMutex);
        // Stores the four bytes of the value as they lie in memory.
        repository->setValue136(std::span<const u8>(reinterpret_cast<const u8*>(value), sizeof(u32)));
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket136(site, extra);
}

void Marlix_AdminClientFacade::onReceive137(i32 handle, const u8* data, u32 length)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    {
        ZelMutexGuard guard(&_logInfoMutex);
        repository->setReply137(bytesOf(data, length));
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket137(site);
}

void Marlix_AdminClientFacade::onReceive138(i32 handle, u32 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket138(site, value);
}

void Marlix_AdminClientFacade::onReceive127(i32 handle)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket127(site);
}

std::optional<LogReplyHeader> Marlix_AdminClientFacade::storeLogPage(
    i32 handle, std::span<const u8> page, LogReply reply, const char16_t* operation)
{
    Marlix_AdminClientRepository* repository = nullptr;
    i32 index = -1;
    {
        // The repository and its index are read together under the mutex. A handle whose key was
        // cleared yields nullopt, and the slot forwards nothing.
        ZelMutexGuard guard(&_connectionMutex);
        repository = _repositoryManager.find(handle);
        index = _repositoryManager.indexOf(handle);
    }
    if (repository == nullptr || index < 0)
        return std::nullopt;
    const VersionInfo version = peerVersionOf(*repository);
    // The format kind depends on both the peer's type and its model.
    const i32 kind = logFormatKind(version._type, version._model);
    requireAnnouncedRecords(page, kind, reply, operation);
    const bool system = reply == LogReply::System;
    // Locks _systemLogMutex for a system page and _eventLogMutex for an event page, the same
    // mutexes the record readers take.
    ZelMutexGuard guard(system ? &_systemLogMutex : &_eventLogMutex);
    const LogReplyHeader header
        = system ? repository->storeSystemLog(page, kind) : repository->storeEventLog(page, kind);
    (system ? _systemLogOwner : _eventLogOwner)[static_cast<std::size_t>(index)] = handle;
    return header;
}

void Marlix_AdminClientFacade::onReceiveSystemLog(i32 handle, const u8* data, u32 length)
{
    const std::optional<LogReplyHeader> header = storeLogPage(
        handle, bytesOf(data, length), LogReply::System, u"Marlix_AdminClientFacade::onReceiveSystemLog");
    if (!header)
        return;
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onSystemLogs(site, header->first, header->count);
}

void Marlix_AdminClientFacade::onReceiveEventLog(i32 handle, const u8* data, u32 length)
{
    const std::optional<LogReplyHeader> header = storeLogPage(
        handle, bytesOf(data, length), LogReply::Event, u"Marlix_AdminClientFacade::onReceiveEventLog");
    if (!header)
        return;
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onEventLogs(site, header->first, header->count);
}

void Marlix_AdminClientFacade::onReceive125(i32 handle)
{
    // Packets 125, 1205 and 124 all reach the owner as onNotice and differ only in the code
    // passed.
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onNotice(site, 21);
}

void Marlix_AdminClientFacade::onReceive1205(i32 handle)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onNotice(site, 20);
}

void Marlix_AdminClientFacade::onReceive126(i32 handle)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket126(site);
}

void Marlix_AdminClientFacade::onReceive124(i32 handle)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onNotice(site, 22);
}

void Marlix_AdminClientFacade::onReceive149(
    i32 handle, bool flag, i32 value, const LegacySetup::ExtraInfo& extraInfo)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket149(site, flag, value, extraInfo);
}

void Marlix_AdminClientFacade::onReceiveRegistryTree(
    i32 handle, const ZelRegistryTree& first, const ZelRegistryTree& second)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onRegistryTree(site, first, second);
}

void Marlix_AdminClientFacade::onSlot64(i32 handle, i32 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onSlot22(site, value);
}

void Marlix_AdminClientFacade::onStatusUpdated(i32 handle)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onStatusUpdated(site);
}

void Marlix_AdminClientFacade::onSlot66(i32 handle, i32 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onSlot24(site, value);
}

void Marlix_AdminClientFacade::onReceiveRegistryPart(i32 handle, const u8* data, u32 length)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    PartAssembly::Result result;
    {
        // Registry parts share _systemLogMutex with the system log pages, and debug log parts
        // share _eventLogMutex with the event log.
        ZelMutexGuard guard(&_systemLogMutex);
        result = repository->appendRegistryPart(bytesOf(data, length));
    }
    // On completion the owner gets the total and no further part is asked for. Otherwise the next
    // part is requested.
    if (result.complete) {
        if (const i32 site = siteOf(handle); site >= 0)
            _owner->onRegistryProgress(site, static_cast<u32>(result.total));
        return;
    }
    sendOnHandle(handle, u"Marlix_AdminClientFacade::onReceiveRegistryPart",
        [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildRegistryPartRequest(p); });
}

void Marlix_AdminClientFacade::onReceiveDebugLogPart(i32 handle, const u8* data, u32 length)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    PartAssembly::Result result;
    {
        ZelMutexGuard guard(&_eventLogMutex);
        result = repository->appendDebugLogPart(bytesOf(data, length));
    }
    if (result.complete) {
        if (const i32 site = siteOf(handle); site >= 0)
            _owner->onDebugLogProgress(site, static_cast<u32>(result.total));
        return;
    }
    sendOnHandle(handle, u"Marlix_AdminClientFacade::onReceiveDebugLogPart",
        [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildDebugLogPartRequest(p); });
}

void Marlix_AdminClientFacade::onReceive141(i32 handle, const u8* data, u32 length)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    PartAssembly::Result result;
    {
        ZelMutexGuard guard(&_logInfoMutex);
        result = repository->appendPart141(bytesOf(data, length));
    }
    // No reply is sent for packet 141. The owner hears of it only once the assembly is complete.
    if (result.complete)
        if (const i32 site = siteOf(handle); site >= 0)
            _owner->onPacket141(site, static_cast<u32>(result.total));
}

void Marlix_AdminClientFacade::onReceive144(i32 handle, u32 a, u32 b)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket144(site, a, b);
}

void Marlix_AdminClientFacade::onReceiveStatusExtension(i32 handle)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onStatusExtension(site);
}

void Marlix_AdminClientFacade::onReceive251(i32 handle, u32 a, u8 b)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket251(site, a, b);
}

void Marlix_AdminClientFacade::onReceive246(i32 handle)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onFileTransferState246(site);
}

void Marlix_AdminClientFacade::onReceive269(i32 handle, u32 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket269(site, value);
}

void Marlix_AdminClientFacade::onReceive291(i32 handle, u32 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket291(site, value);
}

void Marlix_AdminClientFacade::onReceive281(i32 handle, u32 count, const std::vector<Record281>& records)
{
    // The listener reads count records of 116 bytes: never more than were decoded.
    const u32 present = static_cast<u32>(std::min<std::size_t>(count, records.size()));
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket281(site, present, reinterpret_cast<const u8*>(records.data()));
}

void Marlix_AdminClientFacade::onReceive147(i32 handle, u32 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket147(site, value);
}

void Marlix_AdminClientFacade::onReceive315(i32 handle, u8 value)
{
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onPacket315(site, value);
}

void Marlix_AdminClientFacade::onReceiveDeviceInfo(i32 handle, const ZelDeviceInfo& deviceInfo)
{
    Marlix_AdminClientRepository* repository = findRepository(handle);
    if (repository == nullptr)
        return;
    {
        ZelMutexGuard guard(&_configurationMutex);
        repository->setDeviceInfo(deviceInfo);
    }
    if (const i32 site = siteOf(handle); site >= 0)
        _owner->onDeviceInfo(site, deviceInfo);
}

// Transfers.

bool Marlix_AdminClientFacade::startSetupTransfer(i32 site, const std::filesystem::path& folder)
{
    // Each transfer entry point resolves the site first. An unknown site answers false without
    // touching _transfers.
    const std::optional<i32> handle = handleOfSite(site);
    return handle && _transfers.startSetupTransfer(*handle, folder);
}

bool Marlix_AdminClientFacade::startUpgrade(i32 site, const std::filesystem::path& image)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle && _transfers.startUpgrade(*handle, image);
}

bool Marlix_AdminClientFacade::acceptPushedFiles(i32 site, const std::filesystem::path& folder)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle && _transfers.acceptPushedFiles(*handle, folder);
}

bool Marlix_AdminClientFacade::offerFile(i32 site, const std::filesystem::path& path, const ZelString& name)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle && _transfers.offerFile(*handle, path, name);
}

bool Marlix_AdminClientFacade::startLegacySend(i32 site, const std::filesystem::path& path)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle && _transfers.startLegacySend(*handle, path);
}

bool Marlix_AdminClientFacade::startLegacyReceive(i32 site, const std::filesystem::path& path)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle && _transfers.startLegacyReceive(*handle, path);
}

bool Marlix_AdminClientFacade::expectRegistryData(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle && _transfers.expectRegistryData(*handle);
}

bool Marlix_AdminClientFacade::expectDebugLog(i32 site)
{
    const std::optional<i32> handle = handleOfSite(site);
    return handle && _transfers.expectDebugLog(*handle);
}

void Marlix_AdminClientFacade::onUpgradeState(i32 handle, u32 state, u32 value)
{
    // From here on, incoming transfer packets are passed to _transfers by handle. _transfers
    // reports back through the report* methods with a site.
    _transfers.onUpgradeState(handle, state, value);
}

void Marlix_AdminClientFacade::onReceiveFile(
    i32 handle, const ZelString& name, u32 length, const u8* bytes, bool flag, u32 length2, const u8* bytes2)
{
    _transfers.onReceiveFile(handle, name, length, bytes, flag, length2, bytes2);
}

void Marlix_AdminClientFacade::onReceiveFileAck(
    i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    _transfers.onReceiveFileAck(handle, name, code, length, bytes);
}

void Marlix_AdminClientFacade::onUpgradeAck(i32 handle, u32 code)
{
    _transfers.onUpgradeAck(handle, code);
}

void Marlix_AdminClientFacade::onSetupVersionCheck(i32 handle, const LegacySetupVersionRecord& record)
{
    _transfers.onSetupVersionCheck(handle, record);
}

void Marlix_AdminClientFacade::onFileHeaderRequest(i32 handle, const LegacyFileRequestRecord& record)
{
    if (Marlix_AdminClientRepository* repository = findRepository(handle)) {
        // Precondition: record.bytes holds at least eight bytes. The first two u32 are copied in
        // host byte order before _transfers sees the request.
        u32 values[2];
        std::memcpy(values, record.bytes.data(), sizeof values);
        ZelMutexGuard guard(&_fileRequestMutex);
        repository->setFileRequestValues(values[0], values[1]);
    }
    _transfers.onFileHeaderRequest(handle, record);
}

void Marlix_AdminClientFacade::onFileBlockRequest(i32 handle, const LegacyFileRequestRecord& record)
{
    _transfers.onFileBlockRequest(handle, record);
}

void Marlix_AdminClientFacade::onFileBlockAck(i32 handle)
{
    _transfers.onFileBlockAck(handle);
}

void Marlix_AdminClientFacade::onFileDone(i32 handle)
{
    _transfers.onFileDone(handle);
}

void Marlix_AdminClientFacade::onTransferComplete(i32 handle)
{
    _transfers.onTransferComplete(handle);
}

void Marlix_AdminClientFacade::onReceiveRegistryData(i32 handle, const u8* data, u32 length)
{
    _transfers.onReceiveRegistryData(handle, data, length);
}

void Marlix_AdminClientFacade::onReceiveDebugLog(i32 handle, const u8* data, u32 length)
{
    _transfers.onReceiveDebugLog(handle, data, length);
}

void Marlix_AdminClientFacade::onReceiveFilePart(i32 handle, const u8* data, u32 length)
{
    _transfers.onReceiveFilePart(handle, data, length);
}

void Marlix_AdminClientFacade::onSendNextFileBlock(i32 handle)
{
    _transfers.onSendNextFileBlock(handle);
}

i32 Marlix_AdminClientFacade::siteOfHandle(i32 handle)
{
    // Gives the same channel lookup as siteOf, including -1 for a handle that no longer maps to a
    // channel.
    return siteOf(handle);
}

void Marlix_AdminClientFacade::storeSetupInfo(i32 handle, const u8* record, u32 length)
{
    // Dropped without any report when the session has no repository.
    if (Marlix_AdminClientRepository* repository = findRepository(handle)) {
        ZelMutexGuard guard(&_setupInfoMutex);
        repository->setSetupInfo(bytesOf(record, length));
    }
}

void Marlix_AdminClientFacade::sendSetupVersionQuery(i32 handle)
{
    // These send helpers use sendOnHandle, so a failed build or send throws to the transfer code
    // instead of returning false.
    sendOnHandle(handle, u"Marlix_AdminClientFacade::sendSetupVersionQuery",
        [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildPacket3003(p); });
}

void Marlix_AdminClientFacade::sendSetupStart(i32 handle)
{
    sendOnHandle(handle, u"Marlix_AdminClientFacade::sendSetupStart",
        [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildPacket3005(p); });
}

void Marlix_AdminClientFacade::sendSetupFileHeader(i32 handle, const u8* header, u32 length)
{
    sendOnHandle(handle, u"Marlix_AdminClientFacade::sendSetupFileHeader",
        [&](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildFileHeader(p, header, length); });
}

void Marlix_AdminClientFacade::sendSetupBlock(i32 handle, const u8* data, u32 length)
{
    sendOnHandle(handle, u"Marlix_AdminClientFacade::sendSetupBlock",
        [&](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildFileBlock(p, data, length); });
}

void Marlix_AdminClientFacade::sendSetupEnd(i32 handle)
{
    sendOnHandle(handle, u"Marlix_AdminClientFacade::sendSetupEnd",
        [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildEndOfFiles(p); });
}

void Marlix_AdminClientFacade::sendUpgradeBlock(i32 handle, u32 offset, u32 length, u8 last, const u8* data)
{
    sendOnHandle(
        handle, u"Marlix_AdminClientFacade::sendUpgradeBlock", [&](AdminClientPacketAnalyzer& a, Packet& p) {
            return a.buildUpgradeBlock(p, offset, length, last, data);
        });
}

void Marlix_AdminClientFacade::sendLegacyFileBlock(i32 handle, u32 length, const u8* data, bool done)
{
    sendOnHandle(handle, u"Marlix_AdminClientFacade::sendLegacyFileBlock",
        [&](AdminClientPacketAnalyzer& a, Packet& p) {
            // The done flag goes out as 1 or 0.
            return a.buildSendFileBlock(p, length, data, done ? 1 : 0);
        });
}

void Marlix_AdminClientFacade::sendLegacyPartRequest(i32 handle)
{
    sendOnHandle(handle, u"Marlix_AdminClientFacade::sendLegacyPartRequest",
        [](AdminClientPacketAnalyzer& a, Packet& p) { return a.buildNextReceivedFilePart(p); });
}

void Marlix_AdminClientFacade::sendFile(
    i32 handle, const ZelString& name, u32 length, const u8* data, bool last, u32 length2, const u8* data2)
{
    // File sends and acks go through ClientFacade directly, not through an analyzer build.
    ClientFacade::sendFile(handle, name, length, data, last, length2, data2);
}

void Marlix_AdminClientFacade::sendReceiveFileAck(
    i32 handle, const ZelString& name, i32 code, u32 length, const u8* data)
{
    ClientFacade::sendReceiveFileAck(handle, name, code, length, data);
}

void Marlix_AdminClientFacade::reportTransferResult(i32 site, i32 code)
{
    // Every report method drops a negative site, which siteOf gives for a handle that no longer
    // maps to a channel.
    if (site >= 0)
        _owner->onTransferResult(site, code);
}

void Marlix_AdminClientFacade::reportTransferProgress(i32 site, u64 done, u64 total)
{
    if (site >= 0)
        _owner->onTransferProgress(site, done, total);
}

void Marlix_AdminClientFacade::reportTransferDone(i32 site)
{
    if (site >= 0)
        _owner->onTransferDone(site);
}

void Marlix_AdminClientFacade::reportRegistryData(i32 site)
{
    if (site >= 0)
        _owner->onRegistryData(site);
}

void Marlix_AdminClientFacade::reportDebugLog(i32 site)
{
    if (site >= 0)
        _owner->onDebugLog(site);
}

void Marlix_AdminClientFacade::reportFile(i32 site, const ZelString& name, u32 length, const u8* data)
{
    if (site >= 0)
        _owner->onFile(site, name, length, data);
}

void Marlix_AdminClientFacade::reportReceiveFileAck(
    i32 site, const ZelString& name, i32 result, u32 length, const u8* data)
{
    if (site >= 0)
        _owner->onReceiveFileAck(site, name, result, length, data);
}

void Marlix_AdminClientFacade::reportFileError(
    i32 site, const ZelString& name, i32 code, u32 length, const u8* data)
{
    if (site >= 0)
        _owner->onFileError(site, name, code, length, data);
}

void Marlix_AdminClientFacade::reportFileTransferState(i32 site, i32 state)
{
    if (site < 0)
        return;
    // State 1 is reported as a completed received file with value 0. Every other state goes to
    // onFileTransferState unchanged.
    if (state == 1)
        _owner->onReceivedFileComplete(site, 0);
    else
        _owner->onFileTransferState(site, state);
}

void Marlix_AdminClientFacade::reportFileSendProgress(i32 site, i32 percent)
{
    if (site >= 0)
        _owner->onFileSendProgress(site, percent);
}

} // namespace Tavo
