/*
 * Fronts the admin side of the device client. It owns one facade behind an atomic pointer and an
 * optional callback server. Site operations reach the facade only while it is open; otherwise they
 * answer -1, false, null or nullopt. Reports coming back from the facade are forwarded to the
 * listener through gate, which drops them while the facade is absent or closed; callback events
 * are gated by the callback server's started flag instead. A map from site to RemoteSiteInfo,
 * filled by connect and guarded by its own mutex, answers siteInfo without the facade.
 */
#include "DeviceClient/Marlix_AdminClient.h"

#include "DeviceClient/ClientPacketAnalyzer.h"
#include "DeviceClient/Marlix_AdminClientFacade.h"
#include "DeviceClient/Marlix_CallbackServerFacade.h"
#include "DeviceClient/PartAssembly.h"
#include "ZelFoundation/ZelMutexGuard.h"

namespace Tavo {

// Each facade built by createFacade receives this cap.
Marlix_AdminClient::Marlix_AdminClient()
    : _assemblyCap(PartAssembly::kDefaultCap)
{
}

Marlix_AdminClient::~Marlix_AdminClient()
{
    // close runs first so the facade and callback server stop before the site map is cleared.
    close();
    ZelMutexGuard guard(&_sitesMutex);
    _sites.clear();
}

bool Marlix_AdminClient::open(i32 maxSessions, i32 callbackChannels, i32 callbackPort,
    const ZelProductInfo* ownProductInfo, const VersionInfo&, i32 idleTimeoutMs)
{
    // Stored even when the open below fails.
    _callbackChannels = callbackChannels;
    // Reopening closes any previous facade and callback server before the new ones are built.
    if (_facade.load() != nullptr || _callbackServer != nullptr)
        close();
    bool opened = false;
    try {
        std::unique_ptr<Marlix_AdminClientFacade> facade = createFacade(maxSessions, idleTimeoutMs);
        Marlix_AdminClientFacade* raw = facade.get();
        // Published before it opens: the events of its first sessions find it.
        _facade.store(facade.release());
        // The facade is already published when it opens, so if it does not open, openFacade
        // screens it out. If construction or open throws, the method returns before a callback
        // server is considered.
        opened = raw->open();
    } catch (...) {
        // Operations answer as with a closed client.
        return false;
    }
    // The callback server is tried only for a positive channel count. Whether it starts or not
    // never changes the result, which is the facade's open alone.
    if (callbackChannels > 0) {
        try {
            _callbackServer = std::make_unique<Marlix_CallbackServerFacade>(
                this, callbackChannels, callbackPort, kCallbackIdleTimeoutMs);
            // Set first: a device may send its first event as soon as the server listens.
            _callbackServerStarted.store(true);
            // On a failed start, the flag is cleared and the server destroyed, so callbackServer()
            // gives null and callback events are dropped.
            if (!_callbackServer->start(callbackPort, 0, ownProductInfo, _callbackBindAddress)) {
                _callbackServerStarted.store(false);
                _callbackServer.reset();
            }
        } catch (...) {
            _callbackServerStarted.store(false);
            _callbackServer.reset();
        }
    }
    return opened;
}

void Marlix_AdminClient::close()
{
    // Unpublished before it is deleted, so loads made after the store see null rather than a
    // deleted facade. Exceptions from its close are swallowed.
    if (Marlix_AdminClientFacade* facade = _facade.load()) {
        try {
            facade->close();
        } catch (...) {
            // Closing never fails the caller.
        }
        _facade.store(nullptr);
        delete facade;
    }
    // Cleared before the server stops, so callback events arriving during stop are no longer
    // forwarded.
    _callbackServerStarted.store(false);
    if (_callbackServer != nullptr) {
        try {
            _callbackServer->stop();
        } catch (...) {
        }
        _callbackServer.reset();
    }
}

Marlix_CallbackServerFacade* Marlix_AdminClient::callbackServer() const
{
    // Null while the flag is down, even if the server object exists.
    return _callbackServerStarted.load() ? _callbackServer.get() : nullptr;
}

std::unique_ptr<Marlix_AdminClientFacade> Marlix_AdminClient::createFacade(i32 maxSessions, i32 idleTimeoutMs)
{
    // Each facade gets this client as its owner, along with the analyzer factory and the assembly
    // cap.
    return std::make_unique<Marlix_AdminClientFacade>(
        this, maxSessions, idleTimeoutMs, _analyzerFactory, _assemblyCap);
}

bool Marlix_AdminClient::isOpen() const
{
    return openFacade() != nullptr;
}

Marlix_AdminClientFacade* Marlix_AdminClient::openFacade() const
{
    Marlix_AdminClientFacade* facade = _facade.load();
    // A facade that is published but not open counts as absent for every operation.
    return facade != nullptr && facade->isOpen() ? facade : nullptr;
}

Marlix_AdminClientFacade* Marlix_AdminClient::facade() const
{
    return openFacade();
}

AdminClientListener* Marlix_AdminClient::gate() const
{
    // Every notify and KESTROM_FORWARD method goes through this check, so reports stop as soon as
    // the facade is closed or gone.
    return openFacade() != nullptr ? _listener.load() : nullptr;
}

// Site operations.

i32 Marlix_AdminClient::connect(const RemoteSiteInfo& info, i32 userData)
{
    Marlix_AdminClientFacade* facade = openFacade();
    if (facade == nullptr)
        return -1;
    // A negative site from the facade is returned as is and never recorded.
    const i32 site = facade->connect(info, userData);
    if (site >= 0) {
        ZelMutexGuard guard(&_sitesMutex);
        // A reused site number replaces the old info. disconnect leaves the entry in place; only
        // the destructor clears the map.
        _sites.insert_or_assign(site, info);
    }
    return site;
}

void Marlix_AdminClient::disconnect(i32 site)
{
    if (Marlix_AdminClientFacade* facade = openFacade())
        facade->disconnect(site);
}

bool Marlix_AdminClient::requestStatus(i32 site)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr && facade->requestStatus(site);
}

