/*
 * Outgoing connections on a fixed set of channels. open makes one session per channel and starts
 * the dispatcher. A connect picks a channel under _mutex, maps it to a new handle, then registers
 * the session with the dispatcher and starts it; if registration fails, the mapping is undone. The
 * receive hooks are empty defaults. Each sender builds its packet with the session's client
 * analyzer through sendBuilt.
 */
#include "Quarn/Ostrel/ClientFacade.h"

#include "Quarn/Ostrel/ClientSession.h"
#include "Quarn/Ostrel/ClientSessionAnalyzer.h"
#include "Quarn/Wendle/Dispatcher.h"
#include "ZelFoundation/ZelAssert.h"
#include "ZelFoundation/ZelMutexGuard.h"

namespace Tavo {

ClientFacade::ClientFacade(i32 maxChannels, Dispatcher* dispatcher, i32 idleTimeout)
    : CommonFacade(maxChannels, dispatcher, idleTimeout)
{
    ZelASSERT(maxChannels > 0, "_maxChannels must greater than 0");
}

ClientFacade::~ClientFacade()
{
    // The qualified call runs this class's close, which stops the dispatcher before the sessions
    // are deleted.
    ClientFacade::close();
}

ClientSession* ClientFacade::createSession()
{
    // A subclass may supply its own session type; _sessions takes ownership of each one.
    return new ClientSession(this);
}

void ClientFacade::createSessions()
{
    // A second open keeps the existing sessions; after close has emptied them, open builds new
    // ones.
    if (!_sessions.empty())
        return;
    for (i32 i = 0; i < _maxChannels; ++i)
        _sessions.emplace_back(createSession());
}

bool ClientFacade::open()
{
    createSessions();
    // The sessions stay even when the dispatcher is null or will not start; open then answers
    // false.
    return _dispatcher != nullptr && _dispatcher->start();
}

ClientSessionAnalyzer* ClientFacade::packetAnalyzerForProductInfo(const ZelProductInfo*)
{
    return nullptr;
}

ClientSessionAnalyzer* ClientFacade::packetAnalyzerForVersion(const VersionInfo&)
{
    return nullptr;
}

std::unique_ptr<ClientSessionAnalyzer> ClientFacade::createProtocolVersionAnalyzer()
{
    return nullptr;
}

void ClientFacade::sessionConnected(ClientSession& session)
{
    const i32 handle = handleOf(session);
    ZelASSERT(handle != ChannelHandleMap::INVALID_HANDLE, "connected handle must VALID");
    // Only a valid handle reaches the subclass.
    if (handle == ChannelHandleMap::INVALID_HANDLE)
        return;
    onSessionConnected(handle, session.userData());
}

// A reply whose hook a subclass does not override is dropped here.
void ClientFacade::onReceive129(i32) { }

void ClientFacade::onReceive134(i32, const u32 (&)[3]) { }

void ClientFacade::onReceiveConfiguration(i32, ConfigurationSet&) { }

void ClientFacade::onReceiveConfigurationModifyResult(i32, ConfigurationModifyResult&) { }

void ClientFacade::onUpgradeState(i32, u32, u32) { }

void ClientFacade::onResponseFileList(i32, const ZelString&, const std::vector<ZelString>&, u32, const u8*) {
}

void ClientFacade::onReceiveFile(i32, const ZelString&, u32, const u8*, bool, u32, const u8*) { }

void ClientFacade::onFileError(i32, const ZelString&, i32, u32, const u8*) { }

void ClientFacade::onReceiveFileAck(i32, const ZelString&, i32, u32, const u8*) { }

void ClientFacade::onResponseDeleteFileResult(i32, const ZelString&, i32, u32, const u8*) { }

void ClientFacade::onReceive253(i32, u32, u8, Packet*) { }

void ClientFacade::onReceive255(i32, u32, u8) { }

void ClientFacade::onReceive257(i32, u8) { }

void ClientFacade::onReceive265(i32, u32) { }

void ClientFacade::onReceiveFrame(i32, ZelFrame&) { }

void ClientFacade::onReceiveDeviceControlResult(i32, ZelDeviceControlResult&) { }

void ClientFacade::onReceive321(
    i32, u8, const std::vector<ZelUPnPPortSet>&, const std::vector<ZelUPnPPortInquiry>&)
{
}

SocketAddress ClientFacade::resolveAddress(const ConnectInfo& info)
{
    // A relayed session connects to the relay's address, which the connect info carries.
    if (!info.relay().relayAddress().addressText().isEmpty())
        return SocketAddress();
    // The port is narrowed to 16 bits.
    return SocketAddress(info.host(), static_cast<u16>(info.port()));
}

i32 ClientFacade::connect(const ConnectInfo& info, i32 userData)
{
    return connect(info, resolveAddress(info), userData);
}

i32 ClientFacade::connect(const ConnectInfo& info, const SocketAddress& address, i32 userData)
{
    ZelMutexGuard guard(&_mutex);
    // Choosing and taking the channel under one lock stops two connects from getting the same
    // channel; a negative channel ends in connectAt as -1.
    return connectAt(findFreeChannel(), info, address, userData);
}

i32 ClientFacade::connectOnChannel(const ConnectInfo& info, i32 channel, i32 userData)
{
    return connectOnChannel(info, resolveAddress(info), channel, userData);
}

i32 ClientFacade::connectOnChannel(
    const ConnectInfo& info, const SocketAddress& address, i32 channel, i32 userData)
{
    ZelMutexGuard guard(&_mutex);
    // The channel may still be closing: the caller tries again later.
    if (channel < 0 || channel >= _maxChannels || _sessions.empty()
        || !_sessions[static_cast<std::size_t>(channel)]->isReleased()
        || _handleMap.handle(channel) != ChannelHandleMap::INVALID_HANDLE)
        return -1;
    return connectAt(channel, info, address, userData);
}

i32 ClientFacade::connectAt(i32 channel, const ConnectInfo& info, const SocketAddress& address, i32 userData)
{
    if (channel < 0)
        return -1;
    const i32 handle = allocateHandle();
    // Mapped before the session starts, so handle and channel agree from the start; if starting
    // fails, the mapping is removed.
    _handleMap.add(channel, handle);
    if (!startOnChannel(channel, info, address, userData)) {
        _handleMap.remove(channel);
        return -1;
    }
    return handle;
}

bool ClientFacade::startOnChannel(
    i32 channel, const ConnectInfo& info, const SocketAddress& address, i32 userData)
{
    ZelASSERT(0 <= channel && channel < _maxChannels, "connect channel must VALID");
    ClientSession* session = _sessions[static_cast<std::size_t>(channel)].get();
    ZelASSERT(session->isReleased(), "connect session status must released");
    // Registration comes first: if the dispatcher refuses, the session is left untouched and
    // connectAt undoes the mapping.
    if (_dispatcher == nullptr
        || !_dispatcher->registerConnect(session, static_cast<u32>(_idleTimeout), info.contextArg()))
        return false;
    // Channel and user data are set before connect, so the session starts knowing its slot and the
    // caller's value.
    session->setChannel(channel);
    session->setUserData(userData);
    // Not checked: true here means only that the session was registered and told to connect.
    session->connect(info, address);
    return true;
}

void ClientFacade::close()
{
    // The dispatcher was given session pointers at registration, so it is stopped before _sessions
    // deletes them.
    if (_dispatcher != nullptr)
        _dispatcher->stop();
    _sessions.clear();
    // The common close runs after the sessions are gone.
    CommonFacade::close();
}

CommonSession* ClientFacade::sessionAt(i32 channel)
{
    // Bounded by the vector, not _maxChannels, so it answers null while no sessions exist.
    if (channel < 0 || static_cast<std::size_t>(channel) >= _sessions.size())
        return nullptr;
    return _sessions[static_cast<std::size_t>(channel)].get();
}

void ClientFacade::sendRequestFileList(i32 handle, const ZelString& name, u32 length, const u8* bytes)
{
    // The lambda captures the arguments by reference, so they stay valid only while this call
    // lasts; the same holds for every sender below.
    sendBuilt<ClientSessionAnalyzer>(handle, u"ClientFacade::sendRequestFileList", kMainQueue,
        [&](ClientSessionAnalyzer& a, Packet& p) { return a.buildRequestFileList(p, name, length, bytes); });
}

void ClientFacade::sendRequestFile(i32 handle, const ZelString& name, u32 length, const u8* bytes)
{
    sendBuilt<ClientSessionAnalyzer>(handle, u"ClientFacade::sendRequestFile", kMainQueue,
        [&](ClientSessionAnalyzer& a, Packet& p) { return a.buildRequestFile(p, name, length, bytes); });
}

void ClientFacade::sendFile(
    i32 handle, const ZelString& name, u32 length, const u8* bytes, bool flag, u32 length2, const u8* bytes2)
{
    sendBuilt<ClientSessionAnalyzer>(
        handle, u"ClientFacade::sendFile", kMainQueue, [&](ClientSessionAnalyzer& a, Packet& p) {
            return a.buildFile(p, name, length, bytes, flag, length2, bytes2);
        });
}

void ClientFacade::sendFileError(i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    sendBuilt<ClientSessionAnalyzer>(handle, u"ClientFacade::sendFileError", kMainQueue,
        [&](ClientSessionAnalyzer& a, Packet& p) { return a.buildFileError(p, name, code, length, bytes); });
}

void ClientFacade::sendReceiveFileAck(
    i32 handle, const ZelString& name, i32 code, u32 length, const u8* bytes)
{
    sendBuilt<ClientSessionAnalyzer>(
        handle, u"ClientFacade::sendReceiveFileAck", kMainQueue, [&](ClientSessionAnalyzer& a, Packet& p) {
            return a.buildReceiveFileAck(p, name, code, length, bytes);
        });
}

void ClientFacade::sendRequestDeleteFile(i32 handle, const ZelString& name, u32 length, const u8* bytes)
{
    sendBuilt<ClientSessionAnalyzer>(
        handle, u"ClientFacade::sendRequestDeleteFile", kMainQueue, [&](ClientSessionAnalyzer& a, Packet& p) {
            return a.buildRequestDeleteFile(p, name, length, bytes);
        });
}

} // namespace Tavo