bool Marlix_AdminClient::requestSystemLog(
    i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB, u32 flag)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr && facade->requestSystemLog(site, from, to, valueA, valueB, flag);
}

bool Marlix_AdminClient::requestEventLog(i32 site, std::time_t from, std::time_t to, u32 valueA, u32 valueB,
    u32 flag, const u16* types, u32 typeCount)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr
        && facade->requestEventLog(site, from, to, valueA, valueB, flag, types, typeCount);
}

bool Marlix_AdminClient::getSystemLogRecord(i32 site, u32 index, SystemLogRecord& record)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr && facade->getSystemLogRecord(site, index, record);
}

bool Marlix_AdminClient::getEventLogRecord(i32 site, u32 index, EventLogRecord& record)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr && facade->getEventLogRecord(site, index, record);
}

std::shared_ptr<const ZelRemoteStatus> Marlix_AdminClient::remoteStatus(i32 site)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr ? facade->remoteStatus(site) : nullptr;
}

std::optional<VersionInfo> Marlix_AdminClient::deviceVersionInfo(i32 site)
{
    Marlix_AdminClientFacade* facade = openFacade();
    if (facade == nullptr)
        return std::nullopt;
    return facade->deviceVersionInfo(site);
}

std::shared_ptr<const ZelProductInfo> Marlix_AdminClient::productInfo(i32 site)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr ? facade->peerProductInfo(site) : nullptr;
}

std::optional<ServerNetworkInfo> Marlix_AdminClient::peerNetworkInfo(i32 site)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr ? facade->peerNetworkInfo(site) : std::nullopt;
}

std::optional<ConnectInfo> Marlix_AdminClient::connectInfoOf(i32 site)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr ? facade->connectInfoOf(site) : std::nullopt;
}

std::shared_ptr<const ZelRemoteStatus> Marlix_AdminClient::peerRemoteStatus(i32 site)
{
    Marlix_AdminClientFacade* facade = openFacade();
    return facade != nullptr ? facade->peerRemoteStatus(site) : nullptr;
}

std::optional<RemoteSiteInfo> Marlix_AdminClient::siteInfo(i32 site) const
{
    // This reads only the map, so it answers even while the facade is closed.
    ZelMutexGuard guard(&_sitesMutex);
    const auto it = _sites.find(site);
    if (it == _sites.end())
        return std::nullopt;
    return it->second;
}

// Forwarders.

void Marlix_AdminClient::notifyConnected(i32 site, i32 userData)
{
    if (AdminClientListener* l = gate())
        l->onConnected(site, userData);
}

void Marlix_AdminClient::notifyDisconnected(i32 site, i32 reason, i32 userData)
{
    if (AdminClientListener* l = gate())
        l->onDisconnected(site, reason, userData);
}

void Marlix_AdminClient::notifyLogInfo(i32 site, u32 value)
{
    if (AdminClientListener* l = gate())
        l->onLogInfo(site, value);
}

void Marlix_AdminClient::notifyConfiguration(i32 site, const ConfigurationSet& configuration)
{
    if (AdminClientListener* l = gate())
        l->onConfiguration(site, configuration);
}

void Marlix_AdminClient::notifyConfigurationModifyResult(i32 site, const ConfigurationModifyResult& result)
{
    if (AdminClientListener* l = gate())
        l->onConfigurationModifyResult(site, result);
}

// Expands to an if with the call as its body. Used inside an unbraced if/else, it would capture
// the else.
#define KESTROM_FORWARD(call)                                                                                \
    if (AdminClientListener* l = gate())                                                                     \
    l->call

void Marlix_AdminClient::onRemoteStatus(i32 site)
{
    KESTROM_FORWARD(onRemoteStatus(site));
}
void Marlix_AdminClient::onPacket102(i32 site)
{
    KESTROM_FORWARD(onPacket102(site));
}
void Marlix_AdminClient::onEventLogComplete(i32 site, u32 count)
{
    KESTROM_FORWARD(onEventLogComplete(site, count));
}
void Marlix_AdminClient::onSystemLogProgress(i32 site, i32 percent)
{
    KESTROM_FORWARD(onSystemLogProgress(site, percent));
}
void Marlix_AdminClient::onPacket136(i32 site, u32 value)
{
    KESTROM_FORWARD(onPacket136(site, value));
}
void Marlix_AdminClient::onPacket137(i32 site)
{
    KESTROM_FORWARD(onPacket137(site));
}
void Marlix_AdminClient::onPacket138(i32 site, u32 value)
{
    KESTROM_FORWARD(onPacket138(site, value));
}
void Marlix_AdminClient::onPacket127(i32 site)
{
    KESTROM_FORWARD(onPacket127(site));
}
void Marlix_AdminClient::onPacket129(i32 site)
{
    KESTROM_FORWARD(onPacket129(site));
}
void Marlix_AdminClient::onPacket134(i32 site)
{
    KESTROM_FORWARD(onPacket134(site));
}
void Marlix_AdminClient::onSystemLogs(i32 site, u32 first, u32 count)
{
    KESTROM_FORWARD(onSystemLogs(site, first, count));
}
void Marlix_AdminClient::onEventLogs(i32 site, u32 first, u32 count)
{
    KESTROM_FORWARD(onEventLogs(site, first, count));
}
void Marlix_AdminClient::onTransferResult(i32 site, i32 code)
{
    KESTROM_FORWARD(onTransferResult(site, code));
}

void Marlix_AdminClient::onTransferProgress(i32 site, u64 done, u64 total)
{
    // A total of 0 is dropped rather than divided by. For example, done 30 of total 120 is
    // forwarded as 25 percent.
    if (total == 0)
        return;
    KESTROM_FORWARD(onTransferProgress(site, static_cast<i32>(done * 100 / total)));
}

void Marlix_AdminClient::onTransferDone(i32 site)
{
    KESTROM_FORWARD(onTransferDone(site));
}
void Marlix_AdminClient::onNotice(i32 site, i32 code)
{
    KESTROM_FORWARD(onNotice(site, code));
}
void Marlix_AdminClient::onPacket126(i32 site)
{
    KESTROM_FORWARD(onPacket126(site));
}
void Marlix_AdminClient::onPacket149(i32 site, bool flag, i32 value, const LegacySetup::ExtraInfo& extraInfo)
{
    KESTROM_FORWARD(onPacket149(site, flag, value, extraInfo));
}
void Marlix_AdminClient::onRegistryTree(i32 site, const ZelRegistryTree& first, const ZelRegistryTree& second)
{
    KESTROM_FORWARD(onRegistryTree(site, first, second));
}
void Marlix_AdminClient::onSlot22(i32 site, i32 value)
{
    KESTROM_FORWARD(onSlot22(site, value));
}
void Marlix_AdminClient::onStatusUpdated(i32 site)
{
    KESTROM_FORWARD(onStatusUpdated(site));
}
void Marlix_AdminClient::onSlot24(i32 site, i32 value)
{
    KESTROM_FORWARD(onSlot24(site, value));
}

void Marlix_AdminClient::onCallbackEvent0(i32 site)
{
    // Callback events are gated by the callback server's flag, not the facade, so they reach the
    // listener while the facade is closed.
    if (AdminClientListener* l = _listener.load(); l != nullptr && _callbackServerStarted.load())
        l->onCallbackEvent0(site);
}

void Marlix_AdminClient::onCallbackEvent1(i32 site)
{
    if (AdminClientListener* l = _listener.load(); l != nullptr && _callbackServerStarted.load())
        l->onCallbackEvent1(site);
}

void Marlix_AdminClient::onCallbackEvent2(i32 site)
{
    if (AdminClientListener* l = _listener.load(); l != nullptr && _callbackServerStarted.load())
        l->onCallbackEvent2(site);
}

void Marlix_AdminClient::onRegistryProgress(i32 site, u32 total)
{
    KESTROM_FORWARD(onRegistryProgress(site, total));
}
void Marlix_AdminClient::onDebugLogProgress(i32 site, u32 total)
{
    KESTROM_FORWARD(onDebugLogProgress(site, total));
}
void Marlix_AdminClient::onPacket141(i32 site, u32 total)
{
    KESTROM_FORWARD(onPacket141(site, total));
}
void Marlix_AdminClient::onPacket144(i32 site, u32 a, u32 b)
{
    KESTROM_FORWARD(onPacket144(site, a, b));
}

void Marlix_AdminClient::onStatusExtension(i32 site)
{
    // Not gated: status extensions reach any set listener even while the facade is closed.
    if (AdminClientListener* l = _listener.load())
        l->onStatusExtension(site);
}

void Marlix_AdminClient::onRegistryData(i32 site)
{
    KESTROM_FORWARD(onRegistryData(site));
}
void Marlix_AdminClient::onPacket255(i32 site, u32 a, u8 b)
{
    KESTROM_FORWARD(onPacket255(site, a, b));
}
void Marlix_AdminClient::onPacket257(i32 site, u8 value)
{
    KESTROM_FORWARD(onPacket257(site, value));
}
void Marlix_AdminClient::onPacket253(i32 site, u32 a, u8 b, Packet* packet)
{
    KESTROM_FORWARD(onPacket253(site, a, b, packet));
}
void Marlix_AdminClient::onPacket251(i32 site, u32 a, u8 b)
{
    KESTROM_FORWARD(onPacket251(site, a, b));
}
void Marlix_AdminClient::onPacket265(i32 site, u32 value)
{
    KESTROM_FORWARD(onPacket265(site, value));
}
void Marlix_AdminClient::onDebugLog(i32 site)
{
    KESTROM_FORWARD(onDebugLog(site));
}
void Marlix_AdminClient::onFileTransferState(i32 site, i32 code)
{
    KESTROM_FORWARD(onFileTransferState(site, code));
}
void Marlix_AdminClient::onReceivedFileComplete(i32 site, u32)
{
    // Completion of a received file is reported as file-transfer state 1, and its u32 argument is
    // dropped.
    KESTROM_FORWARD(onFileTransferState(site, 1));
}
void Marlix_AdminClient::onFileTransferState246(i32 site)
{
    // Reported as file-transfer state 2.
    KESTROM_FORWARD(onFileTransferState(site, 2));
}
void Marlix_AdminClient::onFileSendProgress(i32 site, i32 percent)
{
    KESTROM_FORWARD(onFileSendProgress(site, percent));
}
void Marlix_AdminClient::onPacket269(i32 site, u32 value)
{
    KESTROM_FORWARD(onPacket269(site, value));
}
void Marlix_AdminClient::onPacket291(i32 site, u32 value)
{
    KESTROM_FORWARD(onPacket291(site, value));
}
void Marlix_AdminClient::onPacket281(i32 site, u32 count, const u8* records)
{
    KESTROM_FORWARD(onPacket281(site, count, records));
}
void Marlix_AdminClient::onPacket147(i32 site, u32 value)
{
    KESTROM_FORWARD(onPacket147(site, value));
}
void Marlix_AdminClient::onFileList(
    i32 site, const ZelString& name, const std::vector<ZelString>& list, u32 length, const u8* data)
{
    KESTROM_FORWARD(onFileList(site, name, list, length, data));
}
void Marlix_AdminClient::onFile(i32 site, const ZelString& name, u32 length, const u8* data)
{
    KESTROM_FORWARD(onFile(site, name, length, data));
}
void Marlix_AdminClient::onFileError(i32 site, const ZelString& name, i32 code, u32 length, const u8* data)
{
    KESTROM_FORWARD(onFileError(site, name, code, length, data));
}
void Marlix_AdminClient::onReceiveFileAck(
    i32 site, const ZelString& name, i32 result, u32 length, const u8* data)
{
    KESTROM_FORWARD(onReceiveFileAck(site, name, result, length, data));
}
void Marlix_AdminClient::onDeleteFileResult(
    i32 site, const ZelString& name, i32 code, u32 length, const u8* data)
{
    KESTROM_FORWARD(onDeleteFileResult(site, name, code, length, data));
}
void Marlix_AdminClient::onPacket315(i32 site, u8 value)
{
    KESTROM_FORWARD(onPacket315(site, value));
}
void Marlix_AdminClient::onDeviceInfo(i32 site, const ZelDeviceInfo& info)
{
    KESTROM_FORWARD(onDeviceInfo(site, info));
}
void Marlix_AdminClient::onPacket321(i32 site, u8 value, const std::vector<ZelUPnPPortSet>& portSets,
    const std::vector<ZelUPnPPortInquiry>& inquiries)
{
    KESTROM_FORWARD(onPacket321(site, value, portSets, inquiries));
}

#undef KESTROM_FORWARD

bool Marlix_AdminClient::askReconnect(i32 site, const VersionInfo& current, VersionInfo& next)
{
    // With no listener, or with the facade closed, the answer is no reconnect, and next is left as
    // it was.
    AdminClientListener* l = gate();
    return l != nullptr && l->shouldReconnect(site, current, next);
}

} // namespace Tavo
